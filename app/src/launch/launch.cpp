#include "dori/launcher/launch/launch.hpp"

#include "dori/launcher/log.hpp"

namespace dori_launcher::launch {

void launch_from_ai(dori_ui::ui::Ui&, std::string_view request) {
  log_info("[single-instance] asked to launch " + std::string(request));
}

void play_selected(const app::AppPtr&, dori_ui::ui::Ui&, const dori_core::instance::Instance&,
                   const std::optional<std::string>&) {}

}  // namespace dori_launcher::launch
