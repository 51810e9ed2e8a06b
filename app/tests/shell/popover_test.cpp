/*
 * Drives the popover's press logic by hand, with no window and no real clock. A PopoverState holds
 * the open popup's id and anchor; closed() records a close and decide() turns the next press into
 * open, close or swallow. Times are passed in, so boundaries are exact.
 */
#include "dori/launcher/shell/popover.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace dori_launcher::shell::popover {
namespace {

using std::chrono::milliseconds;

TEST(PopoverToggle, TheClosingPressIsSwallowedFor300Ms) {
  const struct {
    int after_close_ms;
    Press want;
  } cases[] = {{0, Press::Swallow}, {299, Press::Swallow}, {300, Press::Open}, {1000, Press::Open}};
  const NodeId anchor{7, 1};
  const dori::clock::SteadyTime t0{};
  for (const auto& c : cases) {
    PopoverState s;
    // The id here must match the one given to closed(), or the record would stay open.
    s.open = std::make_pair(std::uint64_t{3}, anchor);
    closed(s, 3, anchor, t0);  // an outside click
    EXPECT_FALSE(s.open.has_value());
    EXPECT_EQ(decide(s, anchor, t0 + milliseconds(c.after_close_ms)), c.want) << c.after_close_ms;
    // The record is used once: the next press opens.
    EXPECT_EQ(decide(s, anchor, t0 + milliseconds(c.after_close_ms)), Press::Open) << c.after_close_ms;
  }
}

TEST(PopoverToggle, TheOpenAnchorClosesAndAnotherAnchorOpens) {
  const NodeId caret{7, 1};
  const NodeId bell{8, 1};
  PopoverState s;
  s.open = std::make_pair(std::uint64_t{3}, caret);
  // decide() only answers: the popup is still recorded as open afterwards, as the end of this test
  // checks.
  EXPECT_EQ(decide(s, caret, {}), Press::CloseOpen);
  EXPECT_EQ(decide(s, bell, {}), Press::Open);
  // A close of another popup leaves the open record alone.
  closed(s, 9, bell, {});
  ASSERT_TRUE(s.open.has_value());
  EXPECT_EQ(s.open->first, 3u);
}

TEST(PopoverPlayInto, HeightGrowsWithTheServersUpTo420) {
  EXPECT_EQ(play_into_height(0), 92);
  EXPECT_EQ(play_into_height(1), 144);
  // 92 px plus 52 per server: 92 + 6 * 52 = 404. A seventh would make 456, so the cap of 420
  // applies.
  EXPECT_EQ(play_into_height(6), 404);
  EXPECT_EQ(play_into_height(7), 420);
  EXPECT_EQ(play_into_height(10), 420);
}

}  // namespace
}  // namespace dori_launcher::shell::popover
