// The action bar's menu and its "Edit properties" row, which brings the
// section's look or settings card at the end of its scroll pane into view.

#include "dori/launcher/screens/locker/action_menu.hpp"

#include <limits>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::MenuItem;
using dori_ui::ui::Ui;

// Builds the rows of an item's context menu and opens that menu on the window holding the anchor
// node kept in the page's state. open_action_menu reads the anchor and the selected kind, has
// action_menu_rows turn the kind and the caller's actions into rows, and hands the list to the Ui.
// The properties row reads the anchor again when it is clicked, so it works on the page as it is
// at that moment.
bool has_properties(std::uint8_t kind) {
  return kind == 2 || kind == 3 || kind == 6 || kind == kHeadwear || kind == kBodywear;
}

// Climbs from the anchor to the page body and scrolls the catalogue
// column's scroll panes to their ends.
void show_properties(Ui& ui) {
  std::optional<NodeId> at = state()->action_menu_anchor;
  while (at && ui.live(*at) && !ui.has_class(*at, "page")) at = ui.node(*at)->parent;
  if (!at || !ui.live(*at)) return;
  for (const NodeId catalog : ui.lookup_all(*at, ".locker-catalog")) {
    for (const NodeId pane : ui.lookup_all(catalog, ".scroll-pane")) {
      // The largest double asks for the furthest position without having to know the pane's range.
      ui.set_vvalue(pane, std::numeric_limits<double>::max());
    }
  }
}

}  // namespace

std::vector<MenuItem> action_menu_rows(std::uint8_t kind, const std::string& name, bool worn, const Action& primary,
                                       const Action& remove, const std::vector<MenuRow>& extra) {
  std::vector<MenuItem> rows;
  MenuItem first = MenuItem::make(worn ? "Take off" : "Wear " + name);
  first.action = primary;
  rows.push_back(std::move(first));
  if (has_properties(kind)) {
    MenuItem properties = MenuItem::make("Edit properties");
    properties.action = std::make_shared<const std::function<void(Ui&)>>(&show_properties);
    rows.push_back(std::move(properties));
  }
  for (const MenuRow& row : extra) {
    MenuItem item = MenuItem::make(row.label);
    item.action = row.action;
    rows.push_back(std::move(item));
  }
  // An empty action leaves out the separator together with the row, so the menu does not end in a
  // bare line.
  if (remove) {
    MenuItem line;
    line.separator = true;
    rows.push_back(std::move(line));
    MenuItem item = MenuItem::make("Delete");
    item.classes = {"menu-item-danger"};
    item.action = remove;
    rows.push_back(std::move(item));
  }
  return rows;
}

void open_action_menu(Ui& ui, Point at, std::string name, bool worn, Action primary, Action remove,
                      std::vector<MenuRow> extra) {
  std::optional<NodeId> anchor;
  std::uint8_t kind = 0;
  {
    // The handle from state() goes at the end of this block, before the calls into the Ui.
    auto s = state();
    anchor = s->action_menu_anchor;
    kind = s->selected_kind;
  }
  // With no anchor, or one that belongs to no window, the menu silently stays closed.
  if (!anchor) return;
  const std::optional<std::size_t> window = ui.window_of(*anchor);
  if (!window) return;
  ui.show_context_menu(*window, action_menu_rows(kind, name, worn, primary, remove, extra), at.first, at.second);
}

}  // namespace dori_launcher::screens::locker::view
