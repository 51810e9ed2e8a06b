#pragma once
// The import page's small motions.

#include <cstddef>
#include <optional>
#include <vector>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::client_import::motion {

// Scales the node to `to` on both axes over `ms`; the animation's slot goes
// when it ends.
inline std::size_t scale_once(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, double to, double ms) {
  const std::size_t index = ui.scale_to(node, {}, {to, to}, ms);
  ui.animation(index)->set_on_finished(
      dori_ui::anim::make_action([index](dori_ui::ui::Ui& u) { u.remove_animation(index); }));
  ui.play(index);
  return index;
}

// The first `limit` nodes enter one after another, 25 ms apart: from 10
// lower, fading up to the opacity each has (a missing launcher's tile
// stays dimmed).
inline void stagger_in(dori_ui::ui::Ui& ui, const std::vector<dori_ui::node::NodeId>& nodes, std::size_t limit) {
  for (std::size_t i = 0; i < nodes.size() && i < limit; ++i) {
    const dori_ui::node::NodeId node = nodes[i];
    const double opacity = ui.node(node)->opacity;
    ui.set_opacity(node, 0);
    ui.set_translate_y(node, 10);
    const std::size_t fade = ui.fade(node, 0.0, opacity, 200);
    const std::size_t slide = ui.translate_to(node, {}, {std::nullopt, 0.0}, 260);
    ui.animation(slide)->set_interpolator(dori_ui::ui_motion::entrance_spline());
    const std::size_t both = ui.animate_together({fade, slide});
    ui.animation(both)->set_delay(25.0 * static_cast<double>(i));
    ui.animation(both)->set_on_finished(dori_ui::anim::make_action([both, fade, slide](dori_ui::ui::Ui& u) {
      u.remove_animation(both);
      u.remove_animation(fade);
      u.remove_animation(slide);
    }));
    ui.play(both);
  }
}

}  // namespace dori_launcher::screens::client_import::motion
