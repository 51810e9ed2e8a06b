/*
 * Wires option toggles to a shared choice and starts the checks that precede a launch.
 */
#include "dori/launcher/screens/doctor_panel.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::doctor_panel {

void ChooseOption::operator()(dori_ui::ui::Ui& ui) const {
  ui.set_selected(toggle, true);
  *choice = position;
}

void set_choose_option(dori_ui::ui::Ui& ui, ChooseOption option) {
  // Copied out first, since the capture below moves from option.
  const dori_ui::node::NodeId toggle = option.toggle;
  ui.set_event_handler(toggle, dori_ui::event::EventType::Action,
                       [option = std::move(option)](dori_ui::ui::Ui& u, dori_ui::event::InputEvent&) { option(u); });
}

void before_play(dori_ui::ui::Ui& ui, launch::PlayContext context) {
  // Clears any earlier diagnosis so the mod rules are checked without it.
  context.diagnosis.reset();
  launch::check_mod_rules(app::app(), ui, std::move(context));
}

}  // namespace dori_launcher::screens::doctor_panel
