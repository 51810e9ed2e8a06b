// The swing of a viewer's cape about its top edge, and the frames of an
// animated cape, each shown for its delay, their materials made on first
// show.

#include <cmath>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "skin3d/in_use.hpp"

namespace dori_ui::skin3d {

namespace {

using scene3d::view::SubScene;

RgbaFrame rgba_of(const CapeFrame& frame) { return {frame.image.width, frame.image.height, frame.image.pixels}; }

scene3d::MaterialId material_of(CapeAnimation& cape, scene3d::Scene3D& scene, std::size_t index) {
  // The index must lie within both frames and materials, which animate_cape makes equally long. A
  // filled slot is used again, so a looping cape adds no more materials after its first round.
  std::optional<scene3d::MaterialId>& slot = cape.materials[index];
  if (!slot) {
    scene3d::PhongMaterial m;
    m.diffuse_map = cape_texture(rgba_of(cape.frames[index]), 512);
    slot = scene.add_material(std::move(m));
  }
  return *slot;
}

}  // namespace

void CapeAnimation::step(ui::Ui& ui, std::uint64_t now) {
  // A call that finds the cape already in use leaves without changing anything.
  const InUse guard(busy);
  if (!guard) return;
  {
    const SubScene::Borrow state = sub_scene->borrow();
    state->scene.transforms.at(cape.tilt) = scene3d::NodeTransform::rotation(cape_swing(now), {0, 0, 0}, {1, 0, 0});
    if (frames.size() >= 2) {
      // The first step only starts the clock, so the first frame is shown for its full delay.
      if (!started) {
        started = true;
        started_at = now;
      } else if ((now - started_at) / 1'000'000 >= frames[current].delay_ms) {
        // Counts from now rather than from when the change was due: with delays of 100 ms, a pause
        // of 450 ms moves on by one frame, not four.
        started_at = now;
        current = (current + 1) % frames.size();
        const scene3d::MaterialId m = material_of(*this, state->scene, current);
        std::get<scene3d::MeshView>(state->scene.node(cape.view).kind).material = m;
      }
    }
  }
  SubScene::invalidate(sub_scene, ui);
}

double cape_swing(std::uint64_t now_ns) {
  const double t = static_cast<double>(now_ns);
  // Two waves of about 5.7 and 2.3 seconds whose periods do not line up, so the swing does not
  // look like a plain loop. The result stays between 4.7 and 13.3 and is 9 at time 0.
  return 9 + 3.5 * std::sin(t / 900'000'000.0) + 0.8 * std::sin(t / 370'000'000.0);
}

void animate_cape(ui::Ui& ui, std::shared_ptr<SubScene> sub_scene, const scene3d::CapeParts& cape,
                  std::vector<CapeFrame> frames) {
  auto state = std::make_shared<CapeAnimation>();
  state->materials.resize(frames.size());
  // The first frame is already on show with the cape's own material, so step need not make it
  // again when the loop comes round. With no frames at all the cape only swings.
  if (!state->materials.empty()) state->materials[0] = cape.material;
  state->frames = std::move(frames);
  state->sub_scene = sub_scene;
  state->cape = cape;
  // The borrow lasts for this statement only and is over before the callback is set up.
  const std::shared_ptr<const double> interval = sub_scene->borrow()->interval;
  ui.set_data(sub_scene->host, state);
  scene3d::view::while_shown_paced(ui, sub_scene->host, interval,
                                   [state](ui::Ui& u, std::uint64_t now) { state->step(u, now); },
                                   "dori_ui::skin3d::animate_cape");
}

}  // namespace dori_ui::skin3d
