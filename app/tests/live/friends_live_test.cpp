// The Friends page in its real window on an X server (run under Xvfb),
// driven with xdotool against the loopback service: the rail opens the
// page, a click on a friend's row opens the chat drawer, "hi" and Enter send
// one message, Escape closes the drawer, and three clicks on "Unfriend" send
// one request.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/ui/event/routing.hpp"
#include "live/live_shell.hpp"
#include "live/signed_in.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::ServiceWorld;

constexpr const char* kAspen = "pppppppppppppppppppppppppppppp01";

std::vector<RecordedRequest> sent(const ServiceWorld& service, const std::string& path) {
  std::vector<RecordedRequest> out;
  for (auto& request : const_cast<ServiceWorld&>(service).server().requests()) {
    if (request.path == path) out.push_back(std::move(request));
  }
  return out;
}

NodeId content(Ui&) { return app::app()->shell_handles().content_host; }

// The friend row of Aspen once the page shows it, at rest.
std::optional<NodeId> aspen_row(Ui& u) {
  if (finite_motion_under(u, app::app()->shell_handles().window_root)) return std::nullopt;
  for (const NodeId row : u.lookup_all(content(u), ".friend-row")) {
    if (screens::social::friends::row_friend(u, row) == std::string(kAspen)) return row;
  }
  return std::nullopt;
}

bool drawer_open(Ui& u) { return !u.lookup_all(content(u), ".chat-drawer").empty(); }

TEST(LiveFriends, TheRailOpensFriendsAndTheChatSendsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  ServiceWorld service;
  dori::testsupport::write_file(shell.world().home.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + service.base_url() + "\"}");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) {
      sign_in_to_service({online_friend(kAspen, "Aspen", dori_net::social::Activity{"launcher", std::nullopt})});
    }));

    // The rail's Friends item.
    NodeId item;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { item = *app::app()->shell_handles().rail->item_for("friends"); }));
    click(wake, window, item);
    std::optional<NodeId> row;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      row = aspen_row(u);
      return row.has_value();
    })) << "the page never showed the friend";

    // A click on the row opens the drawer; the input takes the focus.
    click(wake, window, *row);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (!drawer_open(u) || finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const std::optional<NodeId> focus = u.focused_node(app::app()->shell_handles().window);
      const NodeId drawer = u.lookup_all(content(u), ".chat-drawer").front();
      return focus && u.node(*focus)->type_name == "TextField" &&
             dori_ui::event::is_ancestor_or_self(u, drawer, *focus);
    })) << "no drawer with a focused message input";

    xdotool({"type", "--delay", "40", "hi"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return !sent(service, "/v1/social/message").empty(); }))
        << "no message sent";
    const std::vector<RecordedRequest> messages = sent(service, "/v1/social/message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(dori_core::Json::parse(messages[0].body), (dori_core::Json{{"to", kAspen}, {"text", "hi"}}));

    // Escape closes the drawer.
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !drawer_open(u); })) << "Escape left the drawer open";

    // Three clicks on Unfriend: armed, confirmed, armed again: one request.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      row = aspen_row(u);
      return row.has_value();
    }));
    click(wake, window, *row);
    std::optional<NodeId> unfriend;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      unfriend = find_text(u, content(u), "Unfriend");
      return unfriend.has_value();
    }));
    for (int i = 0; i < 3; ++i) click(wake, window, *unfriend);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return !sent(service, "/v1/social/unfriend").empty(); }))
        << "no unfriend request";
    // The answer is in and the page rendered once more; still one request.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content(u), "Removed Aspen").has_value(); }));
    EXPECT_EQ(sent(service, "/v1/social/unfriend").size(), 1u);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
