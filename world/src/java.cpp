#include "dori/world/java.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "dori/clock.hpp"

namespace dori_world::java {

namespace {

// Every caller's bound is a positive constant or a count checked before the
// draw: a bound of 0 or less is a defect of the calling code.
[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

std::atomic<std::uint64_t> g_uniquifier{Random::kUniquifierStart};

std::atomic<std::uint64_t> g_default_seed{0};
std::once_flag g_default_seed_once;

}  // namespace

SplittableRandom SplittableRandom::new_unseeded() {
  std::call_once(g_default_seed_once, [] {
    const auto millis = static_cast<std::uint64_t>(dori::clock::now_millis());
    const auto nanos = static_cast<std::uint64_t>(dori::clock::now_nanos());
    g_default_seed.store(dori::splitmix64_mix(millis) ^ dori::splitmix64_mix(nanos));
  });
  const std::uint64_t s = g_default_seed.fetch_add(2 * kGoldenGamma);
  return SplittableRandom(dori::splitmix64_mix(s), mix_gamma(s + kGoldenGamma));
}

std::int32_t SplittableRandom::next_int_bounded(std::int32_t bound) {
  if (bound <= 0) stop("bound must be greater than origin");
  std::int32_t r = next_int();
  const std::int32_t m = bound - 1;
  if ((bound & m) == 0) return r & m;
  // u + m - r in Java's wrapping int arithmetic: negative past the last
  // whole run of `bound` values.
  for (auto u = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) >> 1);;
       u = static_cast<std::int32_t>(static_cast<std::uint32_t>(next_int()) >> 1)) {
    r = u % bound;
    const auto sum = static_cast<std::uint32_t>(u) + static_cast<std::uint32_t>(m) - static_cast<std::uint32_t>(r);
    if (static_cast<std::int32_t>(sum) >= 0) return r;
  }
}

Random Random::new_unseeded() {
  const std::uint64_t v = g_uniquifier.fetch_add(kUniquifierStep);
  return Random(unseeded_seed(v, dori::clock::now_nanos()));
}

std::int32_t Random::next_int_bounded(std::int32_t bound) {
  if (bound <= 0) stop("assertion failed: bound > 0");
  return next_int(bound);
}

void Random::with_thread_random(const std::function<void(Random&)>& f) {
  thread_local std::optional<Random> random;
  if (!random) random = new_unseeded();
  f(*random);
}

}  // namespace dori_world::java
