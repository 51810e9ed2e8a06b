/*
 * Checks that pooled() runs jobs on a limited number of named threads and hands each result back
 * through the Ui's tasks. Both tests queue far more jobs than there are threads, keep the running
 * ones busy long enough to overlap, and record the highest number seen at once. Results arrive
 * only while the test pumps the Ui, so the lists they are added to need no lock.
 */
#include "dori/launcher/widgets/pooled.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/threads.hpp"
#include "dori/thread.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::ui::Ui;

TEST(LookupPool, AHundredLookupsShareAFewThreadsAndAllComplete) {
  Ui ui;
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<int> delivered;
  std::string worker;
  for (int i = 0; i < 100; ++i) {
    pooled(
        ui,
        [&, i] {
          const int now = ++running;
          int seen = most.load();
          // Raises the peak without a lock. A failed exchange loads the current peak into seen, so
          // the loop ends once this job's count is stored or another job has stored one at least
          // as high.
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          {
            std::unique_lock lock(mutex);
            // Waiting gives up the mutex, so the other jobs can get here too. The time limit keeps
            // a failed test from leaving the pool's threads blocked for good.
            opened.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
          }
          --running;
          // Job 0 alone writes the name, and it is read after all results are in, so the plain
          // string is enough.
          if (i == 0) worker = dori::thread::current_name();
          return i;
        },
        [&](Ui&, int result) { delivered.push_back(result); });
  }
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return running.load() == static_cast<int>(lookup_pool::kThreads); }));
  EXPECT_LE(dori::testsupport::threads_named("dori-lookup"), lookup_pool::kThreads);
  {
    // Set under the mutex, so a job cannot check the flag, miss the notify and then go to sleep.
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return delivered.size() == 100; }));
  EXPECT_EQ(most.load(), static_cast<int>(lookup_pool::kThreads));
  EXPECT_EQ(lookup_pool::threads(), lookup_pool::kThreads);
  EXPECT_EQ(worker, "dori-lookup");
  // Jobs may finish in any order, so the results are sorted before the ends are compared.
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered.front(), 0);
  EXPECT_EQ(delivered.back(), 99);
}

TEST(WorkerPool, APoolOfTwoRunsTwoJobsAtATime) {
  Ui ui;
  WorkerPool pool("dori-pair-test", 2);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    pooled(
        ui, pool,
        [&] {
          const int now = ++running;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          // Each job waits (a while at most) for a second one beside it.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
          while (most.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          // Keeps the job running a little longer after the pair has met, so that a third job
          // beside them would have time to show in the peak.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          --running;
          return dori::thread::current_name();
        },
        [&](Ui&, std::string name) { names.push_back(std::move(name)); });
  }
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return names.size() == 12; }));
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(pool.threads(), 2u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "dori-pair-test"), 12);
}

}  // namespace
}  // namespace dori_launcher::widgets
