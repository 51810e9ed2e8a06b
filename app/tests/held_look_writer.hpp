#pragma once
// The look writer's one thread as a test sees it: held until a test lets it
// go, so what the UI thread does meanwhile writes no file, and waited for
// without a Ui, until the writes queued so far are done. Another writer of
// one thread is held the same way.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/testsupport/wait.hpp"

namespace dori_launcher::testing {

// Holds the writer's thread until it goes: what the page does meanwhile is
// all the UI thread does.
struct HeldWriter {
  std::mutex mutex;
  std::condition_variable moved;
  bool holding = false;
  bool released = false;
  bool left = false;  // the writer no longer looks at this
  // Puts the hold on a writer's queue.
  using Submit = std::function<void(std::function<void()>)>;
  HeldWriter() : HeldWriter(screens::store::item_pages::look_writer::pool()) {}
  explicit HeldWriter(widgets::WorkerPool& writer)
      : HeldWriter([&writer](std::function<void()> hold) { writer.submit(std::move(hold)); }) {}
  explicit HeldWriter(const Submit& submit) {
    submit([this] {
      std::unique_lock lock(mutex);
      holding = true;
      moved.notify_all();
      moved.wait(lock, [this] { return released; });
      left = true;
      moved.notify_all();
    });
    std::unique_lock lock(mutex);
    moved.wait(lock, [this] { return holding; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    moved.notify_all();
  }
  // Waits for the writer to let go of the lock and the flags.
  ~HeldWriter() {
    release();
    std::unique_lock lock(mutex);
    moved.wait(lock, [this] { return left; });
  }
};

// Whether every write queued on the writer before the call is done; their
// completions still wait for the UI thread.
inline bool looks_written() {
  const auto done = std::make_shared<std::atomic<bool>>(false);
  screens::store::item_pages::look_writer::write([done] { done->store(true); });
  return dori::testsupport::eventually([&] { return done->load(); });
}

}  // namespace dori_launcher::testing
