#pragma once
// The profile page's tab switcher: the content node of a tab by its name,
// and the small shared pieces the tab frames use.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/menu_item.hpp"

namespace dori_launcher::screens::instance {

// The grow priority that takes every spare pixel.
inline constexpr std::uint8_t kGrowAlways = 2;
// A size limit that is the node's preferred size (a button never narrower
// than its text).
inline constexpr double kPreferredSize = -std::numeric_limits<double>::infinity();

// Tab name -> the content node built for it on one page.
using TabCache = std::shared_ptr<std::map<std::string, dori_ui::node::NodeId>>;

// What a page's tabs are built from: the profile copy, the page's tab cache
// and its overlay layer (the host for the tabs' dialogs).
struct TabSource {
  dori_core::instance::Instance profile;
  TabCache cache;
  dori_ui::node::NodeId overlay;
};

// The content node of the tab (names are exact): the content section for
// Mods, Resource packs and Shaders, the frames of Worlds, Datapacks,
// Schematics and Modpacks, and the Doctor page for every other name.
dori_ui::node::NodeId show_tab(dori_ui::ui::Ui& ui, const TabSource& source, std::string_view name);

// A content tab's left section: `host` (growing downwards) in a glass panel
// of radius 24 that takes the width left over, with `top` px above it and
// 14 on the other sides.
dori_ui::node::NodeId content_section(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, double top);

// A content tab's add panel: the children spaced 10 in a glass panel of
// radius 24 ("profile-section-panel", "add-panel"), 24 px of room above them
// and 14 on the other sides, `width` wide and never narrower than `min_width`.
dori_ui::node::NodeId add_column(dori_ui::ui::Ui& ui, const std::vector<dori_ui::node::NodeId>& children,
                                 double min_width, double width);

// Drops every cached tab but "Doctor", so the content tabs are built afresh.
void forget_other_tabs(const TabCache& cache);

// The pieces of the tab frames: a "glass-button" button, a Region taking
// the spare width, a text field with a prompt, a centre-left row spaced 8,
// and a scroll pane fitting the box to its width that grows downwards.
dori_ui::node::NodeId glass_button(dori_ui::ui::Ui& ui, std::string_view text);
dori_ui::node::NodeId spacer(dori_ui::ui::Ui& ui);
dori_ui::node::NodeId search_field(dori_ui::ui::Ui& ui, std::string_view prompt);
dori_ui::node::NodeId toolbar(dori_ui::ui::Ui& ui, const std::vector<dori_ui::node::NodeId>& children);
dori_ui::node::NodeId list_pane(dori_ui::ui::Ui& ui, dori_ui::node::NodeId box);

// A button action opening the items as a menu 4 px below the anchor's left
// edge, in the anchor's window; a stale anchor opens nothing.
packs::UiAction show_menu_below(std::vector<dori_ui::ui::MenuItem> items, dori_ui::node::NodeId anchor);

}  // namespace dori_launcher::screens::instance
