// The holiday scene as the chart view shows it: an ImageView three times
// the grid, in a pane that lets the pointer through, and the step that
// moves the snow and smoke and shows a new frame about 30 times a second.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "christmas_scene/draw.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::christmas_scene {

namespace {

constexpr double kTickMs = 100.0 / 3;

// The seconds since the previous tick: 1/30 the first time, at most 0.1,
// and 0 when the clock went back.
double seconds_since(std::optional<dori::clock::SteadyTime>& previous) {
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  double dt = 1.0 / 30;
  if (previous) dt = std::clamp(std::chrono::duration<double>(now - *previous).count(), 0.0, 0.1);
  previous = now;
  return dt;
}

void drift_snow(Scene& scene, double dt) {
  for (Flake& f : scene.flakes) {
    f.y += f.speed * dt;
    f.x += ((0.5 * f.size + 0.6) * std::sin((0.2 * f.size + 0.6) * scene.time + f.phase) + 1.1 + 0.5 * f.size) * dt;
    if (f.y >= scene.height) f.y -= scene.height + 2;
    if (f.x >= scene.width) f.x -= scene.width;
  }
}

void drift_smoke(Scene& scene, double dt) {
  scene.smoke_timer -= dt;
  if (scene.smoke_timer <= 0) {
    scene.smoke_timer = 0.45;
    for (const Cell c : scene.chimneys) scene.puffs.push_back({double(c.x), double(c.y), 0, 10 * ui_random()});
  }
  for (Puff& p : scene.puffs) {
    p.y -= 3.2 * dt;
    p.age += dt;
    p.x += (0.8 * std::sin(1.3 * p.age + p.seed) + 1.4) * dt;
  }
  std::erase_if(scene.puffs, [](const Puff& p) { return p.age > 6; });
}

}  // namespace

BuiltScene build(ui::Ui& ui, double width, double height) {
  auto scene = std::make_shared<Scene>(paint(width, height));
  const node::NodeId view = ui.image_view(to_image(*scene));
  ui.set_smooth(view, false);
  ui.set_fit_width(view, scene->width * 3.0);
  ui.set_fit_height(view, scene->height * 3.0);
  const node::NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {view});
  ui.node(root)->mouse_transparent = true;

  const Step step{scene, view, std::make_shared<std::optional<dori::clock::SteadyTime>>()};
  const std::size_t animation = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {anim::KeyFrame{kTickMs, {}, anim::make_action([step](ui::Ui& u) { tick(step, u); })}}, kTickMs);
  ui.animation(animation)->set_cycle_count(-1);
  const double ground = 3.0 * round_half_up(bank_curve(*scene, figure_column(*scene)));
  return BuiltScene{{animation}, root, 0.735, ground};
}

std::optional<image::Image> to_image(const Scene& scene) {
  return image::Image::from_argb(static_cast<std::uint32_t>(scene.width), static_cast<std::uint32_t>(scene.height),
                                 scene.frame);
}

void tick(const Step& step, ui::Ui& ui) {
  Scene& scene = *step.scene;
  const double dt = seconds_since(*step.previous);
  scene.time += dt;
  drift_snow(scene, dt);
  drift_smoke(scene, dt);
  render_frame(scene);
  ui.set_image(step.view, to_image(scene));
}

}  // namespace dori_ui::christmas_scene
