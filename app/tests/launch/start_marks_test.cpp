// The double-start guard's marks: a mark whose token is gone is stale after
// 61 whole seconds; a live token keeps it whatever its age; a mark in the
// future is never stale.

#include "dori/launcher/launch/start_marks.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace dori_launcher::launch {
namespace {

using namespace std::chrono_literals;
using Found = StartMarks::Found;

const dori::clock::SteadyTime t0{std::chrono::hours(1)};

TEST(StartMarks, AMarkWithoutItsTokenGoesStaleAfter61WholeSeconds) {
  const struct {
    std::chrono::milliseconds after;
    bool token_alive;
    Found found;
    std::int64_t seconds;
  } cases[] = {
      {0ms, false, Found::Starting, 0},
      {60'900ms, false, Found::Starting, 60},
      {61'000ms, false, Found::Stale, 61},
      {61'000ms, true, Found::Starting, 61},
      {3'600'000ms, true, Found::Starting, 3600},
      {-5'000ms, false, Found::Starting, 0},  // a mark in the future
  };
  for (const auto& c : cases) {
    StartMarks marks;
    StartToken token = marks.mark("survival", t0);
    if (!c.token_alive) token.reset();
    const StartMarks::Check check = marks.check("survival", t0 + c.after);
    EXPECT_EQ(check.found, c.found) << c.after.count();
    EXPECT_EQ(check.elapsed_seconds, c.seconds) << c.after.count();
    EXPECT_EQ(marks.contains("survival"), c.found != Found::Stale) << "a stale mark is removed";
  }
}

TEST(StartMarks, EveryProfileHasItsOwnMarkAndIdlessOnesShareTheEmptyKey) {
  StartMarks marks;
  const StartToken a = marks.mark("", t0);
  EXPECT_EQ(marks.check("", t0 + 1s).found, Found::Starting);
  EXPECT_EQ(marks.check("creative", t0 + 1s).found, Found::Free);
  marks.clear("");
  EXPECT_EQ(marks.check("", t0 + 1s).found, Found::Free);
}

TEST(StartMarks, HoldingGivesTheLiveTokenOrANewOne) {
  StartMarks marks;
  StartToken first = marks.mark("survival", t0);
  EXPECT_EQ(marks.hold("survival", t0 + 5s), first);
  const std::weak_ptr<const int> gone = first;
  first.reset();
  const StartToken second = marks.hold("survival", t0 + 70s);
  ASSERT_TRUE(second);
  EXPECT_TRUE(gone.expired());
  // Held again, the old mark's time still counts, but it is live.
  EXPECT_EQ(marks.check("survival", t0 + 90s).found, Found::Starting);
  // Holding a missing mark marks it anew.
  const StartToken third = marks.hold("creative", t0 + 90s);
  EXPECT_EQ(marks.check("creative", t0 + 90s).found, Found::Starting);
}

}  // namespace
}  // namespace dori_launcher::launch
