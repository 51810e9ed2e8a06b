#pragma once
// The threads that draw a frame's bands beside the render worker: started
// by its first frame that needs them and kept for the next ones, so that a
// figure turning at 30 frames a second does not start and end threads (and
// fill their buffers anew) each frame. They are joined when the worker lets
// its buffers go, and at the process's exit before anything looks at what
// is left: a thread still alive then (waiting for the next frame) would be
// the only owner of its buffers.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dori_ui::scene3d {

class BandThreads {
 public:
  BandThreads() = default;
  BandThreads(const BandThreads&) = delete;
  BandThreads& operator=(const BandThreads&) = delete;
  ~BandThreads();  // joins them

  // Runs `work` on the calling thread and on `helpers` kept threads at once
  // (fewer where no more can be started) and returns once every one of them
  // has returned from it; rethrows the first failure of any of them. While
  // another caller's round runs, or once closed, `work` runs on the calling
  // thread alone.
  void run(std::size_t helpers, const std::function<void()>& work);
  // Joins every kept thread once the round in progress, if any, is done;
  // the next `run` starts them again.
  void let_go();
  // Lets them go and starts none from now on.
  void close();
  std::size_t kept() const;

 private:
  // Thread `index`'s loop: each round after `seen` that it takes part in.
  void serve(std::size_t index, std::uint64_t seen);

  mutable std::mutex lock_;
  std::condition_variable posted_, finished_, idle_;
  const std::function<void()>* work_ = nullptr;
  std::uint64_t round_ = 0;  // grows with each `run`
  std::size_t taking_ = 0;   // threads 0 ... taking_ - 1 run this round's work
  std::size_t pending_ = 0;  // of those, the ones not done yet
  bool busy_ = false;        // a round runs, or the threads are being let go
  bool stopping_ = false;
  bool closed_ = false;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::jthread> threads_;
};

// The render worker's band threads, one set for the process, closed at the
// process's exit: the step is registered with `atexit` at their first use,
// after the leak check's own registration, so it runs before the check.
// None in a child made by `fork`, which has none of its parent's threads
// (there the frames start their own), or where the step cannot be
// registered.
BandThreads* process_band_threads();

}  // namespace dori_ui::scene3d
