// The start tests' settle: it returns once no background work waits, also
// work that a completion starts a frame or two after it ran (a page built
// again asks for its data once its first frame is painted), so what a test
// counts next is its own.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

TEST(SettleMotion, WaitsForTheWorkACompletionStartsAfterItsFirstFrame) {
  BuiltShell shell(true);
  bool second_done = false;
  widgets::background(
      shell.ui(), [] { return 1; },
      [&second_done](Ui& ui, int) {
        dori_ui::anim::after_first_frame(ui, [&second_done](Ui& later) {
          widgets::background(
              later,
              [] {
                // Long enough that a settle which did not wait for it
                // returns first.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return 2;
              },
              [&second_done](Ui&, int) { second_done = true; });
        });
      });
  ASSERT_TRUE(shell.settle_motion());
  EXPECT_TRUE(second_done) << "the settle returned with the second job still running";
}

}  // namespace
}  // namespace dori_launcher::testing
