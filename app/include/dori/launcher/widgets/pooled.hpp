#pragma once
// Blocking work that comes by the hundred (a list's icons, update checks,
// authors, schematic previews): the work queues for a few shared threads of
// a pool instead of a thread each; the completion runs on the UI thread as
// with `background`.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::widgets {

// A queue worked off by at most `max_threads` threads of one name, started as
// jobs wait and then kept for the process. Jobs start in queue order; a job
// that throws is reported like a failed thread and ends only itself.
class WorkerPool {
 public:
  WorkerPool(std::string thread_name, std::size_t max_threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);
  // Waits until no job waits or runs, until `deadline` at the most (the
  // exit's, for a writer's last files); whether none does. Any thread but
  // the pool's.
  bool flush_by(std::chrono::steady_clock::time_point deadline) const;
  // How many threads have been started.
  std::size_t threads() const;
  std::size_t max_threads() const { return max_threads_; }

 private:
  struct Queue;
  static void serve(const std::shared_ptr<Queue>& q);

  std::string name_;
  std::size_t max_threads_;
  // Shared with the threads, which outlive the pool.
  std::shared_ptr<Queue> queue_;
};

namespace lookup_pool {

// At most this many lookup threads ("dori-lookup") run.
inline constexpr std::size_t kThreads = 4;

// The lookup threads' pool.
WorkerPool& pool();
void submit(std::function<void()> job);
std::size_t threads();

}  // namespace lookup_pool

// Runs `work` on a thread of the pool and later `done(ui, result)` on the UI
// thread, never inside this call. A work that throws delivers nothing.
template <class F, class G>
void pooled(dori_ui::ui::Ui& ui, WorkerPool& pool, F work, G done) {
  pool.submit(completions::delivering(ui, std::move(work), std::move(done)));
}

// The same on the lookup threads.
template <class F, class G>
void pooled(dori_ui::ui::Ui& ui, F work, G done) {
  pooled(ui, lookup_pool::pool(), std::move(work), std::move(done));
}

}  // namespace dori_launcher::widgets
