#include "dori/clock.hpp"

#include <atomic>
#include <thread>

namespace dori::clock {
namespace {

class RealSource final : public Source {
 public:
  void sleep(Duration d) override { std::this_thread::sleep_for(d); }
  SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() override { return std::chrono::system_clock::now(); }
};

RealSource& real() {
  static RealSource source;
  return source;
}

std::atomic<Source*> g_source{nullptr};

Source& current() {
  Source* s = g_source.load(std::memory_order_acquire);
  return s != nullptr ? *s : real();
}

}  // namespace

void sleep(Duration d) { current().sleep(d); }
SteadyTime steady_now() { return current().steady_now(); }
WallTime wall_now() { return current().wall_now(); }

std::int64_t now_millis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

std::int64_t now_nanos() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall_now().time_since_epoch()).count();
  return ns < 0 ? 0 : static_cast<std::int64_t>(ns);
}

Source* install(Source* source) { return g_source.exchange(source, std::memory_order_acq_rel); }

}  // namespace dori::clock
