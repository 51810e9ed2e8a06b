// The advent calendar in the launcher's real window on an X server (run
// under Xvfb), on a December day with a calendar from the loopback service:
// it opens by itself once the service connects, Escape closes it and Home's
// button opens it again; today's door opens to a present and its reward.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
namespace advent = screens::advent;

// The calendar on December 12, with door 12 still shut or opened.
dori_core::Json december_state(bool opened) {
  const dori_core::Json coins{{"type", "coins"}, {"amount", 150}, {"name", "150 Coins"}};
  dori_core::Json days = dori_core::Json::array();
  for (int d = 1; d <= 24; ++d) {
    const char* state = d < 12 ? (d % 5 == 3 ? "missed" : "opened") : d > 12 ? "locked" : opened ? "opened" : "today";
    dori_core::Json day{{"day", d}, {"state", state}};
    if (std::string_view(state) == "opened") day["reward"] = coins;
    days.push_back(std::move(day));
  }
  return dori_core::Json{{"running", true}, {"today", 12}, {"year", 2026}, {"openedToday", opened}, {"days", days}};
}

std::string december_calendar() { return december_state(false).dump(); }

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

// The launcher on December 12 with the calendar, a wallet and an empty
// catalogue on the loopback service; the player signs in once it shows.
struct December {
  // December 12, 2026 at noon (local time) when the test began.
  dori::testsupport::WallClockFrom clock{dori::testsupport::local_noon(2026, 12, 12)};
  ProbePort probe;
  LiveShell shell{probe.address()};
  dori::testsupport::FixtureServer& server = shell.world().server;

  December() {
    advent::mark_auto_opened("");
    // A first start earlier in the process (the new user's road) is not this one.
    app::detail::set_first_run(false);
    server.route("GET", "/v1/advent", Reply::json(december_calendar()));
    server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":300,"owned":[]})"));
    server.route("GET", "/v1/store/catalog", Reply::json(R"({"items":[]})"));
  }
  static void sign_in(Ui& u) {
    app::app()->net()->core->token->set("session-1");
    sign_in_steve();
    app::refresh_for_account(app::app(), u, false);
  }
};

// Escape typed into the window; whether the page then went.
bool escape_closes(const dori_ui::app::Wake& wake, const std::string& window) {
  xdotool({"mousemove", "--window", window, "20", "20"});
  xdotool({"key", "Escape"});
  return until_on_ui(wake, page_gone);
}

TEST(LiveAdvent, OpensOnConnectClosesOnEscapeAndOpensFromHome) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  December d;
  auto& server = d.server;
  d.shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      December::sign_in(u);
      // The service session came up.
      screens::social_events::handle(u, "connected", std::nullopt);
    }));
    ASSERT_TRUE(until_on_ui(wake, page_shows)) << "the calendar did not open after \"connected\"";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      return page && u.text(page->status) == "Door 12 is ready. 12 days until Christmas Eve." &&
             u.node(page->grid)->children.size() == 24;
    }));
    ASSERT_TRUE(escape_closes(wake, window)) << "Escape did not close the calendar";
    // Home's button opens it again, however often the service connects.
    click_at_rest(wake, window, [](Ui& u) { return find_text(u, content_host(), "Advent calendar").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, page_shows)) << "Home's button did not open the calendar";
    EXPECT_EQ(server.count("GET", "/v1/advent"), 2u);
    // Closed again: the calendar's guard is the process's.
    EXPECT_TRUE(escape_closes(wake, window));
  });
}

// The node under `root` whose text is `text`, or none.
NodeId text_node(Ui& u, NodeId root, const std::string& text) { return find_text(u, root, text).value_or(NodeId{}); }

TEST(LiveAdvent, TodaysDoorOpensToThePresentAndItsReward) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  December d;
  auto& server = d.server;
  dori_core::Json opened = december_state(true);
  opened["reward"] = {{"type", "coins"}, {"amount", 150}, {"day", 12}, {"name", "150 Coins"}};
  opened["balance"] = 450;
  server.route("POST", "/v1/advent/open", Reply::json(opened.dump()));
  d.shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      December::sign_in(u);
      advent::show_from_home(u, true);
    }));
    ASSERT_TRUE(until_on_ui(wake, page_shows));
    click_at_rest(wake, window, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      for (const NodeId cell : u.children(page->grid)) {
        if (find_text(u, cell, "OPEN")) return cell;
      }
      return NodeId{};
    });
    // The present, once it has dropped in.
    click_at_rest(wake, window, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      const std::vector<NodeId> layers = u.children(page->card);
      if (layers.size() < 4 || !find_text(u, layers.back(), "CLICK THE PRESENT")) return NodeId{};
      return u.children(layers.back())[3];
    });
    click_at_rest(wake, window, [](Ui& u) { return text_node(u, u.children(advent::current_page()->card).back(), "Awesome!"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      return u.children(page->card).size() == 3 && !page->opening &&
             u.text(page->status) == "Door 12 is open. The next one waits for you tomorrow.";
    })) << "the reveal never closed";
    EXPECT_TRUE(on_ui(wake, [](Ui& u) {
      const advent::PagePtr page = advent::current_page();
      for (const NodeId cell : u.children(page->grid)) {
        const auto& tip = u.node(cell)->tooltip;
        if (tip && tip->text && *tip->text == "Door 12: 150 Coins") return;
      }
      ADD_FAILURE() << "door 12 does not stand open with its reward";
    }));
    EXPECT_EQ(server.count("POST", "/v1/advent/open"), 1u);
    EXPECT_TRUE(escape_closes(wake, window));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
