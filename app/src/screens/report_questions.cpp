#include "dori/launcher/screens/report_questions.hpp"

namespace dori_launcher::screens::report_questions {

void check(const app::AppPtr&, dori_ui::ui::Ui&) {}

std::vector<dori_core::Json> threads() { return {}; }

void show(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::Json&) {}

}  // namespace dori_launcher::screens::report_questions
