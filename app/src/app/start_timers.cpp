#include "dori/launcher/app/start_timers.hpp"

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/shell.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

void compatibility_notice(dori_ui::ui::Ui& ui, const std::string& note) {
  log_info(note);
  const AppPtr a = detail::installed_app();
  if (!a || !a->has_shell()) return;
  widgets::toast(ui, a->shell(), "info", "#ffb454", kCompatibilityNotice);
}

void tour_popover_timer(dori_ui::ui::Ui& ui) {
  const AppPtr a = detail::installed_app();
  if (!a || !a->has_shell()) return;
  const shell::Shell handles = a->shell_handles();
  if (handles.launch_bar) play_popover(a, ui, handles.launch_bar->switcher);
}

void arm_tour_popover(dori_ui::ui::Ui& ui, double ms) { ui.after_delay(ms, tour_popover_timer); }

}  // namespace dori_launcher::app
