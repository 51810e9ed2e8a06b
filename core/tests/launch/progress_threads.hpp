#pragma once
// A launch listener that notes which threads reported progress, for the
// checks that must not wake the download workers.

#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "dori/core/launch/listener.hpp"

namespace dori::testsupport {

class ProgressThreads final : public dori_core::launch::Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double) override {
    std::lock_guard lock(mutex_);
    threads_.insert(std::this_thread::get_id());
  }
  void bytes(std::uint64_t, std::uint64_t) override {}

  std::set<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  // Whether only the thread asking reported.
  bool only_this_thread() { return threads() == std::set<std::thread::id>{std::this_thread::get_id()}; }

 private:
  std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

}  // namespace dori::testsupport
