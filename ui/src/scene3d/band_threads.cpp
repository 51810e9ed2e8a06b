/*
 * Runs one piece of work on the calling thread and on a set of kept threads at once. `run` posts a
 * round under `lock_` by raising `round_`, the `serve` loops with an index below `taking_` pick it
 * up, and the last to finish wakes the caller. `busy_` marks the set as taken by a round or by
 * `let_go`, so a second caller works alone instead of queueing. The process's own set is closed
 * through `atexit`, except in a forked child.
 */
#include "scene3d/band_threads.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "dori/immortal.hpp"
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

// Set in a child made by `fork`: the kept threads are its parent's.
std::atomic<bool> g_forked{false};

}  // namespace

BandThreads::~BandThreads() { let_go(); }

void BandThreads::run(std::size_t helpers, const std::function<void()>& work) {
  std::unique_lock<std::mutex> hold(lock_);
  if (helpers == 0 || busy_ || closed_) {
    hold.unlock();
    work();
    return;
  }
  busy_ = true;
  while (threads_.size() < helpers) {
    const std::size_t index = threads_.size();
    try {
      // A thread started now takes this round, the one after `seen`.
      threads_.emplace_back([this, index, seen = round_] { serve(index, seen); });
    } catch (const std::system_error&) {
      break;  // the threads there are draw it all
    }
  }
  // A pointer to the caller's object is enough: `run` stays here until `pending_` is 0, so the
  // object outlives its use by the threads.
  work_ = &work;
  taking_ = std::min(helpers, threads_.size());
  pending_ = taking_;
  failures_.assign(taking_, nullptr);
  ++round_;
  hold.unlock();
  posted_.notify_all();
  // A throw is held back, since unwinding now would leave threads inside `work` and `busy_` set.
  std::exception_ptr failure = failure_of(work);
  hold.lock();
  finished_.wait(hold, [this] { return pending_ == 0; });
  work_ = nullptr;
  taking_ = 0;
  busy_ = false;
  for (const std::exception_ptr& f : failures_) {
    if (f && !failure) failure = f;
  }
  failures_.clear();
  hold.unlock();
  idle_.notify_all();
  if (failure) std::rethrow_exception(failure);
}

void BandThreads::serve(std::size_t index, std::uint64_t seen) {
  dori::thread::set_current_name("dori-3d-band");
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    // `round_ != seen` stops a thread from taking the same round twice; `index < taking_` keeps
    // spare ones asleep: with four kept and two helpers, threads 2 and 3 sleep on.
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
  std::vector<std::jthread> leaving;
  {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return !busy_; });
    if (threads_.empty()) return;
    // Meanwhile another caller draws alone.
    busy_ = true;
    stopping_ = true;
    // Swapped out so the join happens without `lock_`, which each thread needs to see `stopping_`
    // and return.
    leaving.swap(threads_);
  }
  posted_.notify_all();
  leaving.clear();  // joins
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = false;
    busy_ = false;
  }
  idle_.notify_all();
}

void BandThreads::close() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  let_go();
}

std::size_t BandThreads::kept() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return threads_.size();
}

namespace {

BandThreads& process_set() {
  static dori::Immortal<BandThreads> threads;
  return *threads;
}

void close_at_exit() {
  if (!g_forked.load()) process_set().close();
}

void forked() { g_forked.store(true); }

}  // namespace

BandThreads* process_band_threads() {
  BandThreads& threads = process_set();
  static const bool registered = std::atexit(close_at_exit) == 0 && pthread_atfork(nullptr, nullptr, forked) == 0;
  if (!registered || g_forked.load()) return nullptr;
  return &threads;
}

}  // namespace dori_ui::scene3d
