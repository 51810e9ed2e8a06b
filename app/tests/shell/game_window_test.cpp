#include "dori/launcher/shell/game_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace dori_launcher::shell::game_window {
namespace {

// Runs the body with TZ set, restoring it after.
struct ZoneGuard {
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (saved.empty()) unsetenv("TZ"); else setenv("TZ", saved.c_str(), 1);
    tzset();
  }
  std::string saved;
};

TEST(GameWindow, StartedIsTheLocalHourAndMinute) {
  // 2024-03-01 08:05:30 UTC.
  constexpr std::int64_t kStart = 1'709'280'330'000;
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
