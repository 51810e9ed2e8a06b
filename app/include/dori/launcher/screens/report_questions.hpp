#pragma once
// Staff questions about the user's bug reports.

#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::report_questions {

// Fetches the user's report threads in the background (with the tester program).
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The user's report threads as the last check fetched them, one object per
// report ("answered", "updated", "unread", "title", ...): the bell and the
// notifications popover read this one list. UI thread.
const std::vector<dori_core::Json>& threads();
void set_threads(std::vector<dori_core::Json> threads);
// Whether a thread has "unread" set to true.
bool any_unread(const std::vector<dori_core::Json>& threads);

// Opens the questions screen on the thread.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& thread);

}  // namespace dori_launcher::screens::report_questions
