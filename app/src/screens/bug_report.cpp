/*
 * Supplies the system description text and the rule that enables the send button of a bug report.
 * send_rule hooks both inputs to apply, which reads their current texts afresh each time, so no
 * state is kept between changes.
 */
#include "dori/launcher/screens/bug_report.hpp"

#include "dori/system/platform.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

using dori_ui::node::NodeId;

void apply(dori_ui::ui::Ui& ui, NodeId summary, NodeId description, NodeId send) {
  // One filled input is enough, and spaces count as text.
  ui.set_disable(send, ui.text(summary).empty() && ui.text(description).empty());
}

}  // namespace

std::string os_description() {
  return std::string(dori_system::platform::kOsName) + " " + dori_system::platform::os_version() + " (" +
         dori_system::platform::machine() + ")";
}

void show(dori_ui::ui::Ui&) {}

void show(dori_ui::ui::Ui&, std::string_view, const dori_core::Json&) {}

void send_rule(dori_ui::ui::Ui& ui, NodeId summary, NodeId description, NodeId send) {
  for (const NodeId input : {summary, description}) {
    ui.on(input, dori_ui::event::kTextChanged,
          [summary, description, send](dori_ui::ui::Ui& u, NodeId) { apply(u, summary, description, send); });
  }
  // The handlers run only on a change, so this call sets the button's starting state.
  apply(ui, summary, description, send);
}

}  // namespace dori_launcher::screens::bug_report
