// A store item page in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: the kill-effect page, opened through its own
// entry point, runs its card while shown and stops it once the page is left;
// "Play with sound" restarts the effect; the main button buys (Buying...,
// then the toast) and a name typed into the gift prompt is sent with Enter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dori/core/data/kill_fx.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/render_gate.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

NodeId item_page_shown(Ui& u) {
  const auto pages = u.children(content_host());
  return pages.empty() ? NodeId{} : pages.back();
}

std::shared_ptr<dori_ui::aura_fx::KillFxCard> item_page_card(Ui& u) {
  const NodeId page = item_page_shown(u);
  if (!u.live(page)) return nullptr;
  const auto stages = u.lookup_all(page, ".cape-stage");
  if (stages.empty() || u.children(stages[0]).empty()) return nullptr;
  return u.data_of<dori_ui::aura_fx::KillFxCard>(u.children(stages[0]).front());
}

std::optional<NodeId> item_page_text(Ui& u, const std::string& text) {
  const NodeId page = item_page_shown(u);
  return u.live(page) ? find_text(u, page, text) : std::nullopt;
}

bool item_page_toasted(Ui& ui, const std::string& text) {
  const NodeId root = ui.windows()[app::app()->shell_handles().window].root;
  for (const NodeId toast : ui.lookup_all(root, ".toast")) {
    if (find_text(ui, toast, text)) return true;
  }
  return false;
}

TEST(LiveItemPage, TheKillEffectCardRunsWhileShownAndTheCardBuysAndGifts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":[]})"));
  server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
  server.route("POST", "/v1/store/buy", Reply::json(R"({"balance":3200,"owned":["killfx_phoenix"]})"));
  server.route("POST", "/v1/store/gift", Reply::json(R"({"ok":true,"balance":1400})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::optional<dori_core::Env> env;
    std::shared_ptr<dori_net::social::store::StoreState> store;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      env = app::app()->env();
      store = app::app()->net()->store;
      store->change_fields([](dori_net::social::store::StoreState::Fields& f) {
        f.balance = 5000;
        f.wallet_loaded = true;
      });
    }));
    // The catalogue and the wishlist file are read off the UI thread.
    auto effect = dori_core::data::kill_fx::find(*env, "phoenix");
    ASSERT_TRUE(effect);
    effect->in_store = true;
    (void)dori_net::social::wishlist::load(*store);
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      // The player is at the window (the card draws only while it is in
      // use), whatever input an earlier test of this process gave.
      dori_ui::render_gate::open(u);
      screens::store::item_pages::show_kill_fx(app::app(), u, *effect);
    }));
    std::optional<std::uint64_t> first;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto card = item_page_card(u);
      if (!card || !card->previous_ns) return false;
      if (!first) first = card->previous_ns;
      return *card->previous_ns > *first && card->effect;
    })) << "the card never drew in the window";

    click_at_rest(wake, window, [](Ui& u) { return item_page_text(u, "Play with sound").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto card = item_page_card(u);
      return card && !*card->spec.restart && !*card->spec.sound && card->effect && card->effect->time < 0.5f;
    })) << "the press did not restart the effect";

    click_at_rest(wake, window, [](Ui& u) { return item_page_text(u, "Buy for 1,800").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return item_page_toasted(u, "It's yours - added to your Locker and equipped");
    })) << "the purchase never toasted";

    click_at_rest(wake, window, [](Ui& u) { return item_page_text(u, "Gift").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const NodeId page = item_page_shown(u);
      const auto fields = u.lookup_all(page, "TextField");
      return !fields.empty() && u.focused_node(app::app()->shell_handles().window) == fields[0];
    })) << "the gift prompt never took the focus";
    xdotool({"type", "--delay", "40", "Alex"});
    xdotool({"key", "--window", window, "Return"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return item_page_toasted(u, "Gift sent to Alex"); })) << "no gift toast";

    // Leaving the page ends the card's loop with its node.
    std::weak_ptr<dori_ui::aura_fx::KillFxCard> left;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      left = item_page_card(u);
      app::app()->navigate(u, "home");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return left.expired(); })) << "the card outlived its page";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
