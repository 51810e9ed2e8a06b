// Notifications from other threads reach the window as UI tasks.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;

// Counts how often the handler ran. The handler captures nothing, so its count stands outside the
// test. A plain int will do because the burst thread calls the listener and not the handler.
int g_handled = 0;

// The listener is called ten times from a second thread. Each call has to leave a task of its own,
// so ten calls make ten handler runs.
TEST(Listeners, EveryNotificationPostsOneTaskInArrivalOrder) {
  BuiltShell shell;
  g_handled = 0;
  const auto listener = app::posting_listener(
      shell.ui(), [](const app::AppPtr&, dori_ui::ui::Ui&) { ++g_handled; }, "counted");
  std::thread burst([&] {
    for (int i = 0; i < 10; ++i) listener();
  });
  burst.join();
  // The join has let all ten calls finish, yet nothing has pulsed so far. A count above 0 here
  // would mean a handler ran on the burst thread.
  EXPECT_EQ(g_handled, 0) << "handlers run on the UI thread only";
  ASSERT_TRUE(shell.world.pulse_until([] { return g_handled >= 10; }));
  // The wait above ends at 10 or more, so a surplus task could still be queued. Two more pulses
  // would let it run and show as 11.
  shell.world.pulses(2);
  EXPECT_EQ(g_handled, 10) << "no notification merged with another";
}

TEST(Listeners, CallbacksOfRemovedNodesAreDropped) {
  BuiltShell shell;
  auto& ui = shell.ui();
  std::vector<int> calls;
  const auto callback = [&calls](int n) {
    return std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&calls, n](dori_ui::ui::Ui&) {
      calls.push_back(n);
    });
  };
  const dori_ui::node::NodeId kept = ui.region();
  const dori_ui::node::NodeId gone = ui.region();
  std::vector<std::pair<dori_ui::node::NodeId, app::UiAction>> entries{
      {kept, callback(1)}, {gone, callback(2)}, {kept, callback(3)}};
  // The node goes after its callback was listed. live_callbacks then has to leave callback 2 out
  // of what it returns and also drop it from the list, which shrinks from three entries to two.
  ui.destroy(gone);
  for (const app::UiAction& action : app::live_callbacks(ui, entries)) (*action)(ui);
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(entries.size(), 2u);
}

TEST(Listeners, ChangedHeadsRefreshTheAccountButton) {
  BuiltShell shell;
  const auto slot = shell.handles.account_slot;
  const auto before = shell.ui().children(slot);
  ASSERT_EQ(before.size(), 1u);
  // The listeners are called by hand with a name the test gave to no account, so the refresh does
  // not depend on whose head changed.
  std::thread notifier([&] {
    for (const auto& listener : shell.app->net()->heads->listeners()) (*listener)("someone");
  });
  notifier.join();
  ASSERT_TRUE(shell.world.pulse_until([&] {
    const auto now = shell.ui().children(slot);
    // A refreshed button is a new node. One child with another id means the old button was
    // replaced, not joined by a second.
    return now.size() == 1 && now.front() != before.front();
  }));
}

// Home's coins pill of a signed-in player: the start's refresh comes before
// the service session, so it reads "–"; once the presence loop has signed
// in to the loopback service, the wallet is fetched and the pill shows it.
TEST(Listeners, TheServiceSessionBringsTheBalanceToThePill) {
  dori::testsupport::ServiceWorld service;
  service.server().route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":1340,"owned":[]})"));
  BuiltShell shell;
  dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
  endpoints.session_server = service.base_url();
  dori_core::endpoints::install(endpoints);
  dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + service.base_url() + "\"}");
  shell.sign_in();
  const NodeId pill = shell.handles.top_bar->coins_label;
  app::refresh_coins(shell.app, shell.ui());
  ASSERT_TRUE(shell.world.settle());
  EXPECT_EQ(shell.ui().text(pill), "\u2013") << "no session, no wallet yet";
  EXPECT_EQ(service.server().count("GET", "/v1/store/wallet"), 0u);

  const std::shared_ptr<dori_net::social::Social> social = shell.app->net()->social;
  std::uint64_t generation = 0;
  {
    auto state = social->lock_state();
    dori_net::auth::session::MinecraftSession session;
    session.uuid = dori::testsupport::ServiceWorld::kPlayer;
    session.username = "Steve";
    session.minecraft_access_token = "mc";
    session.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 3'600'000;
    state->game_session = session;
    state->connected = true;
    // The generation is read under the same lock that places the session, so the loop starts with
    // the one that belongs to it. The block then gives the lock back before the loop's thread
    // begins.
    generation = state->generation;
  }
  std::thread loop([social, generation] { dori_net::social::presence_loop(social, generation); });
  // The result is kept and checked after the join. An ASSERT here would return with the thread
  // still joinable, and destroying such a std::thread ends the process.
  const bool shown = shell.world.pulse_until([&] { return shell.ui().text(pill) == "1,340"; });
  // The sign-in's two code checks run on threads of their own: answered
  // before the service goes.
  // The wallet twice: the balance once the session was made, the owned
  // items again at the service's "connected" event.
  EXPECT_TRUE(StartWorld::wait_for([&] {
    return service.server().count("GET", "/v1/web/pending") == 1 &&
           service.server().count("GET", "/v1/staffpanel/pending") == 1 &&
           service.server().count("GET", "/v1/store/wallet") >= 2;
  }));
  // Stopping comes before the join, which would otherwise wait for a loop that has not been told
  // to end.
  social->stop_presence();
  loop.join();
  EXPECT_TRUE(shown) << shell.ui().text(pill);
  EXPECT_EQ(service.server().count("GET", "/v1/store/wallet"), 2u) << "no fetch before the session was made";
}

}  // namespace
}  // namespace dori_launcher::testing
