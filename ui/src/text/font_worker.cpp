#include "text/font_worker.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "dori/immortal.hpp"
#include "dori/thread.hpp"

namespace dori_ui::text::font_worker {

namespace {

// What the worker leaves for one thread, and how it tells that thread.
struct Inbox {
  std::mutex lock;
  std::vector<Answer> answers;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> calls;  // by owner
};

struct Request {
  std::shared_ptr<Inbox> inbox;  // none: only remembered
  std::uint64_t key = 0;
  char32_t character = 0;
  dori_canvas::font::Style style;
};

struct Queue {
  std::mutex lock;
  std::deque<Request> requests;
  bool running = false;
};

// Kept through the exit: the worker may still run then.
dori::Immortal<Queue> g_queue;

std::shared_ptr<Inbox>& inbox() {
  thread_local std::shared_ptr<Inbox> mine = std::make_shared<Inbox>();
  return mine;
}

// Asks what is queued, a batch at a time, each thread told once per batch;
// ends when nothing is left.
void work() {
  Queue& queue = *g_queue;
  while (true) {
    std::deque<Request> batch;
    {
      const std::lock_guard hold(queue.lock);
      if (queue.requests.empty()) {
        queue.running = false;
        return;
      }
      batch.swap(queue.requests);
    }
    std::vector<std::shared_ptr<Inbox>> told;
    for (Request& r : batch) {
      Answer answer{r.key, r.character, r.style, dori_canvas::font::look_up_character(r.character, r.style)};
      if (!r.inbox) continue;
      {
        const std::lock_guard hold(r.inbox->lock);
        r.inbox->answers.push_back(std::move(answer));
      }
      if (std::find(told.begin(), told.end(), r.inbox) == told.end()) told.push_back(r.inbox);
    }
    for (const std::shared_ptr<Inbox>& box : told) {
      std::vector<std::function<void()>> calls;
      {
        const std::lock_guard hold(box->lock);
        for (const auto& entry : box->calls) calls.push_back(entry.second);
      }
      for (const std::function<void()>& call : calls) call();
    }
  }
}

void queue_request(Request request) {
  Queue& queue = *g_queue;
  {
    const std::lock_guard hold(queue.lock);
    queue.requests.push_back(std::move(request));
    if (queue.running) return;
    queue.running = true;
  }
  if (!dori::thread::spawn_behind("dori-font-ask", work)) {
    // Left queued: the next character asked starts the worker again.
    const std::lock_guard hold(queue.lock);
    queue.running = false;
  }
}

}  // namespace

void ask(std::uint64_t key, char32_t character, dori_canvas::font::Style style) {
  queue_request(Request{inbox(), key, character, style});
}

void ask_ahead(char32_t character, dori_canvas::font::Style style) {
  queue_request(Request{nullptr, 0, character, style});
}

std::vector<Answer> take() {
  Inbox& box = *inbox();
  const std::lock_guard hold(box.lock);
  return std::exchange(box.answers, {});
}

void set_call(std::uint64_t owner, std::function<void()> call) {
  forget_call(owner);
  Inbox& box = *inbox();
  const std::lock_guard hold(box.lock);
  box.calls.emplace_back(owner, std::move(call));
}

void forget_call(std::uint64_t owner) {
  Inbox& box = *inbox();
  const std::lock_guard hold(box.lock);
  std::erase_if(box.calls, [owner](const auto& entry) { return entry.first == owner; });
}

}  // namespace dori_ui::text::font_worker
