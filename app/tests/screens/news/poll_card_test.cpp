// The poll card without the service: which of answer buttons and result
// bars, the Vote button and the thanks line a fill shows by the poll's
// state and the viewer, the meta line's status on a fake wall clock, the
// sample poll's shares and the answers' picking.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/heap_in_use.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "installed_app.hpp"
#include "screens/news/news_ui/news_stage.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::news::view {
namespace {

using dori_ui::ui::Ui;

// The sample poll of the service's tour feed.
Json sample_poll() {
  return Json::parse(R"({"id":"p1","question":"What should we add next?","description":"Pick up to two.","options":[
      {"text":"Minimap","votes":182},{"text":"Replay recording","votes":96},{"text":"Chat translation","votes":41}],
      "multi":true,"closesAt":0,"closed":false,"resultsVisible":true,"totalVotes":260,"myVote":[0]})");
}

struct PollWorld {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path()};
  Ui ui;
  testing::NewsStage stage{ui, 460, 600};
  NodeId card;

  PollWorld() { news_ui::forget_pictures(); }
  // A fresh card filled with the poll, laid out.
  NodeId fill(const Json& poll, bool staff = false) {
    card = ui.vbox({}, 12);
    ui.add_class(card, "poll-card");
    fill_poll(app::app(), ui, card, poll, staff, false);
    stage.show(card);
    return card;
  }
  std::vector<NodeId> parts() { return ui.children(card); }
  NodeId answers() {
    for (const NodeId p : parts()) {
      if (ui.node(p)->type_name == "VBox") return p;
    }
    return {};
  }
  std::string meta() { return ui.text(ui.children(parts().front()).at(1)); }
  std::string message() { return ui.text(parts().back()); }
  // The Vote button's text; empty without one.
  std::string vote_button() {
    for (const NodeId p : parts()) {
      if (ui.has_class(p, "primary-button")) return ui.text(p);
    }
    return "";
  }
  bool results() {
    const auto rows = ui.children(answers());
    return !rows.empty() && ui.has_class(rows.front(), "poll-bar");
  }
};

TEST(PollCard, ModeVoteButtonAndThanksByStateAndViewer) {
  const char* thanks = "Thanks for voting! Click an answer to change your vote.";
  const struct {
    const char* name;
    bool multi, closed, staff, voted, visible;
    bool results;
    const char* button;  // "" none
    const char* message;
  } cases[] = {
      {"multi, voted, results allowed", true, false, false, true, true, true, "", thanks},
      {"multi, not voted", true, false, false, false, true, false, "Vote", ""},
      {"multi, staff sees results", true, false, true, false, true, true, "", ""},
      {"multi, closed with results", true, true, false, false, true, true, "", ""},
      {"multi, closed without results", true, true, false, false, false, false, "", ""},
      {"multi, voted, results held back", true, false, false, true, false, false, "Update vote", ""},
      {"multi, staff without results", true, false, true, false, false, false, "", ""},
      {"single, voted", false, false, false, true, true, true, "", thanks},
      {"single, not voted", false, false, false, false, true, false, "", ""},
      {"single, staff voted", false, false, true, true, true, true, "", ""},
      {"single, closed, voted", false, true, false, true, true, true, "", ""},
  };
  PollWorld w;
  for (const auto& c : cases) {
    Json poll = sample_poll();
    poll["multi"] = c.multi;
    poll["closed"] = c.closed;
    poll["resultsVisible"] = c.visible;
    poll["myVote"] = c.voted ? Json::array({1}) : Json::array();
    w.fill(poll, c.staff);
    EXPECT_EQ(w.results(), c.results) << c.name;
    EXPECT_EQ(w.vote_button(), c.button) << c.name;
    EXPECT_EQ(w.message(), c.message) << c.name;
    const NodeId head = w.parts().front();
    EXPECT_EQ(w.ui.children(head).size(), c.staff ? 4u : 2u) << c.name << ": Edit for staff";
    EXPECT_EQ(w.ui.text(w.ui.children(head).at(0)), c.closed ? "ENDED" : "POLL") << c.name;
    EXPECT_TRUE(w.ui.has_class(w.ui.children(head).at(0), c.closed ? "poll-badge-closed" : "poll-badge-open"));
    if (c.results) continue;
    for (const NodeId answer : w.ui.children(w.answers())) {
      EXPECT_EQ(w.ui.node(answer)->disabled, c.closed) << c.name;
    }
    if (c.voted) {
      EXPECT_TRUE(w.ui.has_class(w.ui.children(w.answers()).at(1), "poll-option-picked")) << c.name;
      EXPECT_TRUE(w.ui.has_class(w.ui.children(w.answers()).at(0), "poll-option")) << c.name;
    }
  }
}

TEST(PollCard, StatusTextsOnTheWallClock) {
  constexpr std::int64_t kNow = 1'750'000'000'000;
  constexpr std::int64_t kMin = 60'000, kHour = 60 * kMin;
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNow)));
  const struct {
    Json poll;
    const char* status;
  } cases[] = {
      {Json{{"closed", true}, {"closesAt", kNow + kHour}}, "Final results"},
      {Json{{"closesAt", 0}}, "Pick one"},
      {Json{{"multi", true}, {"closesAt", -5}}, "Pick one or more"},
      {Json{{"closesAt", kNow - 1}}, "Ends soon"},
      {Json{{"closesAt", kNow}}, "Ends soon"},
      {Json{{"closesAt", kNow + 30'000}}, "Ends in 1 min"},
      {Json{{"closesAt", kNow + kHour - 1000}}, "Ends in 59 min"},
      {Json{{"closesAt", kNow + kHour}}, "Ends in 1 h"},
      {Json{{"closesAt", kNow + 47 * kHour + 59 * kMin}}, "Ends in 47 h"},
      {Json{{"closesAt", kNow + 48 * kHour}}, "Ends in 2 days"},
      {Json{{"closesAt", 1.0e15}}, "Pick one"},
  };
  PollWorld w;
  for (const auto& c : cases) {
    w.fill(c.poll);
    EXPECT_EQ(w.meta(), c.status) << c.poll.dump();
  }
  Json counted = sample_poll();
  w.fill(counted);
  EXPECT_EQ(w.meta(), "Pick one or more  ·  260 votes");
}

TEST(PollCard, TheSamplePollsSharesAndTheVotersMark) {
  PollWorld w;
  w.fill(sample_poll());
  ASSERT_TRUE(w.results());
  std::vector<std::string> texts, shares, fills;
  const double votes[] = {182, 96, 41};
  for (const NodeId bar : w.ui.children(w.answers())) {
    const NodeId fill = w.ui.children(bar).at(0);
    const NodeId row = w.ui.children(bar).at(1);
    fills.push_back(w.ui.classes(fill).back());
    texts.push_back(w.ui.text(w.ui.children(row).at(0)));
    shares.push_back(w.ui.text(w.ui.children(row).at(2)));
    // The fill follows the bar's width by its share.
    EXPECT_NEAR(w.ui.node(fill)->pref_width, w.ui.node(bar)->width * votes[texts.size() - 1] / 260, 0.01);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"✓  Minimap", "Replay recording", "Chat translation"}));
  EXPECT_EQ(shares, (std::vector<std::string>{"70%", "37%", "16%"}));
  EXPECT_EQ(fills, (std::vector<std::string>{"poll-bar-fill-mine", "poll-bar-fill", "poll-bar-fill"}));
  EXPECT_EQ(w.ui.text(w.parts().at(2)), "") << "the details are a text flow";
  EXPECT_TRUE(w.ui.has_class(w.parts().at(2), "news-card-summary-flow"));

  const struct {
    std::int64_t votes, total;
    const char* shown;
  } shares_of[] = {{3, 0, "300%"}, {1, 200, "1%"}, {5, 200, "3%"}, {1, 3, "33%"}, {2, 3, "67%"}, {0, 0, "0%"}};
  for (const auto& s : shares_of) EXPECT_EQ(poll_percent(s.votes, s.total), s.shown) << s.votes << "/" << s.total;
  Json none = sample_poll();
  none["totalVotes"] = 0;
  none["options"] = Json::array({Json{{"text", "A"}, {"votes", 3}}, Json{{"votes", 2.5}}, 7});
  w.fill(none);
  std::vector<std::string> shown;
  for (const NodeId bar : w.ui.children(w.answers())) {
    const NodeId row = w.ui.children(bar).at(1);
    shown.push_back(w.ui.text(w.ui.children(row).at(0)) + "|" + w.ui.text(w.ui.children(row).at(2)));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"✓  A|300%", "|0%", "|0%"}));
}

TEST(PollCard, ChangingTheVoteEmptiesThePicksAndMultiAnswersToggleInOrder) {
  PollWorld w;
  w.fill(sample_poll());
  const NodeId first_bar = w.ui.children(w.answers()).at(0);
  EXPECT_EQ(w.ui.node(first_bar)->style.get().cursor, dori_ui::css::Cursor::Hand);
  dori_ui::testing::Pointer{w.ui, w.stage.window}.click(first_bar);
  ASSERT_FALSE(w.results()) << "voting again";
  EXPECT_EQ(w.vote_button(), "Vote");
  EXPECT_EQ(w.message(), "");
  const std::vector<NodeId> answers = w.ui.children(w.answers());
  for (const NodeId a : answers) EXPECT_TRUE(w.ui.has_class(a, "poll-option")) << "nothing picked";
  for (const std::size_t at : {2u, 0u, 2u, 1u}) w.ui.fire_action(answers[at]);
  EXPECT_EQ(w.ui.classes(answers[0]), (std::vector<std::string>{"button", "poll-option-picked"}));
  EXPECT_EQ(w.ui.classes(answers[1]), (std::vector<std::string>{"button", "poll-option-picked"}));
  EXPECT_EQ(w.ui.classes(answers[2]), (std::vector<std::string>{"button", "poll-option"}));
  for (const std::size_t at : {0u, 1u}) w.ui.fire_action(answers[at]);
  w.ui.fire_action(w.parts().at(w.parts().size() - 2));
  EXPECT_EQ(w.message(), "Pick at least one answer.");

  // Staff: bars that take no click.
  w.fill(sample_poll(), true);
  EXPECT_FALSE(w.ui.node(w.ui.children(w.answers()).at(0))->style.get().cursor);
}

// A poll's answers cost the card one row each up to its bound, and the
// rows' actions share the poll: a fill holds no copy of it per row.
TEST(PollCard, ManyAnswersBuildBoundedRowsSharingOnePoll) {
  const auto poll_of = [](std::size_t answers, std::size_t text_bytes, bool visible) {
    Json poll = sample_poll();
    poll["resultsVisible"] = visible;
    poll["options"] = Json::array();
    for (std::size_t i = 0; i < answers; ++i) {
      poll["options"].push_back(Json{{"text", std::to_string(i) + std::string(text_bytes, 'a')}, {"votes", 1}});
    }
    return poll;
  };
  const struct {
    const char* name;
    std::size_t answers, text_bytes;
    bool results;
    std::size_t rows;
  } cases[] = {
      {"an honest poll shows every answer", 10, 8, true, 10},
      {"10,000 answers as buttons", 10'000, 8, false, kMostAnswersShown},
      {"10,000 answers as bars", 10'000, 8, true, kMostAnswersShown},
      {"the bound's worth of long answers as buttons", kMostAnswersShown, 4096, false, kMostAnswersShown},
      {"the bound's worth of long answers as bars", kMostAnswersShown, 4096, true, kMostAnswersShown},
  };
  PollWorld w;
  for (const auto& c : cases) {
    const Json poll = poll_of(c.answers, c.text_bytes, c.results);
    const std::size_t shown_bytes = std::min(c.answers, kMostAnswersShown) * c.text_bytes;
    std::size_t before = dori::testsupport::heap_in_use();
    const std::size_t copy_bytes = [&] {
      const Json copy = poll;
      return dori::testsupport::heap_in_use() - before;
    }();
    w.card = w.ui.vbox({}, 12);
    before = dori::testsupport::heap_in_use();
    fill_poll(app::app(), w.ui, w.card, poll, false, false);
    const std::size_t grown = dori::testsupport::heap_in_use() - before;
    w.stage.show(w.card);
    ASSERT_EQ(w.results(), c.results) << c.name;
    EXPECT_EQ(w.ui.children(w.answers()).size(), c.rows) << c.name;
    // The rows' nodes and one copy of the poll; a copy per row would be
    // the poll's size times the rows.
    EXPECT_LT(grown, 2 * copy_bytes + (std::size_t{512} << 10) + 4 * shown_bytes)
        << c.name << ": " << grown / 1024 << " KiB, the poll " << copy_bytes / 1024 << " KiB";
  }
  // The shared poll still answers: a bar's click turns to voting, an
  // answer's click picks it.
  w.fill(poll_of(10'000, 8, true));
  dori_ui::testing::Pointer{w.ui, w.stage.window}.click(w.ui.children(w.answers()).at(0));
  ASSERT_FALSE(w.results());
  EXPECT_EQ(w.ui.children(w.answers()).size(), kMostAnswersShown);
  const NodeId last = w.ui.children(w.answers()).back();
  w.ui.fire_action(last);
  EXPECT_TRUE(w.ui.has_class(last, "poll-option-picked"));
  EXPECT_EQ(w.ui.text(last), std::to_string(kMostAnswersShown - 1) + "aaaaaaaa");
}

}  // namespace
}  // namespace dori_launcher::screens::news::view
