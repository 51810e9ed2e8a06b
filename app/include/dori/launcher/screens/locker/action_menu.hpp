#pragma once
// The action bar's menu, opened at the pointer of a secondary click on an
// item cell: "Wear {}" or "Take off", "Edit properties" for the kinds with a
// look or settings card, the section's own rows, then "Delete" when the item
// can be deleted. UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/ui/menu_item.hpp"

namespace dori_launcher::screens::locker::view {

// The rows for the item of that kind.
std::vector<dori_ui::ui::MenuItem> action_menu_rows(std::uint8_t kind, const std::string& name, bool worn,
                                                    const Action& primary, const Action& remove,
                                                    const std::vector<MenuRow>& extra);
// Shows the menu at the window point, in the window of the page state's
// action-menu anchor; without an anchor in a window nothing is shown.
void open_action_menu(dori_ui::ui::Ui& ui, Point at, std::string name, bool worn, Action primary, Action remove,
                      std::vector<MenuRow> extra);

}  // namespace dori_launcher::screens::locker::view
