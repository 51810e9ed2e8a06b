// The Cosmetics section: one editable row per store item, the search, the
// status chips and the featured collection; and the small readers the other
// sections share (status badge, item look-up, the UTC day of an instant).

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/owner/previews.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/near_view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::owner::view {
namespace {

using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::json_string_or;

constexpr std::string_view kHelp =
    "Released = in the store (inside its window). Testing = only you hand it out, and everyone sees it on whoever "
    "has it. Hidden = out of the store, but owners keep it.";
// The chips in the order they are shown. "all" is not a status but means no filter; the others are
// compared letter for letter with status_of.
constexpr std::string_view kChips[] = {"all", "testing", "released", "hidden"};
// A row's height before its editors are built: its preview with the padding.
constexpr double kRowHeight = 96;

// The first character upper-cased, the rest as it is.
std::string capitalised(std::string_view text) {
  // The cut is made at the end of the first character, not after one byte, so a first character of
  // several bytes is not split.
  if (text.empty()) return "";
  const std::size_t first = dori::utf8::char_end(text, 1);
  return dori_core::unicode_case::upper(text.substr(0, first)) + std::string(text.substr(first));
}

// The ids offered in the collection boxes. The leading empty entry stands for no collection;
// fill_item_row shows it as "None".
std::vector<std::string> collection_choices(const Json& catalog) {
  std::vector<std::string> choices = {""};
  for (const Json& c : array_of(catalog, "collections")) {
    choices.push_back(c.is_object() && c.contains("id") && c["id"].is_string() ? c["id"].get<std::string>() : "");
  }
  return choices;
}

// Builds one button per entry of kChips. The counts come from the whole catalogue and ignore the
// filter and the search, so they stay the same whichever chip is active.
NodeId status_chips(Ui& ui, const Json& catalog, const Rerender& rerender) {
  const Json& items = array_of(catalog, "items");
  const std::string filter = state().borrow()->status_filter;
  const NodeId chips = ui.hbox({}, 6);
  for (const std::string_view status : kChips) {
    std::size_t count = items.size();
    if (status != "all") {
      // Counting goes through status_of, as the list's filter does, so a chip's number agrees with
      // the rows it lets through. An item without a status is counted under testing.
      count = static_cast<std::size_t>(
          std::count_if(items.begin(), items.end(), [&](const Json& item) { return status_of(item) == status; }));
    }
    const NodeId chip = ui.button(chip_text(status, count));
    std::vector<std::string> classes = {"button", "fchip", "no-motion"};
    if (status == filter) classes.emplace_back("fchip-active");
    ui.set_classes(chip, std::move(classes));
    // The status is copied into a string of its own for the handler. The mutable borrow ends with
    // its statement, before the rebuild, which borrows the state again.
    widgets::on_action(ui, chip, [status = std::string(status), rerender](Ui& u) {
      state().borrow_mut()->status_filter = status;
      (*rerender)(u);
    });
    ui.insert_child(chips, Ui::kEnd, chip);
  }
  return chips;
}

// The collection box with its Feature button. The button and label are passed to feature along
// with the box, so the click can work on all three.
NodeId featured_control(Ui& ui, const Json& catalog, const std::vector<std::string>& choices) {
  const NodeId combo = ui.combo_box(choices);
  ui.set_combo_value(combo, json_string_or(catalog, "featured", ""));
  ui.set_prompt_text(combo, "Newest");
  const NodeId button = ui.button("Feature");
  ui.add_class(button, "ghost-button");
  const NodeId label = classed_label(ui, {"label", "t-muted"}, "", true);
  widgets::on_action(ui, button, [combo, button, label](Ui& u) { feature(u, combo, button, label); });
  return ui.hbox({classed_label(ui, {"label", "field-label"}, "FEATURED"), combo, button, label}, 8);
}

// Returns the box holding the date picker and its clear button. The picker itself goes out through
// the reference, because the row needs it for saving while the layout needs the box.
NodeId last_day_control(Ui& ui, const Json& item, NodeId& picker) {
  picker = ui.date_picker();
  ui.set_pref_width(picker, 140);
  if (const auto picked = ui.data_of<dori_ui::pickers::DatePickerState>(picker)) {
    ui.set_input_prompt(picked->display, "No end");
  }
  // The stored end is the first instant after the sale, so it is turned into the last day on which
  // the item is still sold. Without an end the picker stays empty and shows its prompt.
  if (const std::optional<std::int64_t> end = sale_end(item)) ui.set_date(picker, last_day(*end));
  const NodeId clear = ui.button("");
  ui.set_graphic(clear, ui.icon("close", dori_ui::color::Color::parse("#A9A9B3"), 12, 1.9));
  ui.set_classes(clear, {"button", "icon-button-flat"});
  const auto has_value = [](const Ui& u, NodeId p) {
    const auto picked = u.data_of<dori_ui::pickers::DatePickerState>(p);
    return picked && picked->value.has_value();
  };
  // The date was set before the change handler below is attached, so the clear button's first
  // visibility has to be worked out here.
  ui.set_visible(clear, has_value(ui, picker));
  ui.on(picker, dori_ui::event::kValueChanged, [clear, has_value](Ui& u, NodeId p) {
    u.set_visible(clear, has_value(u, p));
  });
  widgets::on_action(ui, clear, [picker](Ui& u) { u.set_date(picker, std::nullopt); });
  return ui.hbox({picker, clear}, 2);
}

// Builds the row's preview, name and editors into its card.
void fill_item_row(Ui& ui, NodeId card, const Json& item, const std::vector<std::string>& choices) {
  ItemRow row;
  row.id = json_string_or(item, "id", "");
  // An item without a name is shown by its id.
  row.name = json_string_or(item, "name", row.id);
  const std::string status = status_of(item);

  const NodeId name_label = classed_label(ui, {"label", "t-strong"}, row.name);
  row.name_line = ui.hbox({name_label, status_badge(ui, status)}, 8);
  const NodeId name_block = ui.vbox({row.name_line, classed_label(ui, {"label", "t-mono"}, row.id)}, 3);
  ui.set_min_width(name_block, 210);
  ui.set_pref_width(name_block, 230);

  row.status = ui.combo_box({"released", "testing", "hidden"});
  ui.set_combo_value(row.status, status);
  ui.set_pref_width(row.status, 120);
  row.price = ui.text_field(std::to_string(whole_number(item, "price")), false, "text-field", "TextField");
  ui.set_input_prompt(row.price, "Price");
  ui.set_pref_width(row.price, 84);
  const NodeId last_day = last_day_control(ui, item, row.last_day);
  // A copy is changed, because the choices are shared by the rows and must keep their empty entry.
  std::vector<std::string> shown = choices;
  for (std::string& c : shown) {
    if (c.empty()) c = "None";
  }
  row.collection = ui.combo_box(shown);
  const std::string collection = json_string_or(item, "collection", "");
  // The same swap of empty for "None" as in the list above, so the value set is one of the entries
  // offered.
  ui.set_combo_value(row.collection, collection.empty() ? "None" : collection);
  ui.set_pref_width(row.collection, 140);
  row.save = ui.button("Save");
  ui.set_classes(row.save, {"button", "primary-button", "button-sm"});
  ui.set_min_width(row.save, dori_ui::layout::kUsePref);
  row.message = classed_label(ui, {"label", "t-muted"}, "", true);
  // The row is copied into the handler, so this has to come after its last field, the message
  // label, is set.
  widgets::on_action(ui, row.save, [row](Ui& u) { save_item(u, row); });
  hold_while_saving(ui, row);

  // A flow pane lets the editors wrap onto further lines in a narrow window. Save sits under a
  // blank heading, built as a column like its neighbours.
  const NodeId editors = ui.flow_pane({field_column(ui, "STATUS", row.status), field_column(ui, "PRICE", row.price),
                                       field_column(ui, "LAST DAY", last_day), field_column(ui, "COLLECTION", row.collection),
                                       field_column(ui, " ", row.save), row.message},
                                      10, 8);
  ui.set_hgrow(editors, dori_ui::layout::kGrowAlways);
  ui.set_children(card, {previews::load(ui, item, 96, 72), name_block, editors});
}

// A row's card, empty and as tall as its preview with the padding until it
// nears the view; then its editors are built and kept. A catalogue of a
// thousand items holds the rows seen, not a thousand rows of editors.
NodeId item_row(Ui& ui, const Json& item, const std::vector<std::string>& choices,
                const std::shared_ptr<widgets::NearView>& near) {
  const NodeId card = ui.hbox({}, 16);
  ui.add_class(card, "card");
  ui.set_padding(card, {12, 16, 12, 12});
  // The placeholder height is the 72 high preview plus 12 of padding above and below: 72 + 12 + 12
  // = 96. If the preview size or the padding changes, kRowHeight must change with it, or rows jump
  // as they are filled.
  ui.set_min_height(card, kRowHeight);
  // This runs later, when the row comes near the view, so it holds its own copies of the item and
  // the choices.
  near->add(ui, card, [card, item, choices](Ui& u) {
    // The placeholder height is given up before the editors go in, so the card takes its height
    // from its content.
    u.set_min_height(card, -1);
    fill_item_row(u, card, item, choices);
  });
  return card;
}

// A built row with its search text worked out once, so a keystroke compares strings and does not
// read the item again.
struct Shown {
  NodeId row;
  std::string key;
};

// Rows are hidden, not removed, so clearing the search brings them back with any unsaved edits.
void apply_search(Ui& ui, const std::vector<Shown>& rows, std::string_view typed) {
  for (const Shown& r : rows) ui.set_visible(r.row, search_matches(r.key, typed));
}

}  // namespace

// An item without a status counts as testing, so it is never taken for released by mistake.
std::string status_of(const Json& item) { return json_string_or(item, "status", "testing"); }

std::string chip_text(std::string_view status, std::size_t count) {
  return capitalised(status) + "  " + std::to_string(count);
}

// Released is green and testing blue; hidden and any other text fall through to grey.
NodeId status_badge(Ui& ui, std::string_view status) {
  const std::string_view colour = status == "released" ? "badge-green" : status == "testing" ? "badge-blue" : "badge-grey";
  return classed_label(ui, {"label", "badge", std::string(colour)}, capitalised(status));
}

// Gives a copy of the first item with this id, which stays valid after the catalogue is gone, or
// nothing if there is none. The search runs through the items one by one.
std::optional<Json> item_by_id(const Json& catalog, std::string_view id) {
  for (const Json& item : array_of(catalog, "items")) {
    if (json_string_or(item, "id", "") == id) return item;
  }
  return std::nullopt;
}

// Divides with rounding down, since plain integer division rounds towards zero and would put
// instants before 1970 on the wrong day. For -1 the seconds become -1 and the days -1, which is 31
// December 1969; plain division would give 0, the first of January 1970.
dori_ui::pickers::Date day_of_millis(std::int64_t millis) {
  const auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && a < 0) ? 1 : 0); };
  return dori_ui::pickers::civil_from_days(floor_div(floor_div(millis, 1000), 86400));
}

// The end of a sale whose last day is the given one: midnight UTC at the start of the next day. 1
// January 1970 is day 0, so after is 1 and the result 86400000. last_day turns that back into the
// same date.
std::int64_t end_after_day(const dori_ui::pickers::Date& day) {
  constexpr std::int64_t kDayMillis = 86'400'000;
  const std::int64_t after = store::view::days_from_civil(day.year, day.month, day.day) + 1;
  // The limits are divided rather than the days multiplied, because the product itself could
  // overflow. A date too far off is held at the largest or smallest value.
  if (after > std::numeric_limits<std::int64_t>::max() / kDayMillis) return std::numeric_limits<std::int64_t>::max();
  if (after < std::numeric_limits<std::int64_t>::min() / kDayMillis) return std::numeric_limits<std::int64_t>::min();
  return after * kDayMillis;
}

// A missing end and an explicit null both mean that the sale has no end. The key is read only once
// it is known to exist.
std::optional<std::int64_t> sale_end(const Json& entry) {
  if (!entry.is_object() || !entry.contains("availableUntil") || entry["availableUntil"].is_null()) return std::nullopt;
  return whole_number(entry, "availableUntil");
}

// Steps back one millisecond from the end, because the end itself is already the next day:
// 86400000 becomes 86399999, which is 1 January 1970. The smallest value is left as it is, since
// taking one from it would overflow.
dori_ui::pickers::Date last_day(std::int64_t end) {
  return day_of_millis(end > std::numeric_limits<std::int64_t>::min() ? end - 1 : end);
}

std::vector<Json> ordered_items(const Json& catalog) {
  return tester::lists::testing_first(array_of(catalog, "items"));
}

// Name and id are joined into one lower-case string, so one look-up covers both: "Frost Cape" with
// id "cape_01" gives "frost cape cape_01".
std::string search_key(const Json& item) {
  return dori_core::unicode_case::lower(json_string_or(item, "name", "") + " " + json_string_or(item, "id", ""));
}

// Only the typed text is trimmed and lower-cased here; the key must already come from search_key.
// " FROST " finds "frost cape cape_01", and text of nothing but spaces matches every row.
bool search_matches(std::string_view key, std::string_view typed) {
  const std::string query = dori_core::unicode_case::lower(dori::unicode_space::trim(typed));
  return query.empty() || key.find(query) != std::string_view::npos;
}

// Builds the toolbar and an empty list, then hands kit::fill one builder per item that passes the
// status filter. The filter is applied by building the page again, the search by showing and
// hiding the rows that are there.
NodeId cosmetics(Ui& ui, const Json& catalog, const Rerender& rerender) {
  // Both values are copied out, so the borrow is over before any widget is built.
  const auto [filter, typed] = [] {
    const auto s = state().borrow();
    return std::pair{s->status_filter, s->search_text};
  }();

  const std::vector<std::string> choices = collection_choices(catalog);

  // The field starts with the remembered search, so choosing a chip, which rebuilds the page, does
  // not lose it.
  const NodeId search = ui.text_field(typed, false, "text-field", "TextField");
  ui.set_input_prompt(search, "Search name or id");
  ui.set_pref_width(search, 220);
  const NodeId grow = ui.region();
  ui.set_hgrow(grow, dori_ui::layout::kGrowAlways);
  const NodeId toolbar =
      ui.hbox({search, status_chips(ui, catalog, rerender), grow, featured_control(ui, catalog, choices)}, 12);

  // Rows come in within the frame budget; each one follows the search as
  // it stands when it is built.
  auto rows = std::make_shared<std::vector<Shown>>();
  // The builders share this one object, and each row's card is registered with it.
  const std::shared_ptr<widgets::NearView> near = widgets::NearView::make();
  std::vector<kit::RowBuilder> builders;
  for (Json& item : ordered_items(catalog)) {
    // Items of another status get no builder at all. The search cannot work this way, since it
    // must be able to bring rows back without a rebuild.
    if (filter != "all" && status_of(item) != filter) continue;
    builders.push_back([rows, choices, near, item = std::move(item)](Ui& u) -> std::optional<NodeId> {
      const NodeId row = item_row(u, item, choices, near);
      // The entry goes in first because the next line reads its key back from the vector.
      rows->push_back({row, search_key(item)});
      // The search is read from the state and not from the value copied above, as the user may
      // have typed since the builder was made.
      u.set_visible(row, search_matches(rows->back().key, state().borrow()->search_text));
      return row;
    });
  }
  const NodeId list = ui.vbox({}, 8);
  // The handler shares the growing vector, so it reaches the rows built so far. Storing the text
  // in the state first is what lets rows built later follow it as well.
  ui.on(search, dori_ui::event::kTextChanged, [rows](Ui& u, NodeId field) {
    const std::string text = u.text(field);
    state().borrow_mut()->search_text = text;
    apply_search(u, *rows, text);
  });
  kit::fill(ui, list, std::move(builders), kit::Entrance::none);

  return ui.vbox({toolbar, classed_label(ui, {"label", "t-muted"}, kHelp, true), list}, 14);
}

}  // namespace dori_launcher::screens::owner::view
