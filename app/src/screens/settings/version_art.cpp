/*
 * Draws the tile of a game version: its picture under a dark shade with the version's name on top,
 * over a placeholder until the picture is there. tile() builds the nodes, then either shows a
 * cached picture or calls load(), which decodes in the background and ends in delivered(), which
 * fills the cache and calls show(). A version with no picture, or one that fails to decode, keeps
 * its placeholder. cache() belongs to the calling thread, so tile() and delivered() have to run on
 * the same one to share it.
 */
#include "dori/launcher/screens/settings/version_art.hpp"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::version_art {

using dori_ui::image::Image;
using dori_ui::ui::Ui;

namespace {

// Only the ratio of these two counts, 16:9; tile_height() scales it to the width asked for.
constexpr double kArtWidth = 704;
constexpr double kArtHeight = 396;
constexpr double kFadeMs = 260;
// Twice the 10px radius in the styles below; change them together or the picture's corners stop
// matching the placeholder's.
constexpr double kPictureArc = 20;

constexpr std::array<std::string_view, 9> kVersions{"1.8.9",   "1.9.4", "1.21.1", "1.21.4", "1.21.10",
                                                     "1.21.11", "26.1",  "26.2",   "26.3"};
// The pictures are ours; a header that says otherwise is refused unread.
constexpr dori_ui::image::Bound kPictureBound{static_cast<std::uint32_t>(kPictureWidth),
                                              static_cast<std::uint32_t>(kPictureHeight), 1};

constexpr const char* kPlaceholderStyle = "-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 10;";
constexpr const char* kShadeStyle =
    "-fx-background-radius: 10; -fx-background-color: linear-gradient(to bottom, transparent 45%, "
    "rgba(0,0,0,0.62) 100%);";
constexpr const char* kNameStyle =
    "-fx-text-fill: white; -fx-font-size: 17px; -fx-font-weight: bold; -fx-effect: dropshadow(gaussian, "
    "rgba(0,0,0,0.75), 8, 0.3, 0, 1);";

// The tile's children in order: placeholder, picture, shade, label row.
constexpr std::size_t kPlaceholder = 0;
// These indexes must follow the child order of the stack pane in tile(), as show() finds the parts
// by position.
constexpr std::size_t kPicture = 1;

void fix_size(Ui& ui, NodeId node, double width, double height) {
  ui.set_pref_size(node, width, height);
  ui.set_max_size(node, width, height);
}

std::optional<Image> decode(std::span<const std::uint8_t> bytes) { return dori_ui::image::decode(bytes, kPictureBound); }

// The tile may be gone by the time its picture is decoded, hence the live checks. The opacity has
// to end at 1 on both paths, because tile() creates the picture fully transparent.
void show(Ui& ui, NodeId tile, const Image& picture) {
  if (!ui.live(tile)) return;
  const std::vector<NodeId> parts = ui.children(tile);
  if (parts.size() <= kPicture || !ui.live(parts[kPicture])) return;
  const NodeId view = parts[kPicture];
  ui.set_image(view, picture);
  ui.set_visible(parts[kPlaceholder], false);
  if (widgets::reduced_motion()) {
    ui.set_opacity(view, 1);
    return;
  }
  const std::size_t fade = ui.fade(view, 0.0, 1, kFadeMs);
  // Attached before play, so the fade is removed once it has finished.
  ui.animation(fade)->set_on_finished(dori_ui::anim::remove_animation_action(ui, fade));
  ui.play(fade);
}

}  // namespace

// For a width of 200: 200 * 396 / 704 = 112.5, rounded to a whole 113.
double tile_height(double width) { return std::round(width * kArtHeight / kArtWidth); }

std::optional<std::span<const std::uint8_t>> picture_bytes(std::string_view version) {
  for (const std::string_view known : kVersions) {
    if (known == version) return res::asset_bytes("versions/" + std::string(version) + ".png");
  }
  return std::nullopt;
}

std::map<std::string, Image>& cache() {
  thread_local std::map<std::string, Image> pictures;
  return pictures;
}

NodeId tile(Ui& ui, std::string_view version, double width, bool newest) {
  const double height = tile_height(width);
  const NodeId placeholder = ui.region();
  ui.set_style(placeholder, kPlaceholderStyle);
  ui.set_pref_size(placeholder, width, height);

  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_fit_width(picture, width);
  ui.set_fit_height(picture, height);
  ui.set_smooth(picture, true);
  const NodeId corners = ui.rectangle(width, height);
  ui.set_arc_size(corners, kPictureArc, kPictureArc);
  ui.set_clip(picture, corners);
  ui.set_opacity(picture, 0);

  const NodeId shade = ui.region();
  ui.set_style(shade, kShadeStyle);
  fix_size(ui, shade, width, height);
  // The shade and the label row lie over the tile, so they let the mouse through to what is
  // beneath.
  ui.node(shade)->mouse_transparent = true;

  const NodeId name = ui.label(dori_ui::node::kLabel, "Label", {"label"}, version);
  ui.set_style(name, kNameStyle);
  const NodeId row = ui.hbox({name}, 7);
  if (newest) {
    ui.insert_child(row, Ui::kEnd,
                    ui.label(dori_ui::node::kLabel, "Label", {"label", "version-tag-pill", "version-tag-newest"},
                             "Newest"));
  }
  ui.set_alignment(row, dori_ui::css::Pos::BottomLeft);
  ui.set_padding(row, {0, 0, 9, 12});
  ui.node(row)->mouse_transparent = true;

  const NodeId node = ui.stack_pane({placeholder, picture, shade, row});
  fix_size(ui, node, width, height);
  const std::string key(version);
  // This comes after the stack pane is built, since show() reads its children.
  if (const auto found = cache().find(key); found != cache().end()) {
    show(ui, node, found->second);
  } else {
    load(ui, key, node);
  }
  return node;
}

// The job holds a view of the asset's bytes, not a copy, so that memory has to outlast the decode.
void load(Ui& ui, const std::string& version, NodeId tile) {
  const std::optional<std::span<const std::uint8_t>> bytes = picture_bytes(version);
  if (!bytes) return;
  // On the one picture thread, one after another, whatever the motion
  // setting (a decode is 15 ms of the UI thread): the nine of the version
  // rail (4.5 MB each) decoded side by side would take the cores of the
  // dialog's entrance.
  widgets::art_task(
      ui, [bytes = *bytes] { return decode(bytes); },
      [version, tile](Ui& u, std::optional<Image> picture) { delivered(u, version, std::move(picture), tile); });
}

// The cache is filled before the tile is checked, so a picture that comes too late still serves
// the next tile. A failed decode stores nothing, and a later tile tries again.
void delivered(Ui& ui, const std::string& version, std::optional<Image> picture, NodeId tile) {
  if (!picture) return;
  cache().insert_or_assign(version, *picture);
  show(ui, tile, *picture);
}

}  // namespace dori_launcher::screens::version_art
