#pragma once
// Creator and partner codes: the code in force on the UI thread (never
// written anywhere), the code field's filter, the hint beside it, the pack
// price texts it lowers and the code row with its Apply/Remove action.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::coins {

using dori_ui::node::NodeId;

struct AppliedCode {
  std::string code;     // as the service confirmed it
  std::string partner;  // whose code it is
  std::int64_t percent = 0;
  bool operator==(const AppliedCode&) const = default;
};

// A copy of the code in force on this thread, or none.
std::optional<AppliedCode> applied_code();
void set_applied_code(std::optional<AppliedCode> code);

// The field's text upper-cased, only A-Z, 0-9, "-" and "_" kept, at most
// 24 of them.
std::string filter_code(std::string_view typed);

// "{partner}'s code  ·  {percent}% off", or "... supports them" for no
// discount; the partner part is empty with no code in force.
std::string code_hint();

// The amount with two decimals after its currency's sign ("€", "$", "£"),
// else after the code and one space ("CHF 4.99", " 4.99").
std::string format_money(std::string_view currency, double amount);
// The price a code of `percent` lowers `price` to: round(price (100 - p)) / 100.
double discounted(double price, std::int64_t percent);
// The button's text: the price, or with a code in force that lowers it the
// lowered price and "  (-{}%)".
void set_pack_price(dori_ui::ui::Ui& ui, NodeId button, std::string_view currency, double price);

// One buy button of a built section with its undiscounted price.
struct PriceRow {
  NodeId button;
  double price = 0;
  std::string currency;
};
using PriceList = std::shared_ptr<std::vector<PriceRow>>;

// The response to a code check: the code record, or the failure text.
struct CodeCheck {
  std::optional<dori_core::Json> reply;
  std::string failure;
};
// The hint's text for a failed check: "That code doesn't exist" for a text
// naming 404 or "doesn't exist", else the text, "Something went wrong" for
// none.
std::string code_failure_text(std::string_view failure);

// The row: the code field, Apply/Remove and the hint, wired to the price
// list.
NodeId code_row(dori_ui::ui::Ui& ui, const PriceList& prices);

}  // namespace dori_launcher::screens::store::coins
