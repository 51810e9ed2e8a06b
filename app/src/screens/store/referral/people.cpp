// The people on the invite-friends page: who invited the player, and the
// friends the player invited with their play time or what they paid.

#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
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

// Length of a full bar; the filled part is a fraction of it.
constexpr double kBarWidth = 120;
constexpr double kBarHeight = 6;

// Shows how far an invited friend is towards the target, as a bar and as text. With 5400 of 18000
// seconds the share is 0.3, so the fill is 36 of 120 wide and the text reads 1 h 30 min / 5 hours.
// The share is held between 0 and 1, so the fill can't run past the track when more was played;
// the text still gives the real time.
NodeId progress(Ui& ui, const Json& invite, std::int64_t target) {
  const std::int64_t played = reply::integer(invite, "playedSeconds");
  const NodeId fill = ui.region();
  ui.set_style(fill, "-fx-background-color: -dori-accent; -fx-background-radius: 3;");
  ui.set_min_height(fill, kBarHeight);
  // As wide as the share played: the track would stretch it otherwise.
  const double width = played_share(played, target) * kBarWidth;
  ui.set_pref_width(fill, width);
  ui.set_max_width(fill, width);
  const NodeId track = ui.stack_pane({fill});
  // The fill is narrower than the track, and this makes it grow from the left edge instead of from
  // the middle.
  ui.set_alignment(track, dori_ui::css::Pos::CenterLeft);
  ui.set_pref_size(track, kBarWidth, kBarHeight);
  ui.set_max_size(track, kBarWidth, kBarHeight);
  ui.set_style(track, "-fx-background-color: rgba(255,255,255,0.08); -fx-background-radius: 3;");
  const NodeId row =
      ui.hbox({track, widgets::text_label(ui, "t-mono", played_time_text(played) + " / " + target_time_text(target))},
              10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterRight);
  return row;
}

// Used for rewarded invites. An amount of zero or less means the invite brought no coins, which is
// shown as words instead of +0.
NodeId paid_out(Ui& ui, const Json& invite) {
  const std::int64_t coins = reply::integer(invite, "coins");
  const NodeId label = coins > 0 ? widgets::text_label(ui, "t-gold", "+" + format_thousands(coins))
                                 : widgets::text_label(ui, "t-muted", "Over the limit");
  ui.set_style(label, "-fx-font-family: 'Geist Mono SemiBold'; -fx-font-size: 14px;");
  return label;
}

// The rewarded flag picks both the badge and what stands before it: the coins paid, or the
// progress towards the target.
NodeId invite_row(Ui& ui, const Json& invite, std::int64_t target) {
  const std::string name = reply::text(invite, "username");
  const bool rewarded = reply::flag(invite, "rewarded");
  const NodeId who = ui.vbox({widgets::text_label(ui, "t-strong", name),
                              widgets::text_label(ui, "t-muted", "Joined " + short_date(reply::integer(invite, "joinedAt")))},
                             2);
  // The name column takes the spare width, which pushes the amount or bar and the badge to the
  // right edge.
  ui.set_hgrow(who, dori_ui::layout::kGrowAlways);
  const NodeId badge = rewarded ? widgets::classed_label(ui, {"label", "badge", "badge-green"}, "Paid")
                                : widgets::classed_label(ui, {"label", "badge", "badge-grey"}, "Playing");
  const NodeId row = ui.hbox(
      {initial_avatar(ui, name), who, rewarded ? paid_out(ui, invite) : progress(ui, invite, target), badge}, 14);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {12, 16, 12, 16});
  return row;
}

}  // namespace

// Reads from two objects: the friend's coins and the target time belong to the whole reply, while
// the name, play time and rewarded flag belong to the inviter entry.
NodeId inviter_card(Ui& ui, const Json& r, const Json& inviter) {
  const std::string name = reply::text(inviter, "username");
  const std::string said =
      reply::flag(inviter, "rewarded")
          ? std::string("You both got your coins.")
          : "You get " + std::to_string(reply::integer(r, "friendCoins")) + " coins after " +
                target_time_text(reply::integer(r, "targetSeconds")) + " in game - " +
                played_time_text(reply::integer(inviter, "playedSeconds")) + " so far.";
  const NodeId texts =
      ui.vbox({widgets::text_label(ui, "t-strong", "Invited by " + name), widgets::text_label(ui, "t-muted", said)}, 3);
  const NodeId card = ui.hbox({initial_avatar(ui, name), texts}, 14);
  ui.set_alignment(card, dori_ui::css::Pos::CenterLeft);
  ui.add_class(card, "card");
  ui.set_padding(card, {16, 18, 16, 18});
  return card;
}

NodeId invites_section(Ui& ui, const Json& r) {
  const NodeId box = ui.vbox({}, 0);
  ui.add_class(box, "card");
  ui.add_class(box, "referral-invites");
  const Json* invites = reply::array(r, "invites");
  // A missing list and an empty one are treated alike, so the card is never blank.
  if (!invites || invites->empty()) {
    const NodeId nobody = widgets::text_label(ui, "t-muted", "Nobody yet. Send your code to a friend who plays Minecraft.");
    ui.set_padding(nobody, {18, 18, 18, 18});
    ui.insert_child(box, Ui::kEnd, nobody);
  } else {
    // One target holds for the whole list, so it is read once from the reply and not from the
    // single invites.
    const std::int64_t target = reply::integer(r, "targetSeconds");
    bool first = true;
    for (const Json& invite : *invites) {
      // The exchange hands back the old value and clears the flag, so the first row gets no line
      // above it. Three invites give two lines, with none at the top or bottom edge.
      if (!std::exchange(first, false)) {
        const NodeId line = ui.region();
        ui.add_class(line, "hairline-h");
        ui.insert_child(box, Ui::kEnd, line);
      }
      ui.insert_child(box, Ui::kEnd, invite_row(ui, invite, target));
    }
  }
  return section(ui, "Your invites", std::nullopt, box);
}

}  // namespace dori_launcher::screens::store::referral
