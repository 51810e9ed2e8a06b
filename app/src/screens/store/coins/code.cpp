/*
 * Lets the player apply a creator or partner code and shows pack prices with its discount. Typed
 * text is filtered while it is entered, checked by the service in the background and, once
 * accepted, kept as the code in force for this thread. The hint and the prices are derived from
 * that code, so it has to be changed before they are refreshed. An answer goes to the row built
 * last, not to the one that was pressed.
 */
#include "dori/launcher/screens/store/coins/code.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "dori/core/files/text.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

constexpr std::size_t kCodeLength = 24;
constexpr const char* kAskHint = "Got a code from a partner server or creator? Enter it here.";

// The code in force: one per UI thread, kept across page builds, never
// stored on disk.
thread_local std::optional<AppliedCode> t_code;

// Small letters are missing on purpose: filter_code turns the text to upper case before it asks.
bool code_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// Writes the price on each pack button of the list anew from its full price, so applying and
// removing codes can't pile up discounts.
void reprice(Ui& ui, const PriceList& prices) {
  for (const PriceRow& row : *prices) set_pack_price(ui, row.button, row.currency, row.price);
}

// The node ids of one built row with the prices it governs; a copy is cheap to keep in handlers
// and in t_shown.
struct Row {
  PriceList prices;
  NodeId field;
  NodeId button;
  NodeId hint;
};

// The row last built, in the UI of that serial: a check's answer goes to
// it, also when the page was built again while the check was on its way.
struct ShownRow {
  std::uint64_t ui = 0;
  Row row;
};
thread_local std::optional<ShownRow> t_shown;
// The serial of the UI a typed code is checked for, while the check is on
// its way, across page builds: Enter in the field gets past the disabled
// Apply, and a page built again has a fresh row, so neither starts a second
// check.
thread_local std::optional<std::uint64_t> t_checking;

// An empty t_checking equals no serial, so this is false when no check runs, and also when the
// check belongs to another UI.
bool checking(const Ui& ui) { return t_checking == ui.serial(); }

void remove_code(Ui& ui, const Row& row) {
  // First of all, because repricing reads the code in force and would otherwise write the
  // discounted prices again.
  t_code.reset();
  ui.set_input_text(row.field, "");
  ui.set_disable(row.field, false);
  ui.set_text(row.button, "Apply");
  ui.set_text(row.hint, kAskHint);
  ui.set_style(row.hint, "");
  reprice(ui, row.prices);
}

void checked(Ui& ui, const Row& row, const dori_net::social::StoreResult<Json>& result) {
  // The button is freed for both outcomes: to try again after a failure, or to remove the code
  // after a success.
  ui.set_disable(row.button, false);
  if (!result) {
    ui.set_text(row.hint,
                code_failure_text(dori_net::social::api::text_or_missing(result.error(), "That code doesn't exist")));
    ui.set_style(row.hint, "-fx-text-fill: #ff6b73;");
    return;
  }
  const Json& reply = *result;
  AppliedCode code{reply::text(reply, "code"), reply::text(reply, "partner"), reply::integer(reply, "percent")};
  // Shows the code as the service spells it. This comes before the move below, which empties the
  // local code.
  ui.set_input_text(row.field, code.code);
  // The hint and the new prices both read the code in force, so it must be stored before they are
  // made.
  t_code = std::move(code);
  ui.set_disable(row.field, true);
  ui.set_text(row.button, "Remove");
  ui.set_text(row.hint, code_hint());
  ui.set_style(row.hint, "-fx-text-fill: #4ade80;");
  reprice(ui, row.prices);
}

void apply_code(Ui& ui, const Row& row) {
  const std::string typed(dori_core::files::trim_java(ui.text(row.field)));
  // Enter in the field comes here too and gets past the disabled button, so a running check is
  // tested for as well as blank text.
  if (typed.empty() || checking(ui)) return;
  t_checking = ui.serial();
  ui.set_disable(row.button, true);
  const app::AppPtr app = app::app();
  const auto store = app->net() ? app->net()->store : nullptr;
  widgets::background(
      ui,
      [store, typed]() -> dori_net::social::StoreResult<Json> {
        if (!store) return dori_net::social::api::StoreError{"", 0};
        auto reply = dori_net::social::api::get(*store, "/v1/store/code?c=" + dori_core::modrinth::form_encode(typed));
        // A percentage out of range is refused here, before it can reach the price calculation.
        if (reply && !social_store::member_in_range(*reply, "percent", social_store::Figure::Percent)) {
          social_store::log_refused(*store, "a partner code");
          return dori_net::social::api::StoreError{"", 0};
        }
        return reply;
      },
      [](Ui& u, dori_net::social::StoreResult<Json> result) {
        // Cleared even if no row is left to show the answer, or this UI could never check a code
        // again.
        t_checking.reset();
        // The answer needs a row of this same UI whose button still exists; otherwise it is
        // dropped and no code is applied.
        if (t_shown && t_shown->ui == u.serial() && u.live(t_shown->row.button)) checked(u, t_shown->row, result);
      });
}

}  // namespace

std::optional<AppliedCode> applied_code() { return t_code; }

void set_applied_code(std::optional<AppliedCode> code) { t_code = std::move(code); }

std::string filter_code(std::string_view typed) {
  std::string out;
  for (const char c : dori_core::unicode_case::upper(typed)) {
    // The length is checked on what is kept, not on what was typed, so dropped characters don't
    // use up the 24. "ab c-1!" becomes "ABC-1".
    if (out.size() == kCodeLength) break;
    if (code_character(c)) out.push_back(c);
  }
  return out;
}

// A code without a discount is valid too: 10 percent reads "10% off", 0 reads "supports them".
std::string code_hint() {
  const AppliedCode code = t_code.value_or(AppliedCode{});
  return code.partner + "'s code  \u00b7  " +
         (code.percent > 0 ? std::to_string(code.percent) + "% off" : std::string("supports them"));
}

std::string format_money(std::string_view currency, double amount) {
  std::string sign;
  if (currency == "EUR") {
    sign = "\u20ac";
  } else if (currency == "USD") {
    sign = "$";
  } else if (currency == "GBP") {
    sign = "\u00a3";
  } else {
    // A currency without a sign here is written with its code and a space, as in "CHF 4.99".
    sign = std::string(currency) + " ";
  }
  return sign + dori_core::files::format_decimal(amount, 2);
}

double discounted(double price, std::int64_t percent) {
  // Price times the percentage left is already in hundredths, so rounding it gives whole cents:
  // 9.99 at 15 percent off is 849.15, then 849, then 8.49.
  return std::round(price * static_cast<double>(100 - percent)) / 100.0;
}

void set_pack_price(Ui& ui, NodeId button, std::string_view currency, double price) {
  const std::optional<AppliedCode> code = t_code;
  // A code that gives no discount leaves the plain price, without a "(-0%)" behind it.
  if (!code || code->percent <= 0) {
    ui.set_text(button, format_money(currency, price));
    return;
  }
  ui.set_text(button, format_money(currency, discounted(price, code->percent)) + "  (-" +
                          std::to_string(code->percent) + "%)");
}

std::string code_failure_text(std::string_view failure) {
  // A missing code may be reported in words or as a bare 404; both end in the same sentence.
  if (failure.find("doesn't exist") != std::string_view::npos || failure.find("404") != std::string_view::npos) {
    return "That code doesn't exist";
  }
  return failure.empty() ? std::string("Something went wrong") : std::string(failure);
}

NodeId code_row(Ui& ui, const PriceList& prices) {
  const std::optional<AppliedCode> code = t_code;
  Row row;
  row.prices = prices;
  row.field = ui.text_field(code ? code->code : "", false, "text-field", "TextField");
  ui.set_input_prompt(row.field, "Creator or partner code");
  ui.set_pref_width(row.field, 180);
  // The field stays locked while a code is in force, so the code has to be removed before another
  // is typed.
  ui.set_disable(row.field, code.has_value());
  ui.on(row.field, dori_ui::event::kTextChanged, [](Ui& u, NodeId field) {
    const std::string text = u.text(field);
    // Setting the text fires this handler again. The second pass finds nothing to filter, and the
    // comparison ends it there.
    if (std::string kept = filter_code(text); kept != text) u.set_input_text(field, kept);
  });
  row.button = ui.button(code ? "Remove" : "Apply");
  ui.add_class(row.button, "ghost-button");
  // A row built during a check starts with its button disabled; checked frees it when the answer
  // comes.
  ui.set_disable(row.button, checking(ui));
  row.hint = widgets::text_label(ui, "t-muted", code ? code_hint() : std::string(kAskHint));
  // From here on the answer of a running check goes to this row.
  t_shown = ShownRow{ui.serial(), row};
  auto action = [row](Ui& u) {
    // Decided by the code in force at the moment of the press, since the row's button changes
    // between Apply and Remove without being rebuilt.
    if (t_code) {
      remove_code(u, row);
    } else {
      apply_code(u, row);
    }
  };
  widgets::on_action(ui, row.button, action);
  widgets::on_action(ui, row.field, action);
  const NodeId box = ui.hbox({row.field, row.button, row.hint}, 8);
  ui.set_alignment(box, dori_ui::css::Pos::CenterLeft);
  return box;
}

}  // namespace dori_launcher::screens::store::coins
