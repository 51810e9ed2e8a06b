// The advent calendar in the launcher's real window on an X server (run
// under Xvfb), on a December day with a calendar from the loopback service:
// it opens by itself once the service connects, Escape closes it and Home's
// button opens it again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "dori/clock.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/social_events.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
namespace advent = screens::advent;

// The real clock, except that the calendar reads December 12, 2026 at noon
// (local time) plus whatever time has passed since the test began.
class DecemberClock final : public dori::clock::Source {
 public:
  DecemberClock() : previous_(dori::clock::install(this)) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    shift_ = std::chrono::system_clock::from_time_t(std::mktime(&t)) - std::chrono::system_clock::now();
  }
  ~DecemberClock() override { close(previous_); }
  DecemberClock(const DecemberClock&) = delete;
  DecemberClock& operator=(const DecemberClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override { return d; }
  dori::clock::SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  dori::clock::WallTime wall_now() override { return std::chrono::system_clock::now() + shift_; }

 private:
  std::chrono::system_clock::duration shift_{};
  dori::clock::Source* previous_;
};

std::string december_calendar() {
  dori_core::Json days = dori_core::Json::array();
  for (int d = 1; d <= 24; ++d) {
    dori_core::Json day{{"day", d}, {"state", d < 12 ? (d % 5 == 3 ? "missed" : "opened") : d == 12 ? "today" : "locked"}};
    if (d < 12 && d % 5 != 3) day["reward"] = {{"type", "coins"}, {"amount", 150}, {"name", "150 Coins"}};
    days.push_back(std::move(day));
  }
  return dori_core::Json{{"running", true}, {"today", 12}, {"year", 2026}, {"openedToday", false}, {"days", days}}
      .dump();
}

// Whether the calendar page shows on the window's top layer.
bool page_shows(Ui& u) {
  const advent::PagePtr page = advent::current_page();
  if (!page || !u.live(page->root)) return false;
  const dori_ui::node::Node* root = u.node(page->root);
  return root->parent == app::app()->shell_handles().window_root && root->opacity >= 1;
}

bool page_gone(Ui& u) {
  const advent::PagePtr page = advent::current_page();
  return (!page || !u.live(page->root)) && !advent::guard_set();
}

TEST(LiveAdvent, OpensOnConnectClosesOnEscapeAndOpensFromHome) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  DecemberClock december;
  advent::mark_auto_opened("");
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/advent", Reply::json(december_calendar()));
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":300,"owned":[]})"));
  server.route("GET", "/v1/store/catalog", Reply::json(R"({"items":[]})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::refresh_for_account(app::app(), u, false);
      // The service session came up.
      screens::social_events::handle(u, "connected", std::nullopt);
    }));
    ASSERT_TRUE(until_on_ui(wake, page_shows)) << "the calendar did not open after \"connected\"";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      return page && u.text(page->status) == "Door 12 is ready. 12 days until Christmas Eve." &&
             u.node(page->grid)->children.size() == 24;
    }));
    xdotool({"mousemove", "--window", window, "20", "20"});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, page_gone)) << "Escape did not close the calendar";
    // Home's button opens it again, however often the service connects.
    click_at_rest(wake, window, [](Ui& u) { return find_text(u, content_host(), "Advent calendar").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, page_shows)) << "Home's button did not open the calendar";
    EXPECT_EQ(server.count("GET", "/v1/advent"), 2u);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
