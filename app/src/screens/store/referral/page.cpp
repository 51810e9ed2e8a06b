// The invite-friends page: opening, loading, the page frame with the hero
// card, the statistics row and the fair-play rules, and the blocks the other
// sections share.

#include "dori/launcher/screens/store/referral/page.hpp"

#include <memory>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/referral/texts.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::referral {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace reply = coins::reply;

// Colours the tick in the copy toasts and in the fair-play list.
constexpr const char* kToastColour = "#3DDC97";
// Stands in for the server's own message when there is no store to send the request with.
constexpr const char* kUnreachable = "Couldn't reach the Dori server";

NodeId icon_button(Ui& ui, std::string_view text, std::string_view cls, std::string_view icon) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse("#FFFFFF"), 14, 1.9));
  return button;
}

// Puts the text on the clipboard once and toasts at the button; the toast
// says it worked either way (the clipboard isn't read back here).
void copy_and_toast(Ui& ui, NodeId button, const std::string& text, std::string_view said) {
  dori_ui::clipboard::set_text(ui.clipboard(), text);
  widgets::toast(ui, button, "check", kToastColour, said);
}

// Built from the reply alone: the player's code in a dashed box, two copy buttons and the reward
// text. The highest coin amount in the ladder gives the title, so a reply without tiers reads as
// up to 0 coins.
NodeId hero(Ui& ui, const Json& r) {
  const std::string code = reply::text(r, "code");
  const std::int64_t friend_coins = reply::integer(r, "friendCoins");
  const NodeId code_label = widgets::text_label(ui, "referral-code", code);
  ui.set_style(code_label, "-fx-font-family: 'Geist Mono SemiBold'; -fx-font-size: 30px; -fx-text-fill: -dori-text;");
  const NodeId code_box = ui.stack_pane({code_label});
  ui.set_padding(code_box, {10, 22, 10, 22});
  ui.set_style(code_box,
               "-fx-background-color: rgba(255,255,255,0.04); -fx-background-radius: 12; -fx-border-color: "
               "-dori-hairline-2; -fx-border-radius: 12; -fx-border-style: segments(6, 5);");
  const NodeId copy_code = icon_button(ui, "Copy code", "primary-button", "copy");
  const NodeId copy_invite = icon_button(ui, "Copy invite message", "ghost-button", "share");
  // The handlers run long after this function has returned, so they hold the code and the button's
  // id by value. The button is needed again as the place where the toast appears.
  widgets::on_action(ui, copy_code, [copy_code, code](Ui& u) { copy_and_toast(u, copy_code, code, "Code copied"); });
  // The message is put together once, while the card is built, with the website of the endpoints
  // current at that moment. Clicks copy that same text until the page is built again.
  widgets::on_action(ui, copy_invite, [copy_invite, message = invite_message(code, friend_coins,
                                                                                dori_core::endpoints::current().website)](
                                          Ui& u) {
    copy_and_toast(u, copy_invite, message, "Invite message copied - paste it anywhere");
  });
  const NodeId row = ui.hbox({code_box, copy_code, copy_invite}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  widgets::set_margin(ui, row, 8, 0, 0, 0);

  const NodeId card = ui.vbox(
      {widgets::text_label(ui, "t-overline", "INVITE FRIENDS"),
       widgets::text_label(ui, "t-title", "Up to " + std::to_string(top_reward(r)) + " coins for every friend"),
       widgets::text_label(ui, "t-body",
                           "Your friend gets " + std::to_string(friend_coins) + " coins too, once they've played " +
                               target_time_text(reply::integer(r, "targetSeconds")) + ".",
                           true),
       ui.region(), row},
      10);
  ui.add_class(card, "card");
  ui.add_class(card, "referral-hero");
  ui.set_padding(card, {28, 30, 28, 30});
  ui.set_style(card,
               "-fx-background-color: radial-gradient(center 90% 0%, radius 70%, -dori-accent-soft 0%, transparent "
               "100%), -dori-surface;");
  return card;
}

NodeId statistics(Ui& ui, const Json& r) {
  const std::int64_t paid = reply::integer(r, "paidInvites");
  const std::int64_t max_invites = reply::integer(r, "maxInvites", 10);
  // The next reward only has a meaning below the limit. With 9 of 10 paid the tile shows the
  // amount with a coin; with 10 of 10 it says the limit is reached, without a coin.
  const NodeId next = paid < max_invites
                          ? stat_tile(ui, "Next friend pays", format_thousands(reply::integer(r, "nextReward")), true)
                          : stat_tile(ui, "Next friend pays", "Limit reached", false);
  return ui.hbox({stat_tile(ui, "Earned", format_thousands(reply::integer(r, "earned")), true),
                  stat_tile(ui, "Friends paid out", std::to_string(paid) + " / " + std::to_string(max_invites), false),
                  next},
                 12);
}

// The rules are fixed text except for the limit in the last one, which comes from the reply.
NodeId fair_play(Ui& ui, const Json& r) {
  const std::string rows[] = {
      "Your friend enters your code in the launcher within their first 7 days.",
      "Play time counts in game only, the same time daily quests use.",
      "Every account can have one inviter. Codes can't be swapped back and forth.",
      "Invites past " + std::to_string(reply::integer(r, "maxInvites", 10)) +
          " don't pay out, and coins farmed with alt accounts can be taken back.",
  };
  std::vector<NodeId> lines;
  for (const std::string& text : rows) {
    const NodeId line =
        ui.hbox({ui.icon("check", dori_ui::color::Color::parse(kToastColour), 14, 2.2),
                 widgets::text_label(ui, "t-body", text, true)},
                10);
    // Rules can wrap over several lines; aligning to the top keeps the tick beside the first of
    // them.
    ui.set_alignment(line, dori_ui::css::Pos::TopLeft);
    lines.push_back(line);
  }
  return section(ui, "Fair play", std::nullopt, ui.vbox(lines, 8));
}

}  // namespace

// Shows a skeleton card first and lets the load swap in the real sections, so the page appears
// without waiting for the server. A player without an account gets the sign-in view instead, and
// this function is then not registered as the page.
void show(const app::AppPtr& app, Ui& ui) {
  if (!app->account()) {
    account::sign_in::build_browser(app, ui, "Sign in to invite friends.");
    return;
  }
  app->set_page_fn(&show);
  // This column is the handle for the whole load: the answer replaces its children, while the
  // scroll pane and the outer page around it stay as they are.
  const NodeId body = ui.vbox({skeleton::card(ui)}, 22);
  ui.set_padding(body, {4, 24, 28, 4});
  ui.set_max_width(body, 1040);
  // The answer comes back through a callback that looks the column up by id, so the load can start
  // before the column is placed in the scroll pane.
  load(ui, body);
  const NodeId scroll = ui.scroll_pane(body);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.add_class(scroll, "scroll-pane");
  ui.set_vgrow(scroll, dori_ui::layout::kGrowAlways);
  const NodeId outer = ui.vbox({scroll}, 0);
  ui.add_class(outer, "page");
  ui.add_class(outer, "referral-page");
  app->set_content(ui, outer);
  shell::nav_rail::set_active(app, ui, "");
}

// Does the request away from the UI and so touches no nodes. In the result a string means failure
// and holds the text to show; a JSON value is the reply. A missing store counts as a failure too.
LoadResult load_work(const dori_net::social::store::StoreState* store) {
  if (!store) return std::string(kUnreachable);
  auto got = dori_net::social::api::get(*store, "/v1/referral");
  if (!got) return got.error().message;
  return std::move(*got);
}

// Also used after a redeemed code, to fill the same column again with a fresh reply. What the
// column shows stays in place until the answer arrives.
void load(Ui& ui, NodeId body) {
  const app::AppPtr app = app::app();
  // There may be no network context, in which case the null store goes to the work function and
  // comes back as the unreachable text.
  std::shared_ptr<const dori_net::social::store::StoreState> store = app->net() ? app->net()->store : nullptr;
  // The closure owns a share of the store, which keeps it alive while the work uses the raw
  // pointer.
  widgets::background(
      ui, [store = std::move(store)]() -> LoadResult { return load_work(store.get()); },
      [body](Ui& u, LoadResult result) {
        // The player may have left the page while the request was running; the column is then gone
        // and the answer is dropped.
        if (!u.live(body)) return;
        if (const auto* failure = std::get_if<std::string>(&result)) {
          // The failure text replaces everything in the column, both the skeleton and, after a
          // reload, the earlier sections.
          u.replace_children(body, {widgets::text_label(u, "t-muted", *failure, true)});
          return;
        }
        // The column's id is passed on because the redeem card needs it to load the page again.
        u.replace_children(body, page(u, std::get<Json>(result), body));
        // The page's one field, the friend's code, takes the typing.
        if (const auto fields = u.lookup_all(body, "TextField"); !fields.empty()) u.focus(fields.front());
      });
}

// Returns the sections in the order they are shown. The column is not changed here; its id only
// travels through to the redeem card.
std::vector<NodeId> page(Ui& ui, const Json& r, NodeId body) {
  std::vector<NodeId> sections{hero(ui, r), statistics(ui, r), ladder(ui, r)};
  // A known inviter comes before the redeem flag, so a player who already has one isn't offered
  // the code field even if the flag is set. With neither, this place in the page stays empty.
  if (const Json* inviter = reply::object(r, "invitedBy")) {
    sections.push_back(inviter_card(ui, r, *inviter));
  } else if (reply::flag(r, "canRedeem")) {
    sections.push_back(redeem_card(ui, r, body));
  }
  sections.push_back(invites_section(ui, r));
  sections.push_back(fair_play(ui, r));
  return sections;
}

// The shared frame of a block: heading, optional muted subtitle, content. The content's top margin
// of 10 is set here and adds to the column's gap of 4, so callers don't need to space it
// themselves.
NodeId section(Ui& ui, std::string_view title, std::optional<std::string> subtitle, NodeId content) {
  std::vector<NodeId> parts{widgets::text_label(ui, "t-heading", title)};
  if (subtitle) parts.push_back(widgets::text_label(ui, "t-muted", *subtitle, true));
  widgets::set_margin(ui, content, 10, 0, 0, 0);
  parts.push_back(content);
  return ui.vbox(parts, 4);
}

// The value arrives already formatted, so a tile can hold an amount, a ratio such as 3 / 10 or
// plain words.
NodeId stat_tile(Ui& ui, std::string_view caption, std::string_view value, bool with_coin) {
  const NodeId row = ui.hbox({widgets::text_label(ui, "t-title-sm", value)}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  // The row already holds the value, so the coin goes in at index 0 to stand before it.
  if (with_coin) ui.insert_child(row, 0, coin_icon(ui, 18));
  const NodeId tile = ui.vbox({widgets::text_label(ui, "t-muted", caption), row}, 6);
  ui.add_class(tile, "card");
  ui.set_padding(tile, {14, 18, 14, 18});
  // Both settings are needed for the tiles to spread over the row: one asks for the spare width,
  // the other lifts the cap on taking it.
  ui.set_hgrow(tile, dori_ui::layout::kGrowAlways);
  ui.set_max_width(tile, dori_ui::layout::kUnbounded);
  return tile;
}

// Stands in for a picture with the first letter of the name, or a question mark when the name is
// empty.
NodeId initial_avatar(Ui& ui, std::string_view name) {
  const NodeId letter = widgets::text_label(ui, "referral-initial", initial_of(name));
  ui.set_style(letter,
               "-fx-font-family: 'Archivo SemiExpanded'; -fx-font-weight: bold; -fx-font-size: 14px; -fx-text-fill: "
               "-dori-text;");
  const NodeId tile = ui.stack_pane({letter});
  // Minimum, preferred and maximum are the same, so a long name or a narrow row can't squeeze or
  // stretch the square.
  ui.set_min_size(tile, 36, 36);
  ui.set_pref_size(tile, 36, 36);
  ui.set_max_size(tile, 36, 36);
  ui.set_style(tile, "-fx-background-color: -dori-accent-soft; -fx-background-radius: 10;");
  return tile;
}

}  // namespace dori_launcher::screens::store::referral
