// A still picture of a wing pair: what a card shows of wings that have a
// model on this machine but no preview picture.

#include "dori/ui/wings3d/still.hpp"

#include "dori/core/data/wings/wings.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_ui::wings3d {

std::optional<image::Image> render_wing_picture(const dori_core::Env& env, std::string_view wing_id, double width,
                                                double height) {
  if (!(width >= 1) || !(height >= 1)) return std::nullopt;
  const std::optional<dori_core::data::wings::Wing> wing = dori_core::data::wings::find(env, wing_id);
  if (!wing) return std::nullopt;
  const std::shared_ptr<const WingAssets> assets = load_assets(env, wing_id);
  if (!assets || !assets->model) return std::nullopt;
  // The hover stage's scene: the wings seen from behind, spread in flight.
  StageScene made = stage_scene();
  Wings3D shown;
  shown.data = env;
  shown.root = made.wings_parent;
  shown.mode = 2;
  build(made.scene, shown, *wing, *assets);
  animate(shown, made.scene, 0.0f);
  frame_stage(made.scene, made.turned, made.camera);
  scene3d::ViewParams view;
  view.width = width;
  view.height = height;
  view.camera = made.camera;
  view.antialias = true;
  return scene3d::render_scene_picture(made.scene, made.root, view);
}

}  // namespace dori_ui::wings3d
