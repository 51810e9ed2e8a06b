#pragma once
// The navigation rail: a column of page buttons with a light pill gliding
// under the active one, a hover tip beside the rail and unread dots.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::shell::nav_rail {

using dori_ui::node::NodeId;

struct NavItem {
  std::string page;
  NodeId button;
  NodeId icon;  // the icon box; its stroked path is the first child of its first child
};

struct NavDot {
  std::string page;
  NodeId dot;
};

// What a click on an item does with its page name.
using ClickFn = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, std::string_view)>>;

// The look of an item.
inline constexpr std::string_view kIconIdle = "#F4EFEE";
inline constexpr std::string_view kIconActive = "#1A0A10";
inline constexpr double kIdleOpacity = 0.72;

// The rail's state, shared by the shell and the App (UI thread only);
// made through std::make_shared (its handlers hold it weakly).
class NavRail : public std::enable_shared_from_this<NavRail> {
 public:
  // tip_layer: the node the tip label is placed in (the rail node);
  // selection_layer: the node the pill is placed in (the rail column).
  NavRail(NodeId tip_layer, NodeId selection_layer, NodeId pill, NodeId tip);

  // A button with its dot in a holder, for the rail column.
  NodeId add_item(dori_ui::ui::Ui& ui, std::string page, std::string_view tip, std::string_view icon, ClickFn click);
  // The tip shows while the pointer is over the node.
  void attach_tip(dori_ui::ui::Ui& ui, NodeId node, std::string tip);
  // Moves the pill under the active item (gliding, with a stretch, when
  // animate is set); fades it out when no item is active.
  void place_selection(dori_ui::ui::Ui& ui, bool animate);
  // Marks the item of the page active (none for a name no item has).
  void mark_active(dori_ui::ui::Ui& ui, std::string_view page);
  // The item button of the page, if the rail has one.
  std::optional<NodeId> item_for(std::string_view page) const;
  // Shows or hides the page's dot.
  void show_dot(dori_ui::ui::Ui& ui, std::string_view page, bool shown);

  const std::vector<NavItem>& items() const { return items_; }
  const std::string& active() const { return active_; }
  NodeId pill() const { return pill_; }
  NodeId tip() const { return tip_; }
  NodeId selection_layer() const { return selection_layer_; }
  // Whether the rail is in a window's tree.
  bool attached(const dori_ui::ui::Ui& ui) const;
  std::optional<std::size_t> selection_animation() const { return selection_anim_; }

 private:
  void show_tip(dori_ui::ui::Ui& ui, NodeId item, const std::string& text);
  void hide_tip(dori_ui::ui::Ui& ui);
  void fade_pill(dori_ui::ui::Ui& ui, double to);

  NodeId tip_layer_;
  NodeId selection_layer_;
  NodeId pill_;
  NodeId tip_;
  std::optional<std::size_t> selection_anim_;
  std::optional<std::size_t> tip_anim_;
  std::optional<std::size_t> pill_fade_;  // one at a time: a new fade replaces the running one
  std::vector<NavItem> items_;
  std::vector<NavDot> dots_;
  std::string active_;
  std::vector<std::pair<NodeId, std::size_t>> colour_anims_;
};

// The pill's vertical stretch for a move of `distance` px: 1 + d/700, at
// most 1.2.
double pill_stretch(double distance);

// Stores the page as the App's current page; with the shell built, marks
// the page's item, places the pill and makes the backdrop plain on every
// page but Home (re-applying the theme when that changes).
void set_active(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view page);

// Incoming friend requests plus every friend's unread messages (a negative
// count as 0), read under the social lock; 0 before the first social state.
std::int64_t friends_unread(const app::App& app);

// The News dot shows while the cached feed has unread published posts; the
// Friends dot while friends_unread is not 0. Each then refreshes the bell.
void refresh_news_dot(const app::AppPtr& app, dori_ui::ui::Ui& ui);
void refresh_friends_badge(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell::nav_rail
