/*
 * Builds the launcher's top row once and keeps the dot on its bell up to date. build_top_bar
 * creates the nodes and returns a shared TopBar holding the ids that later code changes; what
 * depends on app state starts hidden, empty or as a dash. Click handlers look up the app through
 * app::app() when they run, so the bar itself holds no reference to it. refresh_bell finds the bar
 * through the app's shell handles, so it does nothing until the bar has been stored there.
 */
#include "dori/launcher/shell/top_bar.hpp"

#include <limits>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/visibility_handlers.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

using widgets::on_action;
using dori_ui::ui::Ui;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;

using dori_ui::layout::kUsePref;
const dori_ui::color::Color kIconGrey = dori_ui::color::Color::parse("#C9C2C3");


NodeId row(Ui& ui, std::vector<NodeId> children, double spacing) {
  const NodeId box = ui.hbox(children, spacing);
  ui.set_alignment(box, dori_ui::css::Pos::CenterLeft);
  return box;
}

// A flat icon button with its tooltip.
NodeId icon_button(Ui& ui, std::string_view icon, std::string_view tip) {
  const NodeId button = ui.button("");
  ui.add_class(button, "icon-button");
  ui.add_class(button, "icon-button-flat");
  ui.set_graphic(button, ui.icon(icon, kIconGrey, 19, 1.9));
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tip)));
  return button;
}

// Stacks the field, the key hint and the glass in one holder, the later two drawn over the field.
// The hint's id goes out through the reference, because the caller still has to tie it to the
// field's placeholder. The holder starts hidden.
NodeId search_holder(Ui& ui, NodeId field, NodeId& hint) {
  ui.add_class(field, "topbar-search-field");
  ui.set_input_prompt(field, "Search profiles, servers, mods, news");
  ui.set_pref_width(field, 360);
  ui.set_min_width(field, 160);
  hint = ui.label(dori_ui::node::kLabel, "Label", {"kbd"}, "Ctrl K");
  // The hint lies on top of the field; were it not transparent to the mouse, a click on it would
  // miss the field.
  ui.node(hint)->mouse_transparent = true;
  ui.set_child_alignment(hint, dori_ui::css::Pos::CenterRight);
  // Margins run top, right, bottom, left: the hint sits 10 in from the right edge, the glass 11 in
  // from the left.
  widgets::set_margin(ui, hint, 0, 10, 0, 0);
  const NodeId glass = ui.icon("search", dori_ui::color::Color::parse("#8A8486"), 15, 1.9);
  ui.set_child_alignment(glass, dori_ui::css::Pos::CenterLeft);
  widgets::set_margin(ui, glass, 0, 0, 0, 11);
  const NodeId holder = ui.stack_pane({field, hint, glass});
  ui.set_visible(holder, false);
  return holder;
}

// Fills in the ids of the label and the coin picture for the caller. Until they are updated the
// picture is empty and the label shows a dash, not a zero.
NodeId coins_pill(Ui& ui, NodeId& label, NodeId& coin) {
  coin = ui.image_view(std::nullopt);
  ui.set_fit_width(coin, kCoinBox);
  ui.set_fit_height(coin, kCoinBox);
  label = ui.label(dori_ui::node::kLabel, "Label", {"coins-pill-text"}, "\u2013");
  const NodeId plus = ui.stack_pane({ui.icon("plus", dori_ui::color::Color{1, 1, 1, 1}, 11, 2.6)});
  ui.add_class(plus, "coins-pill-plus");
  const NodeId pill = ui.button("");
  ui.add_class(pill, "coins-pill");
  ui.add_class(pill, "glass");
  // Coin, label and plus are together the button's graphic, so a click on the plus is a click on
  // the whole pill.
  ui.set_graphic(pill, row(ui, {coin, label, plus}, 8));
  ui.set_tooltip(pill, dori_ui::ui::Tooltip::make("Dori coins"));
  return pill;
}

}  // namespace

// The bell has one dot for four sources: friends, updates, bug reports and news. They are asked in
// turn, and a later one only while the earlier ones have nothing. Call this after any of them
// changes.
void refresh_bell(const app::AppPtr& app, Ui& ui) {
  if (!app->has_shell()) return;
  const std::shared_ptr<TopBar> bar = app->shell_handles().top_bar;
  if (!bar) return;
  bool unread = nav_rail::friends_unread(*app) > 0;
  if (!unread) {
    // The inner block ends the borrow before the report and news checks run, so those are free to
    // borrow the state themselves.
    const auto state = app->state().borrow();
    unread = state->update_available || state->update_ready || state->downloading;
  }
  if (!unread) unread = app::pages::table().reports.any_unread();
  if (!unread) unread = app::unread_news_count(*app) > 0;
  // Set on each refresh, so the dot also goes out once nothing is unread.
  ui.set_visible(bar->bell_dot, unread);
}

std::shared_ptr<TopBar> build_top_bar(Ui& ui, NodeId search_field) {
  auto bar = std::make_shared<TopBar>();
  bar->search_field = search_field;

  bar->left_slot = row(ui, {}, 0);
  ui.set_min_width(bar->left_slot, 0);
  ui.set_visible(bar->left_slot, false);

  NodeId hint;
  bar->search_holder = search_holder(ui, search_field, hint);
  // The "Ctrl K" hint is the field's placeholder; the field left blank
  // folds away.
  widgets::follow_placeholder(ui, search_field, hint);
  ui.on(search_field, dori_ui::event::kFocusChanged, widgets::close_when_left_blank(bar->search_holder));

  bar->home_slot = row(ui, {}, 0);
  ui.set_min_width(bar->home_slot, 0);
  ui.set_hgrow(bar->home_slot, 1);
  // The slot may grow, but only to 760; the spacer after it has no such cap and keeps the
  // remaining items to the right.
  ui.set_max_width(bar->home_slot, 760);

  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);

  const NodeId square = ui.region();
  ui.add_class(square, "status-square");
  const NodeId friends = ui.label(dori_ui::node::kLabel, "Label", {"topbar-friends"}, "");
  ui.set_graphic(friends, square);
  ui.set_graphic_text_gap(friends, 8);
  ui.set_visible(friends, false);
  // A label, not a button, hence the plain click handler here.
  ui.set_event_handler(friends, EventType::Clicked,
                       [](Ui& u, InputEvent&) { app::app()->navigate(u, "friends"); });

  const NodeId coins = coins_pill(ui, bar->coins_label, bar->coin);
  on_action(ui, coins, [](Ui& u) { app::app()->navigate(u, "coins"); });

  bar->bell = icon_button(ui, "bell", "Notifications");
  // The handler copies the bell's id, not the shared TopBar, so it does not keep the bar alive.
  on_action(ui, bar->bell, [bell = bar->bell](Ui& u) { app::notifications_popover(app::app(), u, bell); });
  bar->bell_dot = ui.region();
  ui.add_class(bar->bell_dot, "bell-dot");
  // Equal minimum and maximum sizes keep the stack from stretching the empty region.
  ui.set_min_size(bar->bell_dot, 9, 9);
  ui.set_max_size(bar->bell_dot, 9, 9);
  ui.node(bar->bell_dot)->mouse_transparent = true;
  ui.set_visible(bar->bell_dot, false);
  ui.set_child_alignment(bar->bell_dot, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, bar->bell_dot, 8, 9, 0, 0);
  const NodeId bell_holder = ui.stack_pane({bar->bell, bar->bell_dot});
  // Capped at its preferred size, the holder stays tight around the bell. If the row stretched it,
  // the dot, pinned to its top right corner, would drift off the icon.
  ui.set_max_size(bell_holder, kUsePref, kUsePref);

  const NodeId bug = icon_button(ui, "bug", "Report a problem (Ctrl+Shift+B)");
  on_action(ui, bug, [](Ui& u) { app::pages::table().report_bug(u, std::nullopt, std::nullopt); });

  const NodeId icons = ui.hbox({bell_holder, bug}, 2);
  ui.add_class(icons, "top-icons");
  ui.set_alignment(icons, dori_ui::css::Pos::Center);
  ui.set_max_height(icons, kUsePref);

  bar->bar = row(ui, {bar->left_slot, bar->search_holder, bar->home_slot, spacer, friends, coins, icons}, 8);
  ui.add_class(bar->bar, "topbar");
  return bar;
}

}  // namespace dori_launcher::shell
