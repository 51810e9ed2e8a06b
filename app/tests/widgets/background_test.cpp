#include "dori/launcher/widgets/background.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/shared_work.hpp"
#include "dori/thread.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::ui::Ui;

using launcher_test::pump_until;

TEST(Background, IdsCountUpAndCompletionsRunInTheOrderTheWorkFinished) {
  Ui ui;
  const std::uint64_t before = completions::last_id();
  // Each work waits for the completion before it in the wanted order, so
  // the order the work finishes in is fixed: the second, the first, then
  // the one the second's completion starts.
  std::latch second_delivered(1);
  std::latch first_delivered(1);
  std::vector<std::string> seen;
  std::string worker_name;
  background(
      ui,
      [&] {
        second_delivered.wait();
        return std::string("first");
      },
      [&](Ui&, std::string r) {
        seen.push_back(r);
        first_delivered.count_down();
      });
  EXPECT_EQ(completions::last_id(), before + 1);
  background(
      ui,
      [&] {
        worker_name = dori::thread::current_name();
        return 2;
      },
      [&](Ui& u, int r) {
        seen.push_back(std::to_string(r));
        // A task started from a completion gets the next id and is delivered.
        background(
            u,
            [&] {
              first_delivered.wait();
              return true;
            },
            [&](Ui&, bool r2) { seen.push_back(r2 ? "chained" : "?"); });
        second_delivered.count_down();
      });
  EXPECT_EQ(completions::last_id(), before + 2);
  EXPECT_TRUE(seen.empty());  // never inside the starting call
  pump_until(ui, [&] { return seen.size() == 3; });
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "first", "chained"}));
  EXPECT_EQ(completions::last_id(), before + 3);
  EXPECT_EQ(worker_name, "dori-background");
}

TEST(Background, WorkThatThrowsGivesNoCompletionAndLaterTasksStillRun) {
  Ui ui;
  const std::size_t waiting = completions::waiting();
  std::atomic<bool> thrown{false};
  bool threw_done = false;
  bool later_done = false;
  background(
      ui,
      [&]() -> int {
        thrown = true;
        throw std::runtime_error("broken");
      },
      [&](Ui&, int) { threw_done = true; });
  background(
      ui,
      [&] {
        while (!thrown) std::this_thread::yield();
        return 1;
      },
      [&](Ui&, int) { later_done = true; });
  pump_until(ui, [&] { return later_done; });
  EXPECT_TRUE(later_done);
  EXPECT_FALSE(threw_done);
  EXPECT_EQ(completions::waiting(), waiting + 1);  // the thrown one stays parked
}

TEST(Background, AResultNobodyWaitsForIsDropped) {
  Ui ui;
  bool ran = false;
  const std::uint64_t id = completions::park_for<int>([&](Ui&, int) { ran = true; });
  completions::deliver<int>(ui, id, 1);
  completions::deliver<int>(ui, id, 2);  // already taken: nothing runs twice
  completions::deliver<int>(ui, id + 1000, 3);
  EXPECT_TRUE(ran);
}

// The calling thread's own niceness.
int own_niceness() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

TEST(Background, WorkRunsBehindTheUiThreadWhereverItIsSent) {
  // A burst of decodes on a small machine must leave the frame its cores:
  // every worker runs ten levels nicer than the UI thread (at most the
  // nicest), a thread that runs many jobs no nicer for the second.
  Ui ui;
  const int ui_niceness = own_niceness();
  const int behind = std::min(ui_niceness + 10, 19);
  WorkerPool pool("dori-test-pool", 1);
  WorkerPool raw("dori-test-raw", 1);
  SharedWork<int> shared;
  struct Way {
    const char* name;
    std::function<void(std::function<void(int)>)> send;
  };
  const Way ways[] = {
      {"background",
       [&](std::function<void(int)> seen) {
         background(ui, [] { return own_niceness(); }, [seen](Ui&, int n) { seen(n); });
       }},
      {"shared work",
       [&](std::function<void(int)> seen) {
         shared.run(ui, [] { return own_niceness(); }, [seen](Ui&, int n) { seen(n); });
       }},
      {"pool",
       [&](std::function<void(int)> seen) {
         pooled(ui, pool, [] { return own_niceness(); }, [seen](Ui&, int n) { seen(n); });
       }},
      {"a pool's own job",
       [&](std::function<void(int)> seen) {
         raw.submit([seen, wake = ui.waker()] {
           const int n = own_niceness();
           wake.post([seen, n](Ui&) { seen(n); });
         });
       }},
      {"a thread behind",
       [&](std::function<void(int)> seen) {
         (void)dori::thread::spawn_behind("dori-test-behind", [seen, wake = ui.waker()] {
           const int n = own_niceness();
           wake.post([seen, n](Ui&) { seen(n); });
         });
       }},
      {"pictures",
       [&](std::function<void(int)> seen) {
         art_task(
             ui,
             [seen, wake = ui.waker()]() -> std::optional<dori_ui::image::Image> {
               const int n = own_niceness();
               wake.post([seen, n](Ui&) { seen(n); });
               return std::nullopt;
             },
             [](Ui&, std::optional<dori_ui::image::Image>) {});
       }},
  };
  for (const Way& way : ways) {
    for (int job = 0; job < 2; ++job) {
      std::optional<int> seen;
      way.send([&seen](int n) { seen = n; });
      pump_until(ui, [&] { return seen.has_value(); });
      ASSERT_TRUE(seen) << way.name;
      EXPECT_EQ(*seen, behind) << way.name << ", job " << job;
    }
  }
  EXPECT_EQ(own_niceness(), ui_niceness) << "the UI thread keeps its place";
  // A thread of its own: lowered once, not again.
  std::thread([behind] {
    EXPECT_EQ(dori::thread::run_behind_interactive(), behind);
    EXPECT_EQ(dori::thread::run_behind_interactive(), behind);
    EXPECT_EQ(own_niceness(), behind);
  }).join();
}

}  // namespace
}  // namespace dori_launcher::widgets
