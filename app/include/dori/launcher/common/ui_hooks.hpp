#pragma once
// How the service client's threads reach the UI thread: each closure is
// posted on the UI task mailbox and the event loop is woken.

#include <functional>
#include <mutex>

#include "dori/net/core/hooks.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_launcher {

class UiHooks final : public dori_net::core::Hooks {
 public:
  explicit UiHooks(dori_ui::app::Wake wake) : wake_(std::move(wake)) {}

  // Runs `task` later on the UI thread; once the UI has ended the task is
  // released here, unrun, without a word. Any thread.
  void run_later(std::function<void()> task) override;

  // The name the posted tasks carry in the slow-task trace.
  static constexpr const char* kTaskName = "<dori_launcher::UiHooks as dori_net::core::Hooks>::run_later::{{closure}}";

 private:
  std::mutex mutex_;  // taken before the waker's lock, never after it
  dori_ui::app::Wake wake_;
};

}  // namespace dori_launcher
