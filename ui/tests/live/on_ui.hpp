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

// Runs `step` on the UI thread and waits for it; false when it did not run
// in time.
template <class F>
bool on_ui(const app::Wake& wake, F step) {
  const auto done = std::make_shared<std::atomic<bool>>(false);
  wake.post([done, step](ui::Ui& ui) mutable {
    step(ui);
    *done = true;
  });
  const auto end = std::chrono::steady_clock::now() + kUiWait;
  while (!*done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

// Runs the window until the X side closes it, joins that thread, puts the
// render gate back and checks the run and what the X side found wrong
// (`failures`, written on that thread only).
inline void run_with_x_side(ui::Ui& ui, std::thread& x_side, const std::vector<std::string>& failures) {
  const dori::Status st = app::run(ui);
  x_side.join();
  render_gate::gate() = render_gate::Gate{};
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace dori_ui::testing
