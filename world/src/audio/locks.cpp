#include "dori/world/audio/locks.hpp"

#include <cstdio>
#include <cstdlib>

namespace dori_world::audio {

namespace {

// The ranks this thread holds, one bit each.
unsigned& held() {
  thread_local unsigned ranks = 0;
  return ranks;
}

}  // namespace

void OrderedMutex::lock() {
#ifndef NDEBUG
  // Any rank at or above this one held: this lock is taken out of order.
  if ((held() & ~(bit_ - 1)) != 0) {
    std::fputs("dori_world::audio: a lock taken after a later one\n", stderr);
    std::abort();
  }
#endif
  mutex_.lock();
  held() |= bit_;
}

void OrderedMutex::unlock() {
  held() &= ~bit_;
  mutex_.unlock();
}

}  // namespace dori_world::audio
