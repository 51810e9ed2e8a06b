// The sale's rules on a wall clock started at a chosen instant: which sale runs, live or upcoming,
// the countdown texts, the start day and the seen-sales pieces.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher::screens::store::sale {
namespace {

using dori_core::Json;

// 2026-06-10 12:00:00 UTC, a Wednesday.
constexpr std::int64_t kNow = 1'781'092'800'000;
constexpr std::int64_t kHour = 3'600'000;

// The calendar starts at kNow and moves on in real time (sleeps stay real, so
// threads that earlier tests left behind keep their pace): spans are given
// half a second to spare.
struct SaleClock {
  dori::testsupport::WallClockFrom clock{dori::clock::WallTime(std::chrono::milliseconds(kNow))};
  dori::testsupport::ScopedEnv tz{"TZ", "UTC"};
};
constexpr std::int64_t kSpare = 500;

// The sale is pasted in as raw JSON text, so a case can pass any valid value, including a plain
// string instead of an object.
Json catalog_with(const std::string& sale) { return Json::parse(R"({"sale":)" + sale + "}"); }

// A sale is current only while "until" is a whole number later than now: a missing one, the
// floating-point 1.7e12 and an end exactly at kNow all fail. It is live when "active" is the
// boolean true or its start has passed, and a missing "from" counts as passed. So "active": false
// with a past start is live, yet the page may open only on a real boolean true, not on the string
// "true".
TEST(SaleRules, CurrentLiveAndUpcoming) {
  SaleClock at;
  const std::string later = std::to_string(kNow + 10 * kHour);
  const std::string soon = std::to_string(kNow + kHour);
  const std::string past = std::to_string(kNow - kHour);
  const struct {
    std::string sale;
    bool current;
    bool live;
    bool page_may_open;
  } cases[] = {
      {R"({"from":)" + soon + R"(,"until":)" + later + "}", true, false, false},
      {R"({"active":true,"from":)" + soon + R"(,"until":)" + later + "}", true, true, true},
      {R"({"active":false,"from":)" + past + R"(,"until":)" + later + "}", true, true, false},
      {R"({"until":)" + later + "}", true, true, false},
      {R"({"active":true,"until":)" + past + "}", false, false, false},
      {R"({"active":true})", false, false, false},
      {R"({"active":true,"until":1.7e12})", false, false, false},
      {R"({"active":true,"until":)" + std::to_string(kNow) + "}", false, false, false},
      {R"({"active":"true","until":)" + later + "}", true, true, false},
      {R"("sale")", false, false, false},
  };
  for (const auto& c : cases) {
    const auto sale = current(catalog_with(c.sale));
    // Stops the test before a missing sale could be dereferenced. For the cases that expect none,
    // the two later columns are never read.
    ASSERT_EQ(sale.has_value(), c.current) << c.sale;
    if (!sale) continue;
    EXPECT_EQ(is_live(*sale), c.live) << c.sale;
    EXPECT_EQ(announced_active(*sale), c.page_may_open) << c.sale;
  }
  EXPECT_FALSE(current(Json::array()));
  // A value without fields has no start to wait for, so it counts as live.
  EXPECT_TRUE(is_live(Json("not an object")));
}

// The day part appears only from a full 24 hours on, and the hours then restart at 0: 360,000,000
// ms is 100 hours, shown as 4d 04. Milliseconds are cut off, so one less than a day reads
// 23:59:59, and a negative span is shown as zero.
TEST(SaleRules, CountdownFormat) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {{86'400'000, "1d 00:00:00"},    {86'399'999, "23:59:59"},        {999, "00:00:00"},
               {-5'000, "00:00:00"},           {360'000'000, "4d 04:00:00"},    {8'640'000'000, "100d 00:00:00"},
               {90'061'000, "1d 01:01:01"},    {0, "00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(format_countdown(c.ms), c.text) << c.ms;
}

TEST(SaleRules, CountdownTextFollowsLiveOrUpcoming) {
  SaleClock at;
  // The text is cut to whole seconds while the clock runs on. Without kSpare, a single elapsed
  // millisecond would turn 00:01:30 into 00:01:29.
  const Json upcoming = Json::parse(R"({"from":)" + std::to_string(kNow + 90'000 + kSpare) + R"(,"until":)" +
                                    std::to_string(kNow + 50 * kHour) + "}");
  EXPECT_EQ(countdown_text(upcoming), "IN 00:01:30");
  // Before the start the countdown aims at "from"; a live sale counts down to "until".
  EXPECT_EQ(target_of(upcoming), kNow + 90'000 + kSpare);
  const Json live = Json::parse(R"({"active":true,"until":)" + std::to_string(kNow + 25 * kHour + kSpare) + "}");
  EXPECT_EQ(countdown_text(live), "ENDS IN 1d 01:00:00");
  // countdown_text doesn't ask whether the sale is still current; an end long past simply stays at
  // zero.
  EXPECT_EQ(countdown_text(Json::parse(R"({"active":true,"until":5})")), "ENDS IN 00:00:00");
}

// Calendar days are compared, not spans of 24 hours: 21 hours after Wednesday noon is already
// "tomorrow". Later days get their weekday name, even a full week ahead, where "Wednesday" is also
// the name of the current day. A start in the past and one too large for a date both read "today".
TEST(SaleRules, StartDayInTheLocalZone) {
  SaleClock at;
  const std::int64_t tomorrow_nine = kNow + 21 * kHour;  // Thursday 09:00
  const struct {
    std::int64_t from;
    const char* day;
  } cases[] = {{kNow + kHour, "today"},       {kNow - 48 * kHour, "today"},  {tomorrow_nine, "tomorrow"},
               {kNow + 4 * 24 * kHour, "Sunday"}, {kNow + 6 * 24 * kHour, "Tuesday"},
               {kNow + 7 * 24 * kHour, "Wednesday"}, {INT64_MAX, "today"}};
  for (const auto& c : cases) EXPECT_EQ(start_day(c.from, kNow), c.day) << c.from;

  // 23:30 UTC is already the next day in Berlin.
  dori::testsupport::ScopedEnv berlin("TZ", "Europe/Berlin");
  // Berlin is two hours ahead in June, so the start falls at 01:30 on Thursday while now is 14:00
  // on Wednesday. In UTC the same pair would give "today".
  EXPECT_EQ(start_day(kNow + 11 * kHour + 1'800'000, kNow), "tomorrow");
}

// The file is split at each newline and a whole piece must equal the id, so a carriage return or a
// leading space makes it another id. The last piece counts without a newline after it. An empty id
// matches an empty piece: "summer\n" has one after its newline, "x\ny" has none.
TEST(SaleRules, SeenPiecesMatchByteForByte) {
  const struct {
    const char* file;
    const char* id;
    bool seen;
  } cases[] = {{"summer\n", "summer", true},   {"summer\r\n", "summer", false}, {"a\nsummer\nb\n", "summer", true},
               {"Summer\n", "summer", false},  {" summer\n", "summer", false},  {"summer", "summer", true},
               {"summer\n", "", true},         {"", "", true},                  {"x\ny", "", false}};
  for (const auto& c : cases) EXPECT_EQ(seen_in(c.file, c.id), c.seen) << c.file << " / " << c.id;
  EXPECT_EQ(seen_path("/data").string(), "/data/config/sales-seen.txt");
}

}  // namespace
}  // namespace dori_launcher::screens::store::sale
