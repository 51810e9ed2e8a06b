#include "dori/launcher/screens/social/friends/list.hpp"

#include <any>
#include <set>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/social/friends/actions.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "near_rows.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_net::social::Friend;
using dori_net::social::FriendRequest;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using namespace parts;

constexpr double kGroupGap = 12;

// What the rows of one build show, shared by their builders.
struct Shown {
  std::optional<std::string> selected;
  std::optional<dori_core::Json> party;
};
using ShownPtr = std::shared_ptr<const Shown>;

// The `i`th of `n` rows of a group gets "friend-row-split" unless it is the
// last; the last one of a friend or blocked group gets "friend-row-last".
void mark_row(Ui& ui, NodeId row, std::size_t i, std::size_t n, bool mark_last) {
  ui.toggle_class(row, "friend-row-split", i + 1 < n);
  ui.toggle_class(row, "friend-row-last", mark_last && i + 1 == n);
}

// The row kept from an earlier build under the key when it shows the same
// look, taken out of that build; else a new one from `build`, kept.
NodeId kept_row(Ui& ui, NodeId root, const std::string& key, std::string look, const std::function<NodeId()>& build) {
  const std::shared_ptr<ViewCell> view = view_of(ui, root);
  if (!view) return build();
  std::optional<NodeId> kept;
  {
    const auto v = view->borrow();
    const auto found = v->rows.find(key);
    if (found != v->rows.end() && found->second.first == look && ui.live(found->second.second)) {
      kept = found->second.second;
    }
  }
  if (kept) {
    if (ui.node(*kept)->parent) ui.detach(*kept);
    return *kept;
  }
  const NodeId row = build();
  view->borrow_mut()->rows[key] = {std::move(look), row};
  return row;
}

// What a friend's row shows, apart from the selection.
std::string friend_look(const Friend& f, const Shown& shown) {
  std::string look = f.username;
  for (const std::string& part :
       {std::string(f.online ? "on" : "off"), presence_text(f), std::string(status_colour(f)),
        std::string(in_party(shown.party, f.uuid) ? "party" : ""), join_address(f).value_or(""),
        unread_badge(f.unread).value_or("")}) {
    look += '\x1f';
    look += part;
  }
  return look;
}

NodeId group(Ui& ui, NodeId header, const std::vector<NodeId>& rows) {
  const NodeId box = ui.vbox({header}, 0);
  ui.add_class(box, "friend-group");
  for (const NodeId row : rows) ui.insert_child(box, Ui::kEnd, row);
  return box;
}

// Appends the group to the friends box, apart from what is there already.
void add_group(Ui& ui, NodeId box, NodeId group) {
  if (!ui.children(box).empty()) top_margin(ui, group, kGroupGap);
  ui.insert_child(box, Ui::kEnd, group);
}

// How the rows of the requests and the blocked come in (the friends' come
// as they near the view): all now, or over the frames after the build. A
// first build's frame makes only the rows it shows (rows out of sight cost
// it nothing), or every row it shows whatever the budget (the requests
// above the list); a rebuild's takes its kept rows while its budget lasts,
// before the earlier build they are taken from goes.
enum class Spread { none, shown_first, all_shown, budget };

void fill_group(Ui& ui, NodeId group, std::vector<kit::RowBuilder> rows, Spread spread) {
  if (spread != Spread::none) {
    kit::fill(ui, group, std::move(rows), kit::Entrance::none,
              spread == Spread::shown_first  ? kit::FirstRows::shown
              : spread == Spread::all_shown ? kit::FirstRows::all_shown
                                            : kit::FirstRows::budget);
    return;
  }
  for (const kit::RowBuilder& build : rows) {
    if (const std::optional<NodeId> row = build(ui)) ui.insert_child(group, Ui::kEnd, *row);
  }
}

// The friend's row, or the one kept from an earlier build while it shows
// the same look; its height is kept under the look for the blanks of later
// builds.
NodeId friend_row_of(Ui& ui, NodeId root, const Friend& f, const Shown& shown, std::string look) {
  // A row built after the page's build marks the selection of now.
  std::optional<std::string> selected = shown.selected;
  if (const std::shared_ptr<ViewCell> view = view_of(ui, root)) selected = view->borrow()->selected;
  const std::string key = "friend " + f.uuid;
  const NodeId row = kept_row(ui, root, key, look, [&] {
    const NodeId built = friend_row(ui, root, f, selected, shown.party);
    near_rows::keep_height(ui, built, key + '\x1f' + look);
    return built;
  });
  ui.toggle_class(row, "friend-row-selected", selected == f.uuid);
  return row;
}

// A group of friends whose rows come as they near the list's view.
NodeId friends_group(Ui& ui, NodeId root, std::vector<Friend> friends, bool online, const ShownPtr& shown,
                     const std::shared_ptr<near_rows::List>& list, const std::set<std::string>& near) {
  std::vector<std::string> dot{"status-square"};
  if (!online) dot.emplace_back("status-square-off");
  const NodeId header = group_header(ui, dot, online ? "ONLINE" : "OFFLINE", std::to_string(friends.size()));
  const auto all = std::make_shared<const std::vector<Friend>>(std::move(friends));
  std::vector<near_rows::Row> rows;
  rows.reserve(all->size());
  for (std::size_t i = 0; i < all->size(); ++i) {
    std::string look = friend_look((*all)[i], *shown);
    std::string key = "friend " + (*all)[i].uuid + '\x1f' + look;
    const bool now = near.contains("friend " + (*all)[i].uuid);
    rows.push_back({std::move(key),
                    [root, all, i, shown, look = std::move(look)](Ui& u) -> std::optional<NodeId> {
                      const NodeId row = friend_row_of(u, root, (*all)[i], *shown, look);
                      mark_row(u, row, i, all->size(), true);
                      return row;
                    },
                    now});
  }
  const NodeId box = group(ui, header, {});
  near_rows::add(ui, list, box, std::move(rows));
  return box;
}

NodeId notice_label(Ui& ui, const std::string& text, bool error) {
  const NodeId l = ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  ui.set_wrap_text(l, true);
  ui.set_text_fill(l, dori_ui::color::Color::parse(error ? "#ff7070" : "#6fe39a"));
  dori_ui::css::Font font = dori_ui::css::Font::make("System", 12);
  font.weight = 400;
  ui.set_font(l, font);
  return l;
}

NodeId party_button(Ui& ui, NodeId root, const Friend& f) {
  const NodeId b = button(ui, "Party", {"ghost-button", "button-sm"});
  ui.set_graphic(b, icon(ui, "user-plus", "#E4E4E8", 13, 1.9));
  ui.set_graphic_text_gap(b, 6);
  set_tooltip(ui, b, "Invite " + player_name(f.username) + " to your party");
  keep_clicks(ui, b);
  on_action(ui, b, [root, uuid = f.uuid, name = f.username](Ui& u) { invite_to_party(u, root, uuid, name); });
  return b;
}

NodeId join_button(Ui& ui, const std::string& address) {
  const NodeId b = button(ui, "Join", {"ghost-button", "button-sm"});
  set_tooltip(ui, b, "Launch your last profile straight into " + address);
  keep_clicks(ui, b);
  on_action(ui, b, [address](Ui& u) { app::app()->play_selected_into(u, address); });
  return b;
}

NodeId message_button(Ui& ui, NodeId root, const Friend& f) {
  const NodeId b = button(ui, "", {"icon-button", "icon-button-flat"});
  ui.set_graphic(b, icon(ui, "message", "#C9C2C3", 15, 1.9));
  set_tooltip(ui, b, "Message " + player_name(f.username));
  keep_clicks(ui, b);
  on_action(ui, b, [root, uuid = f.uuid](Ui& u) { select(u, uuid, root); });
  return b;
}

NodeId avatar(Ui& ui, const Friend& f) {
  const NodeId square = ui.rectangle(10, 10);
  ui.set_arc_size(square, 4, 4);
  if (dori_ui::node::Node* n = ui.node(square)) n->style.edit().stroke_width = 2;
  ui.set_style(square, "-fx-stroke: #121010;");
  ui.set_fill(square, dori_ui::css::Paint{dori_ui::color::Color::parse(status_colour(f))});
  const NodeId stack = ui.stack_pane({widgets::head(ui, f.uuid, f.username, 34), square});
  ui.set_child_alignment(square, Pos::BottomRight);
  // The square stays on the head in a row made tall by wrapped lines.
  ui.set_max_height(stack, kUsePref);
  return stack;
}

NodeId blocked_row(Ui& ui, NodeId root, const dori_net::social::PlayerRef& p) {
  const NodeId name = label(ui, {"t-strong"}, player_name(p.username));
  ui.set_opacity(name, 0.75);
  ui.set_hgrow(name, kAlways);
  ui.set_max_width(name, kUnbounded);
  const NodeId unblock_button = button(ui, "Unblock", {"ghost-button", "button-sm"});
  on_action(ui, unblock_button, [root, uuid = p.uuid, n = p.username](Ui& u) { unblock(u, root, uuid, n); });
  const NodeId row = ui.hbox({widgets::head(ui, p.uuid, p.username, 30), name, unblock_button}, 12);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.add_class(row, "friend-row");
  return row;
}

NodeId blocked_group(Ui& ui, NodeId root, std::vector<dori_net::social::PlayerRef> blocked, bool after_other,
                     Spread spread) {
  const bool expanded = blocked_expanded();
  const NodeId header = group_header(ui, {"status-square", "status-square-off"}, "BLOCKED", std::to_string(blocked.size()));
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kAlways);
  ui.insert_child(header, Ui::kEnd, spacer);
  ui.insert_child(header, Ui::kEnd, icon(ui, expanded ? "chevron-up" : "chevron-down", "#8A8486", 14, 2.2));
  hand_cursor(ui, header);
  ui.set_style(header, expanded ? "" : "-fx-background-radius: 22; -fx-border-width: 0;");
  on_click(ui, header, [root](Ui& u) { toggle_blocked(u, root); });

  const NodeId box = group(ui, header, {});
  if (after_other) top_margin(ui, box, kGroupGap);
  if (!expanded) return box;
  if (blocked.empty()) {
    const NodeId none = wrapped_label(
        ui, {"t-muted"},
        "You haven't blocked anyone. Blocked players can't message you or send requests - they're never told.");
    ui.set_padding(none, {12, 14, 12, 14});
    ui.insert_child(box, Ui::kEnd, none);
    return box;
  }
  const auto all = std::make_shared<const std::vector<dori_net::social::PlayerRef>>(std::move(blocked));
  std::vector<kit::RowBuilder> rows;
  rows.reserve(all->size());
  for (std::size_t i = 0; i < all->size(); ++i) {
    rows.push_back([root, all, i](Ui& u) -> std::optional<NodeId> {
      const dori_net::social::PlayerRef& p = (*all)[i];
      const NodeId row = kept_row(u, root, "blocked " + p.uuid, p.username, [&] { return blocked_row(u, root, p); });
      mark_row(u, row, i, all->size(), true);
      return row;
    });
  }
  fill_group(ui, box, std::move(rows), spread);
  return box;
}

// A request in, kept from an earlier build while it shows the same.
NodeId incoming_row(Ui& ui, NodeId root, const FriendRequest& r) {
  const std::string subtitle = "Wants to be friends  \u00b7  " + time_ago(r.time);
  return kept_row(ui, root, "request in " + r.uuid, r.username + '\x1f' + subtitle, [&] {
    const NodeId decline = button(ui, "Decline", {"ghost-button", "button-sm"});
    on_action(ui, decline,
              [root, uuid = r.uuid, name = r.username](Ui& u) { answer_request(u, root, uuid, name, false); });
    const NodeId accept = button(ui, "Accept", {"primary-button", "button-sm"});
    on_action(ui, accept,
              [root, uuid = r.uuid, name = r.username](Ui& u) { answer_request(u, root, uuid, name, true); });
    return request_row(ui, r, subtitle, {decline, accept});
  });
}

// A request sent, kept the same way.
NodeId outgoing_row(Ui& ui, NodeId root, const FriendRequest& r) {
  const std::string subtitle = "Waiting for them  \u00b7  sent " + time_ago(r.time);
  return kept_row(ui, root, "request out " + r.uuid, r.username + '\x1f' + subtitle, [&] {
    const NodeId cancel = button(ui, "Cancel", {"ghost-button", "button-sm"});
    on_action(ui, cancel, [root, uuid = r.uuid, name = r.username](Ui& u) { cancel_request(u, root, uuid, name); });
    return request_row(ui, r, subtitle, {cancel});
  });
}

// The requests in, then those sent. A long panel's rows out of sight come
// over the frames after, below what is in sight.
NodeId requests_group(Ui& ui, NodeId root, const dori_net::social::State& snapshot, Spread spread) {
  const NodeId header = group_header(ui, {"status-square", "status-square-request"}, "REQUESTS",
                                     request_count_text(snapshot.incoming.size(), snapshot.outgoing.size()));
  // Each request with whether it came in.
  auto all = std::make_shared<std::vector<std::pair<FriendRequest, bool>>>();
  for (const FriendRequest& r : snapshot.incoming) all->emplace_back(r, true);
  for (const FriendRequest& r : snapshot.outgoing) all->emplace_back(r, false);
  std::vector<kit::RowBuilder> rows;
  rows.reserve(all->size());
  for (std::size_t i = 0; i < all->size(); ++i) {
    rows.push_back([root, all, i](Ui& u) -> std::optional<NodeId> {
      const auto& [request, in] = (*all)[i];
      const NodeId row = in ? incoming_row(u, root, request) : outgoing_row(u, root, request);
      mark_row(u, row, i, all->size(), false);
      return row;
    });
  }
  const NodeId box = group(ui, header, {});
  fill_group(ui, box, std::move(rows), spread);
  return box;
}

}  // namespace

std::optional<std::string> row_friend(const Ui& ui, NodeId row) {
  const dori_ui::node::Node* n = ui.node(row);
  if (!n || !n->properties) return std::nullopt;
  const auto found = n->properties->find(kFriendProperty);
  if (found == n->properties->end()) return std::nullopt;
  if (const auto* uuid = std::any_cast<std::string>(&found->second)) return *uuid;
  return std::nullopt;
}

NodeId group_header(Ui& ui, const std::vector<std::string>& dot_classes, std::string_view title,
                    std::string_view count) {
  const NodeId dot = ui.region();
  for (const std::string& cls : dot_classes) ui.add_class(dot, cls);
  const NodeId header =
      ui.hbox({dot, label(ui, {"friend-group-title"}, title), label(ui, {"friend-group-count"}, count)}, 9);
  ui.set_alignment(header, Pos::CenterLeft);
  ui.add_class(header, "friend-group-header");
  return header;
}

NodeId request_row(Ui& ui, const FriendRequest& request, std::string_view subtitle,
                   const std::vector<NodeId>& buttons) {
  const NodeId name = label(ui, {"t-strong"}, player_name(request.username));
  // Wraps beside the buttons, so the request's age stays in sight.
  const NodeId sub = wrapped_label(ui, {"t-muted"}, subtitle);
  ui.set_style(sub, "-fx-font-size: 12px;");
  const NodeId text = ui.vbox({name, sub}, 2);
  ui.set_hgrow(text, kAlways);
  const NodeId row = ui.hbox({widgets::head(ui, request.uuid, request.username, 34), text}, 12);
  for (const NodeId b : buttons) ui.insert_child(row, Ui::kEnd, b);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.add_class(row, "friend-row");
  return row;
}

NodeId requests_panel(Ui& ui, NodeId root, const dori_net::social::State& snapshot) {
  return requests_group(ui, root, snapshot, Spread::none);
}

NodeId friend_row(Ui& ui, NodeId root, const Friend& f, const std::optional<std::string>& selected,
                  const std::optional<dori_core::Json>& party) {
  const NodeId name = wrapped_label(ui, {"t-strong"}, player_name(f.username));
  ui.set_opacity(name, f.online ? 1.0 : 0.7);
  // The line has the colour of the avatar's square: in a game, around, away.
  const NodeId presence = wrapped_label(ui, {}, presence_text(f));
  ui.set_style(presence, "-fx-font-size: 12px; -fx-text-fill: " + std::string(status_colour(f)) + ";");
  const NodeId text = ui.vbox({name, presence}, 1);
  ui.set_hgrow(text, kAlways);

  const NodeId row = ui.hbox({avatar(ui, f), text}, 10);
  ui.add_class(row, "friend-row");
  ui.set_property(row, kFriendProperty, f.uuid);
  if (selected && *selected == f.uuid) ui.add_class(row, "friend-row-selected");
  ui.set_alignment(row, Pos::CenterLeft);

  if (!in_party(party, f.uuid)) {
    const NodeId invite = party_button(ui, root, f);
    ui.set_visible(invite, false);
    ui.insert_child(row, Ui::kEnd, invite);
    ui.on(row, dori_ui::event::kHoverChanged, [invite](Ui& u, NodeId over) {
      const dori_ui::node::Node* n = u.node(over);
      u.set_visible(invite, n && (n->state & dori_ui::node::kHover) != 0);
    });
  }
  if (const std::optional<std::string> address = join_address(f)) ui.insert_child(row, Ui::kEnd, join_button(ui, *address));
  ui.insert_child(row, Ui::kEnd, message_button(ui, root, f));
  if (const std::optional<std::string> badge = unread_badge(f.unread)) {
    ui.insert_child(row, Ui::kEnd, label(ui, {"unread-badge"}, *badge));
  }
  on_click(ui, row, [root, uuid = f.uuid](Ui& u) { select(u, uuid, root); });
  return row;
}

NodeId friend_list(Ui& ui, NodeId root, const dori_net::social::State& snapshot) {
  std::string notice;
  bool error = false;
  std::optional<std::string> selected;
  double scrolled = 0;
  bool rebuilt = false;
  // The rows of the build this one replaces that lie near its view: built
  // with this one, in the same place, from the kept rows.
  std::set<std::string> near;
  if (const std::shared_ptr<ViewCell> view = view_of(ui, root)) {
    auto v = view->borrow_mut();
    notice = v->notice;
    error = v->notice_is_error;
    selected = v->selected;
    scrolled = v->list_scroll;
    std::erase_if(v->rows, [&](const auto& kept) { return !ui.live(kept.second.second); });
    rebuilt = !v->rows.empty();
    for (const auto& [key, kept] : v->rows) {
      if (near_rows::near_view(ui, kept.second)) near.insert(key);
    }
  }
  // Rows filled in below a list at its top move nothing in sight.
  const Spread spread = scrolled != 0 ? Spread::none : rebuilt ? Spread::budget : Spread::shown_first;
  // The panel, the notice and the list scroll as one: requests more than
  // the column holds stay in reach, and the list follows below them.
  const NodeId column = ui.vbox({}, 12);
  ui.set_max_width(column, kUnbounded);
  if (!snapshot.incoming.empty() || !snapshot.outgoing.empty()) {
    // The panel stands above the list: rows coming in while it shows would
    // push the list. A first build makes every row in sight in its frame,
    // and a rebuild takes its kept rows at once.
    const NodeId panel =
        requests_group(ui, root, snapshot, spread == Spread::shown_first ? Spread::all_shown : Spread::none);
    ui.set_min_height(panel, kUsePref);
    ui.insert_child(column, Ui::kEnd, panel);
  }
  if (!notice.empty()) {
    const NodeId line = notice_label(ui, notice, error);
    ui.set_min_height(line, kUsePref);
    ui.insert_child(column, Ui::kEnd, line);
  }

  const NodeId box = ui.vbox({}, 2);
  if (snapshot.friends.empty()) {
    ui.insert_child(box, Ui::kEnd,
                    wrapped_label(ui, {"t-muted"},
                                  "No friends yet. Add one above - they get the request in the launcher or in game."));
  }
  auto shown = std::make_shared<Shown>();
  shown->selected = selected;
  if (const std::shared_ptr<dori_net::social::Social> social = social_client()) {
    shown->party = dori_net::social::party::party_record(*social);
  }
  std::vector<Friend> online;
  std::vector<Friend> offline;
  for (const Friend& f : snapshot.friends) (f.online ? online : offline).push_back(f);
  const std::shared_ptr<near_rows::List> rows = near_rows::start(ui);
  if (!online.empty()) add_group(ui, box, friends_group(ui, root, std::move(online), true, shown, rows, near));
  if (!offline.empty()) add_group(ui, box, friends_group(ui, root, std::move(offline), false, shown, rows, near));
  ui.insert_child(box, Ui::kEnd, blocked_group(ui, root, snapshot.blocked, !ui.children(box).empty(), spread));

  ui.insert_child(column, Ui::kEnd, box);
  const NodeId scroll = ui.scroll_pane(column);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, kAlways);
  near_rows::watch(ui, rows, scroll, column);
  // A rebuild shows the list where the player left it.
  ui.set_vvalue(scroll, scrolled);
  ui.on(scroll, dori_ui::event::kVScrollChanged, [root](Ui& u, NodeId self) {
    if (const std::shared_ptr<ViewCell> view = view_of(u, root)) view->borrow_mut()->list_scroll = scroll_value(u, self);
  });
  return scroll;
}

}  // namespace dori_launcher::screens::social::friends
