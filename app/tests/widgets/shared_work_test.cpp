/*
 * Checks that requests made while a piece of work is running share its one result, and that a
 * later request runs the work anew.
 */
#include "dori/launcher/widgets/shared_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <vector>

#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::ui::Ui;
using launcher_test::pump_until;

TEST(SharedWork, RequestsWhileItRunsShareTheRunThenANewOneStarts) {
  Ui ui;
  SharedWork<int> work;
  std::atomic<int> runs{0};
  std::latch release(1);
  std::vector<int> seen;
  // The latch keeps the first run going until all three requests are in. The work must be on
  // another thread, or it would wait here for a count down that never comes.
  const auto held = [&] {
    const int run = ++runs;
    release.wait();
    return run;
  };
  for (int i = 0; i < 3; ++i) work.run(ui, held, [&](Ui&, int run) { seen.push_back(run); });
  EXPECT_TRUE(work.running());
  EXPECT_TRUE(seen.empty()) << "never inside the request";
  release.count_down();
  ASSERT_TRUE(pump_until(ui, [&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1})) << "one run for the three requests";
  // The results may arrive before the run counts as ended, and a request made in between could
  // still join it.
  ASSERT_TRUE(pump_until(ui, [&] { return !work.running(); }));

  work.run(ui, [&] { return ++runs; }, [&](Ui&, int run) { seen.push_back(run); });
  ASSERT_TRUE(pump_until(ui, [&] { return seen.size() == 4; }));
  EXPECT_EQ(seen.back(), 2) << "a request after the run ended starts a new one";
}

}  // namespace
}  // namespace dori_launcher::widgets
