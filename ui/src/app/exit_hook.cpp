#include "dori/ui/app/exit_hook.hpp"

#include <utility>

namespace dori_ui::app {

namespace {

std::function<void()>& exit_hook_slot() {
  thread_local std::function<void()> slot;
  return slot;
}

}  // namespace

void set_exit_hook(std::function<void()> hook) { exit_hook_slot() = std::move(hook); }

void run_exit_hook() {
  std::function<void()> hook = std::exchange(exit_hook_slot(), nullptr);
  if (hook) hook();
}

}  // namespace dori_ui::app
