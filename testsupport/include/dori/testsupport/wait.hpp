#pragma once
// Waiting for what another thread or process brings about. The limit is
// generous: a loaded machine runs everything late, and a wait that holds
// comes back as soon as it does.

#include <chrono>
#include <thread>

namespace dori::testsupport {

inline constexpr std::chrono::milliseconds kGenerousWait = std::chrono::seconds(30);

// Polls `condition` until it holds or `limit` of real time passed.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = kGenerousWait) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace dori::testsupport
