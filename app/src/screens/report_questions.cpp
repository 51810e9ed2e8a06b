#include "dori/launcher/screens/report_questions.hpp"

namespace dori_launcher::screens::report_questions {

void check(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::report_questions
