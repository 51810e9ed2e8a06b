#pragma once
// Reporting another player to the service's staff: a reason, an optional
// description and the recent chat, sent once per dialog.

#include <string_view>

#include "dori/core/json.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::report_dialog {

// Opens the dialog over the main window for the player; `context` names
// where the report comes from and is sent as it is.
void show(dori_ui::ui::Ui& ui, std::string_view target_uuid, std::string_view display_name, std::string_view context);

// The report's body: "target", "category", "reason", "context",
// "includeHistory", in this order.
dori_core::Json report_body(std::string_view target_uuid, std::string_view category, std::string_view reason,
                            std::string_view context, bool include_history);

}  // namespace dori_launcher::screens::social::report_dialog
