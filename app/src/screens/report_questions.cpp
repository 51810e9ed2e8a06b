/*
 * Keeps a list of JSON threads for each calling thread, replaced whole by set_threads and handed
 * out by threads as a reference, and tells whether a given list holds an unread entry.
 */
#include "dori/launcher/screens/report_questions.hpp"

#include <utility>

namespace dori_launcher::screens::report_questions {

namespace {

std::vector<dori_core::Json>& thread_list() {
  thread_local std::vector<dori_core::Json> list;
  return list;
}

}  // namespace

void check(const app::AppPtr&, dori_ui::ui::Ui&) {}

const std::vector<dori_core::Json>& threads() { return thread_list(); }

void set_threads(std::vector<dori_core::Json> threads) { thread_list() = std::move(threads); }

bool any_unread(const std::vector<dori_core::Json>& threads) {
  for (const dori_core::Json& thread : threads) {
    // Entries that aren't objects are passed over, and a missing key counts as read.
    if (!thread.is_object()) continue;
    const auto unread = thread.find("unread");
    if (unread != thread.end() && *unread == true) return true;
  }
  return false;
}

void show(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::Json&) {}

}  // namespace dori_launcher::screens::report_questions
