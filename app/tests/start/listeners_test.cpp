// Notifications from other threads reach the window as UI tasks.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dori/launcher/app/listeners.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

int g_handled = 0;

TEST(Listeners, EveryNotificationPostsOneTaskInArrivalOrder) {
  BuiltShell shell;
  g_handled = 0;
  const auto listener = app::posting_listener(
      shell.ui(), [](const app::AppPtr&, dori_ui::ui::Ui&) { ++g_handled; }, "counted");
  std::thread burst([&] {
    for (int i = 0; i < 10; ++i) listener();
  });
  burst.join();
  EXPECT_EQ(g_handled, 0) << "handlers run on the UI thread only";
  ASSERT_TRUE(shell.world.pulse_until([] { return g_handled >= 10; }));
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
  std::thread notifier([&] {
    for (const auto& listener : shell.app->net()->heads->listeners()) (*listener)("someone");
  });
  notifier.join();
  ASSERT_TRUE(shell.world.pulse_until([&] {
    const auto now = shell.ui().children(slot);
    return now.size() == 1 && now.front() != before.front();
  }));
}

}  // namespace
}  // namespace dori_launcher::testing
