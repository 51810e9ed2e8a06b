// The log card's viewer: lines arriving, counted and capped; the level
// chips and the search; Follow; Copy; the poll timer following the card's
// window; and the panel ticker's duration texts.

#include "dori/launcher/screens/running/viewer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::running_instance {
namespace {

using dori_ui::ui::Ui;

// Drives a real log card inside a Ui without a screen. Lines reach the viewer in two ways: feed
// hands a made-up TailRead straight to apply, while poll reads the file on disk and needs settle
// afterwards, because its result arrives through the UI's posted tasks. From there the lines pass
// into the buffer, the counts, the filtered list and the built rows, which the tests inspect in
// turn. Some tests follow the poll timer and the threads behind the reads, and the last one checks
// plain text helpers.
Line game(std::string level, std::string message, std::string thread = "Render thread") {
  return Line{"10:00:00", std::move(thread), std::move(level), std::move(message)};
}
// Empty time and thread mark a line without a header, such as one of a stack trace. It keeps a
// level, so the chips can filter it with its error, but it is not counted and is copied as bare
// text.
Line continuation(std::string level, std::string message) { return Line{"", "", std::move(level), std::move(message)}; }

// A card in a window, ready once its first read is over. The path provider captures this, so a
// Card must stay where it was built.
struct Card {
  dori::testsupport::TempDir dir;
  std::filesystem::path log = dir.path() / "latest.log";
  Ui ui;
  NodeId root = ui.stack_pane({});
  std::shared_ptr<LogCounts> counts = std::make_shared<LogCounts>();
  NodeId card;
  std::shared_ptr<Viewer> viewer;

  Card() {
    dori_ui::testing::add_window(ui, root);
    auto source = std::make_shared<const std::function<std::optional<std::filesystem::path>()>>(
        [this]() -> std::optional<std::filesystem::path> { return log; });
    card = log_card(ui, source, counts);
    viewer = viewer_of(ui, card);
    ui.insert_child(root, Ui::kEnd, card);
    // Being put into the window starts a first poll. Waiting for it here keeps its result from
    // landing in the middle of a test.
    settle();
  }
  void settle() { EXPECT_TRUE(launcher_test::pump_until(ui, [&] { return !viewer->busy(); })); }
  // Skips the file and the parser, so a test decides the exact lines and whether they count as
  // coming from a new file.
  void feed(std::vector<Line> lines, bool reset = false) {
    TailRead read;
    read.tail.path = log;
    read.reset = reset;
    read.lines = std::move(lines);
    viewer->apply(ui, std::move(read));
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const Line& l : *viewer->filtered()) out.push_back(l.message);
    return out;
  }
  bool empty_shown() { return ui.node(viewer->nodes.empty)->visible; }
  void click(NodeId n) { ui.fire_action(n); }
  dori_ui::node::ListViewData& list() { return *ui.node(viewer->nodes.list)->kind.get<dori_ui::node::ListViewData>(); }
};

TEST(LogViewer, TheFirstLinesOfANewFileReplaceTheWaitingText) {
  Card c;
  EXPECT_TRUE(c.empty_shown());
  EXPECT_EQ(c.ui.text(c.viewer->nodes.empty), "Waiting for the game's first lines...");
  std::ofstream(c.log) << "[10:00:00] [main/INFO]: Loading\n[10:00:01] [main/WARN]: Careful\n";
  c.viewer->poll(c.ui, c.viewer);
  c.settle();
  EXPECT_EQ(c.shown(), (std::vector<std::string>{"Loading", "Careful"}));
  EXPECT_FALSE(c.empty_shown());
  EXPECT_EQ(c.counts->warnings, 1u);
  // Two lines got the numbers 0 and 1, so the last key is "1".
  EXPECT_EQ(*c.list().items->back(), "1") << "the keys are the sequence numbers";
}

TEST(LogViewer, HeaderLinesAreCountedAndAResetStartsTheCountsOverButNotTheSequence) {
  Card c;
  c.feed({game("WARN", "w"), game("ERROR", "e"), continuation("ERROR", "\tat x"), game("FATAL", "f")});
  EXPECT_EQ(c.counts->warnings, 1u);
  EXPECT_EQ(c.counts->errors, 2u) << "the stack trace line is not counted";
  c.feed({game("INFO", "fresh")}, true);
  EXPECT_EQ(c.counts->warnings, 0u);
  EXPECT_EQ(c.counts->errors, 0u);
  EXPECT_EQ(c.shown(), (std::vector<std::string>{"fresh"}));
  // The first feed used 0 to 3, so the line after the reset is number 4. Going on keeps the list's
  // keys from meaning two different lines.
  EXPECT_EQ(c.viewer->buffer().front().first, 4u);
}

TEST(LogViewer, ChipsAndTheSearchFilterAndAClickOnTheSelectedChipKeepsIt) {
  Card c;
  c.feed({game("INFO", "Loading sodium"), game("WARN", "Sodium is old"), game("ERROR", "boom", "Sodium-Worker"),
          continuation("ERROR", "\tat sodium.Render"), game("INFO", "done")});
  c.click(c.viewer->nodes.warnings);
  // The warnings chip lets through WARN and everything worse, and the stack trace line passes by
  // the level it inherited.
  EXPECT_EQ(c.shown(), (std::vector<std::string>{"Sodium is old", "boom", "\tat sodium.Render"}));
  c.click(c.viewer->nodes.errors);
  EXPECT_TRUE(c.ui.node(c.viewer->nodes.errors) && !c.ui.node(c.viewer->nodes.warnings)->kind.get<dori_ui::node::LabelData>()->selected);
  // The search ignores case and outer spaces and works on top of the errors chip. Only "boom" has
  // the thread Sodium-Worker, as the stack trace line has no thread.
  c.ui.set_text(c.viewer->nodes.search, "  SODIUM-w ");
  EXPECT_EQ(c.shown(), (std::vector<std::string>{"boom"})) << "the thread matches too";
  c.ui.set_text(c.viewer->nodes.search, "nothing like it");
  EXPECT_TRUE(c.shown().empty());
  EXPECT_TRUE(c.empty_shown());
  c.ui.set_text(c.viewer->nodes.search, "");
  c.click(c.viewer->nodes.all);
  c.click(c.viewer->nodes.all);
  EXPECT_TRUE(c.ui.node(c.viewer->nodes.all)->kind.get<dori_ui::node::LabelData>()->selected);
  EXPECT_EQ(c.shown().size(), 5u);
}

TEST(LogViewer, TheBufferKeepsTheNewest20000AndCopySaysWhatItCopied) {
  Card c;
  std::vector<Line> lines;
  for (int i = 0; i < 20'005; ++i) lines.push_back(game(i % 2 ? "WARN" : "INFO", "line " + std::to_string(i)));
  c.feed(std::move(lines));
  EXPECT_EQ(c.viewer->buffer().size(), 20'000u);
  // Numbers 0 to 20,004 came in, so the cap of 20,000 drops 0 to 4.
  EXPECT_EQ(c.viewer->buffer().front().second.message, "line 5");

  c.click(c.viewer->nodes.copy);
  const std::string copied = dori_ui::clipboard::get_text(c.ui.clipboard()).value_or("");
  // The first 40 characters are exactly the first copied line with its line break. 5 is odd, hence
  // WARN.
  EXPECT_EQ(copied.substr(0, 40), "[10:00:00] [Render thread/WARN]: line 5\n");
  EXPECT_NE(c.ui.lookup_all(c.root, ".toast").size(), 0u);
  const auto toast_text = [&] {
    std::vector<std::string> texts;
    for (const NodeId t : c.ui.lookup_all(c.root, ".t-strong")) texts.push_back(c.ui.text(t));
    return texts;
  };
  EXPECT_EQ(toast_text().back(), "Log copied");
  c.click(c.viewer->nodes.warnings);
  c.click(c.viewer->nodes.copy);
  // Half of the kept numbers, 5 to 20,004, are odd and so warnings.
  EXPECT_EQ(toast_text().back(), "10000 lines copied");
  EXPECT_EQ(copy_text({continuation("ERROR", "\tat x"), game("INFO", "y")}),
            "\tat x\n[10:00:00] [Render thread/INFO]: y\n");
}

// New lines are tested alone against the filter the shown ones passed; what
// shows must stay what filtering the whole buffer again gives, also when
// the buffer drops its oldest lines.
TEST(LogViewer, LinesArrivingUnderAFilterShowWhatFilteringAgainShows) {
  enum class Ask { Nothing, Warnings, Errors, Search };
  for (const Ask ask : {Ask::Nothing, Ask::Warnings, Ask::Errors, Ask::Search}) {
    Card c;
    if (ask == Ask::Warnings) c.click(c.viewer->nodes.warnings);
    if (ask == Ask::Errors) c.click(c.viewer->nodes.errors);
    if (ask == Ask::Search) c.ui.set_text(c.viewer->nodes.search, "Seven");
    int next = 0;
    // 12,000 stays under the cap, 9,000 more passes it and drops 1,000 lines, and the last two
    // batches drop a few from a full buffer.
    for (const int batch : {12'000, 9'000, 1, 50}) {
      std::vector<Line> lines;
      for (int i = 0; i < batch; ++i, ++next) {
        // Three is tested first, so 15 is a WARN, while 5 and 10 are ERROR.
        const char* level = next % 3 == 0 ? "WARN" : next % 5 == 0 ? "ERROR" : "INFO";
        lines.push_back(game(level, next % 7 == 0 ? "seven " + std::to_string(next) : std::to_string(next)));
      }
      c.feed(std::move(lines));
      const auto shown = c.shown();
      // A copy, since refresh filters the whole buffer again and may replace the list's items.
      const std::vector<dori_ui::node::SharedText> keys = *c.list().items;
      c.viewer->refresh(c.ui);
      ASSERT_EQ(shown, c.shown()) << static_cast<int>(ask) << " after " << next;
      ASSERT_EQ(keys.size(), c.list().items->size());
      for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(*keys[i], *(*c.list().items)[i]);
    }
    EXPECT_FALSE(c.shown().empty());
  }
}

TEST(LogViewer, FollowKeepsTheLastRowInViewUntilTheListIsScrolledUp) {
  Card c;
  std::vector<Line> lines;
  for (int i = 0; i < 100; ++i) lines.push_back(game("INFO", std::to_string(i)));
  c.feed(std::move(lines));
  // The offset is the top of the last row: 99 rows lie above it, which gives 1980.
  EXPECT_DOUBLE_EQ(c.list().scroll_offset, 99 * 20.0) << "rows not yet measured count 20 high";
  dori_ui::event::InputEvent wheel;
  wheel.type = dori_ui::event::EventType::Scroll;
  wheel.delta_y = 3;
  dori_ui::event::deliver_direct(c.ui, c.viewer->nodes.list, wheel);
  EXPECT_FALSE(c.ui.node(c.viewer->nodes.follow)->kind.get<dori_ui::node::LabelData>()->selected);
  // Set by hand to the top, so that any jump to the new last row would show.
  c.list().scroll_offset = 0;
  c.feed({game("INFO", "more")});
  EXPECT_DOUBLE_EQ(c.list().scroll_offset, 0) << "without Follow the list stays where it is";
  c.ui.set_selected(c.viewer->nodes.follow, true);  // the press turns it on, then its action runs
  c.click(c.viewer->nodes.follow);
  EXPECT_DOUBLE_EQ(c.list().scroll_offset, 100 * 20.0);
}

TEST(LogViewer, ThePollTimerRunsOnlyWhileTheCardIsInAWindow) {
  Card c;
  const auto timer_running = [&] {
    for (std::size_t i = 0; i < c.ui.animation_count(); ++i) {
      // The poll timer is recognised as a running animation with a negative cycle count, one that
      // repeats without end.
      const auto* a = c.ui.animation(i);
      if (a && a->cycle_count < 0 && a->state == dori_ui::anim::State::Running) return true;
    }
    return false;
  };
  EXPECT_TRUE(timer_running());
  c.ui.detach(c.card);
  EXPECT_FALSE(timer_running());
  c.ui.insert_child(c.root, Ui::kEnd, c.card);
  EXPECT_TRUE(timer_running());
}

TEST(LogViewer, AProviderWithoutAPathKeepsTheWaitingTextAndADetachedCardStopsAsking) {
  Ui ui;
  const NodeId root = ui.stack_pane({});
  dori_ui::testing::add_window(ui, root);
  // Shared and atomic, so the count stays valid for as long as the provider lives and whichever
  // thread calls it.
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto source = std::make_shared<const std::function<std::optional<std::filesystem::path>()>>(
      [calls]() -> std::optional<std::filesystem::path> {
        ++*calls;
        return std::nullopt;
      });
  const NodeId card = log_card(ui, source, std::make_shared<LogCounts>());
  const auto viewer = viewer_of(ui, card);
  ui.insert_child(root, Ui::kEnd, card);
  // 16 ms steps: the 700 ms timer polls a few times, one read at a time.
  const auto run_for = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      // A read still under way is finished before time moves on, so a slow machine cannot make the
      // timer's polls fall together. 150 steps are 2,400 ms, room for polls at 700, 1,400 and
      // 2,100.
      EXPECT_TRUE(launcher_test::pump_until(ui, [&] { return !viewer->busy(); }));
      dori_ui::anim::pulse(ui, true);
    }
    EXPECT_TRUE(launcher_test::pump_until(ui, [&] { return !viewer->busy(); }));
  };
  run_for(150);
  EXPECT_GE(calls->load(), 3) << "the first poll and the timer's";
  EXPECT_TRUE(ui.node(viewer->nodes.empty)->visible);
  EXPECT_EQ(ui.text(viewer->nodes.empty), "Waiting for the game's first lines...");
  EXPECT_TRUE(viewer->filtered()->empty());
  ui.detach(card);
  const int before = calls->load();
  run_for(150);
  EXPECT_EQ(calls->load(), before) << "no poll once the card left its window";
  ui.destroy(card);
}

// The messages of the built rows, by row, and their cells.
std::vector<std::pair<std::string, NodeId>> built_rows(Card& c) {
  // Rows are built during layout, so without this the cells would be those from before the last
  // change.
  c.ui.layout();
  auto cells = c.list().cells;
  // Sorts a copy by row number, so the result does not depend on the order in which the list holds
  // its cells.
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, NodeId>> out;
  for (const auto& [row, cell] : cells) {
    const auto message = c.ui.lookup_all(cell, ".log-msg");
    out.emplace_back(message.empty() ? std::string() : c.ui.text(message.front()), cell);
  }
  return out;
}

TEST(LogViewer, NewLinesKeepTheBuiltRowsAndEveryOtherChangeBuildsThemAgain) {
  Card c;
  c.ui.windows().back().width = 800;  // room for every row
  c.ui.windows().back().height = 600;
  // With Follow off, new lines do not scroll the list, and a rebuilt row can only come from the
  // change under test.
  c.ui.set_selected(c.viewer->nodes.follow, false);
  c.feed({game("INFO", "a"), game("WARN", "b"), game("INFO", "c")});
  const auto first = built_rows(c);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1].first, "b");

  c.feed({game("ERROR", "d")});
  const auto grown = built_rows(c);
  ASSERT_EQ(grown.size(), 4u);
  // The pair holds the cell's NodeId as well as its text, so a new cell with the same message
  // would fail too.
  for (std::size_t row = 0; row < 3; ++row) EXPECT_EQ(grown[row], first[row]) << "row " << row << " was built again";
  EXPECT_EQ(grown[3].first, "d");

  c.click(c.viewer->nodes.warnings);
  const auto warnings = built_rows(c);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].first, "b");
  EXPECT_EQ(warnings[1].first, "d");
  EXPECT_FALSE(c.ui.live(grown[1].second)) << "the row that showed c now shows d";

  c.click(c.viewer->nodes.all);
  c.feed({game("INFO", "e")}, true);  // another file: its lines alone
  const auto reset = built_rows(c);
  ASSERT_EQ(reset.size(), 1u);
  EXPECT_EQ(reset[0].first, "e");
}

// The threads of this process, from /proc.
std::size_t thread_count() {
  // Linux lists one entry here for each thread of the process.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The thread count once a finished read's thread has had time to go.
std::size_t threads_at_rest(std::size_t at_most) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t n = thread_count();
  // Returns as soon as the count is low enough. A thread that stays behind uses up the two seconds
  // and is still in the result.
  while (n > at_most && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = thread_count();
  }
  return n;
}

// Ten minutes of polls (one every 700 ms) over a log that grows between
// them: no poll leaves a thread behind.
TEST(LogViewer, TenMinutesOfPollsKeepTheThreadCountFlat) {
  Card c;
  // 600,000 ms divided by 700 gives 857 polls.
  constexpr int kPolls = 10 * 60 * 1000 / 700;
  // Asks for a single thread but accepts what is left after the wait, so threads that stay for
  // good belong to the starting count.
  const std::size_t first = threads_at_rest(1);
  for (int i = 0; i < kPolls; ++i) {
    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the poll.
    std::ofstream(c.log, std::ios::app) << "[10:00:00] [Render thread/INFO]: line " << i << "\n";
    c.viewer->poll(c.ui, c.viewer);
    c.settle();
  }
  const std::size_t last = threads_at_rest(first);
  std::printf("threads before the polls: %zu, after %d polls (10 minutes): %zu\n", first, kPolls, last);
  EXPECT_LE(last, first);
  // 857 lines are far below the buffer's cap, so none may be missing.
  EXPECT_EQ(c.shown().size(), static_cast<std::size_t>(kPolls)) << "every line arrived";
}

TEST(PanelTicker, DurationTexts) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {{-5'000, "0 s"}, {0, "0 s"}, {59'999, "59 s"}, {60'000, "1 min 0 s"}, {3'599'999, "59 min 59 s"},
               {3'600'000, "1 h 0 min"}, {5'461'000, "1 h 31 min"}};
  // Parts of a unit are cut, not rounded: 59,999 ms is "59 s". From one hour on the seconds go, so
  // 5,461,000 ms, which is 1 h 31 min 1 s, reads "1 h 31 min". Negative times count as zero.
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.ms), c.text) << c.ms;
  EXPECT_EQ(mods_heading(0), "0 mods active");
  EXPECT_EQ(mods_heading(1), "1 mod active");
  EXPECT_EQ(mods_heading(2), "2 mods active");
}

}  // namespace
}  // namespace dori_launcher::screens::running_instance
