#pragma once
// The dialog that installs an update with its progress and a "Try again"
// that resumes the download, the repair dialog, and the pieces both share:
// the update log button, the close rule, the reporters and the repair run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/result.hpp"
#include "dori/ui/dialog/button_order.hpp"
#include "dori/ui/node/node_id.hpp"

#include "dori/system/update_flow/apply.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_dialog {

// Opens the dialog for the release over the shell; `message` (present for
// a required update) is the service's reason, which may be blank.
void show(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release,
          std::optional<std::string> message = std::nullopt);

// The dialog's header and message for the release, the running version and
// whether the launcher is packaged.
struct Texts {
  std::string header;
  std::string message;
};
Texts texts(const dori_system::update_service::Release& release, std::string_view running, bool packaged,
            const std::optional<std::string>& required);

// The dialog that repairs the launcher's mods or the whole launcher.
void repair(dori_ui::ui::Ui& ui);
// The repair dialog's description.
extern const std::string_view kRepairDescription;

// The pieces both dialogs install.

// A hidden button with the text whose action is `open_update_log` with the
// status label as its fallback.
dori_ui::node::NodeId log_button(dori_ui::ui::Ui& ui, std::string_view text, dori_ui::node::NodeId status);

// Callable from any thread: the status reporter sets the status label's
// text, the progress reporter the bar (indeterminate without a total) and
// the version tag's download line, each through the UI mailbox; nothing
// once the node is gone.
struct Reporters {
  dori_system::update_flow::TextFn status;
  dori_system::update_service::ProgressFn progress;
};
Reporters reporters(dori_ui::ui::Ui& ui, dori_ui::node::NodeId status, dori_ui::node::NodeId bar,
                    dori_ui::node::NodeId tag);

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
  dori_ui::node::NodeId progress_line;  // the version tag
};

// "Repair mods" (`everything` false) and "Repair everything": the repair on
// a worker, its progress on the bar and the progress line.
void run_repair(dori_ui::ui::Ui& ui, const RepairNodes& nodes, bool everything);
// The repair's end: the error shown (every button usable again), "Close"
// alone usable after a repair, or the launcher quits 800 ms after a
// repair that started the new launcher.
void repair_done(dori_ui::ui::Ui& ui, const RepairNodes& nodes, const dori::Result<bool>& restarted);

}  // namespace dori_launcher::screens::update_dialog
