#include "dori/launcher/app/action_log.hpp"

namespace dori_launcher::app {

void log_window_actions(dori_ui::ui::Ui&, std::size_t) {}

}  // namespace dori_launcher::app
