// The Bundles section's actions and the bundle editor: its form, the item
// picker, the live comparison with the items' separate price, and the save,
// delete and on/off requests.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/owner/previews.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::json_string_or;

// What the editor's closures share.
struct Editor {
  struct Card {
    NodeId card;
    NodeId badge;
    std::string id;
  };
  std::vector<std::string> selection;
  std::int64_t total = 0;
  // The catalogue's prices by id, the first item of an id winning.
  std::unordered_map<std::string, std::int64_t> prices;
  NodeId id, name, price, description, last_day, live, summary, status;
  std::vector<Card> cards;
  Json stored_id;  // the bundle's `id` as the editor got it
  bool fresh = true;
  Rerender rerender;
};

bool selected(const Ui& ui, NodeId node) {
  const auto* n = ui.node(node);
  return n && (n->state & dori_ui::node::kSelected) != 0;
}

void close_editor(Ui& ui, const Rerender& rerender) {
  state().borrow_mut()->editing_bundle.reset();
  (*rerender)(ui);
}

void summarise(Ui& ui, Editor& ed) {
  const std::size_t n = ed.selection.size();
  std::int64_t total = 0;
  for (const std::string& id : ed.selection) {
    const auto it = ed.prices.find(id);
    if (it != ed.prices.end()) total += it->second;
  }
  std::string text = std::to_string(n) + (n == 1 ? " item" : " items") + "  \u00b7  " + store::format_thousands(total) +
                     " separately";
  const std::optional<std::int64_t> price = dori_ui::pickers::parse_int64(dori::unicode_space::trim(ui.text(ed.price)));
  if (price && total >= 1) {
    // The integer difference, exact in a long double (64-bit mantissa).
    const auto difference = static_cast<double>(static_cast<long double>(total) - static_cast<long double>(*price));
    const double p = std::floor(difference * 100.0 / static_cast<double>(total) + 0.5);
    text += "  \u00b7  ";
    text += p >= 1 ? "save " + std::to_string(static_cast<std::int64_t>(p)) + "%"
                   : p < 0 ? std::string("costs more than separately") : std::string("no saving");
  }
  ui.set_text(ed.summary, text);
  ed.total = total;
}

void refresh_card(Ui& ui, const Editor& ed, const Editor::Card& card) {
  const bool on = std::find(ed.selection.begin(), ed.selection.end(), card.id) != ed.selection.end();
  const auto* badge = ui.node(card.badge);
  if (badge && badge->visible != on) ui.set_visible(card.badge, on);
  ui.remove_class(card.card, "card-selected");
  if (on) ui.add_class(card.card, "card-selected");
}

void toggle(Ui& ui, Editor& ed, std::size_t index) {
  const Editor::Card& card = ed.cards[index];
  const auto it = std::find(ed.selection.begin(), ed.selection.end(), card.id);
  if (it != ed.selection.end()) {
    ed.selection.erase(it);
  } else {
    ed.selection.push_back(card.id);
  }
  refresh_card(ui, ed, card);
  summarise(ui, ed);
}

NodeId picker_card(Ui& ui, const std::shared_ptr<Editor>& ed, const Json& item) {
  const std::string id = json_string_or(item, "id", "");
  const NodeId badge = ui.stack_pane({ui.icon("check", dori_ui::color::Color::parse("#FFFFFF"), 12, 2.4)});
  ui.set_min_size(badge, 20, 20);
  ui.set_pref_size(badge, 20, 20);
  ui.set_max_size(badge, 20, 20);
  ui.set_style(badge, "-fx-background-color: -dori-accent; -fx-background-radius: 10;");
  ui.set_child_alignment(badge, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, badge, 6, 6, 6, 6);
  const NodeId picture = ui.stack_pane({previews::load(ui, item, 120, 74), badge});

  const NodeId name = classed_label(ui, {"label", "t-strong"}, json_string_or(item, "name", id));
  ui.set_max_width(name, 120);
  const std::string status = status_of(item);
  std::string price = store::format_thousands(whole_number(item, "price"));
  if (status != "released") price += "  \u00b7  " + status;
  const NodeId card = ui.vbox({picture, name, classed_label(ui, {"label", "t-muted"}, price)}, 6);
  ui.set_classes(card, {"card-2", "card-hover"});
  ui.set_padding(card, {8, 8, 8, 8});
  ui.set_pref_width(card, 136);

  const std::size_t index = ed->cards.size();
  ed->cards.push_back({card, badge, id});
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [weak = std::weak_ptr<Editor>(ed), index](Ui& u, dori_ui::event::InputEvent&) {
                         if (const auto shared = weak.lock()) toggle(u, *shared, index);
                       });
  refresh_card(ui, *ed, ed->cards.back());
  return card;
}

NodeId text_input(Ui& ui, const Json& bundle, std::string_view key, std::string_view prompt) {
  const NodeId input = ui.text_field(json_string_or(bundle, key, ""), false, "text-field", "TextField");
  ui.set_input_prompt(input, prompt);
  return input;
}

std::optional<Json> bundle_body(Ui& ui, const Editor& ed) {
  const std::optional<std::int32_t> price = dori_ui::pickers::parse_int32(dori::unicode_space::trim(ui.text(ed.price)));
  if (!price) {
    ui.set_text(ed.status, "Price: a whole number");
    return std::nullopt;
  }
  Json body = Json::object();
  body["id"] = dori_core::unicode_case::lower(trimmed_text(ui, ed.id));
  body["name"] = trimmed_text(ui, ed.name);
  body["description"] = trimmed_text(ui, ed.description);
  body["price"] = *price;
  body["items"] = ed.selection;
  body["active"] = selected(ui, ed.live);
  const auto picked = ui.data_of<dori_ui::pickers::DatePickerState>(ed.last_day);
  if (picked && picked->value) body["availableUntil"] = end_after_day(*picked->value);
  return body;
}

// Save and delete: success closes the editor, a failure shows in its status.
void send(Ui& ui, const Editor& ed, std::string path, Json body) {
  post(
      ui, std::move(path), std::move(body), [rerender = ed.rerender](Ui& u, const Json&) { close_editor(u, rerender); },
      [status = ed.status](Ui& u, const std::string& text) { u.set_text(status, text); });
}

NodeId action_button(Ui& ui, std::string_view text, std::vector<std::string_view> classes,
                     std::function<void(Ui&)> action) {
  const NodeId b = ui.button(text);
  for (const std::string_view c : classes) ui.add_class(b, c);
  widgets::on_action(ui, b, std::move(action));
  return b;
}

}  // namespace

Json new_bundle() { return Json({{"active", true}, {"items", Json::array()}}); }

void open_new_bundle(Ui& ui, const Rerender& rerender) {
  state().borrow_mut()->editing_bundle = new_bundle();
  (*rerender)(ui);
}

void edit_bundle(Ui& ui, const Json& bundle, const Rerender& rerender) {
  state().borrow_mut()->editing_bundle = bundle;
  (*rerender)(ui);
}

Json switched(Json bundle, bool live) {
  if (!bundle.is_object()) bundle = Json::object();
  bundle["active"] = !live;
  return bundle;
}

void switch_bundle(Ui& ui, const Json& bundle, const Rerender& rerender, NodeId button, bool live) {
  post(
      ui, "/v1/admin/cosmetics/bundle", switched(bundle, live), [rerender](Ui& u, const Json&) { (*rerender)(u); },
      [button](Ui& u, const std::string& text) { widgets::toast(u, button, "warning", "#FF6B73", text); });
}

std::int64_t twenty_off(std::int64_t total) {
  const double rounded = std::floor(static_cast<double>(total) * 0.8 / 10 + 0.5) * 10;
  return std::max<std::int64_t>(10, static_cast<std::int64_t>(rounded));
}

NodeId bundle_editor(Ui& ui, const Json& catalog, const Json& bundle, const Rerender& rerender) {
  auto ed = std::make_shared<Editor>();
  ed->fresh = !bundle.is_object() || !bundle.contains("id");
  ed->stored_id = ed->fresh ? Json() : bundle["id"];
  ed->rerender = rerender;
  for (const Json& item : array_of(catalog, "items")) {
    ed->prices.emplace(json_string_or(item, "id", ""), whole_number(item, "price"));
  }
  for (const Json& id : array_of(bundle, "items")) {
    if (id.is_string()) ed->selection.push_back(id.get<std::string>());
  }

  ed->id = text_input(ui, bundle, "id", "e.g. starter_pack");
  ui.set_pref_width(ed->id, 170);
  if (!ed->fresh) set_input_options(ui, ed->id, false, std::nullopt);
  ed->name = text_input(ui, bundle, "name", "e.g. Starter Pack");
  const bool priced = bundle.is_object() && bundle.contains("price");
  ed->price = ui.text_field(priced ? std::to_string(whole_number(bundle, "price")) : "", false, "text-field",
                            "TextField");
  ui.set_input_prompt(ed->price, "Coins");
  ui.set_pref_width(ed->price, 110);
  const NodeId name_column = field_column(ui, "NAME", ed->name);
  ui.set_hgrow(name_column, dori_ui::layout::kGrowAlways);
  const NodeId fields =
      ui.hbox({field_column(ui, "ID", ed->id), name_column, field_column(ui, "PRICE", ed->price)}, 10);

  ed->description = ui.text_field(json_string_or(bundle, "description", ""), true, "text-area", "TextArea");
  ui.set_input_prompt(ed->description, "One line for the store card");
  ui.set_wrap_text(ed->description, true);
  set_input_options(ui, ed->description, true, 2);

  ed->last_day = ui.date_picker();
  ui.set_pref_width(ed->last_day, 150);
  if (const auto picked = ui.data_of<dori_ui::pickers::DatePickerState>(ed->last_day)) {
    ui.set_input_prompt(picked->display, "No end");
  }
  if (const std::optional<std::int64_t> end = sale_end(bundle)) ui.set_date(ed->last_day, last_day(*end));
  ed->live = ui.check_box("Live in the store");
  ui.set_selected(ed->live, !bundle.is_object() || !bundle.contains("active") || bundle["active"] == Json(true));
  const NodeId sale = ui.hbox({field_column(ui, "LAST DAY", ed->last_day), field_column(ui, " ", ed->live)}, 16);
  ui.set_alignment(sale, dori_ui::css::Pos::BottomLeft);

  const std::vector<Json> items = tester::lists::released_first(array_of(catalog, "items"));
  const NodeId picker = ui.flow_pane({}, 10, 10);
  for (const Json& item : items) ui.insert_child(picker, Ui::kEnd, picker_card(ui, ed, item));

  ed->summary = classed_label(ui, {"label", "t-muted"}, "");
  const NodeId use_twenty = action_button(ui, "Use 20% off", {"ghost-button", "button-sm"}, [weak = std::weak_ptr(ed)](Ui& u) {
    const auto shared = weak.lock();
    if (shared && shared->total > 0) u.set_text(shared->price, std::to_string(twenty_off(shared->total)));
  });
  const NodeId summary_row = ui.hbox({ed->summary, use_twenty}, 10);
  ui.set_alignment(summary_row, dori_ui::css::Pos::CenterLeft);
  ui.on(ed->price, dori_ui::event::kTextChanged, [weak = std::weak_ptr(ed)](Ui& u, NodeId) {
    if (const auto shared = weak.lock()) summarise(u, *shared);
  });

  ed->status = classed_label(ui, {"label", "t-muted"}, "", true);
  const NodeId primary = action_button(ui, ed->fresh ? "Create bundle" : "Save bundle", {"primary-button"}, [ed](Ui& u) {
    if (std::optional<Json> body = bundle_body(u, *ed)) send(u, *ed, "/v1/admin/cosmetics/bundle", std::move(*body));
  });
  const NodeId cancel = action_button(ui, "Cancel", {"ghost-button"}, [rerender](Ui& u) { close_editor(u, rerender); });
  const NodeId buttons = ui.hbox({primary, cancel, ed->status}, 8);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterLeft);
  if (!ed->fresh) {
    const NodeId grow = ui.region();
    ui.set_hgrow(grow, dori_ui::layout::kGrowAlways);
    ui.insert_child(buttons, Ui::kEnd, grow);
    ui.insert_child(buttons, Ui::kEnd, action_button(ui, "Delete", {"danger-button"}, [ed](Ui& u) {
                      send(u, *ed, "/v1/admin/cosmetics/bundle/delete", Json({{"id", ed->stored_id}}));
                    }));
  }

  const std::string title = ed->fresh ? "New bundle" : "Edit " + json_string_or(bundle, "name", "");
  const NodeId card = ui.vbox({widgets::text_label(ui, "t-heading", title), fields,
                               field_column(ui, "DESCRIPTION", ed->description),
                               sale, classed_label(ui, {"label", "field-label"}, "ITEMS"), picker, summary_row, buttons},
                              14);
  ui.add_class(card, "card");
  ui.set_style(card, "-fx-border-color: -dori-accent-line;");
  ui.set_padding(card, {18, 18, 18, 18});
  summarise(ui, *ed);
  return card;
}

}  // namespace dori_launcher::screens::owner::view
