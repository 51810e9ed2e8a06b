// The poll editor in the launcher's real window on an X server (run under
// Xvfb): staff open it from the News page, type a question and two answers,
// create the poll and see it on the News page the editor reopens.

#include <gtest/gtest.h>

#include <atomic>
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

const std::string kEmptyFeed = R"({"owner":true,"posts":[],"polls":[]})";
const std::string kWithPoll = R"({"owner":true,"posts":[],"polls":[{"id":"p1","question":"Best biome?",
  "options":[{"text":"Desert","votes":0},{"text":"Taiga","votes":0}],"multi":false,"resultsVisible":false,
  "totalVotes":0,"myVote":[]}]})";

NodeId news_text(Ui& u, const std::string& text) {
  const auto pages = u.children(content_host());
  return pages.empty() ? NodeId{} : find_text(u, pages.back(), text).value_or(NodeId{});
}

// The dialog's text field at that place in tree order (0: the question).
NodeId editor_field(Ui& u, std::size_t at) {
  const auto fields = in_layers_all(u, "TextField");
  return at < fields.size() ? fields[at] : NodeId{};
}

TEST(LivePollEditor, APollCreatedInTheEditorShowsOnNews) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  std::atomic<bool> created{false};
  shell.world().server.route("GET", "/v1/news", [&created](const RecordedRequest&) {
    return Reply::json(created ? kWithPoll : kEmptyFeed);
  });
  shell.world().server.route("POST", "/v1/admin/news/poll", [&created](const RecordedRequest&) {
    created = true;
    return Reply::json(R"({"ok":true})");
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) { app::app()->net()->core->token->set("session-1"); }));
    click_at_rest(wake, window,
                  [](Ui&) { return app::app()->shell_handles().rail->item_for("news").value_or(NodeId{}); });
    click_at_rest(wake, window, [](Ui& u) { return news_text(u, "+  Poll"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, "Ask the community").has_value(); }))
        << "no editor";
    // The question has the focus when the editor opens.
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> { return editor_field(u, 0); });
    xdotool({"type", "--delay", "40", "Best biome?"});
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> { return editor_field(u, 1); });
    xdotool({"type", "--delay", "40", "Desert"});
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> { return editor_field(u, 2); });
    xdotool({"type", "--delay", "40", "Taiga"});
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Create poll"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(news_text(u, "Best biome?")); }))
        << "the poll never showed on News";
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, "Ask the community"); })) << "the editor closed";
    std::vector<dori_core::Json> saved;
    for (const auto& r : shell.world().server.requests()) {
      if (r.path == "/v1/admin/news/poll") saved.push_back(dori_core::Json::parse(r.body));
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["question"], "Best biome?");
    EXPECT_EQ(saved[0]["options"], dori_core::Json::array({"Desert", "Taiga"}));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
