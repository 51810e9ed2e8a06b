#pragma once
// The engine's two locks with their order checked: a thread that holds a
// later lock may not take an earlier one (the mixer before the pending
// loop, never the other way round). Builds with assertions stop at the
// first wrong order; others only lock.

#include <mutex>

namespace dori_world::audio {

class OrderedMutex {
 public:
  // Locks of a lower rank come first.
  explicit OrderedMutex(unsigned rank) : bit_(1U << rank) {}
  OrderedMutex(const OrderedMutex&) = delete;
  OrderedMutex& operator=(const OrderedMutex&) = delete;

  void lock();
  void unlock();

 private:
  std::mutex mutex_;
  unsigned bit_;
};

inline constexpr unsigned kMixerRank = 0;
inline constexpr unsigned kPendingRank = 1;

}  // namespace dori_world::audio
