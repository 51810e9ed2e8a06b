#pragma once
// The threads of this process, counted in /proc/self/task.

#include <cstddef>
#include <filesystem>

namespace dori_launcher::testing {

inline std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

}  // namespace dori_launcher::testing
