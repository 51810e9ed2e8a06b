#pragma once
// Launch progress on the launch bar: the start's phase texts, its transfer
// line (megabytes, speed, time left) at most every 250 ms, and the progress
// bar with at most one update queued. Reports come from any thread; every
// change reaches the nodes as a task of the UI thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/launcher/launch/launch_bar.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_launcher::launch {

// What the reporter and its UI tasks share, behind `mutex`.
struct ProgressState {
  std::mutex mutex;
  std::string phase = "Starting...";
  dori::clock::SteadyTime phase_start;
  std::optional<dori::clock::SteadyTime> last_bytes;
  double fraction = 0;
  bool pending = false;  // a progress-bar task is queued and not yet run
};

// Below 100 MiB the MiB with one decimal ("12.5"), from there the whole MiB
// rounded down ("512").
std::string format_megabytes(std::uint64_t bytes);

// "{label}  ·  {done} / {total} MB", then "  ·  {} MB/s" when the phase ran
// over 1.5 s at more than 1 KiB/s, then "  ·  {} left" while bytes remain.
// The label is the phase text without a trailing "..." (only on texts over
// 2 characters).
std::string transfer_line(std::string_view phase, std::uint64_t done, std::uint64_t total, double elapsed_seconds);

class Progress final : public dori_core::launch::Listener {
 public:
  Progress(dori_ui::app::Wake wake, LaunchBar bar);

  // The status label shows the text and the bar drops to 0; a new speed
  // measurement begins.
  void phase(std::string_view text) override;
  // The bar shows the newest fraction: one task at most is queued.
  void progress(double fraction) override;
  // The transfer line, at most every 250 ms until done reaches total.
  void bytes(std::uint64_t done, std::uint64_t total) override;

  const std::shared_ptr<ProgressState>& state() const { return state_; }

 private:
  void post(dori_ui::app::Task task);

  std::shared_ptr<ProgressState> state_;
  std::mutex send_mutex_;
  dori_ui::app::Wake wake_;
  LaunchBar bar_;
};

}  // namespace dori_launcher::launch
