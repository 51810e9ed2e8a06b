#pragma once
// Picking several files of an installed list at once: the check boxes and
// click rules of rows and cards, the select bar's texts and animation, and
// switching on, off or deleting the picked files into the profile's backups.
// UI thread; the files are moved on a background thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::event {
struct InputEvent;
}

namespace dori_launcher::screens::instance::selection {

using dori_ui::node::NodeId;

struct SelectableRow {
  std::string key;
  NodeId row;
  NodeId check;
};

// The select bar's nodes, built by the installed list.
struct BarNodes {
  NodeId bar;
  NodeId count;
  NodeId select_all;
  NodeId enable;
  NodeId disable;
  NodeId remove;
};

// The multi-select state of one installed list.
struct SelectionState {
  dori_core::instance::Instance profile;
  std::filesystem::path folder;  // the content folder
  std::string kind_name;         // "mods", "resource packs", "shader packs"
  dori_core::instance::ContentKind kind = dori_core::instance::ContentKind::Mod;
  packs::ListRefresh refresh;              // the list's, set before the first fill
  std::vector<std::string> selected;       // keys, in picking order
  std::vector<SelectableRow> rows;         // as the current fill registered them, shown or not
  std::optional<std::string> anchor;       // the start of a shift-click range
  BarNodes bar;
  bool bar_shown = false;
  bool busy = false;  // a switch or a delete of picked files is under way
};
using SelectionPtr = std::shared_ptr<SelectionState>;

// The file name without one trailing ".disabled": a file and its switched-off
// twin share it.
std::string key_of(const std::filesystem::path& path);

// Whether the click's target, or a node between it and `row`, is a control
// that handles the click itself.
bool in_control(const dori_ui::ui::Ui& ui, NodeId target, NodeId row);

// The node's one click action, replacing an earlier one.
void set_click_action(dori_ui::ui::Ui& ui, NodeId node, const packs::UiAction& action);
// The same with the hand cursor, for a row holding controls: a click on a
// control inside it (in_control) is the control's own.
void on_row_click(dori_ui::ui::Ui& ui, NodeId row, const packs::UiAction& action);

// Registers a list row: a selectable one gets a check box as its first child
// and the click rule; any other a 22 px spacer there (and its plain action).
void add_list_check(const SelectionPtr& state, dori_ui::ui::Ui& ui, NodeId row, const std::filesystem::path& path,
                    bool selectable, const packs::UiAction& action);
// The same for a grid card; the check box goes into `holder`.
void add_card_check(const SelectionPtr& state, dori_ui::ui::Ui& ui, NodeId card, NodeId holder,
                    const std::filesystem::path& path, bool selectable, const packs::UiAction& action);

// One click or check-box pick; a range only ever adds, and only the shown
// rows between its ends.
void toggle(const SelectionPtr& state, dori_ui::ui::Ui& ui, const std::string& key, bool select, bool range);
// Check boxes and row classes as the selection says, then the bar.
void apply(const SelectionPtr& state, dori_ui::ui::Ui& ui);
// Count text, select-all text, the bar shown or hidden, action buttons.
void refresh_bar(const SelectionPtr& state, dori_ui::ui::Ui& ui);
// All shown rows (a search hides the others), or none when all are picked.
void select_all(const SelectionPtr& state, dori_ui::ui::Ui& ui);
void clear(const SelectionPtr& state, dori_ui::ui::Ui& ui);
// Ctrl+A, Escape and Delete on the list; consumes the keys it uses.
void on_key(const SelectionPtr& state, dori_ui::ui::Ui& ui, dori_ui::event::InputEvent& event);
// After a fill or a search: drops the picked keys whose rows are gone or
// hidden, then the bar.
void prune(const SelectionPtr& state, dori_ui::ui::Ui& ui);

// The file of a key on disk now: on, else switched off.
std::optional<std::filesystem::path> current_file(const SelectionState& state, const std::string& key);

// "Enable" and "Disable": switches the picked files on a background thread,
// then toasts the count and refills the list 200 ms later. While a switch or
// a delete is under way (`busy`) the actions do nothing.
void set_enabled(const SelectionPtr& state, dori_ui::ui::Ui& ui, bool on);
// "Delete": asks "Delete {n} {noun}?" over the main window.
void confirm_delete(const SelectionPtr& state, dori_ui::ui::Ui& ui);
// The question's close action: after OK, moves the files of `keys` into the
// backups (keeping older backups) and forgets their records on a background
// thread, then clears the picks, toasts and refills.
void delete_to_backups(const SelectionPtr& state, dori_ui::ui::Ui& ui, const std::vector<std::string>& keys,
                       const dori_ui::dialog::DialogResult& result);
void refresh_list(const SelectionPtr& state, dori_ui::ui::Ui& ui);

// The kind name, without its trailing "s" for one.
std::string noun(std::string_view kind_name, std::size_t count);

}  // namespace dori_launcher::screens::instance::selection
