// Launch progress on the launch bar: the megabyte and transfer texts, the
// 250 ms throttle (never for the final report), and the coalesced progress
// bar, against a fake clock and a recording mailbox.

#include "dori/launcher/launch/progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/kind.hpp"
#include "launch/recording_mailbox.hpp"

namespace dori_launcher::launch {
namespace {

using namespace std::chrono_literals;

// One megabyte here is 1'048'576 bytes, so 13'107'200 reads "12.5". One byte under 100 MB still
// takes the decimal form and rounds up to "100.0", while exactly 100 MB drops the decimal. Whole
// numbers are cut, not rounded: one byte under 512 MB reads "511".
TEST(Megabytes, OneDecimalBelowAHundredThenWholeOnes) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0.0"}, {13'107'200, "12.5"}, {104'857'599, "100.0"}, {104'857'600, "100"}, {536'870'911, "511"},
               {536'870'912, "512"}};
  for (const auto& c : cases) EXPECT_EQ(format_megabytes(c.bytes), c.text) << c.bytes;
}

TEST(TransferLine, SpeedAndTimeLeftFollowThePhase) {
  const std::string dot = "  \u00b7  ";
  const struct {
    const char* phase;
    std::uint64_t done;
    std::uint64_t total;
    double elapsed;
    std::string want;
  } cases[] = {
      {"Starting...", 0, 0, 0.001, "Starting" + dot + "0.0 / 0.0 MB"},
      {"Downloading libraries...", 157'286'400, 314'572'800, 10,
       "Downloading libraries" + dot + "150 / 300 MB" + dot + "15.0 MB/s" + dot + "10 s left"},
      {"Assets...", 1'048'576, 104'857'599, 2,
       "Assets" + dot + "1.0 / 100.0 MB" + dot + "0.5 MB/s" + dot + "3 min 17 s left"},
      {"Assets", 1'048'576, 2'097'152, 1.5, "Assets" + dot + "1.0 / 2.0 MB"},          // too early for a speed
      {"..", 2048, 4096, 2, ".." + dot + "0.0 / 0.0 MB"},                               // 1 KiB/s is no speed
      {"Java", 4'194'304, 4'194'304, 4, "Java" + dot + "4.0 / 4.0 MB" + dot + "1.0 MB/s"},  // done: no time left
  };
  for (const auto& c : cases) EXPECT_EQ(transfer_line(c.phase, c.done, c.total, c.elapsed), c.want) << c.phase;
}

struct Bar {
  dori_ui::ui::Ui ui;
  testing::RecordingMailbox mailbox;
  // `ui` must be declared before `nodes`, whose initializer creates the widgets in it. The
  // progress bar starts at 0.5 so that a reset to 0 can be seen.
  LaunchBar nodes{ui.button("Play"), ui.progress_bar(0.5), ui.label(dori_ui::node::kLabel, "Label", {}, "")};
  dori::testsupport::FakeClock clock;

  double fraction() { return ui.node(nodes.progress)->kind.get<dori_ui::node::ProgressData>()->progress; }
};

TEST(LaunchProgress, ByteReportsAreThrottledButTheLastOneAlwaysShows) {
  Bar bar;
  Progress progress(bar.mailbox.wake(), bar.nodes);
  progress.phase("Downloading...");
  bar.mailbox.run(bar.ui);
  EXPECT_EQ(bar.ui.text(bar.nodes.status), "Downloading...");
  EXPECT_EQ(bar.fraction(), 0);

  progress.bytes(1, 100);  // the first is never dropped
  bar.clock.advance(100ms);
  progress.bytes(2, 100);  // 100 ms later: dropped
  bar.clock.advance(149ms);
  progress.bytes(3, 100);  // 249 ms after the first: dropped
  // Dropped reports don't restart the 250 ms: the interval still counts from the first one.
  // Otherwise the report at 250 ms would be dropped as well.
  bar.clock.advance(1ms);
  progress.bytes(4, 100);  // 250 ms: shown
  bar.clock.advance(10ms);
  progress.bytes(100, 100);  // done: at once
  // The three are the reports of 1, 4 and 100 bytes. `take` only collects them; the `run` below
  // carries them out in order, so the last one's text remains.
  EXPECT_EQ(bar.mailbox.take().size(), 3u);
  bar.mailbox.run(bar.ui);
  EXPECT_EQ(bar.ui.text(bar.nodes.status), "Downloading  \u00b7  0.0 / 0.0 MB");

  // The throttle spans a new phase.
  progress.phase("Assets...");
  // The clock hasn't moved since the final report, so this one falls within its 250 ms and is
  // dropped although the phase is new.
  progress.bytes(5, 100);
  EXPECT_EQ(bar.mailbox.take().size(), 1u) << "the phase only";
}

TEST(LaunchProgress, AThousandProgressReportsQueueOneTaskShowingTheNewest) {
  Bar bar;
  Progress progress(bar.mailbox.wake(), bar.nodes);
  for (int i = 1; i <= 1000; ++i) progress.progress(i / 1000.0 * 0.75);
  const std::vector<std::string> names = bar.mailbox.take();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names.front(), "dori_launcher::launch::Progress::progress::{{closure}}");
  // The task has been taken out of the channel but not run, and only running it clears `pending`.
  EXPECT_TRUE(progress.state()->pending);
  bar.mailbox.run(bar.ui);
  EXPECT_DOUBLE_EQ(bar.fraction(), 0.75);
  EXPECT_FALSE(progress.state()->pending);
  progress.progress(0.8);
  EXPECT_EQ(bar.mailbox.take().size(), 1u) << "a new task once the queued one ran";
}

TEST(LaunchProgress, AClosedMailboxDropsTheReports) {
  Bar bar;
  Progress progress(bar.mailbox.wake(), bar.nodes);
  bar.mailbox.channel->close();
  progress.phase("Starting...");
  // One of one byte is a final report, which the throttle lets through, so only the closed channel
  // can explain the empty mailbox.
  progress.bytes(1, 1);
  EXPECT_TRUE(bar.mailbox.take().empty());
}

}  // namespace
}  // namespace dori_launcher::launch
