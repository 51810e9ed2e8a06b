// The store's surfaces answered with a bare code word of the service: the
// player reads a sentence wherever the failure shows. A signed-in player in
// the main window's shell, headless at 1240 x 790, with the launcher's own
// service on the loopback fixture server.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dori/testsupport/player_text.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/coin_packs_fixture.hpp"
#include "start/item_page_fixture.hpp"

namespace dori_launcher::testing {
namespace {

// Opens a page of the shell by name and waits for its loads and motion.
NodeId open_named(ItemWorld& w, const std::string& name) {
  w.shell.app->navigate(w.ui(), name);
  EXPECT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  return w.shell.shown_page();
}

// Types into the field and presses the button that shows `press`, both
// under `root`, and waits for the reply.
void type_and_press(ItemWorld& w, NodeId root, const std::string& text, const std::string& press) {
  w.ui().set_input_text(w.ui().lookup_all(root, "TextField").at(0), text);
  const std::optional<NodeId> button = w.shell.find_text(root, press);
  ASSERT_TRUE(button) << press;
  w.ui().fire_action(*button);
  w.settle();
}

TEST(StoreFailures, ACodeWordFromTheServiceReadsAsASentence) {
  const struct {
    const char* what;
    const char* method;
    const char* path;
    std::function<void(ItemWorld&)> act;
    const char* shown;
  } cases[] = {
      {"gift", "POST", "/v1/store/gift",
       [](ItemWorld& w) {
         w.open();
         w.ui().fire_action(w.gift_button());
         w.settle();
         type_and_press(w, w.card(), "Steve", "Send gift");
       },
       "The Dori server turned that down"},
      {"redeem", "POST", "/v1/referral/redeem",
       [](ItemWorld& w) {
         const NodeId page = open_named(w, "referrals");
         type_and_press(w, w.ui().lookup_all(page, ".referral-redeem").at(0), "FRIEND1", "Redeem");
       },
       "No player has that code"},
      {"partner code", "GET", "/v1/store/code",
       [](ItemWorld& w) { type_and_press(w, open_named(w, "coins"), "ALPHA", "Apply"); }, "That code doesn't exist"},
      {"checkout", "POST", "/v1/store/checkout",
       [](ItemWorld& w) {
         const NodeId page = open_named(w, "coins");
         w.ui().fire_action(w.ui().children(w.ui().lookup_all(page, ".coins-pack").at(0)).back());
         w.settle();
       },
       "The Dori server turned that down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItemWorld w;
    w.server().route("GET", "/v1/store/catalog", Reply::json(twelve_packs()));
    w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":[]})"));
    w.server().route("GET", "/v1/rewards", Reply::json("{}"));
    w.server().route("GET", "/v1/referral", Reply::json(R"({"code":"DORI-7K2","canRedeem":true})"));
    w.server().route(c.method, c.path, Reply::json(R"({"error":"not_found"})", 404));
    c.act(w);
    EXPECT_EQ(w.server().count(c.method, c.path), 1u);
    EXPECT_TRUE(w.shell.find_text(w.shell.handles.window_root, c.shown));
    for (const std::string& t : w.shell.texts()) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
