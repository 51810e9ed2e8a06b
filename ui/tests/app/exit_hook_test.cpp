/*
 * Checks a per-thread slot for one hook, which running empties.
 */
#include "dori/ui/app/exit_hook.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace dori_ui::app {
namespace {

TEST(ExitHook, RunsOnceAndAReplacedHookIsReleasedUnrun) {
  int first = 0;
  int second = 0;
  // The closure holds a copy of this pointer, so the use count tells whether the hook is still
  // stored.
  auto held = std::make_shared<int>(0);
  set_exit_hook([&first, held] { ++first; });
  EXPECT_EQ(held.use_count(), 2);
  set_exit_hook([&second] { ++second; });
  EXPECT_EQ(held.use_count(), 1) << "the replaced hook is released";
  run_exit_hook();
  run_exit_hook();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(ExitHook, BelongsToTheThreadThatSetIt) {
  int runs = 0;
  set_exit_hook([&runs] { ++runs; });
  std::thread([] { run_exit_hook(); }).join();
  EXPECT_EQ(runs, 0) << "another thread's slot is empty";
  run_exit_hook();
  EXPECT_EQ(runs, 1);
}

// The slot must be emptied before the hook's call, not after it, or the hook set inside would be
// lost. The runs add 1, then 10, then nothing.
TEST(ExitHook, AHookMaySetTheNextOne) {
  int runs = 0;
  set_exit_hook([&runs] {
    ++runs;
    set_exit_hook([&runs] { runs += 10; });
  });
  run_exit_hook();
  run_exit_hook();
  run_exit_hook();
  EXPECT_EQ(runs, 11);
}

}  // namespace
}  // namespace dori_ui::app
