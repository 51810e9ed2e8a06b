#pragma once
// The dialog that installs a launcher update.

#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/result.hpp"
#include "dori/ui/dialog/button_order.hpp"
#include "dori/ui/node/node_id.hpp"

#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_dialog {

// Opens the dialog for the release; `message` is the service's word on a
// required update.
void show(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release,
          std::optional<std::string> message = std::nullopt);

// The dialog that repairs the launcher's mods or the whole launcher.
void repair(dori_ui::ui::Ui& ui);

// The pieces both dialogs install.

// "Open the update log" / "Open the log": opens the update log's folder
// (made when missing); when it cannot be made, `fallback` shows the path.
void open_update_log(dori_ui::ui::Ui& ui, const dori_core::Env& env, dori_ui::node::NodeId fallback);

// Only the stored button closes the dialog ("Later" of the update dialog,
// "Close" of the repair dialog); any other press only runs its action.
struct CloseRule {
  dori_ui::dialog::DialogButton closer;
  bool operator()(const dori_ui::dialog::DialogButton& pressed) const { return pressed == closer; }
};

// The repair dialog's nodes a repair run changes.
struct RepairNodes {
  std::vector<dori_ui::node::NodeId> buttons;  // "Repair mods", "Repair everything", "Close"
  dori_ui::node::NodeId progress_bar;
  dori_ui::node::NodeId log_button;
  dori_ui::node::NodeId status;
  dori_ui::node::NodeId progress_line;
};

// "Repair mods" (`everything` false) and "Repair everything": the repair on
// a worker, its progress on the bar and the progress line.
void run_repair(dori_ui::ui::Ui& ui, const RepairNodes& nodes, bool everything);
// The repair's end: the error shown (every button usable again), "Close"
// alone usable after a repair, or the launcher quits 800 ms after a
// repair that started the new launcher.
void repair_done(dori_ui::ui::Ui& ui, const RepairNodes& nodes, const dori::Result<bool>& restarted);

}  // namespace dori_launcher::screens::update_dialog
