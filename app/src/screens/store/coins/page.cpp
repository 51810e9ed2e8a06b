// The coins page: opening, the page frame with the hero card and the invite
// card, and the small actions it attaches.

#include "dori/launcher/screens/store/coins/page.hpp"

#include <memory>
#include <string>

#include "dori/launcher/screens/store/coins/free.hpp"
#include "dori/launcher/screens/store/coins/load.hpp"
#include "dori/launcher/screens/store/coins/owner.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
using app::NodeId;

void open_page(Ui& ui, const std::string& name) { app::app()->navigate(ui, name); }

NodeId header(Ui& ui, const std::vector<NodeId>& labels) {
  const NodeId row = ui.hbox(labels, 12);
  ui.set_alignment(row, dori_ui::css::Pos::BaselineLeft);
  return row;
}

// Takes the page name by value, because the click handler keeps a copy that must outlast this
// call.
NodeId icon_button(Ui& ui, std::string_view text, std::string_view cls, std::string_view icon, std::string_view colour,
                   std::string page_name) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), 15, 1.9));
  widgets::on_action(ui, button, [page_name](Ui& u) { open_page(u, page_name); });
  return button;
}

// False as well when there is no network or no store, so the owner tools stay hidden then.
bool owner() {
  const app::AppPtr app = app::app();
  return app->net() && app->net()->store && dori_net::social::store::is_owner(*app->net()->store);
}

// Shows 0 when there is no store and also for a negative balance, so the hero card never displays
// a debt.
std::int32_t shown_balance() {
  const app::AppPtr app = app::app();
  if (!app->net() || !app->net()->store) return 0;
  const std::int32_t balance = dori_net::social::store::balance(*app->net()->store);
  return balance >= 1 ? balance : 0;
}

// Builds the top card with the balance as the store holds it at this moment. The number is plain
// text, so a later change shows only after the page is rebuilt.
NodeId hero(Ui& ui, const std::optional<NodeId>& code) {
  const NodeId balance = widgets::text_label(ui, "t-display", format_thousands(shown_balance()));
  ui.set_style(balance, "-fx-text-fill: -dori-gold;");
  const NodeId balance_row = ui.hbox({widgets::coin_picture(ui, 44), balance}, 14);
  ui.set_alignment(balance_row, dori_ui::css::Pos::CenterLeft);
  const NodeId buttons =
      ui.hbox({icon_button(ui, "Browse the Store", "primary-button", "store", "#FFFFFF", "store-featured"),
               icon_button(ui, "Invite friends", "ghost-button", "gift", "#F7C04A", "referrals")},
              10);
  widgets::set_margin(ui, buttons, 8, 0, 0, 0);
  const NodeId card = ui.vbox({widgets::text_label(ui, "t-overline", "DORI COINS"), balance_row,
                               widgets::text_label(ui, "t-body",
                                                   "Spend them on wings, cloaks, auras and bundles. Earn more for "
                                                   "free every day.",
                                                   true),
                               buttons},
                              10);
  ui.add_class(card, "card");
  ui.add_class(card, "coins-hero");
  ui.set_padding(card, {26, 30, 26, 30});
  ui.set_style(card,
               "-fx-background-color: radial-gradient(center 85% 20%, radius 65%, rgba(247,192,74,0.10) 0%, "
               "transparent 100%), -dori-glass-tint; -fx-border-color: rgba(247,192,74,0.22);");
  if (code) {
    const NodeId block = ui.vbox({widgets::classed_label(ui, {"label", "aside-title"}, "CREATOR OR PARTNER CODE"), *code}, 8);
    // `kept_of` in load.cpp finds the code field through this class; under another name, typed
    // codes and focus would be lost on a reload.
    ui.add_class(block, "coins-code");
    ui.insert_child(card, Ui::kEnd, block);
  }
  return card;
}

// The "Free every day" card for a signed-in player, else the invitation.
NodeId free_column(Ui& ui, const std::optional<Json>& rewards, NodeId status, const app::UiAction& reload) {
  // Rewards are absent when `load_work` found them not offered; a failed rewards request never
  // gets here, as it ends the whole load.
  if (rewards) return free_coins(ui, *rewards, status, reload);
  return widgets::text_label(ui, "t-muted", "Sign in to earn free coins.", true);
}

}  // namespace

// Sets the visibility once for the current text and again on each text change, so code that writes
// to the label need not show or hide it.
void hide_when_empty(Ui& ui, NodeId label) {
  ui.set_visible(label, !ui.text(label).empty());
  ui.on(label, dori_ui::event::kTextChanged, [](Ui& u, NodeId n) { u.set_visible(n, !u.text(n).empty()); });
}

void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  // The skeleton fills the host until the first load replaces it. A reload calls `load` alone, so
  // the old page stays visible until the new one is ready.
  const NodeId host = ui.stack_pane({skeleton::tiles(ui, 6, 220, 200)});
  ui.add_class(host, "coins-host");
  load(ui, host);
  app->set_content(ui, host);
  shell::nav_rail::set_active(app, ui, "store");
}

NodeId side_card(Ui& ui, std::string_view icon, std::string_view colour, std::string_view title,
                 std::string_view body, std::string_view button, std::string_view page_name) {
  const NodeId box = ui.stack_pane({ui.icon(icon, dori_ui::color::Color::parse(colour), 20, 1.9)});
  dori_ui::layout::set_fixed_size(ui, box, 42, 42);
  // Appends two hex digits as alpha: "#F7C04A" becomes "#F7C04A22", about 13% opaque. `colour`
  // must therefore be in the six-digit form.
  ui.set_style(box, "-fx-background-color: " + std::string(colour) + "22; -fx-background-radius: 12;");
  const NodeId go = ui.button(button);
  ui.add_class(go, "ghost-button");
  ui.add_class(go, "button-sm");
  // An owned copy, because both handlers below run after the caller's string view may have
  // expired.
  const std::string name(page_name);
  widgets::on_action(ui, go, [name](Ui& u) { open_page(u, name); });
  const NodeId card = ui.vbox({box, widgets::text_label(ui, "t-heading", title),
                               widgets::text_label(ui, "t-muted", body, true), go},
                              10);
  ui.add_class(card, "card");
  ui.add_class(card, "card-hover");
  ui.set_padding(card, {18, 18, 18, 18});
  ui.set_max_width(card, dori_ui::layout::kUnbounded);
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked, [name, card](Ui& u, dori_ui::event::InputEvent& e) {
    // Clicks on the button also reach the card's handler. They are skipped here because the button
    // has its own action, and the page would otherwise open twice.
    if (!widgets::inside_button(u, e.target, card)) open_page(u, name);
  });
  return card;
}

// Builds the page and returns it without placing it; `load` does the swap. `host` is used only by
// the reload action.
NodeId page(Ui& ui, const Json& catalog, const std::optional<Json>& rewards, NodeId host) {
  // Shared by the checkout, the free coins and the owner tools. It captures the host and not the
  // page, since the page it was made for is itself replaced by the reload.
  const app::UiAction reload = std::make_shared<const std::function<void(Ui&)>>([host](Ui& u) { load(u, host); });
  const NodeId status = widgets::text_label(ui, "t-strong", "", true);
  // `kept_of` looks for this class to carry the last message over to the rebuilt page.
  ui.add_class(status, "coins-status");
  hide_when_empty(ui, status);

  // Has to run before `hero`, although the packs stand below it, because the code row made here
  // goes into the hero card.
  const auto [section, code] = packs(ui, catalog, status, reload);
  const NodeId buy_column =
      ui.vbox({header(ui, {widgets::text_label(ui, "t-title-sm", "Buy coins"),
                           widgets::text_label(ui, "t-muted", "One-time packs, no subscription")}),
               section},
              14);
  const NodeId hero_card = hero(ui, code);

  const NodeId invite = side_card(ui, "gift", "#F7C04A", "Invite friends",
                                  "Up to 500 coins for each friend who plays 2 hours. They get 300 too.",
                                  "Get your code", "referrals");
  ui.set_hgrow(invite, dori_ui::layout::kGrowAlways);
  const NodeId earn_column =
      ui.vbox({header(ui, {widgets::text_label(ui, "t-title-sm", "More ways to earn")}), ui.hbox({invite}, 14)}, 14);

  const NodeId left = ui.vbox({hero_card, buy_column, earn_column}, 28);
  // Decided on each build, so a reload adds or drops the tools if the owner status has changed.
  if (owner()) ui.insert_child(left, Ui::kEnd, owner_tools(ui, reload));
  ui.set_hgrow(left, dori_ui::layout::kGrowAlways);

  const NodeId right_inner =
      ui.vbox({header(ui, {widgets::text_label(ui, "t-title-sm", "Free every day")}), free_column(ui, rewards, status, reload)}, 14);
  const NodeId right = ui.vbox({right_inner}, 12);
  // The right column stays between 340 and 380 px wide, and the left one takes the remaining
  // width.
  ui.set_min_width(right, 340);
  ui.set_max_width(right, 380);

  const NodeId content = ui.vbox({status, ui.hbox({left, right}, 28)}, 18);
  ui.set_padding(content, {4, 24, 28, 4});

  // `kept_of` takes a host without this name for a first build, and would then move the focus to
  // the code field on every reload.
  return widgets::scrolling_page(ui, content, "coins-page");
}

}  // namespace dori_launcher::screens::store::coins
