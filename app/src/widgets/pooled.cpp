#include "dori/launcher/widgets/pooled.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "dori/thread.hpp"

namespace dori_launcher::widgets::lookup_pool {
namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;
  std::size_t threads = 0;
  std::size_t idle = 0;
};

// Shared with the threads, which outlive every static.
const std::shared_ptr<Queue>& queue() {
  static const auto shared = std::make_shared<Queue>();
  return shared;
}

void serve(const std::shared_ptr<Queue>& q) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(q->mutex);
      ++q->idle;
      q->ready.wait(lock, [&] { return !q->jobs.empty(); });
      --q->idle;
      job = std::move(q->jobs.front());
      q->jobs.pop_front();
    }
    dori::thread::guard(job);
  }
}

}  // namespace

void submit(std::function<void()> job) {
  const std::shared_ptr<Queue>& q = queue();
  bool start = false;
  {
    std::lock_guard lock(q->mutex);
    q->jobs.push_back(std::move(job));
    start = q->jobs.size() > q->idle && q->threads < kThreads;
    if (start) ++q->threads;
  }
  q->ready.notify_one();
  if (!start) return;
  const dori::Status started = dori::thread::spawn_detached("dori-lookup", [q] { serve(q); });
  if (started) return;
  std::size_t left = 0;
  {
    std::lock_guard lock(q->mutex);
    left = --q->threads;
  }
  // The running threads work the queue off; with none, nothing would.
  if (left == 0) completions::no_thread(started.error().text());
}

std::size_t threads() {
  std::lock_guard lock(queue()->mutex);
  return queue()->threads;
}

}  // namespace dori_launcher::widgets::lookup_pool
