// The reward ladder: one tile per tier, marking the tiers already paid out
// and the one the next paid friend falls into.

#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/referral/page.hpp"
#include "dori/launcher/screens/store/referral/texts.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::referral {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace reply = coins::reply;

NodeId badge(Ui& ui, std::string_view text, std::string_view colour) {
  return widgets::classed_label(ui, {"label", "badge", std::string(colour)}, text);
}

// A tier can't be both done and current: done needs paid to have reached its upper end, current
// needs paid + 1 to be at most that end. With 3 paid, tier 1-3 gets the green badge and tier 4-6
// the blue one with the selected frame. A tier further up gets no badge and muted text.
NodeId tile(Ui& ui, const Tier& tier, bool current, bool done) {
  const NodeId price = ui.hbox({price_label(ui, tier.coins, std::nullopt, 18), widgets::text_label(ui, "t-muted", "each")}, 6);
  ui.set_alignment(price, dori_ui::css::Pos::CenterLeft);
  const NodeId box = ui.vbox({widgets::text_label(ui, current ? "t-strong" : "t-muted", tier_text(tier)), price}, 8);
  if (done) {
    ui.insert_child(box, Ui::kEnd, badge(ui, "Done", "badge-green"));
  } else if (current) {
    ui.insert_child(box, Ui::kEnd, badge(ui, "You're here", "badge-blue"));
  }
  ui.add_class(box, "card-2");
  if (current) ui.add_class(box, "card-selected");
  ui.set_padding(box, {14, 16, 14, 16});
  // Growing and an unbounded width go together, so the tiles share the width of the row.
  ui.set_hgrow(box, dori_ui::layout::kGrowAlways);
  ui.set_max_width(box, dori_ui::layout::kUnbounded);
  return box;
}

}  // namespace

NodeId ladder(Ui& ui, const Json& r) {
  const std::int64_t paid = reply::integer(r, "paidInvites");
  // The fallback of 10 matches the one in the statistics row and the fair-play rules, so the page
  // names the same limit throughout when the reply has none.
  const std::int64_t max_invites = reply::integer(r, "maxInvites", 10);
  std::vector<NodeId> tiles;
  // Without a ladder in the reply the row stays empty, but the heading and the text about the
  // limit are still shown.
  if (const Json* tiers = reply::array(r, "ladder")) {
    for (const Json& element : *tiers) {
      const Tier tier = tier_of(element);
      tiles.push_back(tile(ui, tier, tier_current(tier, paid, max_invites), tier_done(tier, paid)));
    }
  }
  const NodeId row = ui.hbox(tiles, 10);
  ui.add_class(row, "referral-ladder");
  return section(ui, "The more friends, the more each pays",
                 "Up to " + std::to_string(max_invites) + " friends count. Each one pays out once they've played " +
                     target_time_text(reply::integer(r, "targetSeconds")) + ".",
                 row);
}

}  // namespace dori_launcher::screens::store::referral
