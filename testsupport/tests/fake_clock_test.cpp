// The fake clock against threads that a test leaves sleeping on it; a
// held date over the real clock only.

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

// A world's held date reads the chosen day over the real clock; over a
// test's own clock it stands aside, and a thread reading the time all along
// never sees the held day, not even while a holder is being made.
TEST(WallClockFrom, OverTheRealClockOnlyHoldsTheDateWhereNoOtherClockIs) {
  using Over = dori::testsupport::WallClockFrom::Over;
  const dori::clock::WallTime day = dori::testsupport::local_noon(2026, 3, 10);
  {
    const dori::testsupport::WallClockFrom held(day, Over::RealClockOnly);
    EXPECT_TRUE(held.installed());
    EXPECT_GE(dori::clock::wall_now(), day);
    EXPECT_LT(dori::clock::wall_now(), day + 1h);
  }
  EXPECT_GT(dori::clock::wall_now(), day + 24h) << "the real clock again";

  dori::testsupport::FakeClock fake;
  const dori::clock::WallTime own = day + 24h * 100;
  fake.set_wall(own);
  std::atomic<bool> stop{false};
  std::atomic<int> other_times{0};
  std::thread reader([&] {
    while (!stop) other_times += dori::clock::wall_now() != own;
  });
  for (int i = 0; i < 300; ++i) {
    const dori::testsupport::WallClockFrom held(day, Over::RealClockOnly);
    EXPECT_FALSE(held.installed());
    std::this_thread::sleep_for(20us);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(other_times, 0);
  EXPECT_EQ(dori::clock::wall_now(), own);
  {
    const dori::testsupport::WallClockFrom over_any(day);
    EXPECT_TRUE(over_any.installed());
    EXPECT_LT(dori::clock::wall_now(), day + 1h);
  }
  EXPECT_EQ(dori::clock::wall_now(), own) << "the test's own clock again";
}

}  // namespace
