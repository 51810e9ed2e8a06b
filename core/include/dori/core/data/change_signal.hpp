#pragma once
// A process-wide list of listeners that a kind of cosmetic notifies after
// its equip file changed.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace dori_core::data {

class ChangeSignal {
 public:
  using Listener = std::function<void()>;

  // Appends the listener; there is no removal.
  void subscribe(Listener listener);
  // Calls every listener once, in subscription order, on this thread. The
  // list is copied first, so a listener may subscribe or notify again; one
  // that subscribes now is first called by the next notify.
  void notify();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const Listener>> listeners_;
};

}  // namespace dori_core::data
