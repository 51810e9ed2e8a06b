/*
 * Builds the servers page and carries out changes to the saved list. build puts up the search
 * field, the discover section and the side column at once; the saved servers come from the caller
 * or from a worker's read, and fill_servers then adds their cards over later frames. Cards, search
 * field and refresh button work together through the lists shared in ServerSlots. Edits run on a
 * worker through change_servers, which reads the file back and can rebuild the page from it. The
 * typed search is kept outside the page, so it survives a rebuild.
 */
#include "dori/launcher/screens/servers/page.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/server.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/servers/discover/section.hpp"
#include "dori/launcher/screens/servers/join.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_core::settings::SavedServer;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

constexpr double kSideColumn = 300;
// Body width up to which the side column is hidden, to leave its room to the list.
constexpr double kNarrowBody = 1000;

using parts::label;

NodeId header(Ui& ui, NodeId search, NodeId refresh, NodeId add) {
  const NodeId title = ui.vbox({label(ui, {"page-title"}, "Servers")}, 2);
  const NodeId row = ui.hbox({title, instance::spacer(ui), search, refresh, add}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

NodeId empty_tile(Ui& ui, NodeId add) {
  const NodeId tile = ui.vbox({label(ui, {"t-heading"}, "No servers yet"),
                               label(ui, {"t-muted"},
                                     "Add the servers you play on - you'll see who's online and can launch straight "
                                     "into them.")},
                              10);
  ui.add_class(tile, "dashed-tile");
  ui.set_alignment(tile, Pos::Center);
  ui.set_padding(tile, {48, 48, 48, 48});
  // The whole tile acts as a second "Add server" button. It activates the real one, so both open
  // the same dialog.
  ui.add_event_handler(tile, dori_ui::event::EventType::Clicked,
                       [add](Ui& u, dori_ui::event::InputEvent&) { u.activate(add); });
  return tile;
}

NodeId servers_row(Ui& ui, std::size_t count) {
  const NodeId row = ui.hbox({label(ui, {"panel-title"}, "Your servers"), instance::spacer(ui),
                              label(ui, {"home-card-note"}, count_text(count))},
                             0);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.set_padding(row, {14, 4, 2, 4});
  return row;
}

NodeId side_column(const app::AppPtr& app, Ui& ui) {
  // A join from the friends card has no button to pass on, hence the nullopt.
  const NodeId friends = home::panels::friends(
      ui, [](Ui& u, const std::string& address) { join_server(u, address, std::nullopt); },
      [weak = std::weak_ptr<app::App>(app)](Ui& u) {
        if (const app::AppPtr a = weak.lock()) a->navigate(u, "friends");
      });
  const NodeId note = label(ui, {"home-card-empty"},
                            "Each server launches with the profile you pick under its name. On Home, the chips under "
                            "Play join any saved server directly.");
  ui.set_wrap_text(note, true);
  const NodeId quick = ui.vbox({label(ui, {"home-card-title"}, "Quick Play"), note}, 6);
  ui.set_padding(quick, {16, 16, 16, 16});
  // The frame of Home's side cards, so it matches the friends card beside it.
  ui.add_class(quick, "home-card");
  dori_ui::glass::glass_panel(ui, quick, 22);
  const NodeId column = ui.vbox({friends, quick}, 12);
  // Minimum, preferred and maximum are all the same, so the row can neither stretch nor squeeze
  // the column and the list takes every change in width.
  ui.set_min_width(column, kSideColumn);
  ui.set_pref_width(column, kSideColumn);
  ui.set_max_width(column, kSideColumn);
  return column;
}

}  // namespace

// Name and address in one lower-case string, so a query can match either. A server without a name
// is found by its address alone.
std::string search_text(const SavedServer& server) {
  return dori_core::unicode_case::lower(server.name.value_or("") + " " + server_address(server));
}

// The query is trimmed and lowered here, while the entries must already be lower case, as
// search_text makes them. With a server named "My Base", typing " BASE " looks for "base" and
// finds it. A blank query shows every card.
void filter_cards(Ui& ui, const SearchIndex& index, std::string_view query) {
  const std::string q = dori_core::unicode_case::lower(dori::unicode_space::trim(query));
  for (const SearchEntry& entry : index) {
    ui.set_visible(entry.card, q.empty() || entry.text.find(q) != std::string::npos);
  }
}

// Lives as long as its thread, not the page, which is how the next page gets at the last field and
// the text typed in it.
KeptSearch& kept_search() {
  thread_local KeptSearch kept;
  return kept;
}

// 1 gives "1 saved server with live status"; 0 and 2 take the plural.
std::string count_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " saved server" : " saved servers") + " with live status";
}

// Strictly wider: a body of exactly 1000 hides the column.
bool side_column_shown(double body_width) { return body_width > kNarrowBody; }

void refresh_all(Ui& ui, const Refreshers& refreshers) {
  // Works on a copy, because a refresher may change the shared list while it runs, and that would
  // invalidate the loop over it.
  const auto snapshot = *refreshers;
  for (const auto& refresh : snapshot) refresh(ui);
}

std::int32_t field_port(std::string_view text) {
  std::string_view t = dori::unicode_space::trim(text);
  // from_chars takes no leading plus, so one is removed first: "+25570" reads as 25570.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be one number. Empty text, a number too big for 32 bits, and trailing
  // characters as in "25570x" all fall back to the default port instead of failing the form.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return dori_core::server::kDefaultPort;
  return value;
}

std::optional<FormValues> form_values(std::string_view name, std::string_view address, std::string_view port,
                                      std::optional<std::size_t> selected,
                                      const std::vector<dori_core::instance::Instance>& profiles) {
  FormValues values;
  values.host = std::string(dori::unicode_space::trim(address));
  // The only input that is refused; each other gap has a fallback.
  if (values.host.empty()) return std::nullopt;
  const std::string_view trimmed_name = dori::unicode_space::trim(name);
  values.name = trimmed_name.empty() ? std::string(address) : std::string(trimmed_name);
  values.port = field_port(port);
  // Row 0 means no profile, so the rows are one ahead of the vector: row 2 is profiles[1]. The
  // upper bound also covers a selection that no longer fits the list, which leaves the profile
  // unset.
  if (selected && *selected > 0 && *selected <= profiles.size()) {
    const auto& id = profiles[*selected - 1].id;
    if (id && !id->empty()) values.instance_id = *id;
  }
  return values;
}

SavedServer entered_server(const FormValues& values) {
  SavedServer server;
  server.name = values.name;
  server.host = values.host;
  server.port = values.port;
  server.instance_id = values.instance_id;
  // Runs last, because it works on the record in place and needs the host and port as they were
  // entered.
  dori_core::server::parse_address(server);
  return server;
}

dori::Status add_server(const std::filesystem::path& data_dir, const FormValues& values) {
  // Held from the read to the write. Without it, a change that takes the same lock between the two
  // would be lost when this list is saved over it.
  const dori_core::files::PathLock lock(dori_core::settings::servers_path(data_dir));
  std::vector<SavedServer> list = SavedServer::load_all(data_dir);
  auto id = dori_core::settings::random_uuid();
  // Returns before anything is written, so a failure here leaves the file as it was.
  if (!id) return id.error();
  SavedServer server = entered_server(values);
  server.id = std::move(*id);
  list.push_back(std::move(server));
  return SavedServer::save_all(data_dir, list);
}

// Works on its own copy of the record: only the four fields of the form change, and the rest, the
// id among them, goes to the update as it came.
dori::Status edit_server(const std::filesystem::path& data_dir, SavedServer server, const FormValues& values) {
  server.name = values.name;
  server.host = values.host;
  server.port = values.port;
  server.instance_id = values.instance_id;
  return SavedServer::update(data_dir, server);
}

dori::Status remove_server(const std::filesystem::path& data_dir, const std::optional<std::string>& id) {
  // The same lock as in add_server, again over the read, the change and the write.
  const dori_core::files::PathLock lock(dori_core::settings::servers_path(data_dir));
  std::vector<SavedServer> list = SavedServer::load_all(data_dir);
  const std::string removed = id.value_or("");
  // A record without an id is never matched. If nothing matches, the list is saved back unchanged
  // and the call still succeeds.
  std::erase_if(list, [&](const SavedServer& s) { return s.id && *s.id == removed; });
  return SavedServer::save_all(data_dir, list);
}

namespace {

// What the saved servers' part of the list is built with.
struct ServerSlots {
  NodeId list;
  // The "Add server" button, which the empty tile presses.
  NodeId add;
  // Read as each card is built, to apply what has been typed by then.
  NodeId search;
  // Shared with the refresh button: server_card is given the list, and "Refresh all" runs what is
  // in it.
  Refreshers refreshers;
  // Shared with the search field's handler, which was set up before any card existed and must see
  // those added later.
  std::shared_ptr<SearchIndex> index;
};

// The count row under the discover section, then the cards, or the empty
// tile: they come in over the frames after this one, and a card built after
// a search was typed is shown as the search says.
void fill_servers(const app::AppPtr& app, Ui& ui, const ServerSlots& slots, const std::vector<SavedServer>& servers) {
  if (servers.empty()) ui.insert_child(slots.list, Ui::kEnd, empty_tile(ui, slots.add));
  // Index 1 is right after the discover section, which build has put at 0. The empty tile went to
  // the end just before, so the count row lands between the two.
  ui.insert_child(slots.list, 1, servers_row(ui, servers.size()));
  // The profiles as the Play data read them on a worker.
  auto profiles = std::make_shared<const std::vector<dori_core::instance::Instance>>(app->play_data()->profiles);
  std::vector<kit::RowBuilder> cards;
  cards.reserve(servers.size());
  for (const SavedServer& server : servers) {
    // Runs in a later frame, so it owns what it needs: the server is copied, while the profiles
    // are shared among the cards.
    cards.push_back([server, slots, profiles](Ui& u) -> std::optional<NodeId> {
      const NodeId card = server_card(u, server, slots.refreshers, *profiles);
      slots.index->push_back({card, search_text(server)});
      // Filters only the card just added; the handler on the field takes care of the others. If
      // the field is gone, the empty query leaves the card visible.
      filter_cards(u, {slots.index->back()}, u.live(slots.search) ? u.text(slots.search) : "");
      return card;
    });
  }
  kit::fill(ui, slots.list, std::move(cards), kit::Entrance::none);
}

// The page, with these servers or, for none, with the saved ones once a
// worker has read them (config/servers.json, seeded on first use): until
// then the list holds the discover section alone.
void build(const app::AppPtr& app, Ui& ui, std::optional<std::vector<SavedServer>> servers) {
  // Marks this as the page on show. change_servers compares against it before it rebuilds.
  app->set_page_fn(&show);
  shell::nav_rail::set_active(app, ui, "servers");

  // Built over itself, the page takes the old field's text, selection and
  // focus; a visit after the old field went takes the text typed last.
  KeptSearch& kept = kept_search();
  // Cleared before the old field is looked at, so a focus noted on an earlier visit can't make
  // this page grab the keyboard.
  kept.draft.focused = false;
  (void)widgets::keep_draft(ui, kept.field, kept.draft);
  const NodeId search = widgets::draft_field(ui, kept.draft);
  kept.field = search;
  ui.set_input_prompt(search, "Search your servers");
  ui.add_class(search, "topbar-search-field");
  ui.set_pref_width(search, 220);
  const NodeId refresh = ui.button("");
  ui.set_graphic(refresh, ui.icon("refresh", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
  ui.add_class(refresh, "glass-button");
  ui.add_class(refresh, "icon-only");
  ui.set_tooltip(refresh, dori_ui::ui::Tooltip::make("Refresh all"));
  const NodeId add = ui.button("Add server");
  ui.set_graphic(add, ui.icon("plus", dori_ui::color::Color::parse("white"), 15, 2.4));
  ui.add_class(add, "accent-pill");
  widgets::on_action(ui, add, [](Ui& u) { add_server_dialog(u); });

  const NodeId list = ui.vbox({}, 10);
  // One record of join functions, held by shared pointer so that the cards' handlers can keep it
  // after this function returns.
  auto actions = std::make_shared<discover::JoinRecord>();
  actions->join_server = [](Ui& u, const std::string& address, NodeId button) { join_server(u, address, button); };
  actions->join_world = [](Ui& u, const std::string& id, const std::string& version, NodeId button) {
    join_world(u, id, version, button);
  };
  // Has to be the list's first child: fill_servers counts on it when it inserts at index 1.
  ui.insert_child(list, 0, discover::build(ui, actions));

  const ServerSlots slots{list, add, search, std::make_shared<std::vector<std::function<void(Ui&)>>>(),
                          std::make_shared<SearchIndex>()};
  // With servers at hand, the slots are filled before the page goes up; otherwise the read's
  // completion does it through its own copy of the slots, which shares the same index and
  // refreshers.
  if (servers) {
    fill_servers(app, ui, slots, *servers);
  } else {
    widgets::background(
        ui, [data_dir = app->env().data_dir] { return SavedServer::load_all(data_dir); },
        [weak = std::weak_ptr<app::App>(app), slots](Ui& u, std::vector<SavedServer> read) {
          const app::AppPtr a = weak.lock();
          // A page out of the window (left, or replaced) is not filled.
          if (a && u.window_of(slots.list)) fill_servers(a, u, slots, read);
        });
  }
  // The draft is stored at each change of the text, so it is up to date whenever the page is
  // replaced. Cards still to come are not in the index yet and filter themselves as they are
  // built.
  ui.on(search, dori_ui::event::kTextChanged, [index = slots.index](Ui& u, NodeId self) {
    (void)widgets::keep_draft(u, self, kept_search().draft);
    filter_cards(u, *index, u.text(self));
  });
  if (kept.draft.focused) widgets::focus_when_shown(ui, search);
  widgets::on_action(ui, refresh, [refreshers = slots.refreshers](Ui& u) { refresh_all(u, refreshers); });

  const NodeId pane = instance::list_pane(ui, list);
  ui.set_hgrow(pane, instance::kGrowAlways);
  const NodeId column = side_column(app, ui);
  const NodeId body = ui.hbox({pane, column}, 18);
  ui.set_vgrow(body, instance::kGrowAlways);
  ui.on(body, dori_ui::event::kWidthChanged, [column](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    // A missing node counts as width 0, which hides the column.
    u.set_visible(column, side_column_shown(n ? n->width : 0));
  });

  const NodeId page = ui.vbox({header(ui, search, refresh, add), body}, 18);
  ui.add_class(page, "page");
  // The pings, reads and joins only change nodes of this page: the page it
  // replaces, and this one once it leaves, are freed over frames.
  app::free_replaced_page_in_steps();
  app->set_content(ui, page);
}

}  // namespace

// No servers passed, so build has them read in the background.
void show(const app::AppPtr& app, Ui& ui) { build(app, ui, std::nullopt); }

void change_servers(Ui& ui, ServerChange change, std::string doing, bool rebuild) {
  struct Changed {
    dori::Status status;
    std::vector<SavedServer> servers;
  };
  const app::AppPtr app = app::app();
  widgets::background(
      ui,
      [data_dir = app->env().data_dir, change = std::move(change)] {
        // The change comes first and the read after it, even when the change failed, so the page
        // shows what the file really holds and not what was hoped for.
        Changed changed{change(data_dir), {}};
        changed.servers = SavedServer::load_all(data_dir);
        return changed;
      },
      [weak = std::weak_ptr<app::App>(app), doing = std::move(doing), rebuild](Ui& u, Changed changed) {
        // Logged before the app is looked up, so the failure is noted even if the app has gone.
        // "doing" completes the sentence, as in "Couldn't add the server".
        if (!changed.status) log_info("Couldn't " + doing + ": " + changed.status.error().text());
        const app::AppPtr a = weak.lock();
        if (!a) return;
        // The launch bar's server chips show the same record.
        a->refresh_play_data(u);
        // The user may have moved to another page while the worker ran; rebuilding then would pull
        // them back here.
        if (rebuild && a->state().borrow()->page_fn == &show) show_saved(a, u, std::move(changed.servers));
      });
}

// Takes the list as already read, which spares a second read and the moment in which only the
// discover section shows.
void show_saved(const app::AppPtr& app, Ui& ui, std::vector<SavedServer> servers) {
  build(app, ui, std::move(servers));
}

}  // namespace dori_launcher::screens::servers
