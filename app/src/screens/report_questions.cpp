#include "dori/launcher/screens/report_questions.hpp"

namespace dori_launcher::screens::report_questions {

namespace {

std::vector<dori_core::Json>& answer_list() {
  thread_local std::vector<dori_core::Json> list;
  return list;
}

}  // namespace

void check(const app::AppPtr&, dori_ui::ui::Ui&) {}

const std::vector<dori_core::Json>& answers() { return answer_list(); }

void set_answers(std::vector<dori_core::Json> answers) { answer_list() = std::move(answers); }

bool any_unread(const std::vector<dori_core::Json>& answers) {
  for (const dori_core::Json& answer : answers) {
    if (!answer.is_object()) continue;
    const auto unread = answer.find("unread");
    if (unread != answer.end() && *unread == true) return true;
  }
  return false;
}

std::vector<dori_core::Json> threads() { return {}; }

void show(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::Json&) {}

}  // namespace dori_launcher::screens::report_questions
