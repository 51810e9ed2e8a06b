/*
 * Opens small popup panels next to an anchor node, at most one on record per thread, and makes a
 * second press on the same anchor close the panel instead of reopening it. open asks decide what a
 * press means, shows the content in a styled box, and installs a close hook that reports back
 * through closed. That hook borrows the shared state mutably, so a borrow must have ended before a
 * popup is closed. play_into fills such a panel with the ways to start the selected profile.
 */
#include "dori/launcher/shell/popover.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/launcher/widgets/icon_tile.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::shell::popover {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

app::BorrowCell<PopoverState>& state() {
  thread_local app::BorrowCell<PopoverState> cell;
  return cell;
}

NodeId label(Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(node::kLabel, "Label", {std::string(cls)}, text);
}

}  // namespace

NodeId row(Ui& ui, NodeId icon, std::string_view title, std::string_view sub, std::function<void(Ui&)> action) {
  const NodeId name = label(ui, "t-strong", title);
  const NodeId text = ui.vbox({name, label(ui, "t-muted", sub)}, 2);
  const NodeId r = ui.hbox({icon, text}, 12);
  // An unnamed server's address alone sits level with its icon.
  if (title.empty()) {
    // Hiding the label would still leave its line in the layout; unmanaged, it takes up no height.
    ui.set_visible(name, false);
    ui.set_managed(name, false);
  }
  ui.set_alignment(r, dori_ui::css::Pos::CenterLeft);
  ui.set_alignment(text, dori_ui::css::Pos::CenterLeft);
  ui.add_class(r, "popover-row");
  on_click(ui, r, std::move(action));
  return r;
}

// A press on the anchor may already have closed its popover as an outside press before it gets
// here. The close time tells this case apart: within kToggleWindow of a close from the same anchor
// the press is swallowed, while a different anchor opens at once.
Press decide(PopoverState& s, NodeId anchor, dori::clock::SteadyTime now) {
  const bool recently = s.last_closed && s.last_closed->first == anchor && now - s.last_closed->second < kToggleWindow;
  if (s.open && s.open->second == anchor) return Press::CloseOpen;
  if (recently) {
    // The record swallows one press only, so the next one opens the popover even inside the
    // window.
    s.last_closed.reset();
    return Press::Swallow;
  }
  return Press::Open;
}

// The close time is noted for any popup, but the open record goes only if it still names this one,
// so a late close can't drop a newer popover.
void closed(PopoverState& s, std::uint64_t popup, NodeId anchor, dori::clock::SteadyTime now) {
  s.last_closed = std::make_pair(anchor, now);
  if (s.open && s.open->first == popup) s.open.reset();
}

void forget() { *state().borrow_mut() = {}; }

void close(Ui& ui) {
  // Copies the record, which ends the borrow before close_popup runs the hook.
  const auto open = state().borrow()->open;
  if (open) ui.close_popup(open->first);
}

void on_click(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) {
                         // Closes first, so that a popover opened by the action itself stays open.
                         close(u);
                         action(u);
                       });
}

// Takes over the content: when the result is false the content has been destroyed and the caller
// must not use its id again. Otherwise the second value is the popup's id.
std::pair<bool, std::uint64_t> open(Ui& ui, NodeId anchor, NodeId content, Placement placement, double width) {
  const auto now = dori::clock::steady_now();
  Press press = Press::Open;
  std::optional<std::pair<std::uint64_t, NodeId>> was_open;
  {
    auto s = state().borrow_mut();
    if (s->open && !ui.find_popup(s->open->first)) s->open.reset();  // gone with its window
    was_open = s->open;
    press = decide(*s, anchor, now);
  }
  if (was_open) ui.close_popup(was_open->first);  // its close hook clears the record
  if (press != Press::Open) {
    ui.destroy(content);
    return {false, 0};
  }
  // The content now belongs to the box, so from here on a failure destroys the box.
  const NodeId box = ui.vbox({content}, 0);
  ui.add_class(box, "popover");
  ui.set_pref_size(box, width, -1);
  ui.set_max_size(box, width, -1);
  const std::optional<std::size_t> window = ui.window_of(anchor);
  if (!window) {
    ui.destroy(box);
    return {false, 0};
  }
  const dori_ui::node::Node* root = ui.node(ui.windows()[*window].root);
  // The popup's box does not sit under the window's root, so it gets the root's inline style and
  // class to look up the same colors.
  ui.set_style(box, inherited_style(root && root->inline_style ? *root->inline_style : std::string()));
  ui.add_class(box, "root");
  const auto b = ui.bounds_in_scene(anchor);
  dori_ui::popup::PopupOptions options;
  options.close_on_outside_press = true;
  options.close_on_escape = true;
  // Shown below the anchor for now; the other placements need the box's size, which is known only
  // after the layout below.
  const std::uint64_t id = ui.show_popup(*window, box, options, b.x, b.y + b.height + kGap);
  if (dori_ui::popup::Popup* p = ui.find_popup(id)) {
    p->on_close = std::make_shared<const std::function<void(Ui&)>>([id, anchor, box](Ui& u) {
      closed(*state().borrow_mut(), id, anchor, dori::clock::steady_now());
      // Put off until later because the popup is still in the middle of closing when this hook
      // runs.
      u.destroy_popup_content_later(box, "dori_launcher::shell::popover::open::{{closure}}");
    });
  }
  state().borrow_mut()->open = std::make_pair(id, anchor);
  ui.layout();
  const auto size = ui.bounds_in_scene(box);
  double x = b.x;
  double y = b.y + b.height + kGap;
  // Placements 1 and 3 line up the right edges, 2 and 3 sit above the anchor, and 0 stays below at
  // the left. With an anchor at x 500, 40 wide, and a box 320 wide, x becomes 500 + 40 - 320 =
  // 220.
  if (placement == 1 || placement == 3) x = b.x + b.width - size.width;
  if (placement >= 2) y = b.y - size.height - kGap;
  ui.move_popup(id, x, y);
  frost(ui, box);
  if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, box);
  return {true, id};
}

// Drops every copy of the window's background declaration, which would otherwise fill the popover
// behind its glass. The search resumes at the same position because the erase moves the rest of
// the string there.
std::string inherited_style(std::string_view root_style) {
  constexpr std::string_view kWindowBackground = "-fx-background-color: -dori-background;";
  std::string style(root_style);
  for (auto at = style.find(kWindowBackground); at != std::string::npos; at = style.find(kWindowBackground, at)) {
    style.erase(at, kWindowBackground.size());
  }
  return style;
}

void frost(Ui& ui, NodeId popover) {
  const dori_ui::node::Node* n = ui.node(popover);
  if (!n) return;
  // The tint goes last, since a later declaration wins over an earlier one for the same property.
  ui.set_style(popover, (n->inline_style ? *n->inline_style : std::string()) + std::string(kTint));
  dori_ui::glass::glass_panel(ui, popover, kGlassRadius);
  ui.post_task(
      [popover](Ui& u) {
        // The popover may have been closed before this task runs.
        if (!u.live(popover)) return;
        dori_ui::glass::refresh_panel(u, popover);
        u.request_paint(popover);
      },
      "dori_launcher::shell::popover::frost::{{closure}}");
  ui.wake();
}

// One row more than there are servers, for the title screen: none gives 52 + 40 = 92, three give
// 248, and seven would give 456 but stop at 420.
double play_into_height(std::size_t servers) {
  return std::min(52.0 * static_cast<double>(servers + 1) + 40, 420.0);
}

void play_into(app::App& app, Ui& ui, NodeId caret) {
  const auto target = app.sync_play_target();
  if (!target) return;
  std::string name = target->profile.name.value_or("");
  // The cast to unsigned char is needed: toupper is undefined for negative values, which bytes
  // outside ASCII can have.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::vector<NodeId> rows{label(ui, "popover-section", "PLAY " + name + " INTO")};
  // Each row keeps its own copy, so a click starts the profile named in the heading even if the
  // selection has changed since.
  const auto profile = target->profile;
  rows.push_back(row(ui, widgets::icon_tile(ui, "home"), "Title screen", "No server, just the game", [profile](Ui& u) {
    launch::play_selected(app::app(), u, profile, std::nullopt);
  }));
  // Held for the rest of the function, as servers refers into it.
  const auto data = app.play_data();
  const auto& servers = data->servers;
  for (const auto& s : servers) {
    const std::string addr = app::server_key(s);
    const NodeId favicon = ui.image_view(std::nullopt);
    ui.set_fit_width(favicon, 32);
    ui.set_fit_height(favicon, 32);
    ui.set_min_size(favicon, 32, 32);
    widgets::load_favicon(ui, favicon, s.host, s.port);
    rows.push_back(row(ui, favicon, s.name.value_or(""), addr, [profile, addr](Ui& u) {
      launch::play_selected(app::app(), u, profile, addr);
    }));
  }
  if (servers.empty()) {
    const NodeId hint = label(ui, "t-muted", "Add servers on the Servers page to join them from here.");
    ui.set_wrap_text(hint, true);
    rows.push_back(hint);
  }
  const NodeId list = ui.vbox(rows, 2);
  const NodeId scroll = ui.scroll_pane(list);
  ui.set_pref_size(scroll, -1, play_into_height(servers.size()));
  ui.set_max_size(scroll, -1, 420);
  open(ui, caret, scroll, 3, 320);
  app.refresh_play_data(ui);
}

}  // namespace dori_launcher::shell::popover
