// The owner tools card: its fields and buttons, the staff requests they send
// and the player summary each reply shows.

#include "dori/launcher/screens/store/coins/owner.hpp"

#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {

using app::NodeId;

namespace {

namespace social_store = dori_net::social::store;
using dori_core::Json;
using dori_ui::ui::Ui;

// The most ledger entries a summary shows, which keeps the result label short for players with a
// long history.
constexpr std::size_t kLedgerLines = 6;

// Node handles of the card's inputs, shared by its button actions. They hold no text, so each
// press reads what the fields contain at that moment.
struct Fields {
  NodeId player;
  NodeId amount;
  NodeId note;
  NodeId cosmetic;
  NodeId result;
  app::UiAction reload;
};

// A width of 0 sets no preferred width; the note field uses that and grows with its row.
NodeId field(Ui& ui, std::string_view prompt, double width) {
  const NodeId f = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(f, prompt);
  if (width > 0) ui.set_pref_width(f, width);
  return f;
}

std::string trimmed(const Ui& ui, NodeId node) { return std::string(dori_core::files::trim_java(ui.text(node))); }

// One staff request off the UI thread; its reply's summary, or its failure,
// goes into the result label. The pressed button waits for that reply, so a
// double click grants once. Names, notes and the staff token stay out of the
// log.
template <class Work>
void admin(Ui& ui, const Fields& f, NodeId pressed, Work work, bool reload) {
  // The work runs off the UI thread, so callers copy the field texts into it beforehand. When
  // `reload` is false, a null action is captured and the reply only changes the label.
  service_request(
      ui, std::move(work), f.result,
      [result = f.result, reload = reload ? f.reload : nullptr](Ui& u, const Json& reply) {
        u.set_text(result, lookup_text(reply));
        if (reload) (*reload)(u);
      },
      {}, pressed);
}

// Checks the amount before anything is sent: bad input ends with a hint in the result label and no
// request. The other fields are not checked here, so an empty player name goes out as it is.
void give_coins(Ui& ui, const Fields& f, NodeId pressed) {
  const std::optional<std::int32_t> amount = owner_amount(ui.text(f.amount));
  if (!amount) {
    ui.set_text(f.result, "Enter a whole number, e.g. 500 or -200");
    return;
  }
  // Passing true reloads the page after the reply, which fetches the wallet again and so renews
  // the shown balance.
  admin(
      ui, f, pressed,
      [target = trimmed(ui, f.player), amount = *amount, note = trimmed(ui, f.note)](social_store::StoreState& s) {
        return social_store::admin_grant_coins(s, target, amount, note);
      },
      true);
}

// Serves both giving and removing, told apart by `grant`. With nothing chosen in the combo box,
// the item is passed on as empty and not replaced by a default.
void give_item(Ui& ui, const Fields& f, NodeId pressed, bool grant) {
  const auto value = ui.combo_value(f.cosmetic);
  std::optional<std::string> item = value ? std::optional<std::string>(*value) : std::nullopt;
  admin(
      ui, f, pressed,
      [target = trimmed(ui, f.player), item = std::move(item), grant](social_store::StoreState& s) {
        return social_store::admin_grant_item(s, target, item, grant);
      },
      false);
}

// For requests that need only the player; `path` picks the action. The page is not reloaded
// afterwards, so the reply's summary stays on screen.
void for_target(Ui& ui, const Fields& f, NodeId pressed, std::string path) {
  admin(
      ui, f, pressed,
      [target = trimmed(ui, f.player), path = std::move(path)](social_store::StoreState& s) {
        return target_request(s, path, target);
      },
      false);
}

// The local cape offers' ids, then the service's full cosmetics list when it
// answers; both read off the UI thread.
void fill_cosmetics(Ui& ui, NodeId combo) {
  const app::AppPtr app = app::app();
  widgets::background(
      ui,
      [store = store_of_app(), env = app->env()] {
        std::vector<std::string> ids;
        // The local ids are the fallback, returned as they are when there is no store or the
        // service gives no usable list.
        for (const auto& offer : dori_core::data::catalog::load(env)) ids.push_back(offer.id);
        if (!store) return ids;
        const auto reply =
            dori_net::social::api::get(*store, "/v1/admin/cosmetics", dori_net::social::api::kCatalogLimit);
        // Only an object may be searched. For any other reply a default iterator stands in, and
        // the check below stops at its first two tests before it would compare that iterator.
        const auto items = reply && reply->is_object() ? reply->find("items") : Json::const_iterator{};
        if (!reply || !reply->is_object() || items == reply->end() || !items->is_array()) return ids;
        // The service's list replaces the local ids; keeping both would show an id twice when it
        // is in each.
        ids.clear();
        for (const Json& item : *items) ids.push_back(reply::text(item, "id"));
        return ids;
      },
      [combo](Ui& u, std::vector<std::string> ids) {
        // A page reload can remove the combo box before the list arrives.
        if (u.live(combo)) u.set_items(combo, ids);
      });
}

// A button whose action is told which button it is.
NodeId button(Ui& ui, std::string_view text, std::string_view cls, std::function<void(Ui&, NodeId)> action) {
  // The action needs the button's own id, which exists only once the button does, so it is wrapped
  // in a handler that captures both.
  const NodeId b = ui.button(text);
  ui.add_class(b, cls);
  widgets::on_action(ui, b, [b, action = std::move(action)](Ui& u) { action(u, b); });
  return b;
}

}  // namespace

// Posts a JSON object whose one key is the target, for instance {"target": "Sam"}.
dori_net::social::StoreResult<Json> target_request(social_store::StoreState& store, std::string_view path,
                                                   const std::string& target) {
  return dori_net::social::api::post_json(store, path, Json({{"target", target}}));
}

// Parses a signed 32-bit amount or returns nothing. " +500 " gives 500 and "-200" gives -200;
// "12.5" is refused because parsing stops at the point, and 3000000000 because it does not fit.
// Zero is accepted.
std::optional<std::int32_t> owner_amount(std::string_view text) {
  std::string digits;
  for (const char c : dori_core::files::trim_java(text)) {
    // `from_chars` reads a leading minus but no plus, so the plus is dropped before parsing.
    if (c != '+') digits += c;
  }
  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [at, error] = std::from_chars(digits.data(), end, value);
  // Checking `at` against the end refuses trailing text, since `from_chars` reports success after
  // the leading digits alone.
  if (digits.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Builds one headline and up to six ledger lines. Username Sam, balance 1200 and three owned
// entries give "Sam: 1200 coins, owns 3 item(s)"; a ledger entry of 500 adds an indented "+500"
// with its reason, and its ref in brackets if present.
std::string lookup_text(const Json& summary) {
  // Gives null for a summary that is not an object and for a key that is missing or no array, so a
  // partial reply still yields a headline. The pointer leads into `summary` and is valid only as
  // long as that is.
  const auto array_of = [&](const char* key) -> const Json* {
    if (!summary.is_object()) return nullptr;
    const auto it = summary.find(key);
    return it != summary.end() && it->is_array() ? &*it : nullptr;
  };
  const Json* owned = array_of("owned");
  std::string text = reply::text(summary, "username") + ": " + std::to_string(reply::integer(summary, "balance")) +
                     " coins, owns " + std::to_string(owned ? owned->size() : 0) + " item(s)";
  if (const Json* ledger = array_of("ledger")) {
    // Takes entries from the front in the order of the reply; nothing is sorted here.
    for (std::size_t i = 0; i < ledger->size() && i < kLedgerLines; ++i) {
      const Json& entry = (*ledger)[i];
      const std::int64_t delta = reply::integer(entry, "delta");
      // `to_string` writes the minus itself, so only a plus has to be added; a delta of 0 reads
      // "+0".
      text += "\n  " + std::string(delta < 0 ? "" : "+") + std::to_string(delta) + "  " + reply::text(entry, "reason");
      if (reply::present(entry, "ref")) text += "  (" + reply::text(entry, "ref") + ")";
    }
  }
  return text;
}

NodeId owner_tools(Ui& ui, const app::UiAction& reload) {
  // Shared because the button actions run long after this function has returned; each of them
  // holds a reference to the same fields.
  auto f = std::make_shared<Fields>();
  f->player = field(ui, "Player name or UUID", 200);
  f->amount = field(ui, "Amount, e.g. 500 or -200", 170);
  f->note = field(ui, "Note (optional)", 0);
  ui.set_hgrow(f->note, dori_ui::layout::kGrowAlways);
  f->result = widgets::classed_label(ui, {"label", "t-mono"}, "", true);
  // Starts empty and is filled by `fill_cosmetics`, which may finish after the card is already
  // shown.
  f->cosmetic = ui.combo_box({});
  ui.set_prompt_text(f->cosmetic, "Cosmetic");
  f->reload = reload;
  fill_cosmetics(ui, f->cosmetic);

  const NodeId header = ui.vbox({widgets::text_label(ui, "t-heading", "Owner tools"),
                                 widgets::text_label(ui, "t-muted",
                                                     "Full catalog, bundles and players live in Store > Owner panel.",
                                                     true)},
                                2);
  const NodeId first =
      ui.hbox({f->player, f->amount, f->note,
               button(ui, "Apply coins", "primary-button", [f](Ui& u, NodeId b) { give_coins(u, *f, b); })},
              8);
  // The first two buttons act on the chosen cosmetic. The last two ignore it and send the player
  // alone, each to its own path.
  const NodeId second = ui.hbox(
      {f->cosmetic, button(ui, "Give item", "ghost-button", [f](Ui& u, NodeId b) { give_item(u, *f, b, true); }),
       button(ui, "Remove item", "danger-ghost-button", [f](Ui& u, NodeId b) { give_item(u, *f, b, false); }),
       button(ui, "Give everything", "ghost-button", [f](Ui& u, NodeId b) { for_target(u, *f, b, "/v1/admin/store/grant-all"); }),
       button(ui, "Look up", "ghost-button", [f](Ui& u, NodeId b) { for_target(u, *f, b, "/v1/admin/store/lookup"); })},
      8);
  for (const NodeId row : {first, second}) ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId card = ui.vbox({header, first, second, f->result}, 12);
  ui.add_class(card, "card");
  ui.add_class(card, "owner-tools");
  ui.set_padding(card, {18, 20, 18, 20});
  return card;
}

}  // namespace dori_launcher::screens::store::coins
