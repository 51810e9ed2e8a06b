#pragma once
// A value that any thread reads and replaces, behind one lock.

#include <mutex>
#include <utility>

namespace dori {

template <class T>
class Locked {
 public:
  // A copy of the value.
  T get() const {
    const std::lock_guard guard(mutex_);
    return value_;
  }
  // Replaces the value; the old one is released outside the lock.
  void set(T value) {
    T old = std::move(value);
    {
      const std::lock_guard guard(mutex_);
      std::swap(old, value_);
    }
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace dori
