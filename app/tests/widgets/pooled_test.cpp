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

#include "dori/thread.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::ui::Ui;

// The process's threads of that name.
std::size_t threads_named(const std::string& name) {
  std::size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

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
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          {
            std::unique_lock lock(mutex);
            opened.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
          }
          --running;
          if (i == 0) worker = dori::thread::current_name();
          return i;
        },
        [&](Ui&, int result) { delivered.push_back(result); });
  }
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return running.load() == static_cast<int>(lookup_pool::kThreads); }));
  EXPECT_LE(threads_named("dori-lookup"), lookup_pool::kThreads);
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return delivered.size() == 100; }));
  EXPECT_EQ(most.load(), static_cast<int>(lookup_pool::kThreads));
  EXPECT_EQ(lookup_pool::threads(), lookup_pool::kThreads);
  EXPECT_EQ(worker, "dori-lookup");
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered.front(), 0);
  EXPECT_EQ(delivered.back(), 99);
}

}  // namespace
}  // namespace dori_launcher::widgets
