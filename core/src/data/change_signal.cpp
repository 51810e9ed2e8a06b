/*
 * Keeps a list of listeners and calls them in order of subscription, from a copy taken under the
 * lock, so that a listener may itself subscribe without a deadlock.
 */
#include "dori/core/data/change_signal.hpp"

namespace dori_core::data {

void ChangeSignal::subscribe(Listener listener) {
  auto shared = std::make_shared<const Listener>(std::move(listener));
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(shared));
}

void ChangeSignal::notify() {
  std::vector<std::shared_ptr<const Listener>> now;
  {
    std::lock_guard lock(mutex_);
    now = listeners_;
  }
  for (const auto& listener : now) {
    if (*listener) (*listener)();
  }
}

}  // namespace dori_core::data
