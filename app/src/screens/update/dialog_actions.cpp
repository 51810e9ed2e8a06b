// The actions the update and repair dialogs install: the update log
// button, the repair runs and their end.

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/update_flow/repair.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::update_dialog {
namespace {

using dori_ui::ui::Ui;

void usable(Ui& ui, const RepairNodes& nodes, bool on) {
  for (const auto b : nodes.buttons) ui.set_disable(b, !on);
}

}  // namespace

// Opens the folder that holds the log, not the log itself; the fallback label gets the path when
// that isn't possible.
void open_update_log(Ui& ui, const dori_core::Env& env, dori_ui::node::NodeId fallback) {
  const std::filesystem::path log = dori_system::update_service::update_log_path(env);
  // Serves as the failure callback as well as a direct call, so it owns its text and checks that
  // the label still exists.
  const auto say_where = [fallback, text = "The log is at " + log.string()](Ui& u, const std::string&) {
    if (u.live(fallback)) u.set_text(fallback, text);
  };
  // A bare file name such as "update.log" has no folder to open.
  if (!log.has_parent_path()) {
    say_where(ui, {});
    return;
  }
  widgets::open_made_folder(ui, log.parent_path(), say_where);
}

void run_repair(Ui& ui, const RepairNodes& nodes, bool everything) {
  usable(ui, nodes, false);
  ui.set_visible(nodes.progress_bar, true);
  // Sets the bar back to its starting value, since an earlier failed run may have left a fraction
  // in it.
  ui.set_progress(nodes.progress_bar, -1);
  ui.set_visible(nodes.log_button, false);
  widgets::background(
      ui,
      [service = app::app()->update_context(), everything,
       report = reporters(ui, nodes.status, nodes.progress_bar, nodes.progress_line)]() -> dori::Result<bool> {
        if (!service) return dori::Error("The update service isn't available");
        auto repaired = dori_system::update_flow::repair(*service, everything, report.status, report.progress);
        if (!repaired) return repaired.error();
        // True means the installer has taken over and the launcher has to quit.
        return repaired->installer_started;
      },
      [nodes](Ui& u, dori::Result<bool> result) {
        if (u.live(nodes.status)) repair_done(u, nodes, result);
      });
}

// After a failure all buttons work again, so the repair can be retried. Before a restart they stay
// disabled.
void repair_done(Ui& ui, const RepairNodes& nodes, const dori::Result<bool>& restarted) {
  if (!restarted) {
    const std::string m = restarted.error().text();
    log_info("Repair failed: " + m);
    ui.set_visible(nodes.progress_bar, false);
    ui.set_text(nodes.status, "Repair failed: " + m);
    usable(ui, nodes, true);
    ui.set_visible(nodes.log_button, true);
    return;
  }
  if (*restarted) {
    // The new launcher takes over.
    app::quit_after_delay(ui);
    return;
  }
  ui.set_visible(nodes.progress_bar, false);
  ui.set_text(nodes.progress_line, "");
  // Only the last button, "Close" in repair(), comes back after a finished repair; the repair
  // buttons stay disabled. The status label keeps the last text reported.
  if (!nodes.buttons.empty()) ui.set_disable(nodes.buttons.back(), false);
  ui.set_visible(nodes.log_button, true);
}

}  // namespace dori_launcher::screens::update_dialog
