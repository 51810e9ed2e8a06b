#pragma once
// The launcher's own error reports.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::launcher_errors {

// Installs the launcher's report of failures escaping a thread, keeping
// the handler it replaces (with the error report).
void install();
// Opens the report dialog for a report of `kind` with its text.
void show_report_dialog(dori_ui::ui::Ui& ui, std::string_view kind, std::string_view text, bool from_start);

}  // namespace dori_launcher::screens::launcher_errors
