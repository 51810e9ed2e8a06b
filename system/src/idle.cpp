/*
 * Decides, from the time and the counters in Idle, whether the page should be released, trimmed or
 * left alone. A passed deadline is handled first and releases at most once while `released` stays
 * set; trimming is weighed no more than once every six seconds.
 */
#include "dori/system/idle.hpp"

#include <chrono>

#include "dori/system/log.hpp"

namespace dori_system::idle {
namespace {

constexpr auto kCheckEvery = std::chrono::seconds(6);
constexpr auto kQuietSeconds = 11;  // whole seconds without input that must be exceeded

}  // namespace

std::uint8_t release(Idle& idle, dori::clock::SteadyTime now) {
  if (idle.deadline && now >= *idle.deadline) {
    idle.deadline.reset();
    if (!idle.released) {
      idle.released = true;
      log::info("Launcher idle - page released, caches cleared");
      return kReleaseNow;
    }
  }
  if (now < idle.next_check) return kNothing;
  idle.next_check = now + kCheckEvery;
  // True when something was painted since the last trim but nothing since the last check. With
  // paints 14, 10 at the trim and 14 at the check it holds; after trimming, both are 14 and it
  // doesn't.
  const bool painted_then_still = idle.paints != idle.paints_at_trim && idle.paints == idle.paints_at_check;
  idle.paints_at_check = idle.paints;
  if (idle.released) return kNothing;
  const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(now - idle.last_input).count();
  if (quiet > kQuietSeconds && (idle.page_changed || painted_then_still)) {
    idle.page_changed = false;
    idle.paints_at_trim = idle.paints;
    return kTrim;
  }
  return kNothing;
}

}  // namespace dori_system::idle
