#pragma once
// A count a benchmark run can be given through the environment.

#include <cstdlib>

namespace dori_bench {

// The positive number in the variable, else `fallback`.
inline int env_count(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text == nullptr ? 0 : std::atoi(text);
  return value > 0 ? value : fallback;
}

}  // namespace dori_bench
