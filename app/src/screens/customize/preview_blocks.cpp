/*
 * Draws the preview pane's backdrops and supplies what the screen painters share. A painter runs
 * between begin_redraw and end_redraw, and blurred_cover can carry a still, blurred backdrop over
 * from one redraw to the next. Pictures arrive later: a miss puts an empty entry in
 * page->pictures, a task decodes, and its completion fills the entry and calls content to draw
 * again. Which file a screen uses is searched for in the background, with round numbers telling a
 * current answer from a stale one. Completions hold the page weakly, so their results are dropped
 * once it is gone.
 */
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/customize/file/pictures.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace {

using dori_ui::image::Image;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::string_view kPanoramaAsset = "panorama.jpg";

// A user picture: read up to 40 MiB; an animation keeps its frames (the
// codec's fence bounds what they take), a still picture is fitted into
// 960 x 540.
constexpr std::uintmax_t kLargestUserPicture = 40ull << 20;
constexpr dori_ui::image::Bound kUserPicture{dori_canvas::codec::kMaxSide, dori_canvas::codec::kMaxSide,
                                             std::numeric_limits<std::uint32_t>::max()};
constexpr double kFitWidth = 960;
constexpr double kFitHeight = 540;

// The size is read before the move, because a braced list is evaluated from left to right and the
// moved-from picture could no longer be asked.
PictureWithSize with_size(Image picture) {
  const double width = picture.width();
  const double height = picture.height();
  return {std::move(picture), width, height};
}

// On the picture thread.
std::optional<Image> read_user_picture(const std::filesystem::path& path) {
  std::optional<Image> decoded = dori_ui::image::read_file(path, kLargestUserPicture, kUserPicture);
  if (!decoded || decoded->frames().empty()) return std::nullopt;
  // An animation goes back unfitted with all its frames, provided that it alone fits the cache
  // budget.
  if (decoded->frames().size() > 1 && decoded->bytes() <= kPictureCacheBytes) return decoded;
  // A still picture, or an animation heavier than the whole cache: its
  // first frame, fitted.
  if (decoded->frames().size() > 1) {
    decoded = Image::from_frames({dori_ui::image::Frame{decoded->frames().front().image, 0}});
  }
  return res::fit_image(*decoded, kFitWidth, kFitHeight);
}

// A failure (memory, most likely) is no picture: the completion still runs,
// so the file is asked for again at the next redraw.
std::optional<Image> load_user_picture(const std::filesystem::path& path) noexcept {
  try {
    return read_user_picture(path);
  } catch (const std::exception& e) {
    log_warn("A Customize preview picture could not be read", e.what());
  } catch (...) {
    log_warn("A Customize preview picture could not be read", "unknown failure");
  }
  return std::nullopt;
}

// Entries still being read have no image and count as nothing; the panorama counts although
// store_user_picture never evicts it.
std::uint64_t cache_bytes(const PageState& page) {
  std::uint64_t total = 0;
  for (const auto& [key, entry] : page.pictures) {
    if (entry.image) total += entry.image->bytes();
  }
  return total;
}

// Stores a decoded user picture: older versions of the same file go (their
// keys can no longer be asked for), and when the cache would pass its
// budget every other user picture goes too.
void store_user_picture(PageState& page, const std::string& key, Image picture) {
  // Everything up to the last '#' names the file, so "a.png#12" gives "a.png#". A key must contain
  // a '#': without one rfind gives npos, npos + 1 wraps to 0, and the empty prefix would match
  // every other entry.
  const std::string file = key.substr(0, key.rfind('#') + 1);
  std::erase_if(page.pictures, [&](const auto& entry) { return entry.first != key && entry.first.starts_with(file); });
  // The entry under this key is normally still the empty placeholder, so the new picture is not
  // counted twice. It is stored even if it passes the budget alone. Evicting a placeholder of
  // another file lets that file be asked for again.
  if (cache_bytes(page) + picture.bytes() > kPictureCacheBytes) {
    std::erase_if(page.pictures, [&](const auto& entry) { return entry.first != key && entry.first != kPanoramaKey; });
  }
  page.pictures.insert_or_assign(key, with_size(std::move(picture)));
}

// The user picture from the cache; on a miss it is read and decoded on the
// picture thread, and the preview is drawn again when it arrives. Nothing
// meanwhile, and nothing (with nothing cached) when it cannot be read.
PictureWithSize user_picture(Ui& ui, const PagePtr& page, const std::filesystem::path& path, std::string key) {
  // A hit may be the empty placeholder of a read in progress, which the caller draws as no
  // picture.
  if (const auto hit = page->pictures.find(key); hit != page->pictures.end()) return hit->second;
  page->pictures.emplace(key, PictureWithSize{});  // asked for: not asked again while it is read
  // The key is moved into the completion, so this has to come after the emplace that copies it.
  widgets::art_task(
      ui, [path] { return load_user_picture(path); },
      [weak = std::weak_ptr<PageState>(page), key = std::move(key)](Ui& u, std::optional<Image> picture) {
        const PagePtr alive = weak.lock();
        if (!alive) return;
        // Dropping the placeholder allows another try later. There is no redraw here: it would
        // miss the cache and ask at once, which for an unreadable file would never end.
        if (!picture) {
          alive->pictures.erase(key);
          return;
        }
        store_user_picture(*alive, key, std::move(*picture));
        content(u, alive);
      });
  return {};
}

// Takes the nodes out of the tree now and destroys them at the next
// animation step.
void take_out(Ui& ui, std::vector<NodeId> removed) {
  if (removed.empty()) return;
  for (const NodeId child : removed) ui.detach(child);
  // A pause of no length serves as the deferred call. Its handler needs the index to remove the
  // animation again, hence the handler is set after the animation is added; otherwise one finished
  // pause would stay behind for each redraw.
  const std::size_t step = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 0);
  ui.animation(step)->set_on_finished(dori_ui::anim::make_action([removed = std::move(removed), step](Ui& u) {
    u.remove_animation(step);
    for (const NodeId child : removed) {
      u.detach(child);
      u.remove(child);
    }
  }));
  ui.play(step);
}

// False for an id without a node as well as for a node that now sits under another parent.
bool in_preview(const Ui& ui, const PagePtr& page, NodeId view) {
  const dori_ui::node::Node* n = ui.node(view);
  return n && n->parent == page->preview;
}

}  // namespace

// The spared node survives only as the first child, the place of a backdrop; anywhere else it goes
// with the rest.
void clear_children(Ui& ui, NodeId container, std::optional<NodeId> spared) {
  std::vector<NodeId> removed = ui.children(container);
  if (spared && !removed.empty() && removed.front() == *spared) removed.erase(removed.begin());
  take_out(ui, std::move(removed));
}

// Leaves the last backdrop in the pane for blurred_cover to find. Needs a matching end_redraw,
// which decides whether that view stays.
void begin_redraw(Ui& ui, const PagePtr& page) {
  page->drawn_backdrop = {};
  clear_children(ui, page->preview, page->backdrop.view);
}

void end_redraw(Ui& ui, const PagePtr& page) {
  const NodeId last = page->backdrop.view;
  // The old backdrop was not taken up again by this redraw. It may never have been set or may have
  // left the pane already, hence the parent check.
  if (last != page->drawn_backdrop.view && in_preview(ui, page, last)) take_out(ui, {last});
  page->backdrop = std::move(page->drawn_backdrop);
  page->drawn_backdrop = {};
}

// Adds the picture as a covering layer, or returns the view already in the pane when picture key
// and radius are unchanged. Moving a dim slider, for example, then leaves the blurred view alone,
// while another radius builds a new one that end_redraw exchanges for the old.
NodeId blurred_cover(Ui& ui, const PagePtr& page, const PictureWithSize& picture, std::string_view key,
                     double radius) {
  const NodeId last = page->backdrop.view;
  const std::vector<NodeId> drawn = ui.children(page->preview);
  // Only a first layer is kept: what is drawn over it follows the values.
  const bool first = drawn.empty() || (drawn.size() == 1 && drawn.front() == last);
  // Without a blur, a key or a loaded picture, or with an animation, the view is built anew each
  // time. An empty placeholder is thus never remembered as the backdrop of its key.
  const bool kept = first && radius > 0 && !key.empty() && picture.image && picture.image->frames().size() == 1;
  if (kept && !drawn.empty() && page->backdrop.picture == key && page->backdrop.radius == radius) {
    page->drawn_backdrop = page->backdrop;
    return last;
  }
  const NodeId view = cover_image(ui, picture);
  if (radius > 0) {
    ui.set_effect(view, std::make_shared<const dori_ui::css::Effect>(
                            dori_ui::css::Effect{dori_ui::css::GaussianBlur{radius}}));
  }
  ui.insert_child(page->preview, Ui::kEnd, view);
  // Recorded for end_redraw, which makes it the view that the next redraw compares with.
  if (kept) page->drawn_backdrop = {std::string(key), radius, view};
  return view;
}

// Scales by the larger of the two ratios, so the pane is filled and the excess is cut off evenly
// on both sides. In a 480 x 270 pane a 960 x 960 picture gets s = 0.5 and shows a 960 x 540 part
// starting at y = 210. The lower bound of 1 keeps a missing or zero-sized picture from dividing by
// zero.
NodeId cover_image(Ui& ui, const PictureWithSize& picture) {
  const double w = std::max(picture.image ? picture.width : 1.0, 1.0);
  const double h = std::max(picture.image ? picture.height : 1.0, 1.0);
  const double s = std::max(kPreviewWidth / w, kPreviewHeight / h);
  const NodeId view = ui.image_view(picture.image);
  ui.set_viewport(view, dori_ui::node::Viewport{(w - kPreviewWidth / s) / 2, (h - kPreviewHeight / s) / 2,
                                                kPreviewWidth / s, kPreviewHeight / s});
  ui.set_fit_width(view, kPreviewWidth);
  ui.set_fit_height(view, kPreviewHeight);
  ui.set_smooth(view, true);
  ui.set_layout_position(view, 0, 0);
  return view;
}

NodeId text_at(Ui& ui, std::string_view text, const dori_ui::css::Font& font, const dori_ui::color::Color& colour,
               double x, double y) {
  const NodeId node = ui.text_node(text);
  ui.set_font(node, font);
  ui.set_fill(node, colour);
  ui.set_layout_position(node, x, y);
  return node;
}

// Maps a stored font key to the face to load. The match is exact, and any key not in the table,
// "Inter" included, gives Inter SemiBold.
dori_ui::css::Font font_face(std::string_view key, double size) {
  static constexpr std::pair<std::string_view, std::string_view> kFaces[] = {
      {"Sora", "Sora Bold"},
      {"Mono", "JetBrains Mono Medium"},
      {"Archivo", "Archivo SemiExpanded ExtraBold"},
      {"Poppins", "Poppins Regular"},
      {"Audiowide", "Audiowide Regular"},
      {"Minecraft", "Monocraft Bold"},
      {"Space Grotesk", "Space Grotesk Bold"},
  };
  std::string_view face = "Inter SemiBold";
  for (const auto& [stored, name] : kFaces) {
    if (stored == key) face = name;
  }
  return dori_ui::css::Font::make(face, size);
}

// Follows the placeholder scheme of user_picture but stores directly, so its arrival evicts
// nothing.
PictureWithSize panorama(Ui& ui, const PagePtr& page) {
  const std::string key(kPanoramaKey);
  if (const auto hit = page->pictures.find(key); hit != page->pictures.end()) return hit->second;
  const std::optional<std::span<const std::uint8_t>> bytes = res::asset_bytes(kPanoramaAsset);
  // Returns before a placeholder is stored, so the next redraw looks for the asset again.
  if (!bytes) return {};
  page->pictures.emplace(key, PictureWithSize{});  // asked for: not asked again while it is decoded
  // The task captures a span, not a copy: the asset's bytes have to stay in place until the decode
  // is done.
  widgets::art_task(
      ui, [bytes = *bytes] { return dori_ui::image::decode(bytes, dori_ui::image::kOwnPicture); },
      [weak = std::weak_ptr<PageState>(page), key](Ui& u, std::optional<Image> picture) {
        const PagePtr alive = weak.lock();
        if (!alive) return;
        if (!picture) {
          alive->pictures.erase(key);
          return;
        }
        alive->pictures.insert_or_assign(key, with_size(std::move(*picture)));
        content(u, alive);
      });
  return {};
}

// Answers at once with what is known and starts at most one search per screen and round. No value
// means that no search has answered yet; a value without a path means that one has and found no
// picture.
std::optional<ScreenPicture> screen_picture(Ui& ui, const PagePtr& page, const std::string& screen) {
  const std::uint64_t round = page->pictures_round;
  const auto asked = page->pictures_asked.find(screen);
  if (asked == page->pictures_asked.end() || asked->second != round) {
    // Noted before the search starts, so redraws during it do not start another.
    page->pictures_asked.insert_or_assign(screen, round);
    widgets::background(
        ui, [data = page->data_dir, screen] { return find_screen_picture(data, screen); },
        [weak = std::weak_ptr<PageState>(page), screen, round](Ui& u, ScreenPicture found) {
          const PagePtr alive = weak.lock();
          // A later round asks again: its answer counts.
          if (!alive || alive->pictures_asked[screen] != round) return;
          // The first answer is copied in; an equal later one changes nothing and needs no redraw.
          const auto [known, fresh] = alive->screen_pictures.try_emplace(screen, found);
          if (!fresh && known->second == found) return;
          known->second = std::move(found);
          if (u.live(alive->column)) {
            cards(u, alive);
          } else {
            content(u, alive);
          }
        });
  }
  const auto known = page->screen_pictures.find(screen);
  return known == page->screen_pictures.end() ? std::nullopt : std::optional(known->second);
}

ScreenPicture find_screen_picture(const std::filesystem::path& data_dir, const std::string& screen) {
  ScreenPicture found{customize_file::find_picture(data_dir, screen), {}};
  // The key stays empty when there is no file.
  if (found.path) found.key = res::file_key(*found.path, kFitWidth, kFitHeight);
  return found;
}

// Starts no search itself: each screen is searched for when screen_picture next runs for it, and
// the known picture is shown until the answer comes.
void look_again_for_pictures(PageState& page) { ++page.pictures_round; }

// Takes an answer found elsewhere. From round 4 it goes to 5 and marks this screen as asked in 5,
// so a search begun in 4 is dropped on arrival, while the other screens are behind and get
// searched again.
void picture_found(PageState& page, const std::string& screen, ScreenPicture found) {
  page.pictures_asked.insert_or_assign(screen, ++page.pictures_round);
  page.screen_pictures.insert_or_assign(screen, std::move(found));
}

// Also true while the search is running, so a painter does not show its default backdrop for a
// moment before the user's picture.
bool shows_own_picture(std::string_view background, const std::optional<ScreenPicture>& picture) {
  return background == "image" && (!picture || picture->path);
}

// Has to come before the painter's other shapes, both to lie beneath them and because
// blurred_cover reuses nothing but a first layer.
void background_layer(Ui& ui, const PagePtr& page, const std::optional<ScreenPicture>& picture, std::int32_t blur,
                      std::string_view kind) {
  if (kind == "vanilla") {
    const NodeId sky = ui.rectangle(kPreviewWidth, kPreviewHeight);
    ui.set_fill(sky, dori_ui::css::Paint{std::make_shared<const dori_ui::css::LinearGradient>(
                         dori_ui::css::LinearGradient{.stops = {{dori_ui::color::Color::parse("#6F9BD1"), 0},
                                                                {dori_ui::color::Color::parse("#3E5A3A"), 1}}})});
    ui.set_layout_position(sky, 0, 0);
    ui.insert_child(page->preview, Ui::kEnd, sky);
    return;
  }
  // Blur 100 is a radius of 24, so 40 gives 9.6; the cap of 63 takes hold from 263 up.
  const double radius = blur > 0 ? std::min(blur / 100.0 * 24, 63.0) : 0;
  if (picture && picture->path) {
    blurred_cover(ui, page, user_picture(ui, page, *picture->path, picture->key), picture->key, radius);
  } else if (kind == "image" && !picture) {
    blurred_cover(ui, page, {}, {}, radius);  // still looked for
  } else {
    // Also reached for "image" once the search has found no file.
    blurred_cover(ui, page, panorama(ui, page), kPanoramaKey, radius);
  }
}

}  // namespace dori_launcher::screens::customize
