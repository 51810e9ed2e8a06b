// The texts of the invite-friends page and of the sign-in code dialog.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/referral/texts.hpp"
#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher::screens::store::referral {
namespace {

using dori_core::Json;

// Both texts drop the unfinished part: 5400 seconds is a target of 1 hour, and as time played 1 h
// plus 1800 / 60 = 30 min. Below 3600 seconds the played text leaves out the hours, and the
// singular "hour" is used for exactly 1. A negative time isn't clamped in the played text: -60
// gives -1 min.
TEST(ReferralTexts, HoursToPlayAndTimePlayed) {
  const struct {
    std::int64_t seconds;
    const char* target;
    const char* played;
  } cases[] = {
      {0, "0 hours", "0 min"},          {3120, "0 hours", "52 min"},     {3599, "0 hours", "59 min"},
      {3600, "1 hour", "1 h 0 min"},   {3900, "1 hour", "1 h 5 min"},   {5400, "1 hour", "1 h 30 min"},
      {7199, "1 hour", "1 h 59 min"},  {7200, "2 hours", "2 h 0 min"},  {10800, "3 hours", "3 h 0 min"},
      {-60, "0 hours", "-1 min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(target_time_text(c.seconds), c.target) << c.seconds;
    EXPECT_EQ(played_time_text(c.seconds), c.played) << c.seconds;
  }
}

TEST(ReferralTexts, ShortDatesInTheLocalZone) {
  // The date is worked out in the local zone, so the zone is fixed to keep the result independent
  // of the machine.
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  EXPECT_EQ(short_date(1792411200000), "Oct 19");
  // This instant is 23:59:59 UTC, the last second of March 7. Rounding the 999 ms of the next
  // check upwards would therefore already show March 8.
  EXPECT_EQ(short_date(1772927999000), "Mar 7");
  EXPECT_EQ(short_date(1772927999999), "Mar 7") << "the second rounds down";
  EXPECT_EQ(short_date(0), "Jan 1");
  EXPECT_EQ(short_date(std::numeric_limits<std::int64_t>::max()), "") << "past every calendar";
  // POSIX zone strings count westwards, so JST-9 means nine hours ahead of UTC. The same instant
  // is then 08:59:59 on March 8.
  const dori::testsupport::ScopedEnv east("TZ", "JST-9");
  EXPECT_EQ(short_date(1772927999000), "Mar 8");
}

// The initial is the first whole UTF-8 character, not the first byte, and its upper case may be
// longer than one letter: the sharp s becomes SS. An empty name gives a question mark. The literal
// of that sharp s is split in two because a hex escape takes in every hex digit that follows, and
// the "a" of "ara" is one.
TEST(ReferralTexts, InitialsByTheFullUpperCaseRule) {
  const struct {
    const char* name;
    const char* initial;
  } cases[] = {{"alex", "A"}, {"\xC3\x9F" "ara", "SS"}, {"", "?"}, {"\xC3\xA9lise", "\xC3\x89"}, {"7up", "7"},
               {"\xF0\x9F\x99\x82x", "\xF0\x9F\x99\x82"}};
  for (const auto& c : cases) EXPECT_EQ(initial_of(c.name), c.initial) << c.name;
}

TEST(ReferralLadder, TierTextsAndMarks) {
  // The tiers overlap on purpose of the checks below: index 2 ends at 10 while index 3 starts at
  // the same 6 but has no end. The last element is a bare number and still has to yield a usable
  // tier, with from 0, no end and no coins.
  const Json ladder = Json::parse(R"([{"from":1,"to":2,"coins":300},{"from":3,"to":5,"coins":400},
    {"from":6,"to":10,"coins":500},{"from":6,"coins":600},{"from":1,"to":1,"coins":50},7])");
  std::vector<Tier> tiers;
  for (const Json& e : ladder) tiers.push_back(tier_of(e));
  EXPECT_EQ(tier_text(tiers[0]), "Friends 1-2");
  EXPECT_EQ(tier_text(tiers[3]), "Friend 6+");
  EXPECT_EQ(tier_text(tiers[4]), "Friend 1");
  EXPECT_EQ(tier_text(tiers[5]), "Friend 0+") << "an element that is no object";
  EXPECT_EQ(tiers[5].coins, 0);

  // A tier is current when the next friend, paid + 1, lies within its range and paid is still
  // below max. It is done once paid has reached its end, so a tier without an end is never done.
  // With paid 3 the next friend is 4: tier 1 (3-5) is current, and tiers 0 and 4, ending at 2 and
  // 1, are done. The last case puts paid + 1 exactly at the int64 maximum, the largest value that
  // doesn't overflow.
  const struct {
    std::int64_t paid;
    std::int64_t max;
    // current and done of tiers 0 to 5
    std::vector<bool> current;
    std::vector<bool> done;
  } cases[] = {
      {0, 10, {true, false, false, false, true, true}, {false, false, false, false, false, false}},
      {3, 10, {false, true, false, false, false, true}, {true, false, false, false, true, false}},
      {6, 10, {false, false, true, true, false, true}, {true, true, false, false, true, false}},
      {10, 10, {false, false, false, false, false, false}, {true, true, true, false, true, false}},
      {12, 10, {false, false, false, false, false, false}, {true, true, true, false, true, false}},
      {std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(),
       {false, false, false, true, false, true}, {true, true, true, false, true, false}},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < tiers.size(); ++i) {
      EXPECT_EQ(tier_current(tiers[i], c.paid, c.max), c.current[i]) << "paid " << c.paid << ", tier " << i;
      EXPECT_EQ(tier_done(tiers[i], c.paid), c.done[i]) << "paid " << c.paid << ", tier " << i;
    }
  }
}

// Only whole numbers inside a ladder array count. 2.5 and the string "800" are passed over,
// leaving 12; a negative pay loses to the floor of 0; a ladder that is an object, or a reply that
// is an array, gives 0 as well.
TEST(ReferralLadder, TheTopRewardIsTheLargestPayOrZero) {
  const struct {
    const char* reply;
    std::int64_t top;
  } cases[] = {{R"({"ladder":[{"coins":300},{"coins":500},{"coins":400}]})", 500},
               {R"({"ladder":[]})", 0},
               {R"({"ladder":[{"coins":-5}]})", 0},
               {R"({"ladder":{"coins":900}})", 0},
               {R"({"ladder":[{"coins":2.5},{"coins":"800"},{"coins":12}]})", 12},
               {"[1,2]", 0}};
  for (const auto& c : cases) EXPECT_EQ(top_reward(Json::parse(c.reply)), c.top) << c.reply;
}

// The share is held between 0 and 1. A target of 0 counts as reached even with nothing played,
// which also avoids dividing by zero.
TEST(ReferralInvites, PlayedShareOfTheTarget) {
  const struct {
    std::int64_t played;
    std::int64_t target;
    double share;
  } cases[] = {{3120, 7200, 3120.0 / 7200}, {9000, 7200, 1}, {0, 0, 1}, {5, 0, 1}, {0, 7200, 0}, {-5, 7200, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(played_share(c.played, c.target), c.share) << c.played;
  // 3120 / 7200 * 120 is exactly 52 on paper. The cast cuts off decimals, so a share only slightly
  // too small would give 51.
  EXPECT_EQ(static_cast<int>(played_share(3120, 7200) * 120), 52);
}

TEST(ReferralCopies, TheInviteMessageEndsWithTheWebsite) {
  EXPECT_EQ(invite_message("AB12", 300, "https://site.example"),
            "Play with me on Dori Client! Enter my code AB12 in the launcher and you get 300 Dori Coins: "
            "https://site.example");
}

}  // namespace
}  // namespace dori_launcher::screens::store::referral

namespace dori_launcher::screens::store::web_code {
namespace {

// The split counts characters, not bytes: the three umlauts take six bytes and stay together. The
// space is added even when nothing follows it, so a code of three characters or fewer ends in one
// and an empty code is just a space.
TEST(WebCodeTexts, TheCodeSpacedAfterThreeCharacters) {
  const struct {
    const char* code;
    const char* shown;
  } cases[] = {{"ABCDEF", "ABC DEF"}, {"AB", "AB "}, {"", " "}, {"ABC", "ABC "}, {"\xC3\xA4\xC3\xB6\xC3\xBC" "x",
                                                                                     "\xC3\xA4\xC3\xB6\xC3\xBC x"}};
  for (const auto& c : cases) EXPECT_EQ(spaced(c.code), c.shown) << c.code;
}

// The time left is in milliseconds and is cut to whole seconds: 61500 reads 1:01, and 999 still
// counts down as 0:00. At 0 or below the caller's own text replaces the whole line, and the copied
// prefix goes too, even when copied is true.
TEST(WebCodeTexts, CountdownWithAndWithoutTheCopiedPrefix) {
  const struct {
    std::int64_t left;
    bool copied;
    const char* text;
  } cases[] = {
      {300000, true, "Copied to your clipboard \u00b7 expires in 5:00"},
      {61500, true, "Copied to your clipboard \u00b7 expires in 1:01"},
      {61000, true, "Copied to your clipboard \u00b7 expires in 1:01"},
      {59999, false, "expires in 0:59"},
      {999, false, "expires in 0:00"},
      {0, true, "Gone - ask for a new one"},
      {-20, false, "Gone - ask for a new one"},
  };
  for (const auto& c : cases) EXPECT_EQ(countdown_text(c.left, c.copied, "Gone - ask for a new one"), c.text) << c.left;
}

}  // namespace
}  // namespace dori_launcher::screens::store::web_code
