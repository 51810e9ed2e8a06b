#include "dori/launcher/widgets/art_task.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

struct Job {
  ArtWork work;
  std::uint64_t id = 0;
  dori_ui::app::Wake wake;
};

// The queue lives as long as the thread that serves it: the thread holds
// its own share, so it never outlives its queue at exit.
struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;
};

void serve(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::optional<Job> next;
    {
      std::unique_lock hold(queue->mutex);
      queue->ready.wait(hold, [&] { return !queue->jobs.empty(); });
      next.emplace(std::move(queue->jobs.front()));
      queue->jobs.pop_front();
    }
    Job& job = *next;
    std::optional<dori_ui::image::Image> result;
    try {
      result = job.work();
    } catch (const std::exception& e) {
      log_warn("A picture job failed", e.what());
      continue;
    } catch (...) {
      log_warn("A picture job failed", "unknown failure");
      continue;
    }
    completions::send(job.wake, job.id, std::move(result));
  }
}

// The queue of the picture thread; null when the thread could not start
// (said once in the log), and pictures then stay unshown.
std::shared_ptr<Queue> art_queue() {
  static const std::shared_ptr<Queue> queue = []() -> std::shared_ptr<Queue> {
    auto q = std::make_shared<Queue>();
    // Decoding pictures waits for the cores a frame leaves.
    if (const dori::Status st = dori::thread::spawn_behind("dori-art", [q] { serve(q); }); !st) {
      log_warn("The picture thread could not start", st.error());
      return nullptr;
    }
    return q;
  }();
  return queue;
}

}  // namespace

bool art_task(dori_ui::ui::Ui& ui, ArtWork work, ArtDone done) {
  const std::shared_ptr<Queue> queue = art_queue();
  if (!queue) return false;
  const std::uint64_t id = completions::park_for<std::optional<dori_ui::image::Image>>(std::move(done));
  {
    std::lock_guard hold(queue->mutex);
    queue->jobs.push_back(Job{std::move(work), id, ui.waker()});
  }
  queue->ready.notify_one();
  return true;
}

}  // namespace dori_launcher::widgets

namespace dori_launcher::widgets {

ArtDone show_in(dori_ui::node::NodeId view) {
  return [view](dori_ui::ui::Ui& ui, std::optional<dori_ui::image::Image> picture) {
    if (picture && ui.live(view)) ui.set_image(view, std::move(*picture));
  };
}

}  // namespace dori_launcher::widgets
