#include <condition_variable>
#include <deque>
#include <mutex>

#include "dori/sandbox/backend/backend.hpp"
#include "dori/thread.hpp"

namespace modrinth_sandbox::backend {
namespace {

struct Job {
  SpawnJob spawn;
  std::promise<dori::Result<SandboxChild>> reply;
};

// The job queue; the spawner thread shares it, so it outlives the statics.
struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;
};

std::atomic<bool> g_started{false};

void serve(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait(lock, [&] { return !queue->jobs.empty(); });
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
    }
    // A job that throws drops its reply; the waiting side sees that.
    dori::thread::guard([&] { job.reply.set_value(job.spawn()); });
  }
}

// The queue, with the thread that serves it started on first use.
dori::Result<std::shared_ptr<Queue>> spawner_thread() {
  static const dori::Result<std::shared_ptr<Queue>> queue = []() -> dori::Result<std::shared_ptr<Queue>> {
    auto q = std::make_shared<Queue>();
    if (auto st = dori::thread::spawn_detached("Modrinth Sandbox Command Spawner", [q] { serve(q); }); !st)
      return st.error();
    g_started = true;
    return q;
  }();
  return queue;
}

}  // namespace

std::future<dori::Result<SandboxChild>> run_on_spawner(SpawnJob spawn) {
  Job job{std::move(spawn), {}};
  auto pending = job.reply.get_future();
  auto queue = spawner_thread();
  if (!queue) {
    job.reply.set_value(queue.error().wrap("spawn task dropped"));
    return pending;
  }
  {
    std::lock_guard lock((*queue)->mutex);
    (*queue)->jobs.push_back(std::move(job));
  }
  (*queue)->ready.notify_one();
  return pending;
}

dori::Result<SandboxChild> await_spawn(std::future<dori::Result<SandboxChild>> pending) {
  try {
    return pending.get();
  } catch (const std::future_error&) {
    return dori::Error("spawn task dropped");
  }
}

bool spawner_started() { return g_started; }

}  // namespace modrinth_sandbox::backend
