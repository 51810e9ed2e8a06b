#pragma once
// Blocking work off the UI thread: the work runs on a thread of its own, the
// completion stays parked on the UI thread under a job id and runs there with
// the result. Only the result and the id travel back, through the mailbox.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace completions {

// A parked completion; run at most once with the result it was parked for.
class Parked {
 public:
  virtual ~Parked() = default;
  virtual void run(dori_ui::ui::Ui& ui, void* result) = 0;
};

// Parks a completion and gives its job id: 1 for the first of the thread,
// never reused. UI thread.
std::uint64_t park(std::unique_ptr<Parked> completion);
// Takes the completion out; null when there is none (already run, or never
// parked). UI thread.
std::unique_ptr<Parked> take(std::uint64_t id);
// The newest job id given out on this thread (0 before the first).
std::uint64_t last_id();
// How many completions wait for a result.
std::size_t waiting();
// How many of the completions parked after job `id` wait for a result.
std::size_t waiting_after(std::uint64_t id);
// Whether job `id`'s completion still waits for its result.
bool parked(std::uint64_t id);

// How many jobs of the process are given out and not yet let go of by their
// thread: started, waiting for their thread, working or sending the result.
// A test program ends only once none is left (any thread).
std::size_t running();
// Counts a job as running for its lifetime.
class RunningJob {
 public:
  RunningJob();
  ~RunningJob();
  RunningJob(const RunningJob&) = delete;
  RunningJob& operator=(const RunningJob&) = delete;
};

template <class T, class G>
class Typed final : public Parked {
 public:
  explicit Typed(G done) : done_(std::move(done)) {}
  void run(dori_ui::ui::Ui& ui, void* result) override { done_(ui, std::move(*static_cast<T*>(result))); }

 private:
  G done_;
};

template <class T, class G>
std::uint64_t park_for(G done) {
  return park(std::make_unique<Typed<T, G>>(std::move(done)));
}

// Runs the completion of `id` with the result; a result nobody waits for is
// dropped. The completion is out of the registry before it runs.
template <class T>
void deliver(dori_ui::ui::Ui& ui, std::uint64_t id, T result) {
  if (std::unique_ptr<Parked> parked = take(id)) parked->run(ui, &result);
}

// Posts the delivery of `result` for `id` and wakes the loop; dropped when
// the loop has ended.
template <class T>
void send(const dori_ui::app::Wake& wake, std::uint64_t id, T result) {
  auto boxed = std::make_shared<T>(std::move(result));
  wake.post([id, boxed](dori_ui::ui::Ui& ui) { deliver<T>(ui, id, std::move(*boxed)); });
}

// Raised when no thread can be started for the work.
[[noreturn]] void no_thread(const std::string& error);

// Parks `done` and gives the job for a worker thread: it runs `work` once,
// lets go of it, and sends the result back for `done`.
template <class F, class G>
std::function<void()> delivering(dori_ui::ui::Ui& ui, F work, G done) {
  using T = std::decay_t<std::invoke_result_t<F&>>;
  const std::uint64_t id = park_for<T>(std::move(done));
  auto job = std::make_shared<F>(std::move(work));
  // Counted from here: a thread that has not started yet still has work to do.
  return [job, id, wake = ui.waker(), counted = std::make_shared<const RunningJob>()]() mutable {
    std::shared_ptr<F> mine = std::exchange(job, nullptr);
    T result = (*mine)();
    mine.reset();
    send<T>(wake, id, std::move(result));
  };
}

}  // namespace completions

// Runs `work` once on a new "dori-background" thread, behind the UI thread
// (a burst of jobs never takes a frame's cores), and later `done(ui,
// result)` on the UI thread, never inside this call. A work that throws ends
// only its thread: nothing is delivered and `done` never runs. Work that can
// fail returns its failure in the result.
template <class F, class G>
void background(dori_ui::ui::Ui& ui, F work, G done) {
  const dori::Status started =
      dori::thread::spawn_behind("dori-background", completions::delivering(ui, std::move(work), std::move(done)));
  if (!started) completions::no_thread(started.error().text());
}

}  // namespace dori_launcher::widgets
