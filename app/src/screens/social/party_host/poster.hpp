#pragma once
// A listener's or worker's way to the UI thread: one post at a time, in
// call order; a task the gone UI refuses is dropped.

#include <functional>
#include <mutex>
#include <utility>

#include "dori/ui/app/mailbox.hpp"

namespace dori_launcher::screens::social::party_host {

class Poster {
 public:
  explicit Poster(dori_ui::app::Wake wake) : wake_(std::move(wake)) {}
  void post(std::function<void(dori_ui::ui::Ui&)> task, const char* name) {
    const std::lock_guard lock(mutex_);
    (void)wake_.post(dori_ui::app::Task{std::move(task), name});
  }

 private:
  std::mutex mutex_;
  dori_ui::app::Wake wake_;
};

}  // namespace dori_launcher::screens::social::party_host
