#pragma once
// Runs a headless Ui's posted tasks while a test waits for background work.

#include <chrono>
#include <thread>

#include "dori/ui/ui/ui.hpp"

namespace launcher_test {

// Runs the posted tasks until `done` holds or a generous deadline passes;
// returns whether it holds.
template <class P>
bool pump_until(dori_ui::ui::Ui& ui, P done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    ui.run_posted_tasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace launcher_test
