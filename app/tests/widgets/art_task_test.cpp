// Picture jobs on the one picture thread.

#include "dori/launcher/widgets/art_task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace dori_launcher::widgets {
namespace {

// Runs the Ui's posted tasks until `done` holds; false after 20 s.
bool run_until(dori_ui::ui::Ui& ui, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ui.run_posted_tasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ArtTask, JobsCompleteInOrderAndAThrowingOneIsDropped) {
  dori_ui::ui::Ui ui;
  std::vector<int> done;
  const auto work_done = [&](int n) { return [&done, n](dori_ui::ui::Ui&, int r) { done.push_back(r * 10 + n); }; };
  art_task<int>(ui, [] { return 1; }, work_done(1));
  art_task<int>(ui, []() -> int { throw std::runtime_error("broken picture"); }, work_done(2));
  art_task<int>(ui, [] { return 3; }, work_done(3));
  ASSERT_TRUE(run_until(ui, [&] { return done.size() == 2; }));
  EXPECT_EQ(done, (std::vector<int>{11, 33})) << "the thread went on after the failure";
}

}  // namespace
}  // namespace dori_launcher::widgets
