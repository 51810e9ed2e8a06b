#pragma once
// The bug report dialog.

#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::bug_report {

// "{name} {version} ({architecture})": "Linux", the kernel release (empty
// when unknown) and the processor architecture.
std::string os_description();

// Opens the dialog with nothing preset.
void show(dori_ui::ui::Ui& ui);
// Opens the dialog under this title with the report's details preset.
void show(dori_ui::ui::Ui& ui, std::string_view title, const dori_core::Json& details);

// "Send report" is disabled while both the summary and the description are
// empty; installed on the text changes of both, and applied once at once.
void send_rule(dori_ui::ui::Ui& ui, dori_ui::node::NodeId summary, dori_ui::node::NodeId description,
               dori_ui::node::NodeId send);

}  // namespace dori_launcher::screens::bug_report
