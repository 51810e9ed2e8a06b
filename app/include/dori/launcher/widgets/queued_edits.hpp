#pragma once
// A small record the interface changes at once and one writer thread puts
// into its file after, in the order the changes came, so the last change is
// what the file keeps. Until its write has run, a change is laid over what a
// read of the file finds: a page built in between shows it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/widgets/pooled.hpp"

namespace dori_launcher::widgets {

template <class Record>
class QueuedEdits {
 public:
  // Sets values in the record; laid over a read that may hold them already.
  using Edit = std::function<void(Record&)>;

  // The writer's one thread is named `thread_name`.
  explicit QueuedEdits(std::string thread_name) : writer_(std::move(thread_name), 1) {}
  QueuedEdits(const QueuedEdits&) = delete;
  QueuedEdits& operator=(const QueuedEdits&) = delete;

  // Runs `write` on the writer after every write queued before it; until it
  // has run (failed or thrown too), reads of `file` see `edit`. Then `after`
  // runs there, when given: a read it starts no longer sees the edit.
  void queue(std::filesystem::path file, Edit edit, std::function<void()> write, std::function<void()> after = {}) {
    {
      const std::lock_guard lock(state_->mutex);
      state_->waiting.push_back({std::move(file), std::move(edit)});
    }
    writer_.submit([state = state_, write = std::move(write), after = std::move(after)] {
      {
        const Written written{*state};
        write();
      }
      if (after) after();
    });
  }

  // What `stored` reads of `file` with the edits still waiting for it laid
  // over, oldest first. They are taken before the read, so an edit written
  // meanwhile is laid over its own value. Any thread.
  Record read(const std::filesystem::path& file, const std::function<Record()>& stored) const {
    std::vector<Edit> edits;
    {
      const std::lock_guard lock(state_->mutex);
      for (const Waiting& w : state_->waiting) {
        if (w.file == file) edits.push_back(w.edit);
      }
    }
    Record record = stored();
    for (const Edit& edit : edits) edit(record);
    return record;
  }

  // Waits until no write waits: every one queued has run.
  void flush() const {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->waiting.empty(); });
  }
  // The same until `deadline` at the most (the exit's); whether they ran.
  bool flush_by(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_until(lock, deadline, [&] { return state_->waiting.empty(); });
  }

 private:
  struct Waiting {
    std::filesystem::path file;
    Edit edit;
  };
  // Shared with the writer's jobs, which may run on at the exit.
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Waiting> waiting;  // one per job not yet run, in queue order
  };
  // A job's edit stops waiting as the job ends, however it ends.
  struct Written {
    State& state;
    ~Written() {
      {
        const std::lock_guard lock(state.mutex);
        state.waiting.pop_front();
      }
      state.idle.notify_all();
    }
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
  WorkerPool writer_;
};

}  // namespace dori_launcher::widgets
