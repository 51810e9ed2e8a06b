#include "dori/launcher/app/splash.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/font/glyph_masks.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

using dori_ui::anim::Interpolator;
using dori_ui::node::Node;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// When the main column starts to slide in, and when the splash starts to fade.
constexpr double kMainColumnDelayMs = 180;
constexpr double kSplashFadeDelayMs = 200;

Interpolator splash_curve() { return Interpolator::spline_of(0.2, 0.8, 0.25, 1.0); }
Interpolator exit_curve() { return Interpolator::spline_of(0.55, 0, 0.75, 0.2); }

void set_scale(Ui& ui, NodeId node, double scale) {
  ui.set_transform_field(node, &Node::scale_x, scale);
  ui.set_transform_field(node, &Node::scale_y, scale);
}

std::size_t curved(Ui& ui, std::size_t record, const Interpolator& curve) {
  if (dori_ui::anim::Animation* a = ui.animation(record)) a->set_interpolator(curve);
  return record;
}

std::size_t delayed(Ui& ui, std::size_t record, double ms) {
  if (dori_ui::anim::Animation* a = ui.animation(record)) a->set_delay(ms);
  return record;
}

std::size_t scale_to(Ui& ui, NodeId node, double to, double ms, const Interpolator& curve) {
  return curved(ui, ui.scale_to(node, {}, {to, to}, ms), curve);
}

}  // namespace

Interpolator back_out(double overshoot) {
  return Interpolator::custom_of([overshoot](double t) {
    const double u = t - 1;
    return 1 + u * u * ((overshoot + 1) * u + overshoot);
  });
}

void play_splash_entrance(Ui& ui, shell::Splash& splash, std::function<void(Ui&)> on_done) {
  set_scale(ui, splash.logo, 0.78);
  ui.set_opacity(splash.logo, 0);
  set_scale(ui, splash.ring, 0.6);
  ui.set_opacity(splash.ring, 0);
  ui.set_opacity(splash.glow, 0);
  ui.set_opacity(splash.caption, 0);

  std::vector<std::size_t> entrance{
      scale_to(ui, splash.logo, 1, 280, back_out()),
      ui.fade(splash.logo, std::nullopt, 1, 180),
      scale_to(ui, splash.ring, 1, 320, splash_curve()),
      ui.fade(splash.ring, std::nullopt, 1, 260),
      ui.fade(splash.glow, std::nullopt, 1, 300),
      delayed(ui, ui.fade(splash.caption, std::nullopt, 1, 220), 120),
  };
  const std::vector<NodeId> letters = ui.children(splash.letters);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    ui.set_opacity(letters[i], 0);
    ui.set_transform_field(letters[i], &Node::translate_y, 10);
    const double delay = 30 + 28 * static_cast<double>(i);
    entrance.push_back(
        delayed(ui, curved(ui, ui.translate_to(letters[i], {}, {std::nullopt, 0.0}, 200), splash_curve()), delay));
    entrance.push_back(delayed(ui, ui.fade(letters[i], std::nullopt, 1, 180), delay));
  }

  const std::size_t spin = curved(ui, ui.spin(splash.ring, 2600), Interpolator::linear());
  const std::size_t pulse = curved(ui, ui.scale_to(splash.glow, {0.92, 0.92}, {1.08, 1.08}, 1400), Interpolator::ease_both());
  for (const std::size_t loop : {spin, pulse}) {
    dori_ui::anim::Animation* a = ui.animation(loop);
    a->set_cycle_count(-1);
    if (loop == pulse) a->set_auto_reverse(true);
    ui.play(loop);
  }
  splash.loops = {spin, pulse};

  const std::size_t together = ui.animate_together(std::move(entrance));
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 34);
  const std::size_t timeline = ui.animate_sequence({together, pause});
  ui.animation(timeline)->set_on_finished(
      dori_ui::anim::make_action([timeline, done = std::move(on_done)](Ui& u) {
        dori_ui::anim::remove_animation_tree(u, timeline);
        if (done) done(u);
      }));
  ui.play(timeline);
}

void remove_splash(Ui& ui, const shell::Splash& splash) {
  // Once only: the loops' slots may serve other records afterwards.
  if (!ui.live(splash.root)) return;
  for (const std::size_t loop : splash.loops) ui.remove_animation(loop);
  ui.destroy(splash.root);
  res::forget(splash.logo_key);
  // And the glyph masks of its text and of the frames that faded Home in
  // under it: Home's repaints make again what they draw.
  dori_canvas::font::let_go_of_glyph_masks();
}

void play_splash_exit(Ui& ui, const shell::Splash& splash, NodeId shell_root, NodeId main_column) {
  if (Node* root = ui.node(splash.root)) root->mouse_transparent = true;
  // The exit scales the glow itself: its pulse holds still from here on.
  if (splash.loops.size() > 1) ui.pause_animation(splash.loops[1]);

  std::vector<std::size_t> parts{
      curved(ui, ui.translate_to(splash.letters, {}, {std::nullopt, 14.0}, 260), exit_curve()),
      scale_to(ui, splash.logo, 1.5, 380, exit_curve()),
      delayed(ui, ui.fade(splash.logo, std::nullopt, 0, 300), 80),
      scale_to(ui, splash.ring, 2.6, 460, splash_curve()),
      ui.fade(splash.ring, std::nullopt, 0, 380),
      scale_to(ui, splash.glow, 3.2, 460, splash_curve()),
      ui.fade(splash.glow, std::nullopt, 0, 460),
      ui.fade(splash.letters, std::nullopt, 0, 200),
      ui.fade(splash.caption, std::nullopt, 0, 160),
      delayed(ui, ui.fade(splash.root, std::nullopt, 0, 300), kSplashFadeDelayMs),
  };
  // The shell shows from when the main column starts to move, one frame
  // before the splash starts to fade: until then the opaque splash hides
  // it, and Home's build frame paints only the splash's parts that move.
  parts.push_back(ui.timeline({dori_ui::anim::KeyFrame{
      kMainColumnDelayMs, {}, dori_ui::anim::make_action([shell_root](Ui& u) { u.set_opacity(shell_root, 1); })}}));
  ui.set_opacity(main_column, 0);
  ui.set_transform_field(main_column, &Node::translate_y, 30);
  parts.push_back(
      delayed(ui, curved(ui, ui.translate_to(main_column, {}, {0.0, 0.0}, 560), back_out()), kMainColumnDelayMs));
  parts.push_back(delayed(ui, ui.fade(main_column, std::nullopt, 1, 380), kMainColumnDelayMs));

  const std::size_t together = ui.animate_together(std::move(parts));
  ui.animation(together)->set_on_finished(dori_ui::anim::make_action(
      [together, splash, shell_root, main_column](Ui& u) {
        u.set_transform_field(main_column, &Node::translate_x, 0);
        u.set_transform_field(main_column, &Node::translate_y, 0);
        u.set_opacity(main_column, 1);
        set_scale(u, shell_root, 1);
        u.set_opacity(shell_root, 1);
        remove_splash(u, splash);
        dori_ui::anim::remove_animation_tree(u, together);
        // The entrance's frames made window-sized layers (the splash fading
        // over Home): what the heap kept of them goes back after the next
        // paint, and the window's copy of its still part at the first quiet
        // sleep, not once the window has been still for seconds.
        dori_ui::app::request_give_back(true);
      }));
  ui.play(together);
}

}  // namespace dori_launcher::app
