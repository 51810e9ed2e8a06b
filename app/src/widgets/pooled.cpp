#include "dori/launcher/widgets/pooled.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "dori/thread.hpp"

namespace dori_launcher::widgets {

struct WorkerPool::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::condition_variable drained;  // no job waits or runs
  std::deque<std::function<void()>> jobs;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t running = 0;
};

WorkerPool::WorkerPool(std::string thread_name, std::size_t max_threads)
    : name_(std::move(thread_name)), max_threads_(max_threads), queue_(std::make_shared<Queue>()) {}

void WorkerPool::submit(std::function<void()> job) {
  const std::shared_ptr<Queue>& q = queue_;
  bool start = false;
  {
    std::lock_guard lock(q->mutex);
    q->jobs.push_back(std::move(job));
    start = q->jobs.size() > q->idle && q->threads < max_threads_;
    if (start) ++q->threads;
  }
  q->ready.notify_one();
  if (!start) return;
  // Every job of a pool waits for the cores a frame leaves.
  const dori::Status started = dori::thread::spawn_behind(name_, [q] { serve(q); });
  if (started) return;
  std::size_t left = 0;
  {
    std::lock_guard lock(q->mutex);
    left = --q->threads;
  }
  // The running threads work the queue off; with none, nothing would.
  if (left == 0) completions::no_thread(started.error().text());
}

bool WorkerPool::flush_by(std::chrono::steady_clock::time_point deadline) const {
  const std::shared_ptr<Queue>& q = queue_;
  std::unique_lock lock(q->mutex);
  return q->drained.wait_until(lock, deadline, [&] { return q->jobs.empty() && q->running == 0; });
}

std::size_t WorkerPool::threads() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->threads;
}

void WorkerPool::serve(const std::shared_ptr<Queue>& q) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(q->mutex);
      ++q->idle;
      q->ready.wait(lock, [&] { return !q->jobs.empty(); });
      --q->idle;
      job = std::move(q->jobs.front());
      q->jobs.pop_front();
      ++q->running;
    }
    dori::thread::guard(job);
    // The job's captures go before a flush hears of it.
    job = nullptr;
    bool drained = false;
    {
      const std::lock_guard lock(q->mutex);
      drained = --q->running == 0 && q->jobs.empty();
    }
    if (drained) q->drained.notify_all();
  }
}

namespace lookup_pool {

WorkerPool& pool() {
  static WorkerPool shared("dori-lookup", kThreads);
  return shared;
}

void submit(std::function<void()> job) { pool().submit(std::move(job)); }

std::size_t threads() { return pool().threads(); }

}  // namespace lookup_pool

}  // namespace dori_launcher::widgets
