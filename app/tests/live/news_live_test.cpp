// The News page in the launcher's real window on an X server (run under
// Xvfb): opened from the rail it shows the cached cards, a click on a
// poll's answer votes, a card opens its post and Back returns to News.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// The same text is written to the cache file and served as the feed, so the late reply brings the
// content the cached cards already show. The poll starts at 3 and 1 votes, 4 in total, with no
// vote of the player's own.
const std::string kFeed = R"({"owner":false,"posts":[
  {"id":"a","title":"The spring drop is live","summary":"Twelve new capes.","tag":"Update","published":true,"publishedAt":1741348800000},
  {"id":"b","title":"Vote on what comes next","summary":"The poll is open.","tag":"Community","published":true,"publishedAt":1741248800000}],
 "polls":[{"id":"p1","question":"Which map do you play most?","options":[{"text":"Islands","votes":3},{"text":"Caves","votes":1}],
  "multi":false,"resultsVisible":false,"totalVotes":4,"myVote":[]}]})";
// The vote's reply differs from the feed in what the test looks for: `myVote` holds 1, the
// zero-based index of "Caves", and 2 of its 5 votes give the 40% on the card.
const std::string kVoted = R"({"id":"p1","question":"Which map do you play most?","options":[{"text":"Islands","votes":3},
  {"text":"Caves","votes":2}],"multi":false,"resultsVisible":true,"totalVotes":5,"myVote":[1]})";

// Looks only under the content host's last child, which the test takes as the current page. With
// no page or no such text it gives an empty id, so callers check it with `live`.
NodeId shown(Ui& u, const std::string& text) {
  const auto pages = u.children(content_host());
  return pages.empty() ? NodeId{} : find_text(u, pages.back(), text).value_or(NodeId{});
}

TEST(LiveNews, TheRailOpensTheCachedCardsAVoteGoesAndACardOpensItsPost) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  // The cache has to be in place before the rail click opens the page.
  dori::testsupport::write_file(shell.world().home.data_dir() / "cache/news.json", kFeed);
  // The service is slow to answer the feed: the cached cards show first.
  Reply slow = Reply::json(kFeed);
  slow.delay = std::chrono::milliseconds(1500);
  shell.world().server.route("GET", "/v1/news", slow);
  shell.world().server.route("POST", "/v1/news/vote", Reply::json(kVoted));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) { app::app()->net()->core->token->set("session-1"); }));
    click_at_rest(wake, window,
                  [](Ui&) { return app::app()->shell_handles().rail->item_for("news").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(shown(u, "Vote on what comes next")); }))
        << "no cards";
    click_at_rest(wake, window, [](Ui& u) { return shown(u, "Caves"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      // Both texts must be there in the same look: the tick marks the chosen answer, and the
      // percentage comes from the new counts (2 / 5).
      return u.live(shown(u, "✓  Caves")) && u.live(shown(u, "40%"));
    })) << "the vote's reply never filled the card";
    click_at_rest(wake, window, [](Ui& u) {
      const NodeId title = shown(u, "Vote on what comes next");
      if (!u.live(title)) return NodeId{};
      // The card's title in the posts section, below the carousel's slide.
      const auto cards = u.lookup_all(u.children(content_host()).back(), ".news-card");
      for (const NodeId card : cards) {
        if (find_text(u, card, "Vote on what comes next")) {
          // The pointer clicks at a real place in the window, so the card is scrolled into view
          // before its id is handed over.
          scroll_to(u, card);
          return card;
        }
      }
      return NodeId{};
    });
    // The summary is part of the feed too, so finding it does not tell the post from the list. The
    // page must also have no `.news-card` left.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(shown(u, "The poll is open.")) &&
                                                      u.lookup_all(u.children(content_host()).back(), ".news-card").empty(); }))
        << "the post never opened";
    click_at_rest(wake, window, [](Ui& u) {
      const auto backs = u.lookup_all(u.children(content_host()).back(), ".back-arrow");
      return backs.empty() ? NodeId{} : backs.front();
    });
    // The question belongs to the poll and not to the post just opened, so seeing it means the
    // list is back.
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(shown(u, "Which map do you play most?")); }))
        << "Back never showed News";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
