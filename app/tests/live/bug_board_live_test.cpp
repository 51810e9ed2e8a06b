// The bug-report board in the launcher's real window on an X server (run
// under Xvfb): staff open it from the News page, click a report, change
// its status in the detail pane and see the list load again without it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;

// Both the list route and the details route answer from this one text. Only the list route
// rewrites the status, so the details keep saying "seen" even after the change has been posted.
const std::string kReport = R"({"id":"r1","kind":"crash","status":"seen","title":"Crash on world load","createdAt":1741348800000})";

// Searches only the last child of the content host, so text on a page before it is not matched.
// With no page or no match it gives an empty NodeId, which the final wait tests through u.live.
NodeId on_board(Ui& u, const std::string& text) {
  const auto pages = u.children(content_host());
  return pages.empty() ? NodeId{} : find_text(u, pages.back(), text).value_or(NodeId{});
}

TEST(LiveBugBoard, AStatusChangedInTheDetailsReloadsTheList) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  // The POST handler sets this, while the list handler and the test body read it. Being atomic, it
  // holds whichever threads they run on.
  std::atomic<bool> fixed{false};
  shell.world().server.route("GET", "/v1/news", Reply::json(R"({"owner":true,"posts":[],"polls":[]})"));
  // The report stays in the reply after the change, now with status "fixed". This route never
  // serves an empty list, so "Nothing here." depends on the page leaving that report out.
  shell.world().server.route("GET", "/v1/admin/reports", [&fixed](const RecordedRequest&) {
    dori_core::Json report = dori_core::Json::parse(kReport);
    if (fixed) report["status"] = "fixed";
    return Reply::json(dori_core::Json{{"reports", dori_core::Json::array({report})}}.dump());
  });
  shell.world().server.route("GET", "/v1/admin/reports/get", Reply::json(kReport));
  // Any posted status gets the same empty reply, but only "fixed" flips the flag, so a wrong
  // choice in the combo box leaves the list as it was.
  shell.world().server.route("POST", "/v1/admin/reports/status", [&fixed](const RecordedRequest& r) {
    if (dori_core::Json::parse(r.body)["status"] == "fixed") fixed = true;
    return Reply::json("{}");
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) { app::app()->net()->core->token->set("session-1"); }));
    click_at_rest(wake, window,
                  [](Ui&) { return app::app()->shell_handles().rail->item_for("news").value_or(NodeId{}); });
    click_at_rest(wake, window, [](Ui& u) { return on_board(u, "Bug reports"); });
    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      const auto rows = pages.empty() ? std::vector<NodeId>{} : u.lookup_all(pages.back(), ".report-row");
      return rows.empty() ? NodeId{} : rows.front();
    });
    // The search goes through the detail pane first, so a combo box elsewhere on the page cannot
    // be taken for the status one.
    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      const auto details = pages.empty() ? std::vector<NodeId>{} : u.lookup_all(pages.back(), ".report-detail");
      const auto boxes = details.empty() ? std::vector<NodeId>{} : u.lookup_all(details.front(), ".combo-box");
      return boxes.empty() ? NodeId{} : boxes.front();
    });
    // The open choices are looked for in the window's layers, not with on_board, which sees only
    // the page's own tree.
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "fixed"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(on_board(u, "Nothing here.")); }))
        << "the list never loaded again without the fixed report";
    EXPECT_TRUE(fixed);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
