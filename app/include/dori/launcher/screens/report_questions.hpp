#pragma once
// Staff questions about the user's bug reports.

#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::report_questions {

// Fetches the user's report threads in the background (with the tester program).
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The report threads the last check fetched (UI thread).
std::vector<dori_core::Json> threads();

// Opens the questions screen on the thread.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& thread);

}  // namespace dori_launcher::screens::report_questions
