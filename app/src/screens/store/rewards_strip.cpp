// The Store page's rewards strip: its load, the rows built from the rewards
// reply, the claims and the glass step after the strip's first frame.

#include "dori/launcher/screens/store/rewards_strip.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dori/launcher/screens/store/coins/free.hpp"
#include "dori/launcher/screens/store/coins/load.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::store::rewards_strip {
namespace {

namespace social_store = dori_net::social::store;
namespace reply = coins::reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId label(Ui& ui, const std::string& text, const char* style) {
  const NodeId l = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(l, style);
  return l;
}

// The class only sets the look; whether the button can be pressed is passed separately.
NodeId claim_button(Ui& ui, const std::string& text, std::string_view cls, bool enabled) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  ui.set_disable(button, !enabled);
  return button;
}

// A claim's answer on the strip: a success reloads it, a failure shows a
// short text on the button and gives it back.
item_pages::sending::Landed claim_answered(NodeId button, NodeId holder, const app::UiAction& open_coins) {
  return [button, holder, open_coins](Ui& u, const std::optional<std::string>& failure) {
    // The strip may have been rebuilt or left while the claim was running, and then there is no
    // button to answer on.
    if (!u.live(button)) return;
    if (!failure) {
      // The reload builds new buttons from a fresh reply, so this one isn't enabled again.
      load(u, holder, open_coins);
      return;
    }
    // The failure text takes the place of the claim text, and enabling the button lets the player
    // press it again.
    u.set_text(button, failure_text(*failure));
    u.set_disable(button, false);
  };
}

// A claim without a quest id is the one for the daily reward.
void on_claim(Ui& ui, NodeId button, std::optional<std::string> quest, NodeId holder, const app::UiAction& open_coins) {
  // Held while a claim of it is on its way, from the coins page too.
  if (!ui.node(button)->disabled) coins::hold_claim(ui, quest, button, claim_answered(button, holder, open_coins));
  widgets::on_action(ui, button, [button, quest = std::move(quest), holder, open_coins](Ui& u) {
    claim(u, button, quest, holder, open_coins);
  });
}

}  // namespace

// The text has to fit on a button. Anything running past 24 code points is replaced whole instead
// of being cut off in the middle.
std::string failure_text(const std::string& text) {
  if (text.empty()) return "Something went wrong";
  return dori::utf8::code_point_cut(text, 24) ? std::string("Try later") : text;
}

// One cell of the strip: title, subtitle and a thin bar on the left, the given button on the
// right. Progress is a fraction, with 1 for a full bar.
NodeId row(Ui& ui, const std::string& title, const std::string& subtitle, NodeId trailing, double progress) {
  const NodeId name = label(ui, title, "-fx-text-fill: -dori-text; -fx-font-size: 12px; -fx-font-weight: bold;");
  ui.set_max_width(name, 150);
  const NodeId under = label(ui, subtitle, "-fx-text-fill: -dori-text-3; -fx-font-size: 11px;");
  const NodeId track = ui.create(dori_ui::node::Kind(), "Region");
  const NodeId fill = ui.create(dori_ui::node::Kind(), "Region");
  for (const NodeId bar : {track, fill}) {
    ui.set_pref_height(bar, 4);
    ui.set_max_height(bar, 4);
  }
  ui.set_style(track, "-fx-background-color: rgba(255,255,255,0.08); -fx-background-radius: 2;");
  ui.set_style(fill, "-fx-background-color: -dori-gold; -fx-background-radius: 2;");
  // The bar's width isn't known before layout, so the fill starts at nothing and waits for the
  // width handler.
  ui.set_max_width(fill, 0);
  const NodeId bar = ui.stack_pane({track, fill});
  ui.set_alignment(bar, dori_ui::css::Pos::CenterLeft);
  // NaN reads as empty.
  const double share = progress >= 1 ? 1.0 : progress > 0 ? progress : 0.0;
  // Follows the bar on each change of width, so the fill keeps its share when the window is
  // resized. A bar 200 wide with a share of 0.25 gets a fill of 50.
  ui.on(bar, dori_ui::event::kWidthChanged, [fill, share](Ui& u, NodeId b) {
    if (const dori_ui::node::Node* n = u.node(b)) u.set_max_width(fill, n->width * share);
  });
  const NodeId text = ui.vbox({name, under, bar}, 4);
  ui.set_hgrow(text, dori_ui::layout::kGrowAlways);
  // Keeps the button at its preferred width, so a narrow cell shortens the texts and not the
  // button.
  ui.set_min_width(trailing, dori_ui::layout::kUsePref);
  const NodeId line = ui.hbox({text, trailing}, 10);
  ui.set_alignment(line, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(line, {10, 12, 10, 12});
  ui.set_style(line, "-fx-background-color: rgba(0,0,0,0.25); -fx-background-radius: 10;");
  return line;
}

// Builds the whole strip anew from one reply and swaps it into the holder at the end. Without a
// reply it returns before touching the holder, so a failed reload leaves the earlier strip
// standing.
void strip(Ui& ui, NodeId holder, const app::UiAction& open_coins, const std::optional<Json>& rewards) {
  if (!rewards || !ui.live(holder)) return;
  const Json& r = *rewards;
  // Counts the rewards that can be claimed now; it picks the title and the border colour further
  // down, so it has to be complete before those are built.
  std::size_t waiting = 0;
  const NodeId cells = ui.hbox({}, 10);

  const bool claimed = reply::flag(r, "loginClaimed");
  const bool claimable = reply::flag(r, "loginClaimable");
  waiting += claimable ? 1 : 0;
  // The claimed flag chooses between the texts, while the claimable flag alone decides whether the
  // button is enabled. With neither set the button names what is still to be done.
  const NodeId daily =
      claimable && !claimed ? claim_button(ui, "Claim +" + std::to_string(reply::integer(r, "loginCoins")), "buy-button", true)
      : claimed             ? claim_button(ui, "Claimed", claimable ? "buy-button" : "ghost-button", claimable)
                            : claim_button(ui, "Play 5 min", "ghost-button", false);
  on_claim(ui, daily, std::nullopt, holder, open_coins);
  // The streak is raised by one once today's reward is claimed: a streak of 4 reads as day 4
  // before and day 5 after.
  const std::int64_t day = reply::integer(r, "streak") + (claimed ? 1 : 0);
  ui.insert_child(cells, Ui::kEnd, row(ui, "Daily reward", "Day " + std::to_string(day) + " in a row", daily, 1.0));

  const auto quests = r.is_object() ? r.find("quests") : r.end();
  // A reply without a list of quests still gives a strip, with just the daily reward in it.
  if (r.is_object() && quests != r.end() && quests->is_array()) {
    for (const Json& quest : *quests) {
      // Raised to at least 1 because the progress is divided by it. A target of 0 with no progress
      // reads as 0 / 1 with an empty bar.
      const std::int64_t target = std::max<std::int64_t>(reply::integer(quest, "target"), 1);
      const std::int64_t progress = reply::integer(quest, "progress");
      const std::int64_t coins = reply::integer(quest, "coins");
      const bool can = reply::flag(quest, "claimable");
      waiting += can ? 1 : 0;
      // A claimed quest says so first; otherwise the coins are shown, with the word Claim in front
      // when they can be taken.
      const std::string text = reply::flag(quest, "claimed") ? std::string("Done")
                               : can                         ? "Claim +" + std::to_string(coins)
                                                             : "+" + std::to_string(coins);
      const NodeId button = claim_button(ui, text, can ? "buy-button" : "ghost-button", can);
      on_claim(ui, button, reply::text(quest, "id"), holder, open_coins);
      // A hint from the reply takes the place of the counted progress in the subtitle; the bar
      // shows the progress in both cases.
      const std::string under = reply::present(quest, "hint")
                                    ? reply::text(quest, "hint")
                                    : short_amount(progress) + " / " + short_amount(target);
      ui.insert_child(cells, Ui::kEnd,
                      row(ui, reply::text(quest, "title"), under, button,
                          std::min(static_cast<double>(progress) / static_cast<double>(target), 1.0)));
    }
  }

  const NodeId title =
      label(ui, waiting > 0 ? "Free coins waiting: " + std::to_string(waiting) : std::string("Free coins every day"),
            "-fx-text-fill: -dori-text; -fx-font-size: 14px; -fx-font-weight: bold;");
  // Split into whole hours and the minutes left over: 5400 seconds gives 1h 30m. Seconds beyond
  // that are dropped.
  const std::int64_t seconds = reply::integer(r, "resetsInSeconds");
  const NodeId when = label(ui,
                            "Daily reward + 3 quests, new ones in " + std::to_string(seconds / 3600) + "h " +
                                std::to_string((seconds % 3600) / 60) + "m",
                            "-fx-text-fill: -dori-text-3; -fx-font-size: 11px;");
  const NodeId all = ui.button("All free coins  \u203a");
  ui.add_class(all, "ghost-button");
  // The action is optional; without one the button does nothing.
  widgets::on_action(ui, all, [open_coins](Ui& u) {
    if (open_coins) (*open_coins)(u);
  });
  const NodeId spacer = ui.create(dori_ui::node::Kind(), "Region");
  ui.set_hgrow(spacer, dori_ui::layout::kGrowAlways);
  const NodeId header = ui.hbox({ui.vbox({title, when}, 2), spacer, all}, 10);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  const NodeId box = ui.vbox({header, cells}, 10);
  ui.set_padding(box, {14, 16, 14, 16});
  ui.add_class(box, "rewards-strip");
  ui.set_style(box, std::string("-fx-border-color: ") +
                        (waiting > 0 ? "rgba(247,192,74,0.5)" : "rgba(255,255,255,0.12)") + ";");
  // The task runs later, when a reload may already have replaced this box, so it checks that the
  // box is still there.
  ui.post_task(
      [box](Ui& u) {
        if (u.live(box)) dori_ui::glass::glass_panel(u, box, 22);
      },
      "rewards-strip-glass");
  ui.replace_children(holder, {box});
  // Done last, so a holder that starts out hidden takes up space only once it has something to
  // show.
  ui.set_managed(holder, true);
  ui.set_visible(holder, true);
}

// Asks for the rewards in the background and hands the answer to the strip. Nothing is reported on
// failure: rewards not on offer and a failed request both arrive as an empty value.
void load(Ui& ui, NodeId holder, const app::UiAction& open_coins) {
  const app::AppPtr app = app::app();
  const std::shared_ptr<social_store::StoreState> store = app->net() ? app->net()->store : nullptr;
  // Without a store there is nothing to ask, and the holder is left as it is.
  if (!store) return;
  widgets::background(
      ui,
      [store, env = app->env()]() -> std::optional<Json> {
        if (!coins::rewards_offered(*store, env)) return std::nullopt;
        auto rewards = dori_net::social::api::get(*store, "/v1/rewards");
        if (!rewards) return std::nullopt;
        // The inner call runs first, so the balance is applied from the reply that has already
        // been through the range step.
        return social_store::apply_balance(*store, social_store::rewards_in_range(*store, std::move(*rewards)));
      },
      [holder, open_coins](Ui& u, std::optional<Json> rewards) { strip(u, holder, open_coins, rewards); });
}

// The form for callers without an action of their own: the button for all free coins then opens
// the coins page.
void load(Ui& ui, NodeId holder) {
  load(ui, holder, std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { app::app()->navigate(u, "coins"); }));
}

// Uses the same answer handler as a held claim, so a claim started here and one already running
// end the same way on the strip.
void claim(Ui& ui, NodeId button, const std::optional<std::string>& quest, NodeId holder,
           const app::UiAction& open_coins) {
  coins::start_claim(ui, quest, button, claim_answered(button, holder, open_coins), "");
}

}  // namespace dori_launcher::screens::store::rewards_strip
