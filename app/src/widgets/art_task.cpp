#include "dori/launcher/widgets/art_task.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "dori/launcher/log.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::widgets::detail {
namespace {

thread_local std::unordered_map<std::uint64_t, Completion> t_completions;
thread_local std::uint64_t t_next_id = 0;

// The picture thread's queue; the thread shares it, so it outlives the
// process's static objects.
struct ArtQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;
};

[[noreturn]] void run_jobs(const std::shared_ptr<ArtQueue>& queue) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait(lock, [&] { return !queue->jobs.empty(); });
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      log_warn("A picture job failed", std::string_view(e.what()));
    } catch (...) {
      log_warn("A picture job failed", std::string_view("unknown failure"));
    }
  }
}

const std::shared_ptr<ArtQueue>& art_queue() {
  static const std::shared_ptr<ArtQueue> queue = [] {
    auto made = std::make_shared<ArtQueue>();
    if (auto st = dori::thread::spawn_detached("dori-art", [made] { run_jobs(made); }); !st) {
      log_warn("Couldn't start the picture thread", st.error());
    }
    return made;
  }();
  return queue;
}

}  // namespace

std::uint64_t park(Completion completion) {
  const std::uint64_t id = ++t_next_id;
  t_completions.emplace(id, std::move(completion));
  return id;
}

void deliver(dori_ui::ui::Ui& ui, std::uint64_t id, std::shared_ptr<void> result) {
  const auto it = t_completions.find(id);
  if (it == t_completions.end()) return;
  Completion completion = std::move(it->second);
  t_completions.erase(it);
  completion(ui, std::move(result));
}

void forget(std::uint64_t id) { t_completions.erase(id); }

void queue_art(std::function<void()> job) {
  const std::shared_ptr<ArtQueue>& queue = art_queue();
  {
    const std::lock_guard guard(queue->mutex);
    queue->jobs.push_back(std::move(job));
  }
  queue->ready.notify_one();
}

}  // namespace dori_launcher::widgets::detail
