/*
 * Plays a fade on a node and, when it ends, removes the animation, runs the caller's callback and
 * destroys the node.
 */
#include "dori/launcher/widgets/fade_out.hpp"

#include <utility>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

constexpr double kFadeMs = 160;

}  // namespace

void fade_out_and_remove(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  fade_out_and_remove(ui, node, kFadeMs, {});
}

void fade_out_and_remove(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, double ms,
                         std::function<void(dori_ui::ui::Ui&)> on_end) {
  // For a node already gone nothing is played, and on_end is not called.
  if (!ui.live(node)) return;
  const std::size_t fade = ui.fade(node, std::nullopt, 0, ms);
  ui.animation(fade)->set_on_finished(
      dori_ui::anim::make_action([node, fade, on_end = std::move(on_end)](dori_ui::ui::Ui& u) {
        u.remove_animation(fade);
        if (on_end) on_end(u);
        // The callback runs while the node may still exist and can destroy it itself, hence the
        // second check.
        if (u.live(node)) u.destroy(node);  // detaches from a parent first
      }));
  ui.play(fade);
}

}  // namespace dori_launcher::widgets
