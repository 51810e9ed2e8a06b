#pragma once
// Blocking work of one kind that runs once at a time however often it is
// asked for (a page's reader visited again and again): a request while the
// work runs waits for that run's result instead of starting another.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::widgets {

template <class T>
class SharedWork {
 public:
  // Runs `work` on a new "dori-background" thread unless a run is under way,
  // and later `done(ui, result)` on the UI thread, never inside this call;
  // every request waiting when a run ends gets its result. A work that
  // throws delivers nothing, and the next request starts a new run.
  template <class F, class G>
  void run(dori_ui::ui::Ui& ui, F work, G done) {
    const std::uint64_t id = completions::park_for<T>(std::move(done));
    {
      std::lock_guard lock(state_->mutex);
      state_->waiting.push_back({ui.waker(), id});
      if (state_->running) return;
      state_->running = true;
    }
    auto job = std::make_shared<F>(std::move(work));
    // Behind the UI thread, as every background job: a page's first frames
    // keep their core while it reads.
    const dori::Status started = dori::thread::spawn_behind("dori-background", [state = state_, job] {
      Finish finish{*state};
      T result = (*job)();
      for (const Waiter& waiter : finish.waiters()) completions::send<T>(waiter.wake, waiter.id, result);
    });
    if (!started) {
      Finish{*state_}.waiters();
      completions::no_thread(started.error().text());
    }
  }

  // Whether a run is under way. Any thread.
  bool running() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
  }

 private:
  struct Waiter {
    dori_ui::app::Wake wake;
    std::uint64_t id = 0;
  };
  struct State {
    std::mutex mutex;
    bool running = false;
    std::vector<Waiter> waiting;
  };
  // Ends the run however the work ends: the requests waiting until then are
  // taken out, and the next one starts a new run.
  struct Finish {
    State& state;
    bool done = false;
    std::vector<Waiter> waiters() {
      std::lock_guard lock(state.mutex);
      done = true;
      state.running = false;
      return std::exchange(state.waiting, {});
    }
    ~Finish() {
      if (!done) waiters();
    }
  };

  // Shared with the running thread, which may outlive the owner.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace dori_launcher::widgets
