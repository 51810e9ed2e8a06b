#pragma once
// The Owner page: the store staff's panel. Its frame (header, stat tiles,
// section column and body), the page state kept for the whole run, the
// sections built from the admin catalogue, the item list and the admin
// write requests. Every change is one request to the service's admin paths;
// the service alone decides whether the signed-in account may make it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/pickers/date.hpp"

namespace dori_launcher::screens::owner::view {

using app::NodeId;
using dori_core::Json;

// The sections in the order of the navigation.
enum class Section : std::uint8_t { Cosmetics, Bundles, Collections, Players, PartnerServers, Reports };

struct SectionRow {
  Section section;
  std::string_view label;
  std::string_view icon;
  std::string_view count_key;  // empty: the row shows no count
};
inline constexpr std::array<SectionRow, 6> kSections = {{
    {Section::Cosmetics, "Cosmetics", "wings", "items"},
    {Section::Bundles, "Bundles", "box", "bundles"},
    {Section::Collections, "Collections", "grid", "collections"},
    {Section::Players, "Players", "user", ""},
    {Section::PartnerServers, "Partner servers", "globe", ""},
    {Section::Reports, "Reports", "shield", ""},
}};

// What one build leaves for the next: the only state of the page. One per
// UI thread, kept for the whole run.
struct OwnerState {
  std::string status_filter = "all";
  std::string search_text;
  std::optional<Json> editing_bundle;  // none: no bundle editor
  Section section = Section::Cosmetics;
};
// Borrowed for one read or one write at a time; a writer lets go before it
// rebuilds the page.
app::BorrowCell<OwnerState>& state();

// Builds the whole page again and loads the admin catalogue anew.
using Rerender = app::UiAction;

// What the catalogue load's completion fills.
struct LoadCaptures {
  Rerender rerender;
  NodeId body;
  NodeId nav;
  NodeId stats;
};

// ---- The frame ----------------------------------------------------------

// Shows the page with a skeleton and the section column, and loads the
// admin catalogue. App::navigate("owner") and every rebuild call it.
void build(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The six rows of the column; without a catalogue they carry no counts.
void section_nav(dori_ui::ui::Ui& ui, NodeId nav, const std::optional<Json>& catalog, const Rerender& rerender);
// A failed load: the message in place of the body's contents.
void show_load_error(NodeId body, dori_ui::ui::Ui& ui, std::string_view message);
// GET the admin catalogue. Blocks: worker threads only.
dori_net::social::StoreResult<Json> fetch_catalog(dori_net::social::store::StoreState& store);

// ---- The sections ---------------------------------------------------------

// The catalogue arrived: counts, stat tiles and the current section (nothing
// when the body is gone).
void render(const LoadCaptures& captures, dori_ui::ui::Ui& ui, const Json& catalog);
NodeId stat_tile(dori_ui::ui::Ui& ui, std::string_view caption, std::int64_t count, std::string_view dot_colour);
// One bundle's card in the Bundles section.
NodeId bundle_card(dori_ui::ui::Ui& ui, const Json& catalog, const Json& bundle, const Rerender& rerender);

// A card with a title and nothing under it yet.
NodeId titled_card(dori_ui::ui::Ui& ui, std::string_view title);
// A field label over its control (a column of the forms).
NodeId field_column(dori_ui::ui::Ui& ui, std::string_view caption, NodeId control);
// A text input's text without white space at its ends.
std::string trimmed_text(const dori_ui::ui::Ui& ui, NodeId input);
// A text input made read-only, or given a preferred number of text rows.
void set_input_options(dori_ui::ui::Ui& ui, NodeId input, bool editable, std::optional<std::uint32_t> rows);
// The elements of the catalogue's array member; empty when it has none.
const Json& array_of(const Json& value, std::string_view key);
// A member read as a whole number: an integer as it is, a float cut toward
// zero and saturated (NaN 0), anything else 0.
std::int64_t whole_number(const Json& value, std::string_view key);

// ---- The item list --------------------------------------------------------

NodeId cosmetics(dori_ui::ui::Ui& ui, const Json& catalog, const Rerender& rerender);
// "Released", "Testing", ... as a badge: green, blue or grey.
NodeId status_badge(dori_ui::ui::Ui& ui, std::string_view status);
// A copy of the first item of that id.
std::optional<Json> item_by_id(const Json& catalog, std::string_view id);
// The UTC day of an epoch-milliseconds instant (1970-01-01 out of range).
dori_ui::pickers::Date day_of_millis(std::int64_t millis);
// Epoch milliseconds of 00:00 UTC on the day after the date: the exclusive
// end of a sale window whose last day it is (saturated at the ends of the
// range).
std::int64_t end_after_day(const dori_ui::pickers::Date& day);
// The exclusive end of an entry's sale window, "availableUntil"; none when
// the entry has no end (the key missing or null).
std::optional<std::int64_t> sale_end(const Json& entry);
// The last day of a sale window ending (exclusively) at `end`: the day of
// the instant before it, or of the range's least instant itself.
dori_ui::pickers::Date last_day(std::int64_t end);
// An item's status: its text, "testing" without one.
std::string status_of(const Json& item);
// The status chip's text: "All  12".
std::string chip_text(std::string_view status, std::size_t count);
// The catalogue's items in the list's order: testing, released, the rest,
// each by name; equal ones keep their order.
std::vector<Json> ordered_items(const Json& catalog);
// The lower-cased "{name} {id}" a search looks in.
std::string search_key(const Json& item);
// Whether the row of that key shows for the typed search text.
bool search_matches(std::string_view key, std::string_view typed);

// ---- Admin writes ---------------------------------------------------------

using StoreReply = store::coins::StoreReply;

// One admin write: `work` sends one request on its own thread with the
// service client's store state; the reply goes to `success`, a failure's text
// ("Something went wrong" when empty) to `failure`, on the UI thread.
template <class Work, class Success, class Failure>
void call(dori_ui::ui::Ui& ui, Work work, Success success, Failure failure) {
  kit::run(
      ui,
      [store = store::coins::store_of_app(), work = std::move(work)]() -> kit::Outcome<Json> {
        if (!store) return std::string();
        StoreReply reply = work(*store);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      std::move(success),
      [failure = std::move(failure)](dori_ui::ui::Ui& u, std::string text) {
        failure(u, store::coins::or_went_wrong(std::move(text)));
      });
}

// A POST of the body to the admin path through `call`.
void post(dori_ui::ui::Ui& ui, std::string path, Json body, std::function<void(dori_ui::ui::Ui&, Json)> success,
          std::function<void(dori_ui::ui::Ui&, std::string)> failure);

// The controls of one item row that its Save reads.
struct ItemRow {
  std::string id;
  std::string name;
  NodeId status;
  NodeId price;
  NodeId message;
  NodeId collection;
  NodeId last_day;
  NodeId name_line;
  NodeId save;
};
// The item save's body; none (and "Price: a whole number" in the row) for a
// price that is no whole number.
std::optional<Json> item_body(dori_ui::ui::Ui& ui, const ItemRow& row);
// One save of an item on its way at a time, whichever of its rows asked: a
// row built again meanwhile holds its Save, and the answer goes to the row
// built last.
void save_item(dori_ui::ui::Ui& ui, const ItemRow& row);
// A row just built: its Save held, and the answer shown in it, while its
// item's save is on its way.
void hold_while_saving(dori_ui::ui::Ui& ui, const ItemRow& row);
// Posts the featured combo box's value; a failure goes into `label`.
void feature(dori_ui::ui::Ui& ui, NodeId combo, NodeId button, NodeId label);

// ---- Bundles and collections (their editor and cards) --------------------

// The bundle a "New bundle" starts from.
Json new_bundle();
// The editor card of the bundle being edited.
NodeId bundle_editor(dori_ui::ui::Ui& ui, const Json& catalog, const Json& bundle, const Rerender& rerender);
// The actions of a bundle card's buttons and of "New bundle".
void open_new_bundle(dori_ui::ui::Ui& ui, const Rerender& rerender);
void edit_bundle(dori_ui::ui::Ui& ui, const Json& bundle, const Rerender& rerender);
void switch_bundle(dori_ui::ui::Ui& ui, const Json& bundle, const Rerender& rerender, NodeId button, bool live);
// What the switch sends: the bundle with `active` the opposite of `live`,
// in its place or appended last.
Json switched(Json bundle, bool live);
// "Use 20% off": 80 % of the total to the nearest 10, never below 10.
std::int64_t twenty_off(std::int64_t total);
// "1 item", "0 items".
std::string item_count_text(std::int64_t items);
// One collection card; an empty object is the blank card of a new one.
NodeId collection_card(dori_ui::ui::Ui& ui, const Json& collection, std::int64_t items, const Rerender& rerender);

}  // namespace dori_launcher::screens::owner::view
