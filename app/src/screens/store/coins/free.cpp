// The "Free every day" card: the day cells of the login streak and its
// claim, one row per quest with its bar, the ad row, the reset line; and the
// three requests its buttons start.

#include "dori/launcher/screens/store/coins/free.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {

using app::NodeId;

namespace {

namespace social_store = dori_net::social::store;
using dori_core::Json;
using dori_ui::ui::Ui;

constexpr const char* kUnreachable = "Couldn't reach the Dori server";
// In milliseconds: the reload comes 40 seconds after the ad's page was opened.
constexpr double kAdWaitMs = 40000;

namespace sending = item_pages::sending;

// A claim is known by this kind and the quest's id. Starting and holding both ask here, so a
// rebuilt card finds the claim that its predecessor started.
sending::Request claim_request(const std::optional<std::string>& quest) {
  return quest ? sending::Request::QuestReward : sending::Request::LoginReward;
}

// A claim's answer on the card: a success says `done` and reloads, a failure
// shows its text and gives the button back. A card built again meanwhile
// answers with its own.
sending::Landed claim_answered(NodeId button, std::string done, NodeId status, const app::UiAction& reload) {
  return [button, done = std::move(done), status, reload](Ui& u, const std::optional<std::string>& failure) {
    // The button may be gone by the time the answer comes; its card then has nothing to update or
    // reload.
    if (!u.live(button)) return;
    if (failure) {
      u.set_disable(button, false);
      u.set_text(status, or_went_wrong(*failure));
      return;
    }
    // The button isn't freed after a success; the reload builds the card anew from the new state.
    u.set_text(status, done);
    if (reload) (*reload)(u);
  };
}

// The claim button's action, and the button held while its claim is on its
// way from elsewhere.
void claim_on(Ui& ui, NodeId button, const std::optional<std::string>& quest, sending::Landed landed) {
  // A button already disabled has nothing to claim and is left as it is. The handler is copied
  // here, before it is moved into the action below. The node must exist, so call this right after
  // creating the button.
  if (!ui.node(button)->disabled) hold_claim(ui, quest, button, landed);
  widgets::on_action(ui, button, [button, quest, landed = std::move(landed)](Ui& u) {
    start_claim(u, quest, button, landed, kUnreachable);
  });
}

// One ad on its way at a time, whichever page asks.
const social::on_its_way::Request kAd{"/v1/rewards/ad", ""};

// The ad's page opens only when it is a secure web page; the reload comes
// when the ad's time is up, whether the page is still shown or not. The
// button waits for the service's answer.
void watch_ad(Ui& ui, NodeId button, NodeId status, const app::UiAction& reload) {
  // While an ad is being asked for, a second press ends here and changes nothing.
  if (!begin_asking(ui, kAd, Asking{button, status, reload})) return;
  widgets::background(
      ui,
      [store = store_of_app()]() -> dori_net::social::StoreResult<std::string> {
        // This message is already a full sentence, so the status line shows it as it stands.
        if (!store) return dori_net::social::api::StoreError{kUnreachable, 0};
        auto reply = dori_net::social::api::post_json(*store, "/v1/rewards/ad", Json::object());
        if (!reply) return reply.error();
        std::string url = reply::text(*reply, "url");
        // The address is tested while still in the background work; one that fails is reported
        // like an unreachable service, and the browser stays closed.
        if (!secure_page(url)) return dori_net::social::api::StoreError{kUnreachable, 0};
        return url;
      },
      [](Ui& u, dori_net::social::StoreResult<std::string> result) {
        // The controls may belong to a page built after the press. If there are none, the ad isn't
        // opened and no reload is planned.
        const std::optional<Asking> shown = asked(u, kAd);
        if (!shown) return;
        if (!result) {
          u.set_text(shown->status, or_went_wrong(result.error().message));
          return;
        }
        widgets::open_or_log(*result);
        u.set_text(shown->status, "The ad opened in your browser - coins arrive right after it ends.");
        // The timer's record is freed once it ran, wherever the player went.
        u.after_delay(kAdWaitMs, [reload = shown->reload](Ui& v) {
          // The timer holds its own copy of the reload, because the controls found above are gone
          // when it fires.
          if (reload) (*reload)(v);
        });
      });
}

NodeId small_button(Ui& ui, const std::string& text, bool enabled, std::string_view cls) {
  const NodeId button = ui.button(text);
  if (!cls.empty()) ui.add_class(button, cls);
  ui.set_disable(button, !enabled);
  return button;
}

// A plain region whose look comes entirely from its style class.
NodeId hairline(Ui& ui) { return ui.create(dori_ui::node::Kind(), "Region", {"hairline-h"}); }

// Draws the week as seven cells, the first ones filled. With 3 filled, cells 1 to 3 are gold and 4
// to 6 grey, and the seventh carries a star in place of its number.
NodeId day_cells(Ui& ui, std::int64_t filled) {
  std::vector<NodeId> cells;
  for (std::int64_t i = 0; i < 7; ++i) {
    const bool full = i < filled;
    const bool last = i == 6;
    const NodeId label = widgets::classed_label(ui, {"label"}, last ? "\u2605" : std::to_string(i + 1));
    // Filled cells need dark text on gold. The star is gold as long as its cell is empty and turns
    // dark with the others once it is filled.
    ui.set_style(label, std::string("-fx-font-family: 'Geist Mono Medium'; -fx-font-size: 10px; -fx-text-fill: ") +
                            (full ? "#1a1406" : last ? "-dori-gold" : "-dori-text-3") + ";");
    const NodeId cell = ui.stack_pane({label});
    dori_ui::layout::set_fixed_size(ui, cell, 24, 24);
    // Only the last cell gets a border, and only until it is filled, to mark the day still ahead.
    ui.set_style(cell, std::string("-fx-background-radius: 7; -fx-background-color: ") +
                           (full ? "-dori-gold" : "rgba(255,255,255,0.06)") + ";" +
                           (last && !full ? " -fx-border-color: rgba(247,192,74,0.5); -fx-border-radius: 7;" : ""));
    cells.push_back(cell);
  }
  return ui.hbox(cells, 5);
}

NodeId daily_row(Ui& ui, const Json& rewards, NodeId status, const app::UiAction& reload) {
  const bool claimed = reply::flag(rewards, "loginClaimed");
  const bool claimable = reply::flag(rewards, "loginClaimable");
  const std::int64_t bonus = reply::integer(rewards, "weeklyBonus");
  // No bonus gives an empty text; otherwise it says either that the bonus is due today or what day
  // 7 will pay.
  const std::string weekly = bonus <= 0                               ? std::string()
                             : reply::flag(rewards, "weeklyBonusToday") ? std::string("Week bonus!")
                                                                        : "Day 7 pays +" + std::to_string(bonus) + " extra";
  const NodeId week = widgets::text_label(ui, "t-muted", weekly);
  ui.set_min_width(week, dori_ui::layout::kUsePref);
  // Hiding alone would still leave the label's place and the gap above it; an unmanaged node takes
  // no part in the layout.
  ui.set_managed(week, !weekly.empty());
  ui.set_visible(week, !weekly.empty());
  const NodeId days =
      ui.vbox({day_cells(ui, filled_days(reply::integer(rewards, "streak"), claimed)), week}, 6);
  const NodeId left = ui.vbox({widgets::text_label(ui, "t-strong", "Daily reward"), days}, 8);

  // Claimed is tested first, so a reward already taken says so whatever the other flag holds. If
  // neither is set, the text tells the player what is still to be done.
  const std::string text = claimed     ? std::string("Claimed")
                           : claimable ? "Claim +" + std::to_string(reply::integer(rewards, "loginCoins"))
                                       : std::string("Play 5 min");
  const NodeId button = small_button(ui, text, claimable, claimable ? "buy-button" : "ghost-button");
  // No quest id marks this as the claim of the login reward.
  claim_on(ui, button, std::nullopt, claim_answered(button, "Daily reward claimed!", status, reload));
  return reward_row(ui, left, button);
}

NodeId progress_bar(Ui& ui, double fraction, bool claimed) {
  const NodeId fill = ui.create(dori_ui::node::Kind(), "Region");
  ui.set_min_height(fill, 4);
  ui.set_max_height(fill, 4);
  // The fill starts with no width, because the track's width isn't known before the first layout.
  ui.set_max_width(fill, 0);
  ui.set_style(fill, std::string("-fx-background-color: ") + (claimed ? "-dori-green" : "-dori-gold") +
                         "; -fx-background-radius: 2;");
  const NodeId track = ui.stack_pane({fill});
  ui.set_min_height(track, 4);
  ui.set_max_height(track, 4);
  ui.set_style(track, "-fx-background-color: rgba(255,255,255,0.07); -fx-background-radius: 2;");
  // Stack panes centre their children by default; this makes the bar grow from the left edge.
  ui.set_child_alignment(fill, dori_ui::css::Pos::CenterLeft);
  // The fill follows the track each time its width changes: 0.25 of a track 200 wide is 50.
  ui.on(track, dori_ui::event::kWidthChanged, [fill, fraction](Ui& u, NodeId t) {
    const dori_ui::node::Node* n = u.node(t);
    if (!n) return;
    u.set_max_width(fill, n->width * fraction);
    // The new limit was set in answer to a layout, so another one is asked for to make it show.
    u.request_layout(t);
  });
  return track;
}

NodeId quest_row(Ui& ui, const Json& quest, NodeId status, const app::UiAction& reload) {
  const std::int64_t progress = reply::integer(quest, "progress");
  const std::int64_t target = reply::integer(quest, "target");
  const bool claimed = reply::flag(quest, "claimed");
  const bool claimable = reply::flag(quest, "claimable");
  const std::int64_t coins = reply::integer(quest, "coins");
  const double fraction =
      target == 0 ? 1.0 : std::min(static_cast<double>(progress) / static_cast<double>(target), 1.0);
  // A hint sent by the service takes the place of the numbers.
  const std::string numbers = reply::present(quest, "hint")
                                  ? reply::text(quest, "hint")
                                  : short_amount(progress) + " / " + short_amount(target);
  const NodeId left = ui.vbox({widgets::text_label(ui, "t-strong", reply::text(quest, "title"), true),
                               progress_bar(ui, fraction, claimed), widgets::text_label(ui, "t-mono", numbers)},
                              5);
  // The amount is shown before the quest is finished too, as "+50"; it becomes "Claim +50" when
  // ready and "Done" afterwards.
  const std::string text = claimed     ? std::string("Done")
                           : claimable ? "Claim +" + std::to_string(coins)
                                       : "+" + std::to_string(coins);
  const NodeId button = small_button(ui, text, claimable, claimable ? "buy-button" : "ghost-button");
  // The quest's id goes with the claim and tells the claims of different quests apart.
  claim_on(ui, button, reply::text(quest, "id"), claim_answered(button, "Quest reward claimed!", status, reload));
  return reward_row(ui, left, button);
}

std::string reset_line(std::int64_t seconds) {
  // Whole minutes, with the rest dropped: 7384 seconds read "2h 3m".
  return "New quests in " + std::to_string(seconds / 3600) + "h " + std::to_string((seconds % 3600) / 60) + "m";
}

}  // namespace

// Blocks until the service answers, so it belongs in background work, as in start_claim. The login
// reward applies the new balance itself, while a quest claim is left whole to the store's
// function.
StoreReply claim_reward(social_store::StoreState& store, const std::optional<std::string>& quest) {
  if (quest) return social_store::claim_quest(store, *quest);
  auto reply = dori_net::social::api::post_json(store, "/v1/rewards/login", Json::object());
  if (!reply) return reply.error();
  return social_store::apply_balance(store, std::move(*reply));
}

void start_claim(Ui& ui, const std::optional<std::string>& quest, NodeId button, sending::Landed landed,
                 const std::string& unreachable) {
  const dori_ui::node::Node* pressed = ui.node(button);
  // The action can be started although the button is gone or already held by a running claim; both
  // end here, before a request is made.
  if (!pressed || pressed->disabled) return;
  const sending::Request request = claim_request(quest);
  // The login reward has no id and goes under an empty one; hold_claim does the same, so the two
  // match.
  const std::string id = quest.value_or("");
  const bool started = sending::start(
      ui, request, id,
      [store = store_of_app(), quest, unreachable]() -> std::optional<std::string> {
        // The work reports failure as text and success as no value. That is the form the claim's
        // handler expects.
        if (!store) return unreachable;
        const StoreReply reply = claim_reward(*store, quest);
        if (!reply) return reply.error().message;
        return std::nullopt;
      },
      nullptr);
  // The handler is attached by holding the button, not by the start. If the start was refused, the
  // button and its handler stay out of it.
  if (started) sending::hold(ui, request, id, button, std::move(landed));
}

// Lets a newly built button take over a claim started elsewhere; kind and id must be formed just
// as in start_claim.
bool hold_claim(Ui& ui, const std::optional<std::string>& quest, NodeId button, sending::Landed landed) {
  return sending::hold(ui, claim_request(quest), quest.value_or(""), button, std::move(landed));
}

// Uses the short form when there is one for the count, and otherwise the full number with its
// thousands formatted.
std::string short_amount(std::int64_t count) { return thousands_short(count).value_or(format_thousands(count)); }

std::int64_t filled_days(std::int64_t streak, bool claimed_today) {
  // A claim made today counts as one day more than the streak given.
  const std::int64_t n = claimed_today ? streak + 1 : streak;
  if (n == 0) return 0;
  // Taking one off before the remainder and adding it back makes a full week 7 instead of 0. A
  // streak of 7 fills 7 cells, and 8 starts again at 1. Zero is answered above, since this formula
  // would give 1 less than nothing a proper place.
  return (n - 1) % 7 + 1;
}

NodeId reward_row(Ui& ui, NodeId left, NodeId button) {
  // The left side takes the spare width while the button keeps at least its preferred one, so a
  // long title can't squeeze the button's text.
  ui.set_hgrow(left, dori_ui::layout::kGrowAlways);
  ui.set_min_width(button, dori_ui::layout::kUsePref);
  ui.add_class(button, "button-sm");
  const NodeId row = ui.hbox({left, button}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {12, 16, 12, 16});
  return row;
}

void ad_card(Ui& ui, NodeId card, const Json& rewards, NodeId status, const app::UiAction& reload) {
  const auto enabled = rewards.is_object() ? rewards.find("adsEnabled") : rewards.end();
  // The ad row appears only if the flag is there, is a boolean and is true. The type is tested
  // before the value is read, as reading another type as a boolean would throw.
  if (!rewards.is_object() || enabled == rewards.end() || !enabled->is_boolean() || !enabled->get<bool>()) return;
  const std::int64_t watched = reply::integer(rewards, "adsWatched");
  const std::int64_t per_day = reply::integer(rewards, "adsPerDay");
  // With 3 of 5 watched the button says "Watch"; at 5 of 5 it is disabled and says "Done".
  const bool more = watched < per_day;
  const NodeId left =
      ui.vbox({widgets::text_label(ui, "t-strong", "Watch an ad  +" + std::to_string(reply::integer(rewards, "adCoins"))),
               widgets::text_label(ui, "t-mono", std::to_string(watched) + " / " + std::to_string(per_day) + " today")},
              4);
  const NodeId button = small_button(ui, more ? "Watch" : "Done", more, more ? "primary-button" : "");
  // Takes over an ad request already on its way, possibly begun on another page. A "Done" button
  // is disabled by now, and hold_asking passes it over.
  hold_asking(ui, kAd, Asking{button, status, reload});
  widgets::on_action(ui, button, [button, status, reload](Ui& u) { watch_ad(u, button, status, reload); });
  ui.insert_child(card, Ui::kEnd, reward_row(ui, left, button));
}

// Builds the card from top to bottom by appending, so the order of these calls is the order on
// screen. Status line and reload are handed down to each row that can start a request.
NodeId free_coins(Ui& ui, const Json& rewards, NodeId status, const app::UiAction& reload) {
  const NodeId card = ui.vbox({}, 0);
  ui.add_class(card, "card");
  ui.add_class(card, "free-coins");
  ui.insert_child(card, Ui::kEnd, daily_row(ui, rewards, status, reload));
  ui.insert_child(card, Ui::kEnd, hairline(ui));
  const NodeId heading = widgets::classed_label(ui, {"label", "field-label"}, "TODAY'S QUESTS");
  ui.set_padding(heading, {14, 16, 4, 16});
  ui.insert_child(card, Ui::kEnd, heading);
  const auto quests = rewards.is_object() ? rewards.find("quests") : rewards.end();
  // A reply without a list of quests still gives a card, with the heading but no quest rows.
  if (rewards.is_object() && quests != rewards.end() && quests->is_array()) {
    for (const Json& quest : *quests) ui.insert_child(card, Ui::kEnd, quest_row(ui, quest, status, reload));
  }
  // Adds nothing when ads are off, and the hairline then follows the quests directly.
  ad_card(ui, card, rewards, status, reload);
  ui.insert_child(card, Ui::kEnd, hairline(ui));
  // The time is worked out once, when the card is built; it doesn't count down while the card is
  // shown.
  const NodeId reset = widgets::text_label(ui, "t-muted", reset_line(reply::integer(rewards, "resetsInSeconds")), true);
  ui.set_padding(reset, {10, 16, 14, 16});
  ui.insert_child(card, Ui::kEnd, reset);
  return card;
}

}  // namespace dori_launcher::screens::store::coins
