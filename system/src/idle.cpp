#include "dori/system/idle.hpp"

#include <chrono>

#include "dori/system/log.hpp"

namespace dori_system::idle {
namespace {

constexpr auto kCheckEvery = std::chrono::seconds(6);
constexpr auto kWarmupAfterSeconds = 11;  // whole seconds that must be exceeded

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
  if (idle.released) return kNothing;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - idle.started).count();
  if (elapsed > kWarmupAfterSeconds && idle.warmup_pending) {
    idle.warmup_pending = false;
    return kWarmup;
  }
  return kNothing;
}

}  // namespace dori_system::idle
