/*
 * Checks that a start time in epoch milliseconds is written as hour and minute in the zone set for
 * each case.
 */
#include "dori/launcher/shell/game_window.hpp"

#include <gtest/gtest.h>

#include "zone_guard.hpp"

namespace dori_launcher::shell::game_window {
namespace {

using testing::ZoneGuard;

TEST(GameWindow, StartedIsTheLocalHourAndMinute) {
  // 2024-03-01 08:05:30 UTC.
  constexpr std::int64_t kStart = 1'709'280'330'000;
  // POSIX zone strings count westwards: CET-1 is an hour ahead of UTC, EST5 five behind.
  const struct {
    const char* zone;
    const char* want;
  } cases[] = {{"UTC0", "08:05"}, {"CET-1", "09:05"}, {"EST5", "03:05"}};
  for (const auto& c : cases) {
    const ZoneGuard zone(c.zone);
    EXPECT_EQ(started_text(kStart), c.want) << c.zone;
  }
}

}  // namespace
}  // namespace dori_launcher::shell::game_window
