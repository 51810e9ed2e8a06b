#pragma once
// Staff questions about the user's bug reports.

#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::report_questions {

// Fetches the user's report threads in the background (with the tester program).
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The staff's answers to the user's reports as last fetched, each an object
// that may carry a boolean "unread". UI thread.
const std::vector<dori_core::Json>& answers();
void set_answers(std::vector<dori_core::Json> answers);
// Whether an answer has "unread" set to true.
bool any_unread(const std::vector<dori_core::Json>& answers);

// The report threads the last check fetched (UI thread).
std::vector<dori_core::Json> threads();

// Opens the questions screen on the thread.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& thread);

}  // namespace dori_launcher::screens::report_questions
