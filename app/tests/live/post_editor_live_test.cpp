// The post editor in the launcher's real window on an X server (run under
// Xvfb): staff open it from the News page, write a title, publish, and see
// the stored post on its page with Edit and Delete.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;

NodeId on_page(Ui& u, const std::string& text) {
  const auto pages = u.children(content_host());
  return pages.empty() ? NodeId{} : find_text(u, pages.back(), text).value_or(NodeId{});
}

TEST(LivePostEditor, APostWrittenAndPublishedOpensOnItsPage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/news", Reply::json(R"({"owner":true,"posts":[],"polls":[]})"));
  // The service stores what it was sent, with an id and a time.
  shell.world().server.route("POST", "/v1/admin/news/post", [](const RecordedRequest& r) {
    dori_core::Json stored = dori_core::Json::parse(r.body);
    stored["id"] = "n1";
    stored["publishedAt"] = 1741348800000;
    return Reply::json(stored.dump());
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) { app::app()->net()->core->token->set("session-1"); }));
    click_at_rest(wake, window,
                  [](Ui&) { return app::app()->shell_handles().rail->item_for("news").value_or(NodeId{}); });
    click_at_rest(wake, window, [](Ui& u) { return on_page(u, "+  New post"); });
    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      if (pages.empty() || !find_text(u, pages.back(), "New post")) return NodeId{};
      const auto fields = u.lookup_all(pages.back(), "TextField");
      return fields.empty() ? NodeId{} : fields.front();
    });
    xdotool({"type", "--delay", "40", "Live from the window"});
    click_at_rest(wake, window, [](Ui& u) { return on_page(u, "Publish"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.live(on_page(u, "Delete")) && u.live(on_page(u, "Edit")) && !u.live(on_page(u, "LIVE PREVIEW"));
    })) << "the post page never showed";
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(on_page(u, "Live from the window")); }));
    std::vector<dori_core::Json> saved;
    for (const auto& r : shell.world().server.requests()) {
      if (r.path == "/v1/admin/news/post") saved.push_back(dori_core::Json::parse(r.body));
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["title"], "Live from the window");
    EXPECT_EQ(saved[0]["published"], true);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
