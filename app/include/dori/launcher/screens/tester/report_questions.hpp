#pragma once
// Staff questions about the player's bug reports: the background check, the
// dialog that shows a question's conversation and takes an answer.

#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::report_questions {

// Asks the service for the questions in the background (nothing while
// signed out of it); keeps them, refreshes the bell and opens the first new
// unread one while no questions dialog is open and the main window is up
// and focused.
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The questions as the last check brought them, one object per question
// ("id", "title", "unread", "thread", ...): the bell and the notifications
// popover read this one list. UI thread.
const std::vector<dori_core::Json>& threads();
void set_threads(std::vector<dori_core::Json> threads);
// Whether a question has "unread" set to true.
bool any_unread(const std::vector<dori_core::Json>& threads);
// Whether a questions dialog is open.
bool dialog_open();

// Marks the question read (here and on the service) and opens its dialog.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& question);

// Replaces the box's children by one bubble row per message, in order.
void fill_thread(dori_ui::ui::Ui& ui, dori_ui::node::NodeId box, const dori_core::Json& messages);

}  // namespace dori_launcher::screens::report_questions
