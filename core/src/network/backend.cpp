/*
 * Keeps one process-wide backend behind a reader-writer lock. Callers share ownership, so theirs
 * outlives a later install; while none is set, they get a shared NoBackend and never null.
 */
#include "dori/core/network/backend.hpp"

#include <mutex>
#include <shared_mutex>

namespace dori_core::network {

namespace {

struct Slot {
  std::shared_mutex mutex;
  std::shared_ptr<Backend> installed;
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

void install(std::shared_ptr<Backend> backend) {
  std::unique_lock lock(slot().mutex);
  slot().installed = std::move(backend);
}

std::shared_ptr<Backend> backend() {
  {
    std::shared_lock lock(slot().mutex);
    if (slot().installed) return slot().installed;
  }
  static const std::shared_ptr<Backend> none = std::make_shared<NoBackend>();
  return none;
}

}  // namespace dori_core::network
