/*
 * Checks the text made from download progress, the calls such progress turns into on a launch
 * listener, and the filter over health findings. The first and last tests are tables that compare
 * a result with its expected value case by case. The middle one sends progress through a recording
 * listener, so that values and call order are compared in one list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/system/game/progress.hpp"
#include "dori/system/system_health/check_selection.hpp"

namespace {

namespace game = dori_system::game;
constexpr std::int64_t kMb = 1'048'576;

TEST(DownloadProgress, Texts) {
  struct Case {
    game::DownloadProgress progress;
    std::string text;
  };
  // The fields are bytes done, total, bytes per second and try number. Time left is the rest
  // divided by the speed: 89 s stays in seconds, while 90 s becomes 1.5 and shows as 2 min, and
  // 200 s is 3.3 and shows as 3. Kilobytes round up, so 20'481 bytes are 21 KB. The switch to MB
  // comes with the total: 0.05 MB is 52'428.8 bytes, so 52'429 is the first to show as 0.1 MB.
  const Case cases[] = {
      {{5 * kMb, 0, 0, 1}, "5.0 MB"},
      {{5 * kMb, 10 * kMb, 1.0 * kMb, 1}, "5.0 / 10.0 MB  \u00b7  1.0 MB/s  \u00b7  about 5 s left"},
      {{0, 200 * kMb, 1.0 * kMb, 1}, "0.0 / 200.0 MB  \u00b7  1.0 MB/s  \u00b7  about 3 min left"},
      {{0, 89 * kMb, 1.0 * kMb, 1}, "0.0 / 89.0 MB  \u00b7  1.0 MB/s  \u00b7  about 89 s left"},
      {{0, 90 * kMb, 1.0 * kMb, 1}, "0.0 / 90.0 MB  \u00b7  1.0 MB/s  \u00b7  about 2 min left"},
      {{1, 2 * kMb, 1.0 * kMb, 1}, "0.0 / 2.0 MB  \u00b7  1.0 MB/s  \u00b7  about 2 s left"},  // rounded up
      {{3 * kMb, 0, 0.5 * kMb, 2}, "3.0 MB  \u00b7  0.5 MB/s  \u00b7  try 2"},
      {{kMb / 4, -1, -1, 1}, "0.3 MB"},  // 0.25 rounds half up
      {{12 * kMb, 10 * kMb, 1.0 * kMb, 3}, "12.0 / 10.0 MB  \u00b7  1.0 MB/s  \u00b7  about 0 s left  \u00b7  try 3"},
      // A small package's size in kilobytes rather than 0.0 / 0.0 MB.
      {{11, 11, 0, 1}, "1 / 1 KB"},
      {{0, 20'480, 0, 1}, "0 / 20 KB"},
      {{20'481, 52'428, 0, 2}, "21 / 52 KB  \u00b7  try 2"},
      {{52'429, 52'429, 0, 1}, "0.1 / 0.1 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::format_download_progress(c.progress), c.text);
}

class Reports : public dori_core::launch::Listener {
 public:
  void phase(std::string_view text) override { events.push_back("phase " + std::string(text)); }
  void progress(double fraction) override { events.push_back("progress " + std::to_string(fraction)); }
  void bytes(std::uint64_t done, std::uint64_t total) override {
    events.push_back("bytes " + std::to_string(done) + "/" + std::to_string(total));
  }
  std::vector<std::string> events;
};

TEST(DownloadProgress, ReportsReachTheLaunchListenerOnlyWithAKnownTotal) {
  Reports listener;
  game::report_download_bytes(listener, {5, 0, 1, 1});
  game::report_download_bytes(listener, {5, -1, 1, 1});
  EXPECT_TRUE(listener.events.empty());

  // The byte count goes out before the fraction. A negative count becomes 0 in both calls, while
  // 150 of 100 keeps its count and only the fraction stops at 1.
  game::report_download_bytes(listener, {25, 100, 0, 1});
  game::report_download_bytes(listener, {-3, 100, 0, 1});
  game::report_download_bytes(listener, {150, 100, 0, 1});
  game::report_download_phase(listener, "Downloading Dori Client...");
  EXPECT_EQ(listener.events, (std::vector<std::string>{"bytes 25/100", "progress 0.250000", "bytes 0/100",
                                                       "progress 0.000000", "bytes 150/100", "progress 1.000000",
                                                       "phase Downloading Dori Client..."}));
}

TEST(LaunchCheckSelection, OnlyUnsilencedLevelTwoFindingsInTheirOrder) {
  using dori_system::system_health::Finding;
  const std::vector<Finding> findings = {
      {"Memory", "low", 2}, {"Disk space", "full", 1}, {"Already running", "twice", 2}, {"CPU", "two", 0}};
  auto titles = [](const std::vector<Finding>& list) {
    std::vector<std::string> out;
    for (const auto& f : list) out.push_back(f.title);
    return out;
  };
  struct Case {
    std::vector<std::string> silenced;
    std::vector<std::string> kept;
  };
  // Titles match by exact case, so "memory" silences nothing. The findings of level 1 and 0 stay
  // out even with an empty silenced list.
  for (const Case& c : {Case{{}, {"Memory", "Already running"}}, Case{{"Memory"}, {"Already running"}},
                        Case{{"memory", "Disk space"}, {"Memory", "Already running"}},
                        Case{{"Memory", "Already running"}, {}}}) {
    EXPECT_EQ(titles(dori_system::system_health::unsilenced_findings(findings, c.silenced)), c.kept);
  }
}

}  // namespace
