// The fake clock against threads that a test leaves sleeping on it.

#include "dori/testsupport/fake_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Clocks come and go while another thread keeps sleeping and reading the
// time through the process clock: none is used after it has gone.
TEST(FakeClock, GoesWhileAnotherThreadIsInsideIt) {
  std::atomic<bool> stop{false};
  std::thread sleeper([&] {
    while (!stop) {
      dori::clock::sleep(1ms);
      (void)dori::clock::steady_now();
    }
  });
  for (int i = 0; i < 300; ++i) {
    dori::testsupport::FakeClock clock;
    if (i % 2 == 0) clock.drive_from_this_thread();
    std::this_thread::sleep_for(50us);
  }
  stop = true;
  sleeper.join();
}

}  // namespace
