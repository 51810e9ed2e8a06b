// The news cover's post choice, accent check and date text.

#include "dori/launcher/screens/home/news.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::home::news {
namespace {

using dori_core::Json;
using testing::ZoneGuard;

// Reduces posts to their ids so that a failed comparison is readable. A post without an id shows
// up as "?" instead of dropping out of the list.
std::vector<std::string> ids(const std::vector<Json>& posts) {
  std::vector<std::string> out;
  for (const Json& post : posts) out.push_back(post.value("id", "?"));
  return out;
}

TEST(NewsLatestPost, FirstFivePublishedInFeedOrder) {
  // A post counts only when its flag is the boolean true, so the text "true" and a missing flag
  // are both left out. In the first row seven posts qualify and the list stops at five, dropping
  // p6 and p7. The second row shows that publishedAt has no say in the order. A feed of the wrong
  // shape gives an empty list.
  const struct {
    const char* name;
    const char* feed;
    std::vector<std::string> want;
  } cases[] = {
      {"drafts and a text flag left out",
       R"({"posts":[{"id":"d1","published":false},{"id":"p1","published":true},{"id":"s","published":"true"},
          {"id":"p2","published":true},{"id":"d2"},{"id":"p3","published":true},{"id":"p4","published":true},
          {"id":"d3","published":false},{"id":"p5","published":true},{"id":"p6","published":true},
          {"id":"p7","published":true}]})",
       {"p1", "p2", "p3", "p4", "p5"}},
      {"ties keep feed order, not time order",
       R"({"posts":[{"id":"b","published":true,"publishedAt":5},{"id":"a","published":true,"publishedAt":5},
          {"id":"old","published":true,"publishedAt":1},{"id":"new","published":true,"publishedAt":9}]})",
       {"b", "a", "old", "new"}},
      {"not objects skipped", R"({"posts":[1,"x",null,{"id":"p","published":true}]})", {"p"}},
      {"empty list", R"({"posts":[]})", {}},
      {"posts not a list", R"({"posts":{"id":"p","published":true}})", {}},
      {"no posts", R"({"polls":[]})", {}},
      {"feed not an object", R"([{"id":"p","published":true}])", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(latest_post(Json::parse(c.feed))), c.want) << c.name;
}

TEST(NewsIsHexColour, SevenBytesHashAndHexDigits) {
  // Each refused text breaks one part of the rule: "a1b2c3d" has seven bytes but no hash,
  // "#a1b2g3" has a letter past f, "#a1b2c3 " is eight bytes because of the space, and the second
  // hash in "##a1b2c" is not a digit.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"#a1B2c3", true}, {"#000000", true}, {"#FFFFFF", true}, {"#a1b2c", false},  {"a1b2c3d", false},
      {"#a1b2g3", false}, {"#a1b2c3 ", false}, {"", false},    {"#", false},       {"##a1b2c", false},
      {"#a1b2c3d", false}, {"-dori-accent-start", false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> got = is_hex_colour(c.text);
    EXPECT_EQ(got.has_value(), c.valid) << c.text;
    if (got) {
      // The text comes back as it was given, so "#a1B2c3" keeps its mixed case.
      EXPECT_EQ(*got, c.text);
    }
  }
}

// 86,400,000 ms. Going back by whole multiples lands on the same local time of day, since the
// zones used below have no daylight saving rule.
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

TEST(NewsFormatDate, ByLocalCalendarDay) {
  dori::testsupport::FakeClock clock;
  // One to six calendar days back are told in words, and from the seventh on the date is written
  // out. A later day gets its date too: one day ahead is "15 Mar 2025". Zero, negative and
  // unusably large times read "Draft". In the zone strings the number is what to add to local time
  // to reach UTC, so JST-9 lies nine hours east and EST5 five hours west.
  const struct {
    const char* zone;
    std::int64_t now;  // milliseconds since 1970 UTC
    std::int64_t at;
    const char* want;
  } cases[] = {
      // 2025-03-14 10:00 UTC.
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000, "Today"},
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000 - kDay, "Yesterday"},
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000 - 3 * kDay, "3 days ago"},
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000 - 6 * kDay, "6 days ago"},
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000 - 7 * kDay, "7 Mar 2025"},
      {"UTC0", 1'741'946'400'000, 1'741'946'400'000 + kDay, "15 Mar 2025"},
      {"UTC0", 1'741'946'400'000, 0, "Draft"},
      {"UTC0", 1'741'946'400'000, -1, "Draft"},
      {"UTC0", 1'741'946'400'000, std::numeric_limits<std::int64_t>::max(), "Draft"},
      // Now 2025-03-14 15:30 UTC, which is 00:30 on the 15th in Tokyo: 40
      // minutes back is the day before there, the same day in UTC.
      {"JST-9", 1'741'966'200'000, 1'741'963'800'000, "Yesterday"},
      {"JST-9", 1'741'966'200'000, 1'741'965'000'000, "Today"},
      {"UTC0", 1'741'966'200'000, 1'741'963'800'000, "Today"},
      // The date itself is the local one: 23:50 UTC on the 7th is the 8th in Tokyo.
      {"JST-9", 1'741'966'200'000, 1'741'391'400'000, "8 Mar 2025"},
      {"EST5", 1'741'966'200'000, 1'741'391'400'000, "7 Mar 2025"},
  };
  for (const auto& c : cases) {
    // Set before the call because the result depends on the process's zone: the rows 40 minutes
    // back differ in nothing but this.
    const ZoneGuard zone(c.zone);
    // The function is given only the post's time, so "now" has to come from the fake clock.
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(c.now)));
    EXPECT_EQ(format_date(c.at), c.want) << c.zone << " " << c.at;
  }
}

}  // namespace
}  // namespace dori_launcher::screens::home::news
