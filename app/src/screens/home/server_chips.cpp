/*
 * Builds the row of buttons that picks where a launch goes: the title screen or a server.
 * chip_list merges launch history and saved servers into one ordered list, server_chips turns that
 * into nodes, and the buttons and the popover share one callback that ends in choose_server. That
 * stores the key in the app state and then replaces the row with one built afresh, so the state,
 * not the nodes, holds the choice. An empty key stands for the title screen throughout.
 */
#include "dori/launcher/screens/home/server_chips.hpp"

#include <algorithm>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/data/address.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_core::settings::QuickLaunch;
using dori_core::settings::SavedServer;
using dori_ui::ui::Ui;
namespace css = dori_ui::css;

// Counts server chips alone. With the title screen chip in front and the last chip behind, the row
// has at most eight buttons.
constexpr std::size_t kMaxShown = 6;
using dori_ui::layout::kUsePref;
constexpr dori_ui::color::Color kChipWhite{1, 1, 1, 1};

// Keys are compared as exact strings, so this is what decides whether two entries are the same
// server.
bool has_key(const std::vector<ServerChip>& chips, const std::string& key) {
  return std::any_of(chips.begin(), chips.end(), [&](const ServerChip& c) { return c.key == key; });
}

std::string label_of(const std::vector<ServerChip>& chips, const std::string& key) {
  const auto it = std::find_if(chips.begin(), chips.end(), [&](const ServerChip& c) { return c.key == key; });
  return it == chips.end() ? std::string() : it->label;
}

// Both delays are in milliseconds. Server chips pass 200 because their tooltip is the one place
// their name appears; the last chip passes 1000.
dori_ui::ui::Tooltip chip_tooltip(std::string text, std::uint64_t show_ms) {
  dori_ui::ui::Tooltip t = dori_ui::ui::Tooltip::make(std::move(text));
  t.show_delay_ms = show_ms;
  t.hide_delay_ms = 200;
  return t;
}

void when_activated(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Action,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
}

// A 24 x 24 round favicon of the server at the key.
NodeId chip_favicon(Ui& ui, const std::string& key) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, 24);
  ui.set_fit_height(view, 24);
  ui.set_smooth(view, false);
  const NodeId holder = ui.stack_pane({view});
  const NodeId clip = ui.rectangle(24, 24);
  // The arc is as wide as the square, so the rounded corners meet and the clip becomes a full
  // circle.
  ui.set_arc_size(clip, 24, 24);
  ui.set_clip(holder, clip);
  widgets::load_favicon(ui, view, data::host_of(key), data::port_of(key));
  return holder;
}

NodeId title_icon(Ui& ui) {
  const NodeId icon = ui.icon("home", kChipWhite, 13, 2.2);
  ui.set_translate_y(icon, -1);
  const NodeId holder = ui.stack_pane({icon});
  ui.add_class(holder, "home-chip-icon");
  return holder;
}

// "More" with every server in a popover, or the plus that opens Servers.
NodeId last_chip(Ui& ui, const app::AppPtr& app, MoreChip more) {
  // A count above zero means that some chips didn't fit in the row, which turns the plus into
  // "More".
  const bool more_chip = more.hidden > 0;
  const NodeId chip = ui.button(more_chip ? "More" : "");
  ui.set_classes(chip, {"button", "home-chip", "home-chip-add"});
  ui.set_content_display(chip, css::ContentDisplay::Right);
  ui.set_min_width(chip, kUsePref);
  ui.set_graphic(chip, ui.icon(more_chip ? "chevron-down" : "plus", kChipWhite, 14, 2.2));
  ui.set_tooltip(chip, chip_tooltip(more_chip ? "All your servers" : "Add a server", 1000));
  if (more_chip) {
    // Has to be set before more is moved into the handler, since the popover opens at this chip.
    // The handler then owns its own list of chips, fixed when the row was built.
    more.chip = chip;
    when_activated(ui, chip, [more = std::move(more)](Ui& u) { server_popover(more, u); });
  } else {
    // A weak pointer keeps the button from prolonging the app's life; if the app is gone, the
    // click does nothing.
    when_activated(ui, chip, [weak = std::weak_ptr<app::App>(app)](Ui& u) {
      if (const auto a = weak.lock()) a->navigate(u, "servers");
    });
  }
  return chip;
}

// Takes choose and key by value: the originals may belong to a handler of the popover that is
// closed first, and they are still needed after that.
void close_and_choose(Ui& ui, ChooseServer choose, std::string key) {
  shell::popover::close(ui);
  (*choose)(ui, key);
}

// One remembered popover row.
struct PopoverRow {
  // Label and key joined and lower-cased once, so that typing in the search field needs no further
  // conversion per row.
  std::string search;
  NodeId row;
  std::string key;
};

}  // namespace

// Recent servers come first, newest first, followed by saved ones not yet listed. With saved A, B,
// C and a history of C then the unsaved D, C being newer, the order is C, D, A, B. At most six
// keys are shown, and the chosen one is among them unless it is empty.
ChipList chip_list(const std::vector<SavedServer>& servers, const std::vector<QuickLaunch>& history,
                   const std::string& chosen) {
  std::vector<const QuickLaunch*> recent;
  for (const QuickLaunch& q : history) {
    // Launches without a server, or with a blank address, give no chip. The pointers refer into
    // history, which outlives them here.
    if (q.server_address && !dori::unicode_space::trim(*q.server_address).empty()) recent.push_back(&q);
  }
  // Sorting before the duplicates are dropped makes a server take the place of its latest launch.
  // Equal times keep their order from history.
  std::stable_sort(recent.begin(), recent.end(), [](const QuickLaunch* a, const QuickLaunch* b) {
    return a->last_launched_epoch_millis > b->last_launched_epoch_millis;
  });
  ChipList out;
  for (const QuickLaunch* q : recent) {
    const std::string& key = *q->server_address;
    if (has_key(out.chips, key)) continue;
    const SavedServer* saved = app::find_server(servers, key);
    out.chips.push_back({key, saved && saved->name ? *saved->name : key});
  }
  for (const SavedServer& s : servers) {
    std::string key = app::server_key(s);
    if (has_key(out.chips, key)) continue;
    out.chips.push_back({std::move(key), s.name.value_or("")});
  }
  for (std::size_t i = 0; i < out.chips.size() && i < kMaxShown; ++i) out.shown.push_back(out.chips[i].key);
  // A chosen server already among the shown keeps its place. Otherwise it goes to the front and,
  // if the row is full, pushes out the last: with eight chips and the seventh chosen, it is shown
  // before the first five and hidden is 8 - 6 = 2.
  if (!chosen.empty() && std::find(out.shown.begin(), out.shown.end(), chosen) == out.shown.end()) {
    if (out.shown.size() == kMaxShown) out.shown.pop_back();
    out.shown.insert(out.shown.begin(), chosen);
    // A chosen key found in neither source still needs an entry, both for its label and for the
    // subtraction below.
    if (!has_key(out.chips, chosen)) out.chips.push_back({chosen, app::server_for_target(servers, chosen)});
  }
  // Can't go below zero: each shown key has its own entry in chips, and has_key kept the entries
  // unique.
  out.hidden = out.chips.size() - out.shown.size();
  return out;
}

std::string chosen_key(app::App& app, const app::PlayTarget& target) {
  auto state = app.state().borrow();
  // A play_into that is set but empty is a real choice, the title screen, and still overrides the
  // target's server.
  if (state->play_into) return *state->play_into;
  return target.server.value_or("");
}

ChipList shown_chips(app::App& app, const app::PlayTarget& target) {
  // The local pointer keeps the data alive while chip_list reads the two lists by reference.
  const std::shared_ptr<const app::PlayData> data = app.play_data();
  return chip_list(data->servers, data->history, chosen_key(app, target));
}

NodeId server_chips(const app::AppPtr& app, Ui& ui, const app::PlayTarget& target) {
  const std::string chosen = chosen_key(*app, target);
  ChipList list = shown_chips(*app, target);

  const NodeId row = ui.create(dori_ui::node::Kind::hbox(true), "HBox");
  ui.set_spacing(row, 6);
  ui.set_alignment(row, css::Pos::Center);
  // Made before the buttons so that their shared callback can carry the id of the row that it will
  // later replace.
  auto record = std::make_shared<ChipsRow>(ChipsRow{row});
  const ChooseServer choose = std::make_shared<const std::function<void(Ui&, const std::string&)>>(
      [record](Ui& u, const std::string& key) { choose_server(record, u, key); });

  const NodeId title = server_chip(ui, "", "Title screen", chosen, choose);
  ui.set_min_width(title, kUsePref);
  ui.insert_child(row, Ui::kEnd, title);
  for (const std::string& key : list.shown) {
    ui.insert_child(row, Ui::kEnd, server_chip(ui, key, label_of(list.chips, key), chosen, choose));
  }
  const std::size_t hidden = list.hidden;
  ui.insert_child(row, Ui::kEnd, last_chip(ui, app, MoreChip{std::move(list.chips), chosen, choose, hidden, {}}));

  // choose_server relies on this shape: a parent with the type name "VBox", and the row as the
  // first child of what this function returns.
  const NodeId wrapper = ui.create(dori_ui::node::Kind::vbox(true), "VBox", {}, {row});
  ui.set_padding(wrapper, css::Insets{4, 0, 2, 0});
  return wrapper;
}

// With an empty key the chip shows its label beside the home icon. With a server key it shows the
// favicon alone, and label and key move to the tooltip.
NodeId server_chip(Ui& ui, const std::string& key, const std::string& label, const std::string& chosen,
                   const ChooseServer& choose) {
  const NodeId chip = ui.button(key.empty() ? label : "");
  ui.set_classes(chip, {"button", "home-chip"});
  if (!key.empty()) {
    ui.add_class(chip, "home-chip-icon-only");
    ui.set_tooltip(chip, chip_tooltip(label + "\n" + key, 200));
  }
  ui.set_graphic_text_gap(chip, 8);
  ui.set_style(chip, "-fx-text-overrun: ellipsis;");
  ui.set_max_width(chip, 150);
  ui.set_graphic(chip, key.empty() ? title_icon(ui) : chip_favicon(ui, key));
  // Also marks the title screen chip, as both strings are empty when no server is chosen.
  if (key == chosen) ui.add_class(chip, "home-chip-on");
  when_activated(ui, chip, [choose, key](Ui& u) { (*choose)(u, key); });
  return chip;
}

void choose_server(const std::shared_ptr<ChipsRow>& chips_row, Ui& ui, const std::string& key) {
  // The caller may be a chip of the row destroyed below: keep what it lends.
  const std::shared_ptr<ChipsRow> record = chips_row;
  const app::AppPtr app = app::app();
  // The mutable borrow ends with this statement, which matters because chosen_key borrows the same
  // state when the row is rebuilt below.
  app->state().borrow_mut()->play_into = std::string(key);
  shell::launch_bar::update(*app, ui);

  const dori_ui::node::Node* row = ui.node(record->row);
  const dori_ui::node::Node* wrapper = row && row->parent ? ui.node(*row->parent) : nullptr;
  // If the row is no longer in such a parent, the choice is already stored and just the redraw is
  // skipped.
  if (!wrapper || wrapper->type_name != "VBox") return;
  const NodeId wrapper_id = *row->parent;
  const auto& siblings = wrapper->children;
  const auto at = std::find(siblings.begin(), siblings.end(), record->row);
  const auto target = app->sync_play_target();
  if (at == siblings.end() || !target) return;
  // Position and parent id are kept as plain values, since the node pointers and the child list
  // may change once nodes are created and destroyed below.
  const auto index = static_cast<std::uint64_t>(at - siblings.begin());

  const NodeId fresh = server_chips(app, ui, *target);
  const NodeId new_row = ui.children(fresh).front();
  // The old row goes first, which leaves its position free: if it was child 2, the new row goes in
  // at 2 and the siblings after it keep their order.
  ui.destroy(record->row);
  // Must come before fresh is destroyed, or the new row would go with its temporary wrapper.
  ui.detach(new_row);
  ui.insert_child(wrapper_id, index, new_row);
  ui.destroy(fresh);
}

void server_popover(const MoreChip& more, Ui& ui) {
  // Held to the end of the function because servers refers into it.
  const std::shared_ptr<const app::PlayData> data = app::app()->play_data();
  const std::vector<SavedServer>& servers = data->servers;

  const NodeId list = ui.vbox({}, 2);
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, "Search servers");
  ui.add_class(field, "topbar-search-field");
  ui.insert_child(list, Ui::kEnd,
                  ui.label(dori_ui::node::kLabel, "Label", {"popover-section"}, "LAUNCH INTO"));

  auto rows = std::make_shared<std::vector<PopoverRow>>();
  for (const ServerChip& chip : more.chips) {
    const NodeId icon = ui.image_view(std::nullopt);
    ui.set_fit_width(icon, 28);
    ui.set_fit_height(icon, 28);
    ui.set_smooth(icon, false);
    // A saved server gives its host and port directly; for a key known just from history or the
    // choice they are parsed out of the key.
    if (const SavedServer* saved = app::find_server(servers, chip.key)) {
      widgets::load_favicon(ui, icon, saved->host, saved->port);
    } else {
      widgets::load_favicon(ui, icon, data::host_of(chip.key), data::port_of(chip.key));
    }
    const NodeId row = shell::popover::row(ui, icon, chip.label, chip.key,
                                           [choose = more.choose, key = chip.key](Ui& u) { (*choose)(u, key); });
    ui.set_alignment(row, css::Pos::CenterLeft);
    if (chip.key == more.chosen) ui.add_class(row, "popover-row-active");
    ui.insert_child(list, Ui::kEnd, row);
    rows->push_back({dori::ascii::lower(chip.label + " " + chip.key), row, chip.key});
  }

  // Rows are hidden, not removed, so clearing the query brings them all back. Lower-casing covers
  // ASCII letters, so others match in the same case only.
  ui.on(field, dori_ui::event::kTextChanged, [rows](Ui& u, NodeId f) {
    const std::string query = dori::ascii::lower(dori::unicode_space::trim(u.text(f)));
    for (const PopoverRow& r : *rows) u.set_visible(r.row, query.empty() || r.search.find(query) != std::string::npos);
  });
  // Activating the field picks the first row still visible, in list order. With no match it does
  // nothing and the popover stays open.
  when_activated(ui, field, [rows, choose = more.choose](Ui& u) {
    for (const PopoverRow& r : *rows) {
      const dori_ui::node::Node* n = u.node(r.row);
      if (!n || !n->visible) continue;
      close_and_choose(u, choose, r.key);
      return;
    }
  });

  const NodeId manage = ui.button("Manage servers");
  ui.add_class(manage, "button-sm");
  when_activated(ui, manage, [](Ui& u) {
    shell::popover::close(u);
    app::app()->navigate(u, "servers");
  });
  ui.insert_child(list, Ui::kEnd, manage);

  const NodeId scroll = ui.scroll_pane(list);
  ui.set_hbar_policy(scroll);
  ui.set_max_height(scroll, 380);
  if (dori_ui::node::Node* n = ui.node(scroll)) {
    if (auto* pane = n->kind.get<dori_ui::node::ScrollPaneData>()) {
      pane->pref_viewport_width = -1;
      // Grows with the number of servers up to the 380 limit: three give 52 * 3 + 70 = 226, while
      // six would give 382 and are capped, so the list scrolls.
      pane->pref_viewport_height = std::min(52.0 * static_cast<double>(more.chips.size()) + 70, 380.0);
    }
  }
  // The field stays outside the scroll pane so that it remains in view while the list scrolls.
  const NodeId content = ui.vbox({field, scroll}, 8);
  shell::popover::open(ui, more.chip, content, 3, 300);
  ui.post_task([field](Ui& u) {
    // By the time this task runs the popover may have been closed and the field destroyed, hence
    // the check.
    if (u.live(field)) u.focus(field);
  }, "dori_launcher::screens::home::server_popover::{{closure}}");
  ui.wake();
}

}  // namespace dori_launcher::screens::home
