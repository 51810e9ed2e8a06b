// The service client's way to the UI thread.

#include "dori/launcher/common/ui_hooks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher {
namespace {

// Hands closures to UiHooks from a second thread and checks that they wait until run_posted_tasks
// runs them in order, and that once the Ui is gone they are destroyed without running.
TEST(UiHooks, ClosuresRunOnTheUiThreadInOrder) {
  dori_ui::ui::Ui ui;
  int woken = 0;
  ui.set_wake_callback([&] { ++woken; });
  UiHooks hooks(ui.waker());
  std::vector<int> ran;
  std::thread([&] {
    hooks.run_later([&] { ran.push_back(1); });
    hooks.run_later([&] { ran.push_back(2); });
  }).join();
  EXPECT_TRUE(ran.empty());
  // One wake per closure, though none has run yet. The join above orders the worker's increments
  // before this read.
  EXPECT_EQ(woken, 2);
  ui.run_posted_tasks();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(std::string_view(UiHooks::kTaskName).size(), 73u);
}

TEST(UiHooks, AfterTheUiHasEndedClosuresAreReleasedUnrun) {
  auto ui = std::make_unique<dori_ui::ui::Ui>();
  UiHooks hooks(ui->waker());
  ui.reset();
  struct Probe {
    explicit Probe(std::thread::id* at) : released_on(at) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { *released_on = std::this_thread::get_id(); }
    std::thread::id* released_on;
  };
  std::thread::id released_on;
  std::thread::id caller;
  bool ran = false;
  std::thread([&] {
    caller = std::this_thread::get_id();
    auto probe = std::make_shared<Probe>(&released_on);
    hooks.run_later([probe, &ran] { ran = true; });
    // Gives up the worker's own reference, so a closure still kept by hooks would destroy Probe
    // later, off this thread, and released_on would not equal caller.
    probe.reset();
  }).join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(released_on, caller);
}

}  // namespace
}  // namespace dori_launcher
