// The Owner page once the admin catalogue is in: the counts, the stat
// tiles, the bundle cards and the frame of each section.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/screens/owner/partners.hpp"
#include "dori/launcher/screens/owner/players.hpp"
#include "dori/launcher/screens/owner/previews.hpp"
#include "dori/launcher/screens/owner/reports.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/json.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;
using widgets::json_string_or;
using widgets::text_label;

constexpr std::uint8_t kGrowSometimes = static_cast<std::uint8_t>(dori_ui::css::Priority::Sometimes);

NodeId spring(Ui& ui) {
  const NodeId r = ui.region();
  ui.set_hgrow(r, dori_ui::layout::kGrowAlways);
  return r;
}

NodeId classed_button(Ui& ui, std::string_view text, std::vector<std::string_view> classes) {
  const NodeId b = ui.button(text);
  for (const std::string_view c : classes) ui.add_class(b, c);
  return b;
}

NodeId badge(Ui& ui, std::string_view text, std::string_view colour_class) {
  return widgets::classed_label(ui, {"label", "badge", std::string(colour_class)}, text);
}

std::string date_text(const dori_ui::pickers::Date& d) {
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", d.year, d.month, d.day);
  return out;
}

// ---- Bundles ----------------------------------------------------------------

NodeId bundles_section(Ui& ui, const Json& catalog, const Rerender& rerender) {
  const Json& bundles = array_of(catalog, "bundles");
  const NodeId hint = text_label(ui,
                                 "t-muted",
                                 bundles.empty()
                                     ? "No bundles of your own yet, so the store offers every collection as a bundle "
                                       "at 20% off. Your first bundle replaces that."
                                     : "Only items that are released and in their window are sold. A player who "
                                       "owns part of a bundle pays the bundle's rate for the rest.",
                                 true);
  ui.set_hgrow(hint, kGrowSometimes);
  const NodeId add = classed_button(ui, "New bundle", {"primary-button"});
  ui.set_graphic(add, ui.icon("plus", dori_ui::color::Color::parse("#FFFFFF"), 14, 1.9));
  widgets::on_action(ui, add, [rerender](Ui& u) { open_new_bundle(u, rerender); });
  const NodeId header = ui.hbox({hint, spring(ui), add}, 12);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  const NodeId section = ui.vbox({header}, 14);

  const std::optional<Json> editing = state().borrow()->editing_bundle;
  std::optional<std::string> hidden_id;
  if (editing) {
    ui.insert_child(section, Ui::kEnd, bundle_editor(ui, catalog, *editing, rerender));
    hidden_id = json_string_or(*editing, "id", "");
  }
  const NodeId cards = ui.flow_pane({}, 12, 12);
  std::size_t shown = 0;
  for (const Json& bundle : bundles) {
    if (hidden_id && json_string_or(bundle, "id", "") == *hidden_id) continue;
    ui.insert_child(cards, Ui::kEnd, bundle_card(ui, catalog, bundle, rerender));
    ++shown;
  }
  if (shown > 0) {
    ui.insert_child(section, Ui::kEnd, cards);
  } else {
    ui.destroy(cards);
  }
  return section;
}

// ---- Collections, players, partner servers, reports -------------------------

NodeId collections_section(Ui& ui, const Json& catalog, const Rerender& rerender) {
  const NodeId section = ui.vbox({}, 10);
  const Json& items = array_of(catalog, "items");
  for (const Json& collection : array_of(catalog, "collections")) {
    const std::string id = json_string_or(collection, "id", "");
    std::int64_t count = 0;
    for (const Json& item : items) count += json_string_or(item, "collection", "") == id ? 1 : 0;
    ui.insert_child(section, Ui::kEnd, collection_card(ui, collection, count, rerender));
  }
  ui.insert_child(section, Ui::kEnd, collection_card(ui, Json::object(), 0, rerender));
  return section;
}

NodeId single_field(Ui& ui, std::string_view prompt) {
  const NodeId f = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(f, prompt);
  return f;
}

NodeId players_section(Ui& ui, const Json& catalog) {
  auto panel = std::make_shared<players::Panel>();
  for (const Json& item : array_of(catalog, "items")) panel->item_map[json_string_or(item, "id", "")] = item;

  panel->query_field = single_field(ui, "Player name or UUID");
  ui.set_pref_width(panel->query_field, 320);
  ui.set_hgrow(panel->query_field, dori_ui::layout::kGrowAlways);
  const NodeId look = classed_button(ui, "Look up", {"primary-button"});
  panel->status_label = text_label(ui, "settings-row-hint", "", true);
  panel->results_box = ui.vbox({}, 14);
  widgets::on_action(ui, look, [panel](Ui& u) { players::look_up(u, panel); });
  const NodeId find_row = ui.hbox({panel->query_field, look}, 8);
  ui.set_alignment(find_row, dori_ui::css::Pos::CenterLeft);
  const NodeId find_card =
      ui.vbox({text_label(ui, "settings-card-title", "Find a player"), find_row, panel->status_label}, 8);
  ui.add_class(find_card, "settings-card");

  const NodeId list_field = single_field(ui, "Names or UUIDs, comma separated");
  const NodeId report = ui.text_field("", true, "text-area", "TextArea");
  ui.set_wrap_text(report, true);
  set_input_options(ui, report, false, 6);
  const NodeId coins_field = single_field(ui, "Coins");
  ui.set_pref_width(coins_field, 120);
  const NodeId give_coins = classed_button(ui, "Give coins", {"primary-button"});
  std::vector<std::string> ids;
  for (const auto& [id, item] : panel->item_map) ids.push_back(id);
  const NodeId item_combo = ui.combo_box(ids);
  ui.set_prompt_text(item_combo, "Cosmetic");
  const NodeId give_item = classed_button(ui, "Give cosmetic", {"primary-button"});
  const NodeId give_all = classed_button(ui, "Give every cosmetic", {"ghost-button"});
  widgets::on_action(ui, give_coins, [give_coins, coins_field, list_field, report](Ui& u) {
    players::give_coins(u, give_coins, coins_field, list_field, report);
  });
  widgets::on_action(ui, give_item, [give_item, item_combo, list_field, report](Ui& u) {
    players::give_cosmetic(u, give_item, item_combo, list_field, report);
  });
  widgets::on_action(ui, give_all, [give_all, list_field, report](Ui& u) {
    players::give_every_cosmetic(u, give_all, list_field, report);
  });
  const NodeId actions = ui.flow_pane({coins_field, give_coins, item_combo, give_item, give_all}, 8, 8);
  const NodeId bulk = ui.titled_pane("Bulk giveaway (several players at once)", ui.vbox({list_field, actions, report}, 8));
  ui.set_expanded(bulk, false);
  return ui.vbox({find_card, panel->results_box, bulk}, 14);
}

NodeId partners_section(Ui& ui) {
  const NodeId rows = ui.vbox({}, 10);
  const NodeId status = text_label(ui, "settings-row-hint", "Loading...");
  auto list = std::make_shared<std::vector<partners::PartnerRow>>();
  auto slot = std::make_shared<std::function<void(Ui&)>>();
  // The renderer reaches itself through the slot, held weakly by its own
  // closure so the slot and the renderer do not keep each other.
  *slot = [weak = std::weak_ptr(slot), list, rows](Ui& u) {
    if (const auto self = weak.lock()) partners::render_rows(u, self, list, rows);
  };
  const NodeId add = classed_button(ui, "Add partner server", {"ghost-button"});
  widgets::on_action(ui, add, [list, slot](Ui& u) { partners::add_row(u, list, slot); });
  const NodeId save = classed_button(ui, "Save", {"primary-button"});
  widgets::on_action(ui, save, [list, status, save](Ui& u) { partners::save(u, list, status, save); });
  partners::load(ui, list, slot, status);
  const NodeId card = ui.vbox({text_label(ui, "settings-card-title", "Partner servers"),
                               text_label(ui, "settings-row-hint",
                                          "Shown first in Discover, in the launcher (Servers page) and in game (title "
                                          "screen > Discover). Players join them directly.",
                                          true),
                               rows, ui.hbox({add, save}, 8), status},
                              12);
  ui.add_class(card, "settings-card");
  return card;
}

NodeId reports_section(Ui& ui) {
  const NodeId box = ui.vbox({skeleton::list(ui, 5)}, 10);
  reports::load(ui, box);
  return box;
}

NodeId section_node(Ui& ui, Section section, const Json& catalog, const Rerender& rerender) {
  switch (section) {
    case Section::Cosmetics:
      return cosmetics(ui, catalog, rerender);
    case Section::Bundles:
      return bundles_section(ui, catalog, rerender);
    case Section::Collections:
      return collections_section(ui, catalog, rerender);
    case Section::Players:
      return players_section(ui, catalog);
    case Section::PartnerServers:
      return partners_section(ui);
    case Section::Reports:
      return reports_section(ui);
  }
  return ui.vbox({}, 0);
}

}  // namespace

std::int64_t whole_number(const Json& value, std::string_view key) {
  if (!value.is_object()) return 0;
  const auto it = value.find(std::string(key));
  // Numbers only: a text holding digits reads as 0 here.
  if (it == value.end() || !it->is_number()) return 0;
  return dori_net::json::as_i64(*it).value_or(0);
}

NodeId field_column(Ui& ui, std::string_view caption, NodeId control) {
  return ui.vbox({widgets::classed_label(ui, {"label", "field-label"}, caption), control}, 5);
}

std::string trimmed_text(const Ui& ui, NodeId input) {
  return std::string(dori::unicode_space::trim(ui.text(input)));
}

void set_input_options(Ui& ui, NodeId input, bool editable, std::optional<std::uint32_t> rows) {
  dori_ui::node::Node* n = ui.node(input);
  auto* data = n ? n->kind.get<dori_ui::node::TextInputData>() : nullptr;
  if (!data) return;
  data->editable = editable;
  if (rows) data->rows = *rows;
}

NodeId titled_card(Ui& ui, std::string_view title) {
  const NodeId card = ui.vbox({text_label(ui, "settings-card-title", title)}, 8);
  ui.add_class(card, "settings-card");
  return card;
}

NodeId stat_tile(Ui& ui, std::string_view caption, std::int64_t count, std::string_view dot_colour) {
  const NodeId number = text_label(ui, "t-title-sm", std::to_string(count));
  const NodeId dot = ui.region();
  ui.set_min_size(dot, 8, 8);
  ui.set_pref_size(dot, 8, 8);
  ui.set_max_size(dot, 8, 8);
  ui.set_style(dot, "-fx-background-color: " + std::string(dot_colour) + "; -fx-background-radius: 4;");
  const NodeId caption_row = ui.hbox({dot, text_label(ui, "t-muted", caption)}, 8);
  ui.set_alignment(caption_row, dori_ui::css::Pos::CenterLeft);
  const NodeId tile = ui.vbox({caption_row, number}, 6);
  ui.add_class(tile, "card");
  ui.set_padding(tile, {14, 18, 14, 18});
  ui.set_min_width(tile, 150);
  ui.set_max_width(tile, dori_ui::layout::kUnbounded);
  ui.set_hgrow(tile, dori_ui::layout::kGrowAlways);
  return tile;
}

NodeId bundle_card(Ui& ui, const Json& catalog, const Json& bundle, const Rerender& rerender) {
  const std::string id = json_string_or(bundle, "id", "");
  const std::string name = json_string_or(bundle, "name", id);
  const std::int64_t price = whole_number(bundle, "price");
  const bool live = bundle.is_object() && bundle.contains("active") && bundle["active"].is_boolean() &&
                    bundle["active"].get<bool>();
  const std::optional<std::int64_t> end = sale_end(bundle);
  const bool ended = end && dori::clock::now_millis() >= *end;
  const Json& entries = array_of(bundle, "items");

  const NodeId pictures = ui.hbox({}, -18);
  std::int64_t total = 0;
  std::size_t found = 0;
  for (const Json& entry : entries) {
    if (!entry.is_string()) continue;
    const std::optional<Json> item = item_by_id(catalog, entry.get<std::string>());
    if (!item) continue;
    if (found++ < 4) ui.insert_child(pictures, Ui::kEnd, previews::load(ui, *item, 64, 52));
    total += whole_number(*item, "price");
  }

  const NodeId title = ui.hbox({text_label(ui, "t-heading", name),
                                badge(ui, ended ? "Ended" : live ? "Live" : "Off",
                                      live && !ended ? "badge-green" : "badge-grey")},
                               8);
  ui.set_alignment(title, dori_ui::css::Pos::CenterLeft);
  std::string sub = std::to_string(entries.size()) + " items";
  if (end) sub += "  \u00b7  until " + date_text(last_day(*end));
  const bool saving = price < total;
  const NodeId price_line =
      ui.hbox({store::price_label(ui, price, saving ? std::optional<std::int64_t>(total) : std::nullopt, 15)}, 8);
  ui.set_alignment(price_line, dori_ui::css::Pos::CenterLeft);
  if (saving) {
    const auto discount = static_cast<std::int64_t>(
        std::floor(static_cast<double>(total - price) * 100.0 / static_cast<double>(total) + 0.5));
    ui.insert_child(price_line, Ui::kEnd, badge(ui, "save " + std::to_string(discount) + "%", "badge-green"));
  }

  const NodeId edit = classed_button(ui, "Edit", {"ghost-button", "button-sm"});
  ui.set_graphic(edit, ui.icon("edit", dori_ui::color::Color::parse("#FFFFFF"), 13, 1.9));
  widgets::on_action(ui, edit, [bundle, rerender](Ui& u) { edit_bundle(u, bundle, rerender); });
  const NodeId toggle = classed_button(ui, live ? "Turn off" : "Turn on", {"ghost-button", "button-sm"});
  widgets::on_action(ui, toggle,
                     [bundle, rerender, toggle, live](Ui& u) { switch_bundle(u, bundle, rerender, toggle, live); });

  const NodeId card = ui.vbox({pictures, title, text_label(ui, "t-muted", sub, true), price_line,
                               ui.hbox({edit, toggle}, 8)},
                              10);
  ui.add_class(card, "card");
  ui.set_padding(card, {16, 16, 16, 16});
  ui.set_pref_width(card, 300);
  return card;
}

void render(const LoadCaptures& captures, Ui& ui, const Json& catalog) {
  if (!ui.live(captures.body)) return;
  section_nav(ui, captures.nav, catalog, captures.rerender);

  std::int64_t released = 0, testing = 0, hidden = 0, live = 0;
  for (const Json& item : array_of(catalog, "items")) {
    const std::string status = json_string_or(item, "status", "testing");
    released += status == "released" ? 1 : 0;
    testing += status == "testing" ? 1 : 0;
    hidden += status == "hidden" ? 1 : 0;
  }
  for (const Json& bundle : array_of(catalog, "bundles")) {
    live += bundle.is_object() && bundle.contains("active") && bundle["active"] == Json(true) ? 1 : 0;
  }
  ui.replace_children(captures.stats, {stat_tile(ui, "Released", released, "#3DDC97"),
                                       stat_tile(ui, "Testing", testing, "#5AA9FF"),
                                       stat_tile(ui, "Hidden", hidden, "#A9A9B3"),
                                       stat_tile(ui, "Bundles live", live, "#F7C04A")});
  const Section section = state().borrow()->section;
  ui.replace_children(captures.body, {section_node(ui, section, catalog, captures.rerender)});
}

}  // namespace dori_launcher::screens::owner::view
