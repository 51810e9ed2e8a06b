/*
 * Fades a row in after a delay that grows with its position, so the first rows appear one after
 * another; later rows, and all rows under reduced motion, show at once.
 */
#include "dori/launcher/screens/profile/stagger_in.hpp"

#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance {
namespace {

constexpr double kStaggerFadeMs = 180;

}  // namespace

void stagger_in(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, std::size_t position) {
  if (position >= kStaggeredRows || widgets::reduced_motion() || !ui.live(node)) return;
  // Hidden before the delay begins; otherwise the row could show at full opacity until its fade
  // starts.
  ui.set_opacity(node, 0);
  const std::size_t fade = ui.fade(node, 0.0, 1.0, kStaggerFadeMs);
  dori_ui::anim::Animation* animation = ui.animation(fade);
  animation->set_delay(kStaggerStepMs * static_cast<double>(position));
  animation->set_on_finished(dori_ui::anim::make_action([fade](dori_ui::ui::Ui& u) { u.remove_animation(fade); }));
  ui.play(fade);
}

}  // namespace dori_launcher::screens::instance
