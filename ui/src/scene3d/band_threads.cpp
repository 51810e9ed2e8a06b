#include "scene3d/band_threads.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "dori/thread.hpp"

namespace dori_ui::scene3d {

namespace {

// Runs the work; what it threw, if anything.
std::exception_ptr failure_of(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

BandThreads::~BandThreads() { let_go(); }

void BandThreads::run(std::size_t helpers, const std::function<void()>& work) {
  std::unique_lock<std::mutex> hold(lock_);
  while (threads_.size() < helpers) {
    const std::size_t index = threads_.size();
    try {
      // A thread started now takes this round, the one after `seen`.
      threads_.emplace_back([this, index, seen = round_] { serve(index, seen); });
    } catch (const std::system_error&) {
      break;  // the threads there are draw it all
    }
  }
  work_ = &work;
  taking_ = std::min(helpers, threads_.size());
  pending_ = taking_;
  failures_.assign(taking_, nullptr);
  ++round_;
  hold.unlock();
  posted_.notify_all();
  std::exception_ptr failure = failure_of(work);
  hold.lock();
  finished_.wait(hold, [this] { return pending_ == 0; });
  work_ = nullptr;
  taking_ = 0;
  for (const std::exception_ptr& f : failures_) {
    if (f && !failure) failure = f;
  }
  failures_.clear();
  hold.unlock();
  if (failure) std::rethrow_exception(failure);
}

void BandThreads::serve(std::size_t index, std::uint64_t seen) {
  dori::thread::set_current_name("dori-3d-band");
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    posted_.wait(hold, [&] { return stopping_ || (round_ != seen && index < taking_); });
    if (stopping_) return;
    seen = round_;
    const std::function<void()>& work = *work_;
    hold.unlock();
    std::exception_ptr failure = failure_of(work);
    hold.lock();
    failures_[index] = std::move(failure);
    if (--pending_ == 0) finished_.notify_one();
  }
}

void BandThreads::let_go() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (threads_.empty()) return;
    stopping_ = true;
  }
  posted_.notify_all();
  std::vector<std::jthread> leaving;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    leaving.swap(threads_);
  }
  leaving.clear();  // joins
  const std::lock_guard<std::mutex> hold(lock_);
  stopping_ = false;
}

std::size_t BandThreads::kept() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return threads_.size();
}

}  // namespace dori_ui::scene3d
