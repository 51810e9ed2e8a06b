#pragma once
// A live test's other thread asking the UI thread: the loop runs late on a
// loaded machine, so every wait here is generous and ends as soon as the
// answer is in.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

inline constexpr std::chrono::seconds kUiWait{60};

// Set once waiting for the UI thread is in vain: its loop has returned, or
// the X side has given up (see `XSideChecks`). Every wait below then fails
// at once instead of lasting its whole time.
inline std::atomic<bool>& ui_waits_stopped() {
  static std::atomic<bool> stopped = false;
  return stopped;
}

// Runs `step` on the UI thread and waits for it; false when it did not run
// in time. Once the waits are stopped nothing is posted: a step left queued
// would run later on a caller's ended scope. (They stop meanwhile only when
// the loop has returned, and then no step runs.)
template <class F>
bool on_ui(const app::Wake& wake, F step) {
  if (ui_waits_stopped()) return false;
  const auto done = std::make_shared<std::atomic<bool>>(false);
  wake.post([done, step](ui::Ui& ui) mutable {
    step(ui);
    *done = true;
  });
  const auto end = std::chrono::steady_clock::now() + kUiWait;
  while (!*done && !ui_waits_stopped() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return *done;
}

// Asks the UI thread until `holds` does (a loaded machine reads X events
// late); false when it never did within `wait`.
template <class F>
bool until_on_ui(const app::Wake& wake, F holds, std::chrono::milliseconds wait = kUiWait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool done = false;
    if (!on_ui(wake, [&](ui::Ui& ui) { done = holds(ui); })) return false;
    if (done) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits until the loop painted its first frame.
inline bool first_frame_painted(const app::Wake& wake) {
  return until_on_ui(wake, [](ui::Ui& ui) { return ui.paint_frames() > 0; });
}

// What the X side (a test's other thread) finds wrong, written on that
// thread only. Its first failure ends the checks: every later wait fails at
// once and its failure is not noted, so a window that never started (or
// never showed) costs one wait, not one each. Made before that thread starts.
class XSideChecks {
 public:
  XSideChecks() { ui_waits_stopped() = false; }
  void expect(bool holds, std::string what) {
    if (holds || !failures_.empty()) return;
    failures_.push_back(std::move(what));
    ui_waits_stopped() = true;
  }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::vector<std::string> failures_;
};

// Runs the window (from `startup`) until the X side closes it and joins that
// thread. Once the loop has returned, the X side's waits for it fail at once.
inline dori::Status run_beside(ui::Ui& ui, std::thread& x_side, const app::Startup& startup = {}) {
  dori::Status st = app::run(ui, startup);
  ui_waits_stopped() = true;
  x_side.join();
  ui_waits_stopped() = false;
  return st;
}

// The same, then puts the render gate back and checks the run and what the
// X side found wrong.
inline void run_with_x_side(ui::Ui& ui, std::thread& x_side, const XSideChecks& checks) {
  const dori::Status st = run_beside(ui, x_side);
  render_gate::gate() = render_gate::Gate{};
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(checks.failures(), std::vector<std::string>{});
}

}  // namespace dori_ui::testing
