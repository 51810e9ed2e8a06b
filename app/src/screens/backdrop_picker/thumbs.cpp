/*
 * Shows small previews of the painted scenes and keeps each finished image by scene id. A request
 * is answered from THUMBS if it can be; otherwise the pixels are painted, in a background task
 * unless the app is scripted, and store_thumb caches the image and puts it into the view.
 */
#include "dori/launcher/screens/backdrop_picker/thumbs.hpp"

#include <cstddef>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::backdrop_picker {

namespace scenes = dori_ui::glass::pixel_scenes;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Each thread has its own map, so no lock is needed, but an image stored on one thread is not
// found from another.
thread_local std::unordered_map<std::string, dori_ui::image::Image> THUMBS;

namespace {

constexpr std::size_t kStep = 8;
// Sampling every kStep pixels must give exactly the thumbnail's size; changing one of these
// constants alone stops the build.
static_assert(kThumbWidth * kStep == scenes::kSceneWidth && kThumbHeight * kStep == scenes::kSceneHeight);

}  // namespace

void scene_thumb(Ui& ui, std::string_view id, NodeId view) {
  if (const auto cached = THUMBS.find(std::string(id)); cached != THUMBS.end()) {
    ui.set_image(view, cached->second);
    return;
  }
  std::string scene(id);
  // A scripted run paints at once, so the view has its image when this returns.
  if (app::app()->scripted()) {
    store_thumb(scene, view, ui, thumb_pixels(scene));
    return;
  }
  widgets::background(
      ui, [scene] { return thumb_pixels(scene); },
      [scene, view](Ui& u, const std::vector<std::uint32_t>& pixels) { store_thumb(scene, view, u, pixels); });
}

// Only the thumbnail's samples of the scene are painted.
std::vector<std::uint32_t> thumb_pixels(std::string_view id) {
  std::vector<std::uint32_t> thumb = scenes::paint_scene(id, static_cast<std::int32_t>(kStep)).base;
  thumb.resize(std::size_t{kThumbWidth} * kThumbHeight);
  return thumb;
}

void store_thumb(const std::string& id, NodeId view, Ui& ui, const std::vector<std::uint32_t>& pixels) {
  std::optional<dori_ui::image::Image> image = dori_ui::image::Image::from_argb(kThumbWidth, kThumbHeight, pixels);
  if (!image) return;
  THUMBS.insert_or_assign(id, *image);
  // The image is cached even when the view has gone in the meantime, so the next request for this
  // scene finds it.
  if (ui.live(view)) ui.set_image(view, std::move(*image));
}

}  // namespace dori_launcher::screens::backdrop_picker
