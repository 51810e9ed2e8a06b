/*
 * Checks that a change signal runs its listeners in order, on the calling thread, and from a copy
 * of its list, so a listener may use the signal again.
 */
#include "dori/core/data/change_signal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using dori_core::data::ChangeSignal;

TEST(ChangeSignal, NotifyWithoutListenersDoesNothing) {
  ChangeSignal signal;
  signal.notify();
}

TEST(ChangeSignal, ListenersRunOnceEachInSubscriptionOrder) {
  ChangeSignal signal;
  std::string calls;
  signal.subscribe([&] { calls += 'a'; });
  signal.subscribe([&] { calls += 'b'; });
  signal.subscribe([&] { calls += 'c'; });
  signal.notify();
  EXPECT_EQ(calls, "abc");
  signal.notify();
  EXPECT_EQ(calls, "abcabc");
}

TEST(ChangeSignal, AListenerMaySubscribeAndNotifyWithoutBlocking) {
  ChangeSignal signal;
  std::string calls;
  bool nested = false;
  signal.subscribe([&] {
    calls += 'a';
    // Without this guard the inner notify would run this listener again without end.
    if (nested) return;
    nested = true;
    signal.subscribe([&] { calls += 'n'; });
    signal.notify();  // runs a, then the new listener
  });
  signal.notify();
  // The outer notify copied its list before the new listener came.
  EXPECT_EQ(calls, "aan");
  calls.clear();
  signal.notify();
  EXPECT_EQ(calls, "an");
}

TEST(ChangeSignal, ListenersRunOnTheNotifyingThread) {
  ChangeSignal signal;
  std::thread::id seen;
  signal.subscribe([&] { seen = std::this_thread::get_id(); });
  std::thread worker([&] { signal.notify(); });
  // Read before join, after which get_id no longer names the thread.
  const std::thread::id worker_id = worker.get_id();
  worker.join();
  EXPECT_EQ(seen, worker_id);
}

}  // namespace
