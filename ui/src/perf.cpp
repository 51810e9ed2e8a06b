/*
 * Appends timestamped lines to the file named by DORI_PERF, and holds two kinds of figures beside
 * it. open() tries the sink once for the whole process and remembers the outcome; write_line asks
 * it first, so with the variable unset or empty no line is written. Counts gather in a map of the
 * calling thread and leave through take_counts, while the paint cache size is one atomic that all
 * threads share.
 */
#include "dori/ui/perf.hpp"

#include <fcntl.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/unique_fd.hpp"

namespace dori_ui::perf {

namespace {

dori::UniqueFd& sink() {
  static dori::UniqueFd fd;
  return fd;
}

thread_local std::unordered_map<std::string, std::uint32_t> counters;

std::atomic<std::uint64_t> g_paint_cache_bytes{0};

}  // namespace

dori::UniqueFd open_sink(const char* path) {
  return dori::UniqueFd(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
}

std::string format_line(std::int64_t epoch_nanos, std::string_view text) {
  // A zero or negative clock reading prints as 0.000; 1500000 nanoseconds print as "1.500 ".
  const double ms = static_cast<double>(epoch_nanos > 0 ? epoch_nanos : 0) / 1e6;
  char stamp[32];
  const int n = std::snprintf(stamp, sizeof stamp, "%.3f ", ms);
  std::string line(stamp, static_cast<std::size_t>(n > 0 ? n : 0));
  line.append(text);
  line.push_back('\n');
  return line;
}

bool open() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = std::getenv("DORI_PERF");
    if (path == nullptr || *path == '\0') return;
    sink() = open_sink(path);
  });
  return sink().valid();
}

void write_line(std::string_view text) {
  if (!open()) return;
  const std::string line = format_line(dori::clock::now_nanos(), text);
  // One write per line keeps lines of several threads whole.
  static std::mutex lock;
  const std::lock_guard guard(lock);
  [[maybe_unused]] const auto written = ::write(sink().get(), line.data(), line.size());
}

void set_paint_cache_bytes(std::uint64_t bytes) { g_paint_cache_bytes.store(bytes, std::memory_order_relaxed); }

std::uint64_t paint_cache_bytes() { return g_paint_cache_bytes.load(std::memory_order_relaxed); }

void count(std::string key) { ++counters[std::move(key)]; }

std::unordered_map<std::string, std::uint32_t> take_counts() {
  std::unordered_map<std::string, std::uint32_t> out;
  // The swap empties this thread's map, so the next call returns just what was counted after this
  // one.
  out.swap(counters);
  return out;
}

}  // namespace dori_ui::perf
