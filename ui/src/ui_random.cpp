/*
 * Keeps one xorshift generator per thread, seeded from the clock on first use unless seeded
 * before, and returns values from 0 up to but excluding 1.
 */
#include "dori/ui/ui_random.hpp"

#include <ctime>

namespace dori_ui {

namespace {

std::uint64_t& state() {
  thread_local std::uint64_t x = 0;
  return x;
}

}  // namespace

double ui_random() {
  std::uint64_t& x = state();
  if (x == 0) {
    timespec now{};
    x = clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_sec >= 0
            ? (static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec)) | 1
            : 1;
  }
  // Zero would stay zero through these shifts, hence the `| 1` in both seedings.
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return static_cast<double>(x >> 11) * 0x1p-53;
}

void seed_ui_random(std::uint64_t seed) { state() = seed | 1; }

}  // namespace dori_ui
