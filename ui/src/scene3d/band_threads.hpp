#pragma once
// The threads that draw a frame's bands beside the thread that asked for
// the frame: started by the first frame that needs them and kept for the
// next ones, so that a figure turning at 30 frames a second does not start
// and end threads (and their buffers) each frame; joined when let go, which
// the render worker does once frames stop coming.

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
  // has returned from it; rethrows the first failure of any of them.
  void run(std::size_t helpers, const std::function<void()>& work);
  // Joins every kept thread; the next `run` starts them again.
  void let_go();
  std::size_t kept() const;

 private:
  // Thread `index`'s loop: each round after `seen` that it takes part in.
  void serve(std::size_t index, std::uint64_t seen);

  mutable std::mutex lock_;
  std::condition_variable posted_, finished_;
  const std::function<void()>* work_ = nullptr;
  std::uint64_t round_ = 0;  // grows with each `run`
  std::size_t taking_ = 0;   // threads 0 ... taking_ - 1 run this round's work
  std::size_t pending_ = 0;  // of those, the ones not done yet
  bool stopping_ = false;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::jthread> threads_;
};

}  // namespace dori_ui::scene3d
