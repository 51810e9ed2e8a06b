#include "dori/ui/perf.hpp"

#include <fcntl.h>

#include <cstdlib>
#include <mutex>

#include "dori/unique_fd.hpp"

namespace dori_ui::perf {

namespace {

dori::UniqueFd& sink() {
  static dori::UniqueFd fd;
  return fd;
}

thread_local std::unordered_map<std::string, std::uint32_t> counters;

}  // namespace

bool open() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = std::getenv("DORI_PERF");
    if (path == nullptr || *path == '\0') return;
    sink() = dori::UniqueFd(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  });
  return sink().valid();
}

void count(std::string key) { ++counters[std::move(key)]; }

std::unordered_map<std::string, std::uint32_t> take_counts() {
  std::unordered_map<std::string, std::uint32_t> out;
  out.swap(counters);
  return out;
}

}  // namespace dori_ui::perf
