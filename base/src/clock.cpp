#include "dori/clock.hpp"

#include <atomic>
#include <thread>

#include "dori/immortal.hpp"

namespace dori::clock {
namespace {

class RealSource final : public Source {
 public:
  Duration sleep(Duration d) override { return d; }
  SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() override { return std::chrono::system_clock::now(); }
};

// Threads still sleeping while the process exits keep using it.
RealSource& real() {
  static Immortal<RealSource> source;
  return *source;
}

std::atomic<Source*> g_source{nullptr};
// Callers between reading the source and counting themselves on it.
std::atomic<int> g_taking{0};

}  // namespace

// A call on the process clock, counted on the installed source while it runs.
struct Calls {
  Source* source;
  Calls() {
    g_taking.fetch_add(1);
    source = g_source.load();
    if (source != nullptr) source->calls_.fetch_add(1);
    g_taking.fetch_sub(1);
  }
  ~Calls() {
    if (source != nullptr) source->calls_.fetch_sub(1);
  }
  Calls(const Calls&) = delete;
  Calls& operator=(const Calls&) = delete;
  Source& operator*() const { return source != nullptr ? *source : real(); }
};

void sleep(Duration d) {
  const Duration rest = (*Calls()).sleep(d);
  if (rest > Duration::zero()) std::this_thread::sleep_for(rest);
}
SteadyTime steady_now() { return (*Calls()).steady_now(); }
WallTime wall_now() { return (*Calls()).wall_now(); }

std::int64_t now_millis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

std::int64_t now_nanos() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall_now().time_since_epoch()).count();
  return ns < 0 ? 0 : static_cast<std::int64_t>(ns);
}

Source* install(Source* source) {
  Source* previous = g_source.exchange(source);
  while (g_taking.load() != 0) std::this_thread::yield();
  return previous;
}

void Source::close(Source* previous) {
  install(previous);
  while (calls_.load() != 0) std::this_thread::yield();
}

}  // namespace dori::clock
