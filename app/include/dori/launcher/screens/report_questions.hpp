#pragma once
// Staff questions about the user's bug reports.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::report_questions {

// Fetches the user's report threads in the background (with the tester program).
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::report_questions
