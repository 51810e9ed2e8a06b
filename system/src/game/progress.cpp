#include "dori/system/game/progress.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/core/memory.hpp"

namespace dori_system::game {
namespace {

constexpr double kMb = 1'048'576.0;
constexpr const char* kSeparator = "  \u00b7  ";

std::string mb(double bytes) { return dori_core::memory::format_number(bytes / kMb, 1); }

// Below this many bytes the megabytes read 0.0.
constexpr std::int64_t kSmallest = 52'429;

// Whole kilobytes, a started one counted.
std::string kb(std::int64_t bytes) { return std::to_string((std::max<std::int64_t>(bytes, 0) + 1023) / 1024); }

// Whole seconds rounded up; not-a-number and negative count as 0.
std::int64_t whole_seconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double up = std::ceil(seconds);
  if (up >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(up);
}

std::string time_left(std::int64_t seconds) {
  if (seconds < 90) return std::to_string(seconds) + " s";
  return std::to_string(seconds / 60 + (seconds % 60 >= 30 ? 1 : 0)) + " min";
}

}  // namespace

std::string format_download_progress(const DownloadProgress& progress) {
  std::string text;
  if (progress.total > 0 && progress.total < kSmallest) {
    // A package that one decimal of a megabyte shows as 0.0 is told in
    // kilobytes, so its size reads as what the reply gave.
    text = kb(progress.done) + " / " + kb(progress.total) + " KB";
  } else {
    text = mb(static_cast<double>(progress.done));
    if (progress.total > 0) text += " / " + mb(static_cast<double>(progress.total));
    text += " MB";
  }
  if (progress.speed > 0) {
    text += kSeparator + mb(progress.speed) + " MB/s";
    if (progress.total > 0) {
      const double left = static_cast<double>(progress.total - progress.done) / progress.speed;
      text += kSeparator + std::string("about ") + time_left(whole_seconds(left)) + " left";
    }
  }
  if (progress.attempt > 1) text += kSeparator + std::string("try ") + std::to_string(progress.attempt);
  return text;
}

void report_download_bytes(dori_core::launch::Listener& listener, const DownloadProgress& progress) {
  if (progress.total <= 0) return;
  const std::int64_t done = std::max<std::int64_t>(progress.done, 0);
  listener.bytes(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(progress.total));
  listener.progress(std::min(static_cast<double>(done) / static_cast<double>(progress.total), 1.0));
}

void report_download_phase(dori_core::launch::Listener& listener, std::string_view text) { listener.phase(text); }

}  // namespace dori_system::game
