/*
 * Posts tasks to the interface's waker, one caller at a time under the lock.
 */
#include "dori/launcher/common/ui_hooks.hpp"

#include <utility>

namespace dori_launcher {

void UiHooks::run_later(std::function<void()> task) {
  const std::lock_guard guard(mutex_);
  wake_.post(dori_ui::app::Task{[task = std::move(task)](dori_ui::ui::Ui&) { task(); }, kTaskName});
}

}  // namespace dori_launcher
