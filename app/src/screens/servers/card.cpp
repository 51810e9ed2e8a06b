/*
 * Builds the card of one saved server and keeps it up to date with pings. A shared worker pool
 * asks the server for its status, and the outcome, a status or a readable error text, comes back
 * to the UI to fill the card's nodes. Choosing a profile updates the card's shared state first,
 * then the saved server, and then the texts that depend on it. Join starts the chosen profile
 * straight into the server, or opens the sign-in when there's no account. The layout pieces at the
 * end are shared helpers for cards of this kind.
 */
#include "dori/launcher/screens/servers/card.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/servers/join.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/menu_item.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_core::instance::Instance;
using dori_core::settings::SavedServer;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;
using dori_ui::layout::kUnbounded;
constexpr double kIconBox = 56;

widgets::WorkerPool& ping_pool() {
  // One pool, made on first use, serves all pings, so a long server list queues its work here and
  // doesn't start a thread per card.
  static widgets::WorkerPool pool("dori-background", kPingWorkers);
  return pool;
}

NodeId icon(Ui& ui, std::string_view name, std::string_view colour, double size, double stroke) {
  return ui.icon(name, dori_ui::color::Color::parse(colour), size, stroke);
}

NodeId icon_button(Ui& ui, NodeId graphic, std::string_view tooltip) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, graphic);
  ui.add_class(button, "icon-button");
  ui.add_class(button, "icon-button-flat");
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tooltip)));
  return button;
}

// What one card shares between its actions.
struct CardState {
  SavedServer server;
  // Empty until a profile is picked, or when the saved one no longer exists; Join is disabled
  // then.
  std::optional<Instance> chosen;
  // Stored inside the state it works on, so it must not hold a strong pointer back to it.
  std::function<void(Ui&)> refresh_join;
  NodeId join;
  NodeId via;
  LaunchNodes launch;
};

void refresh_join_button(Ui& ui, const CardState& card) {
  const app::AppPtr owner = app::app();
  // The account is looked up anew on each call, so after a sign-in or sign-out this has to run
  // again for the button to match.
  const JoinLook look = join_look(card.chosen, owner->account().has_value(), card.server.name);
  ui.set_text(card.join, look.text);
  ui.set_disable(card.join, look.disabled);
  ui.set_tooltip(card.join, dori_ui::ui::Tooltip::make(look.tooltip));
}

void refresh_via_label(Ui& ui, const CardState& card) { ui.set_text(card.via, via_text(card.chosen)); }

void choose_profile(Ui& ui, const std::shared_ptr<CardState>& card, const Instance& profile) {
  // The card changes right away and doesn't wait for the save, so a join directly afterwards
  // already uses the new profile.
  card->chosen = profile;
  // The change works on its own copy of the server, which it can keep for as long as the save
  // takes.
  SavedServer changed = card->server;
  changed.instance_id = profile.id.value_or("");
  change_servers(
      ui, [changed](const std::filesystem::path& data_dir) { return SavedServer::update(data_dir, changed); },
      "save the server", false);
  refresh_via_label(ui, *card);
  if (card->refresh_join) card->refresh_join(ui);
}

void join(Ui& ui, const CardState& card) {
  // The account is tested before the profile. Signing in doesn't carry on with the join; the
  // player presses the button again.
  if (!app::app()->account()) {
    account::sign_in::build_browser(app::app(), ui, "Sign in to join servers.");
    return;
  }
  if (!card.chosen) return;
  start_launch(ui, *card.chosen, server_address(card.server), card.launch);
}

std::vector<dori_ui::ui::MenuItem> more_menu(const SavedServer& server, const std::function<void(Ui&)>& refresh) {
  using dori_ui::ui::MenuItem;
  // Wraps a handler in the shared, constant form in which menu items hold their action.
  const auto action = [](std::function<void(Ui&)> f) {
    return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
  };
  MenuItem copy = MenuItem::make("Copy address");
  // The address is worked out when the menu is built and copied into the action, so it doesn't
  // depend on the caller's server object.
  copy.action = action([address = server_address(server)](Ui& u) { widgets::copy_to_clipboard(u, address); });
  MenuItem again = MenuItem::make("Refresh status");
  again.action = action(refresh);
  MenuItem line;
  line.separator = true;
  MenuItem remove = MenuItem::make("Remove");
  remove.action = action([server](Ui& u) { confirm_remove(server, u); });
  return {copy, again, line, remove};
}

}  // namespace

std::string ping_error_text(const dori::Error& failure) {
  namespace connectivity = dori_system::connectivity;
  // Offline, every address fails to resolve: that is not a wrong address.
  if (connectivity::is_offline()) return connectivity::kOfflineText;
  // Lowercased once, so the lowercase words below match whatever the case of the message. The
  // first word found decides the answer, before the error code is looked at.
  const std::string text = dori::ascii::lower(failure.full());
  for (const char* word : {"lookup", "unresolved", "resolve", "resolution", "name or service"}) {
    if (text.find(word) == std::string::npos) continue;
    return connectivity::looks_offline(failure) ? connectivity::kOfflineText : "Unknown host - check the address";
  }
  const std::error_code code = failure.code;
  // An error number has its errno meaning only in these two categories; the same number in another
  // category could stand for something else.
  const bool os_error = code.category() == std::generic_category() || code.category() == std::system_category();
  // A socket read with a time limit reports its expiry as EAGAIN or EWOULDBLOCK, so these count as
  // timeouts beside ETIMEDOUT.
  const bool timed_out = failure.kind == dori::ErrorKind::HttpTimeout ||
                         (os_error && (code.value() == ETIMEDOUT || code.value() == EAGAIN || code.value() == EWOULDBLOCK));
  if (timed_out) return "No answer from the server (timed out)";
  return "Can't connect to server";
}

void ping_address(Ui& ui, std::string host, std::uint16_t port, PingDone done,
                  dori_net::net::pinger::PingOptions options) {
  widgets::pooled(
      ui, ping_pool(),
      [host = std::move(host), port, options]() -> PingOutcome {
        // This part runs on the pool and touches no nodes. A failure is turned into its text here,
        // so done receives one value either way and handles the UI on its own side.
        auto status = widgets::server_status(host, port, options);
        if (!status) return ping_error_text(status.error());
        return std::move(status).value();
      },
      [done = std::move(done)](Ui& u, PingOutcome outcome) { done(u, std::move(outcome)); });
}

std::size_t ping_threads() { return ping_pool().threads(); }

dori_ui::color::Color theme_text_colour() {
  // The theme's number holds alpha, red, green and blue from the top byte down. 0xFF336699 gives
  // red 0.2, green 0.4, blue 0.6 and full opacity.
  const auto v = static_cast<std::uint32_t>(app::app()->theme().text);
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
          std::min(((v >> 24) & 0xFF) / 255.0, 1.0)};
}

NodeId pinging_text(Ui& ui) {
  const NodeId text = ui.text_node("Pinging...");
  ui.set_fill(text, dori_ui::css::Paint{theme_text_colour()});
  return text;
}

void light_bars(Ui& ui, NodeId bars, int count, std::string_view colour) {
  const std::vector<NodeId> kids = ui.children(bars);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // With a count of 2 the first two bars get the colour and the other two are dimmed; 0 dims all
    // of them. Each call styles every bar, so nothing is left from the ping before.
    const std::string_view c = static_cast<int>(i) < count ? colour : kDimBar;
    ui.set_style(kids[i], "-fx-background-color: " + std::string(c) + ";");
  }
}

NodeId ping_bars(Ui& ui) {
  std::vector<NodeId> bars;
  // The order matters: light_bars lights from the first child on, so the shortest bar has to come
  // first.
  for (const double height : {3.0, 5.0, 8.0, 11.0}) {
    const NodeId bar = ui.region();
    ui.add_class(bar, "ping-bar");
    ui.set_min_size(bar, 2, height);
    ui.set_max_size(bar, 2, height);
    bars.push_back(bar);
  }
  const NodeId row = ui.hbox(bars, 2);
  ui.set_alignment(row, Pos::BottomLeft);
  return row;
}

NodeId stat_cell(Ui& ui, std::string_view caption, NodeId graphic, NodeId value, double min_width) {
  const NodeId head = parts::label(ui, {"server-stat-label"}, caption);
  ui.set_graphic(head, graphic);
  ui.set_graphic_text_gap(head, 6);
  ui.add_class(value, "server-stat-value");
  const NodeId cell = ui.vbox({head, value}, 6);
  ui.add_class(cell, "server-stat");
  ui.set_max_height(cell, kUsePref);
  // As wide as the value (with its graphic) and the padding, never below
  // the minimum: measured again at every layout, so a value's style and
  // graphic arriving later count too.
  const auto fit = [cell, value, min_width](Ui& u, NodeId) {
    // Styles are applied before measuring, as a class added just now could still change the
    // value's font and so its width.
    u.apply_css(value);
    // For a minimum of 104, a value 70 wide gives 92 and the cell stays at 104, while one 90 wide
    // widens it to 112.
    const double wanted = std::max(u.compute_size(value, 1, 0, -1) + 22, min_width);
    const dori_ui::node::Node* n = u.node(cell);
    // Setting the width causes a new layout, which can report a width change and call this again;
    // stopping at an equal width ends that circle.
    if (!n || n->pref_width == wanted) return;
    u.set_min_width(cell, wanted);
    u.set_pref_width(cell, wanted);
    u.request_layout(cell);
  };
  ui.set_min_width(cell, min_width);
  ui.set_pref_width(cell, min_width);
  // Both events are needed: a new text may not have been laid out yet, and a new style or graphic
  // changes the width without changing the text.
  ui.on(value, dori_ui::event::kTextChanged, fit);
  ui.on(value, dori_ui::event::kWidthChanged, fit);
  return cell;
}

void show_pinging(Ui& ui, const PingCardNodes& nodes) {
  for (const NodeId value : {nodes.players, nodes.ping}) ui.set_text(value, "\u2026");
  // Classes from the last result would otherwise colour the new one, as a result can add its own
  // but the old ones stay until removed.
  for (const char* cls : {"server-ping-good", "server-ping-ok", "server-ping-bad", "server-dim"}) {
    ui.remove_class(nodes.ping, cls);
  }
  ui.remove_class(nodes.players, "server-dim");
  light_bars(ui, nodes.bars, 0, kDimBar);
  ui.set_opacity(nodes.icon, 1.0);
}

void ping_into(Ui& ui, const PingCardNodes& nodes, const std::string& host, std::uint16_t port) {
  // The refresh action can outlive its card, for instance in the page's list of refreshers; a card
  // that's gone isn't pinged.
  if (!ui.live(nodes.motd)) return;
  ui.replace_children(nodes.motd, {pinging_text(ui)});
  ui.set_visible(nodes.motd, true);
  show_pinging(ui, nodes);
  // The node ids are copied into the callback, as the answer arrives after this call has returned.
  ping_address(ui, host, port, [nodes](Ui& u, PingOutcome outcome) { show_ping_result(nodes, u, outcome); });
}

JoinLook join_look(const std::optional<Instance>& chosen, bool signed_in, const std::optional<std::string>& server_name) {
  // The missing profile is reported before the missing account. Without an account the button
  // stays enabled, because pressing it is what opens the sign-in.
  if (!chosen) return {"Join", true, "Choose which profile to launch with first."};
  if (!signed_in) return {"Sign in", false, "Sign in with your Microsoft account first."};
  return {"Join", false, "Launch " + chosen->name.value_or("") + " straight into " + server_name.value_or("")};
}

std::string via_text(const std::optional<Instance>& chosen) {
  return chosen ? "via " + chosen->name.value_or("") : std::string("Choose a profile");
}

std::string via_item_text(const Instance& profile) {
  return profile.name.value_or("") + "  \u00b7  " + profile.mc_version.value_or("");
}

NodeId server_card(Ui& ui, const SavedServer& server, const Refreshers& refreshers,
                   const std::vector<Instance>& profiles) {
  auto card = std::make_shared<CardState>();
  card->server = server;
  if (server.instance_id) {
    // A saved id whose profile has been deleted finds nothing, and the card then behaves as if
    // none had been chosen.
    const auto it = std::find_if(profiles.begin(), profiles.end(),
                                 [&](const Instance& p) { return p.id && *p.id == *server.instance_id; });
    if (it != profiles.end()) card->chosen = *it;
  }

  // 1-3: icon, name and version.
  const parts::IconBox logo = parts::icon_box(ui, kIconBox, 12);
  const NodeId name = parts::label(ui, {"server-name"}, server.name.value_or(""));
  ui.set_min_width(name, kUsePref);
  const NodeId version = parts::label(ui, {"server-version"}, "");
  ui.set_min_width(version, 0);

  // 4-5: the profile chooser in the name row.
  std::vector<dori_ui::ui::MenuItem> items;
  for (const Instance& profile : profiles) {
    dori_ui::ui::MenuItem item = dori_ui::ui::MenuItem::make(via_item_text(profile));
    item.action = std::make_shared<const std::function<void(Ui&)>>(
        [card, profile](Ui& u) { choose_profile(u, card, profile); });
    items.push_back(std::move(item));
  }
  card->via = ui.menu_button("", std::move(items));
  ui.add_class(card->via, "server-via");
  ui.set_min_width(card->via, kUsePref);
  refresh_via_label(ui, *card);
  constexpr double kGap = 10;
  const NodeId name_row = ui.hbox({name, version, card->via}, kGap);
  ui.set_alignment(name_row, Pos::CenterLeft);
  // Short of room the version tag gives way first: it takes only what the
  // name and the chooser leave.
  ui.on(name_row, dori_ui::event::kWidthChanged, [name, version, via = card->via](Ui& u, NodeId row) {
    const dori_ui::node::Node* n = u.node(row);
    if (!n) return;
    // In whole pixels, so that the name's snapped width holds all of it.
    const double taken = std::ceil(u.compute_size(name, 1, 0, -1)) + std::ceil(u.compute_size(via, 1, 0, -1));
    // The version gets the room left over: in a row 400 wide, a name of 120.3 and a chooser of
    // 90.5 round up to 212 together, and after two gaps of 10 there are 168 left. It never goes
    // below 0.
    const double room = std::max(0.0, std::floor(n->width - taken - 2 * kGap));
    // Setting a width only when it differs avoids asking for another layout from within a width
    // change.
    if (u.node(version)->max_width != room) u.set_max_width(version, room);
  });

  // 6: message of the day under it.
  const NodeId motd = parts::motd_flow(ui);
  ui.replace_children(motd, {pinging_text(ui)});
  const NodeId info = ui.vbox({name_row, motd}, 7);
  ui.set_hgrow(info, instance::kGrowAlways);
  // Narrow, the name gives way first (ending in "…") and the chooser keeps
  // its words: the row never runs over the stats beside it.
  ui.set_min_width(name, 0);
  ui.set_min_width(motd, 0);

  // 7-8: players and ping.
  const parts::Stats stats = parts::stats(ui, "\u2026", 104, 84);

  // 9: the launch nodes of a join.
  card->launch.progress = ui.progress_bar(0);
  ui.set_max_width(card->launch.progress, kUnbounded);
  // Progress and status take part in the card from the start but stay hidden until a launch needs
  // them.
  ui.set_visible(card->launch.progress, false);
  card->launch.status = parts::label(ui, {"version-tag"}, "");
  ui.set_text_fill(card->launch.status, theme_text_colour());
  ui.set_wrap_text(card->launch.status, true);
  ui.set_visible(card->launch.status, false);

  // 10-13: Join, Edit and More.
  card->join = ui.button("Join");
  ui.add_class(card->join, "server-join");
  ui.set_min_width(card->join, kUsePref);
  if (dori_ui::node::Node* n = ui.node(card->join)) n->margin = dori_ui::css::Insets{0, 0, 0, 6};
  card->launch.button = card->join;
  // refresh_join is a member of the card's state, so a shared pointer in it would keep the state
  // alive for good. The weak one lets it go with the card's node.
  std::weak_ptr<CardState> weak = card;
  card->refresh_join = [weak](Ui& u) {
    if (const auto c = weak.lock()) refresh_join_button(u, *c);
  };
  refresh_join_button(ui, *card);
  widgets::on_action(ui, card->join, [card](Ui& u) { join(u, *card); });

  const NodeId edit = icon_button(ui, icon(ui, "edit", "#C9C2C3", 16, 1.9), "Edit server");
  widgets::on_action(ui, edit, [server](Ui& u) { edit_server_dialog(server, u); });
  const NodeId more = icon_button(ui, icon(ui, "more", "#C9C2C3", 18, 3.0), "More");

  const NodeId buttons = ui.hbox({edit, more, card->join}, 4);
  ui.set_alignment(buttons, Pos::CenterRight);
  const NodeId top = ui.hbox({logo.box, info, stats.row, buttons}, 16);
  ui.set_alignment(top, Pos::CenterLeft);

  // 14: the card; a double click joins.
  const NodeId root = ui.vbox({top, card->launch.progress, card->launch.status}, 8);
  ui.add_class(root, "server-card");
  ui.add_event_handler(root, dori_ui::event::EventType::Clicked, [join_button = card->join](Ui& u, dori_ui::event::InputEvent& e) {
    // Going through the button gives a double click the same handler as a press on Join, with its
    // checks for account and profile.
    if (e.click_count == 2) u.activate(join_button);
  });

  // 15: the refresh action, run once now.
  const PingCardNodes nodes{motd, stats.players, stats.ping, stats.bars, version, logo.picture};
  // Host, port and node ids are copied, so this action works without the card's state and can be
  // handed to others.
  const auto refresh = [nodes, host = server.host, port = widgets::favicon_port(server.port)](Ui& u) {
    ping_into(u, nodes, host, port);
  };
  // The same action goes to the page's list and to the card's menu, so refreshing all servers or
  // just one takes the same path.
  refreshers->push_back(refresh);
  widgets::set_action(ui, more, instance::show_menu_below(more_menu(server, refresh), more));
  // Run last, when all the nodes it writes to exist.
  refresh(ui);
  // The card's state lives as long as its node.
  ui.set_data(root, card);
  return root;
}

namespace parts {

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  // The base class goes in front, so callers name only their own classes.
  classes.insert(classes.begin(), "label");
  return ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
}

IconBox icon_box(Ui& ui, double side, double arc) {
  const NodeId picture = ui.image_view(res::image("logo.png", 36, 36));
  ui.set_fit_width(picture, side);
  ui.set_fit_height(picture, side);
  // Smoothing is off so that a small picture scaled up to the box keeps its hard pixel edges.
  ui.set_smooth(picture, false);
  const NodeId box = ui.stack_pane({picture});
  ui.add_class(box, "server-icon");
  ui.set_min_size(box, side, side);
  ui.set_max_size(box, side, side);
  const NodeId shape = ui.rectangle(side, side);
  ui.set_arc_size(shape, arc, arc);
  // The clip is a rounded rectangle of the box's size, which cuts the square picture's corners.
  ui.set_clip(box, shape);
  // The picture is returned beside the box, so the server's own icon can take the place of the
  // default logo.
  return {box, picture};
}

Stats stats(Ui& ui, std::string_view value, double players_min, double ping_min) {
  const NodeId players = label(ui, {}, value);
  const NodeId ping = label(ui, {}, value);
  const NodeId bars = ping_bars(ui);
  const NodeId row = ui.hbox({stat_cell(ui, "PLAYERS", icon(ui, "user", "#8A8486", 11, 2.2), players, players_min),
                              stat_cell(ui, "PING", bars, ping, ping_min)},
                             6);
  // The value labels and the bars are handed back apart from the row, so a ping can update them
  // without building the cells again.
  return {row, players, ping, bars};
}

void players_graphic(Ui& ui, NodeId players, std::optional<NodeId> graphic) {
  const dori_ui::node::Node* n = ui.node(players);
  const auto* data = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
  // The old graphic has to be read before the new one is set, as the label holds just one.
  const std::optional<NodeId> old = data ? data->graphic : std::nullopt;
  ui.set_graphic(players, graphic);
  // The replaced graphic is destroyed so it doesn't stay behind unused. It's kept if the same one
  // was set again, or if it has a parent and so is in use somewhere.
  if (old && old != graphic && ui.live(*old) && !ui.node(*old)->parent) ui.destroy(*old);
}

NodeId motd_flow(Ui& ui) {
  const NodeId motd =
      ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::TextFlow), "TextFlow", {"server-motd"});
  ui.set_max_width(motd, kUnbounded);
  ui.set_max_height(motd, 40);
  ui.set_min_height(motd, 0);
  // A long message stays in its two lines' box, never over the cards below.
  widgets::clip_to_bounds(ui, motd);
  return motd;
}

}  // namespace parts

}  // namespace dori_launcher::screens::servers
