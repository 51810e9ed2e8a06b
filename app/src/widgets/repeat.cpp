#include "dori/launcher/widgets/repeat.hpp"

#include <memory>
#include <utility>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

void repeat_while_shown(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, double period_ms,
                        std::function<void(dori_ui::ui::Ui&)> tick) {
  auto slot = std::make_shared<std::optional<std::size_t>>(
      ui.timeline({dori_ui::anim::KeyFrame{period_ms, {}, dori_ui::anim::make_action(std::move(tick))}}));
  ui.animation(**slot)->set_cycle_count(-1);
  ui.play(**slot);
  hold_for(ui, node, {slot});
  ui.on(node, dori_ui::event::kSceneChanged, [slot](dori_ui::ui::Ui& u, dori_ui::node::NodeId n) {
    if (!*slot || !u.animation(**slot)) return;
    if (u.window_of(n)) {
      u.play(**slot);
    } else {
      u.stop_animation(**slot);
      free_gone_later(u);
    }
  });
}

}  // namespace dori_launcher::widgets
