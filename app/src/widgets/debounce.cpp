/*
 * Runs an action once a node has been quiet for a given time. Each change event resets and replays
 * one pause animation, and the action hangs on the end of that pause, so it does not run before a
 * first change.
 */
#include "dori/launcher/widgets/debounce.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

void after_pause(dori_ui::ui::Ui& ui, NodeId node, dori_ui::event::EventKind change, double ms, UiClosure action) {
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, ms);
  ui.animation(pause)->set_on_finished(dori_ui::anim::make_action([action = std::move(action)](dori_ui::ui::Ui& u) {
    if (action && *action) (*action)(u);
  }));
  // The event handler and hold_for share this slot; once it is emptied because the animation was
  // removed, the handler does nothing.
  auto slot = std::make_shared<std::optional<std::size_t>>(pause);
  ui.on(node, change, [slot](dori_ui::ui::Ui& u, NodeId) {
    if (!*slot) return;
    u.reset_animation(**slot);
    u.play(**slot);
  });
  hold_for(ui, node, {slot});
}

void after_typing_pause(dori_ui::ui::Ui& ui, NodeId field, double ms, UiClosure action) {
  after_pause(ui, field, dori_ui::event::kTextChanged, ms, std::move(action));
}

}  // namespace dori_launcher::widgets
