/*
 * Supplies the pictures for the backdrop tiles: painted miniatures of the built-in scenes and a
 * scaled copy of the player's own picture. scene_thumbs serves what it can from a cache and has
 * the rest painted in the background, after which store_thumb fills both cache and tile. The own
 * picture is read anew each time and is not cached, as its file can change.
 */
#include "dori/launcher/screens/settings/backdrop_picker/thumbs.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/own_picture.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/custom_picture.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::backdrop_picker {

namespace scenes = dori_ui::glass::pixel_scenes;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// One map per thread, so it needs no lock. For that reason the background task returns plain
// pixels and leaves the storing to the callback.
thread_local std::unordered_map<std::string, dori_ui::image::Image> THUMBS;

namespace {

constexpr std::size_t kStep = 8;
// Keeps the thumbnail an exact eighth of the scene in both directions, so that painting with this
// step yields the pixel count the thumbnail needs.
static_assert(kThumbWidth * kStep == scenes::kSceneWidth && kThumbHeight * kStep == scenes::kSceneHeight);

}  // namespace

// Views whose scene is cached get their picture at once; the others stay empty until store_thumb
// reaches them.
void scene_thumbs(Ui& ui, std::vector<std::pair<std::string, NodeId>> wanted) {
  std::vector<std::pair<std::string, NodeId>> missing;
  for (auto& [id, view] : wanted) {
    if (const auto cached = THUMBS.find(id); cached != THUMBS.end()) {
      ui.set_image(view, cached->second);
    } else {
      missing.emplace_back(std::move(id), view);
    }
  }
  if (missing.empty()) return;
  // In a scripted run the thumbnails are painted right here, so they are in place when this
  // returns.
  if (app::app()->scripted()) {
    for (const auto& [id, view] : missing) store_thumb(id, view, ui, thumb_pixels(id));
    return;
  }
  // One task paints them in turn, started once the frame that shows the
  // card is on screen: a new thread started in the frame that opens the
  // page takes a core from it.
  dori_ui::anim::after_painted(ui, [missing = std::move(missing)](Ui& u) {
    widgets::background(
        u,
        [missing] {
          std::vector<std::vector<std::uint32_t>> thumbs;
          thumbs.reserve(missing.size());
          for (const auto& [id, view] : missing) thumbs.push_back(thumb_pixels(id));
          return thumbs;
        },
        [missing](Ui& done, const std::vector<std::vector<std::uint32_t>>& thumbs) {
          // Result i belongs to missing[i], as the task paints in the same order. The second bound
          // guards against a shorter result.
          for (std::size_t i = 0; i < missing.size() && i < thumbs.size(); ++i) {
            store_thumb(missing[i].first, missing[i].second, done, thumbs[i]);
          }
        });
  });
}

// Only the thumbnail's samples of the scene are painted.
std::vector<std::uint32_t> thumb_pixels(std::string_view id) {
  std::vector<std::uint32_t> thumb = scenes::paint_scene(id, static_cast<std::int32_t>(kStep)).base;
  // Forces the exact length: extra pixels are cut and absent ones become 0.
  thumb.resize(std::size_t{kThumbWidth} * kThumbHeight);
  return thumb;
}

std::optional<dori_ui::image::Image> custom_thumb(const std::filesystem::path& data_dir) {
  const std::optional<std::filesystem::path> path = dori_core::theme::home_background_path(data_dir);
  if (!path) return std::nullopt;
  // The backdrop's own bounds: the bytes a chosen picture may have, and the
  // pixels its header may promise.
  const std::optional<dori_ui::image::Image> picture =
      dori_ui::image::read_file(*path, own_picture::kLargest, dori_ui::glass::backdrop::kPictureBound);
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones; the sizes
  // are divisors just below.
  if (!picture || picture->frames().empty() || !(picture->width() > 0) || !(picture->height() > 0)) {
    return std::nullopt;
  }
  // Scaled to cover the tile, its middle kept.
  const double scale = std::max(kThumbWidth / picture->width(), kThumbHeight / picture->height());
  const double w = picture->width() * scale;
  const double h = picture->height() * scale;
  auto surface = dori_canvas::gfx::Surface::make(kThumbWidth, kThumbHeight);
  if (!surface) return std::nullopt;
  // An animated picture is represented by its first frame.
  const dori_canvas::gfx::Image& first = picture->frames().front().image;
  // The larger ratio fills the tile and the overhang is split evenly. For a tile of 100 by 50 and
  // a picture of 400 by 100 the ratios are 0.25 and 0.5, so it is drawn 200 by 50 at x = -50 and
  // loses 50 on either side.
  surface->canvas().draw_image_rect(
      first, dori_canvas::gfx::Rect::xywh(0, 0, first.width(), first.height()),
      dori_canvas::gfx::Rect::xywh((kThumbWidth - w) / 2, (kThumbHeight - h) / 2, w, h),
      dori_canvas::gfx::Sampling::Linear, dori_canvas::gfx::Paint{});
  return dori_ui::image::Image::from_raster(dori_canvas::gfx::Surface::into_image(std::move(surface)));
}

void show_custom_thumb(Ui& ui, NodeId content) {
  widgets::background(
      ui, [data_dir = app::app()->env().data_dir] { return custom_thumb(data_dir); },
      [content](Ui& u, std::optional<dori_ui::image::Image> picture) {
        // Without a usable picture the tile keeps its icon, and if the page was left meanwhile
        // there is no node to fill.
        if (!picture || !u.live(content)) return;
        const NodeId view = u.image_view(std::move(*picture));
        u.set_fit_width(view, kThumbWidth);
        u.set_fit_height(view, kThumbHeight);
        u.set_smooth(view, true);
        u.replace_children(content, {view});
      });
}

void store_thumb(const std::string& id, NodeId view, Ui& ui, const std::vector<std::uint32_t>& pixels) {
  std::optional<dori_ui::image::Image> image = dori_ui::image::Image::from_argb(kThumbWidth, kThumbHeight, pixels);
  if (!image) return;
  // Cached before the view is checked: a thumbnail finished after the page was closed is ready for
  // the next visit.
  THUMBS.insert_or_assign(id, *image);
  if (ui.live(view)) ui.set_image(view, std::move(*image));
}

}  // namespace dori_launcher::screens::backdrop_picker
