/*
 * Seeds random generators that were given no seed from a shared atomic counter and the wall clock,
 * so generators made in the same nanosecond still draw different counter values.
 */
#include "dori/ui/effects/java.hpp"

#include <atomic>
#include <ctime>

namespace dori_ui::effects::java {

namespace {

std::atomic<std::uint64_t> g_uniquifier{JavaRandom::kUniquifierStart};

std::int64_t wall_clock_nanos() {
  timespec ts{};
  // A failed or negative clock reading gives 0, leaving the counter alone to vary the seed.
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

JavaRandom JavaRandom::unseeded() {
  const std::uint64_t u = g_uniquifier.fetch_add(kUniquifierStep);
  return from_uniquifier(u, wall_clock_nanos());
}

std::uint64_t JavaRandom::peek_uniquifier() { return g_uniquifier.load(); }

}  // namespace dori_ui::effects::java
