// The Locker's Community cloaks in the launcher's real window on an X
// server (run under Xvfb), driven with xdotool: typing a search sends one
// request after the last key and keeps the field's focus and caret, and a
// right click on a card opens its menu at the pointer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;

std::size_t searches(dori::testsupport::FixtureServer& server, const std::string& query) {
  std::size_t n = 0;
  for (const auto& r : server.requests()) n += r.path == "/v1/cloaks/community" && r.query == query ? 1 : 0;
  return n;
}

TEST(LiveLockerCloaks, TypingSearchesOnceAfterTheLastKeyAndARightClickOpensTheCardsMenu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/cloaks/community",
               dori::testsupport::Reply::json(R"({"cloaks":[{"hash":"aa","capeId":"custom:1","name":"Neon"}]})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      *locker::state() = locker::LockerState{};
      locker::state()->selected_kind = 1;
      locker::state()->cloak_tab = 2;
      app::app()->navigate(u, "locker");
    }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(locker_cell(u, "Neon")); }));
    click_at_rest(wake, window, [](Ui&) { return locker::state()->community_search.value_or(NodeId{}); });
    xdotool({"type", "--window", window, "--delay", "60", "neo"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return searches(server, "limit=96&sort=new&q=neo") == 1; }));
    EXPECT_EQ(searches(server, "limit=96&sort=new&q=n") + searches(server, "limit=96&sort=new&q=ne"), 0u)
        << "no request before the last key";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto field = locker::state()->community_search;
      if (!field || !u.live(*field) || u.text(*field) != "neo") return false;
      const auto* input = u.node(*field)->kind.get<dori_ui::node::TextInputData>();
      return u.focused_node(app::app()->shell_handles().window) == field && input && input->caret == 3;
    })) << "the new field has the focus, the caret after the text";
    EXPECT_EQ(searches(server, "limit=96&sort=new&q=neo"), 1u);

    right_click_menu_at(wake, window, [](Ui& u) { return locker_cell(u, "Neon"); }, {"Wear", "Report"});
    xdotool({"key", "--window", window, "Escape"});
  });
}

}  // namespace
}  // namespace dori_launcher::testing
