// The Friends page's derived texts: presence lines, ages on a fixed wall
// clock, status colours, the request count, unread badges, the party check,
// the Join address, JSON values as text, waypoint places and colours, chat
// times in a fixed zone, the cut of other players' texts and the Party
// column rule.

#include "dori/launcher/screens/social/friends/texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_core::Json;
using dori_net::social::Activity;
using dori_net::social::Friend;

// 2026-03-10 15:00:00 UTC.
constexpr std::int64_t kNow = 1'773'154'800'000;

// The functions under test take no clock, so the fake one has to stay alive while they run. Keep
// the object as a named local: a temporary would be gone at the end of its own statement.
struct WallAt {
  dori::testsupport::FakeClock clock;
  explicit WallAt(std::int64_t ms) { clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(ms))); }
};

// A `last_seen` of 0 stands for unknown, so an offline friend built with the default reads plainly
// "Offline", without an age.
Friend make_friend(bool online, std::optional<Activity> activity, std::int64_t last_seen = 0) {
  Friend f;
  f.uuid = "f1";
  f.username = "Steve";
  f.online = online;
  f.activity = std::move(activity);
  f.last_seen = last_seen;
  return f;
}

// Being online is decided first, so an offline friend's activity is ignored. Kinds are compared
// exactly: "Realm" is not "realm" and falls to "In the menus", as a missing kind does, whereas no
// activity at all reads "Online". The detail is shown as it came, even if it is only two spaces. A
// negative last-seen time counts as unknown.
TEST(FriendsTexts, PresenceLines) {
  const WallAt wall(kNow);
  const struct {
    const char* what;
    Friend f;
    const char* text;
  } cases[] = {
      {"realm", make_friend(true, Activity{"realm", std::nullopt}), "Playing on a Realm"},
      {"realm named", make_friend(true, Activity{"realm", "Maple"}), "On Realm Maple"},
      {"server", make_friend(true, Activity{"server", std::nullopt}), "Playing multiplayer"},
      {"server address", make_friend(true, Activity{"server", "play.maple.net"}), "Playing on play.maple.net"},
      {"server of two spaces", make_friend(true, Activity{"server", "  "}), "Playing on   "},
      {"singleplayer", make_friend(true, Activity{"singleplayer", std::nullopt}), "Playing singleplayer"},
      {"singleplayer world", make_friend(true, Activity{"singleplayer", "New World"}), "Singleplayer - New World"},
      {"launcher", make_friend(true, Activity{"launcher", "x"}), "In the launcher"},
      {"capital Realm", make_friend(true, Activity{"Realm", "Maple"}), "In the menus"},
      {"no kind", make_friend(true, Activity{std::nullopt, "x"}), "In the menus"},
      {"online without activity", make_friend(true, std::nullopt), "Online"},
      {"offline with activity", make_friend(false, Activity{"server", "a.net"}), "Offline"},
      {"last seen an hour ago", make_friend(false, std::nullopt, kNow - 3'600'000), "Offline - last seen 1h ago"},
      {"last seen unknown", make_friend(false, std::nullopt, -5), "Offline"},
  };
  for (const auto& c : cases) EXPECT_EQ(presence_text(c.f), c.text) << c.what;
}

// Each unit is cut, never rounded: 3,599,999 ms is one millisecond short of an hour and still
// reads "59m ago". Days are the largest unit, and times in the future read "just now".
TEST(FriendsTexts, Ages) {
  const WallAt wall(kNow);
  const struct {
    std::int64_t ago_ms;
    const char* text;
  } cases[] = {
      {0, "just now"},
      {59'000, "just now"},
      {60'000, "1m ago"},
      {61 * 60'000, "1h ago"},
      {3'599'999, "59m ago"},
      {25 * 3'600'000LL, "1d ago"},
      {86'399'999, "23h ago"},
      {-3'600'000, "just now"},  // the future
  };
  for (const auto& c : cases) EXPECT_EQ(time_ago(kNow - c.ago_ms), c.text) << c.ago_ms;
  // Subtracting the smallest 64-bit time from now would overflow, so the difference is held at the
  // largest value: 9223372036854775807 / 86,400,000 gives 106751991167 whole days.
  EXPECT_EQ(time_ago(std::numeric_limits<std::int64_t>::min()), "106751991167d ago") << "the far past, no overflow";
  EXPECT_EQ(time_ago(std::numeric_limits<std::int64_t>::max()), "just now");
}

// A wall clock before 1970 is taken as 0. The real distance here is 110 seconds, which would read
// "1m ago"; counted from 0 it is 120 seconds, hence "2m ago".
TEST(FriendsTexts, AgesBeforeTheEpochCountFromZero) {
  const WallAt wall(-10'000);
  EXPECT_EQ(time_ago(-120'000), "2m ago");
}

// The kind alone decides, so a realm or server without a name is green too. Only "realm", "server"
// and "singleplayer" count as a game; any other kind, or none, is amber while the friend is
// online.
TEST(FriendsTexts, StatusColours) {
  const struct {
    Friend f;
    const char* colour;
  } cases[] = {
      {make_friend(false, std::nullopt), "#7a7a80"},
      {make_friend(false, Activity{"server", "a.net"}), "#7a7a80"},
      {make_friend(true, std::nullopt), "#f2c14e"},
      {make_friend(true, Activity{"realm", std::nullopt}), "#43d17a"},
      {make_friend(true, Activity{"server", std::nullopt}), "#43d17a"},
      {make_friend(true, Activity{"singleplayer", std::nullopt}), "#43d17a"},
      {make_friend(true, Activity{"launcher", std::nullopt}), "#f2c14e"},
      {make_friend(true, Activity{"menu", std::nullopt}), "#f2c14e"},
      {make_friend(true, Activity{std::nullopt, std::nullopt}), "#f2c14e"},
  };
  for (const auto& c : cases) EXPECT_EQ(status_colour(c.f), c.colour) << presence_text(c.f);
}

// The square and its word come from one state: a green square reads as a
// game, an amber one as online elsewhere, a grey one as offline; never
// "Online" beside the offline square.
TEST(FriendsTexts, TheSquareAndTheWordTellOneState) {
  const WallAt wall(kNow);
  constexpr const char* kInGame = "#43d17a";
  constexpr const char* kElsewhere = "#f2c14e";
  constexpr const char* kOffline = "#7a7a80";
  const struct {
    Friend f;
    const char* text;
    const char* colour;
  } cases[] = {
      {make_friend(true, Activity{"server", "a.net"}), "Playing on a.net", kInGame},
      {make_friend(true, Activity{"realm", std::nullopt}), "Playing on a Realm", kInGame},
      {make_friend(true, Activity{"singleplayer", "Isle"}), "Singleplayer - Isle", kInGame},
      {make_friend(true, Activity{"launcher", std::nullopt}), "In the launcher", kElsewhere},
      {make_friend(true, Activity{"menu", std::nullopt}), "In the menus", kElsewhere},
      {make_friend(true, std::nullopt), "Online", kElsewhere},
      {make_friend(false, Activity{"server", "a.net"}), "Offline", kOffline},
      {make_friend(false, std::nullopt, kNow - 3'600'000), "Offline - last seen 1h ago", kOffline},
  };
  // `presence` gives the text and the colour together. The two single-value helpers must return
  // the same halves, or a page that uses one of them would contradict a page that uses the other.
  for (const auto& c : cases) {
    const Presence p = presence(c.f);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.colour, c.colour) << c.text;
    EXPECT_EQ(presence_text(c.f), p.text);
    EXPECT_EQ(status_colour(c.f), p.colour);
  }
}

// The sent part appears only when something was sent, but the first number is written even at 0. A
// badge stops counting at 99, and zero or a negative count gives no badge rather than an empty
// one.
TEST(FriendsTexts, RequestCountsAndBadges) {
  EXPECT_EQ(request_count_text(0, 1), "0  \u00b7  1 sent");
  EXPECT_EQ(request_count_text(2, 0), "2");
  EXPECT_EQ(request_count_text(3, 12), "3  \u00b7  12 sent");
  EXPECT_EQ(unread_badge(100), "99+");
  EXPECT_EQ(unread_badge(99), "99");
  EXPECT_EQ(unread_badge(1), "1");
  EXPECT_EQ(unread_badge(0), std::nullopt);
  EXPECT_EQ(unread_badge(-3), std::nullopt);
}

// Malformed entries must be passed over without throwing, since one bad member should not hide the
// others. Ids are compared exactly and only as strings, so the number 7 does not match "7".
TEST(FriendsTexts, PartyMembership) {
  const Json party{{"members", Json::array({Json{{"uuid", "a"}}, Json{{"uuid", 7}}, Json("b"), Json{{"name", "c"}}})}};
  // The last two rows cover a wrong outer shape: `members` that is not an array, and a party that
  // is itself an array instead of an object. Both mean no member.
  const struct {
    std::optional<Json> party;
    const char* uuid;
    bool member;
  } cases[] = {
      {party, "a", true},
      {party, "A", false},  // exactly
      {party, "b", false},  // not an object
      {party, "7", false},  // not a string id
      {party, "c", false},
      {std::nullopt, "a", false},
      {Json{{"members", "a"}}, "a", false},
      {Json::array({Json{{"uuid", "a"}}}), "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_party(c.party, c.uuid), c.member) << c.uuid;
}

// An address is offered only for an online friend whose kind is "server". It is trimmed first and
// keeps its port. Blanks inside it refuse it, and so does a leading dash, which would give the
// address the shape of a command-line option.
TEST(FriendsTexts, JoinOnlyAPlayableTrimmedAddress) {
  const struct {
    Friend f;
    std::optional<std::string> address;
  } cases[] = {
      {make_friend(true, Activity{"server", "play.maple.net"}), "play.maple.net"},
      {make_friend(true, Activity{"server", "  play.maple.net:25570 "}), "play.maple.net:25570"},
      {make_friend(true, Activity{"server", "  "}), std::nullopt},
      {make_friend(true, Activity{"server", "-oProxyCommand=x"}), std::nullopt},
      {make_friend(true, Activity{"server", "a b.net"}), std::nullopt},
      {make_friend(true, Activity{"server", std::nullopt}), std::nullopt},
      {make_friend(true, Activity{"realm", "play.maple.net"}), std::nullopt},
      {make_friend(false, Activity{"server", "play.maple.net"}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(join_address(c.f), c.address) << presence_text(c.f);
}

// Strings come out without quotes, and everything else as compact JSON. A null pointer, standing
// for an absent value, reads the same as a JSON null.
TEST(FriendsTexts, JsonValuesAsText) {
  const Json object{{"a", 1}};
  const Json values[] = {Json("Home base"), Json(nullptr), Json(12), Json(1.5), Json(true), object,
                         Json::array({1, "x"})};
  // Paired with `values` by index, so a new case has to be added at the same place in both arrays.
  const char* texts[] = {"Home base", "null", "12", "1.5", "true", R"({"a":1})", R"([1,"x"])"};
  for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(json_text(&values[i]), texts[i]) << i;
  EXPECT_EQ(json_text(nullptr), "null");
}

// Coordinates are rounded down, so -3.2 becomes -4 and not -3; anything that is not a number
// counts as 0. `worldName` wins over `dimension` whenever the key exists, even if it holds null,
// which is then printed as "null". Huge values stop at the ends of the 64-bit range.
TEST(FriendsTexts, WaypointPlacesAndColours) {
  const struct {
    Json waypoint;
    const char* place;
  } cases[] = {
      {Json{{"x", 10.7}, {"y", -3.2}, {"z", 0}, {"worldName", "World"}}, "10, -4, 0  -  World"},
      {Json{{"x", 1}, {"y", 2}, {"z", 3}, {"dimension", "the_nether"}}, "1, 2, 3  -  the_nether"},
      {Json{{"worldName", nullptr}, {"dimension", "end"}}, "0, 0, 0  -  null"},
      {Json{{"x", "12"}, {"y", true}}, "0, 0, 0  -  "},
      {Json{{"x", 1e300}, {"y", -1e300}, {"z", 18446744073709551615ULL}},
       "9223372036854775807, -9223372036854775808, 9223372036854775807  -  "},
      {Json::array({1, 2}), "0, 0, 0  -  "},
  };
  for (const auto& c : cases) EXPECT_EQ(waypoint_place(c.waypoint), c.place) << c.waypoint.dump();

  // 16711680 is FF0000 in hexadecimal, so red is 255 / 255 = 1 and the other two channels are 0.
  const auto colour = waypoint_colour(Json{{"color", 16711680}});
  ASSERT_TRUE(colour);
  EXPECT_EQ(*colour, (dori_ui::color::Color{1, 0, 0, 1})) << "pure red";
  EXPECT_EQ(waypoint_colour(Json{{"color", 255.9}}), (dori_ui::color::Color{0, 0, 1, 1})) << "cut toward zero";
  EXPECT_EQ(waypoint_colour(Json{{"color", std::nan("")}}), (dori_ui::color::Color{0, 0, 0, 1})) << "NaN counts 0";
  // A missing or non-numeric colour gives no value, so the caller can tell it from black, which is
  // what NaN becomes.
  EXPECT_EQ(waypoint_colour(Json{{"color", "#ff0000"}}), std::nullopt);
  EXPECT_EQ(waypoint_colour(Json::object()), std::nullopt);
}

// The flag selects rounding down instead of cutting toward zero, which differs only for negative
// fractions: -3.2 gives -4 with it and -3 without. Numbers past either end of the range are
// clamped; 9.3e18 is just above the largest 64-bit value of about 9.22e18.
TEST(FriendsTexts, WholeNumbersClampIntoRange) {
  const struct {
    Json value;
    bool floor;
    std::optional<std::int64_t> out;
  } cases[] = {
      {Json(10.7), true, 10},
      {Json(-3.2), true, -4},
      {Json(-3.2), false, -3},
      {Json(9.3e18), false, std::numeric_limits<std::int64_t>::max()},
      {Json(-9.3e18), true, std::numeric_limits<std::int64_t>::min()},
      {Json(9223372036854775807LL), true, std::numeric_limits<std::int64_t>::max()},
      {Json(18446744073709551615ULL), true, std::numeric_limits<std::int64_t>::max()},
      {Json("5"), true, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(json_integer(&c.value, c.floor), c.out) << c.value.dump();
  const Json nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is still a number, so it yields 0; only values of another kind, or a null pointer, yield
  // nothing.
  EXPECT_EQ(json_integer(&nan, true), 0);
  EXPECT_EQ(json_integer(nullptr, true), std::nullopt);
}

// The sign in a POSIX zone string counts westward: "CET-1" is one hour ahead of UTC and "EST5"
// five hours behind, so time 0 reads 19:00 of the day before.
TEST(FriendsTexts, ChatTimesInTheLocalZone) {
  const struct {
    // Time -1 is one millisecond before 1970. It must round down to 23:59; cutting toward zero
    // would give 00:00.
    const char* zone;
    std::int64_t time;
    const char* text;
  } cases[] = {
      {"UTC0", 0, "00:00"},
      {"CET-1", 0, "01:00"},
      {"EST5", 0, "19:00"},
      {"UTC0", -1, "23:59"},  // the last second before the epoch
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that one case's zone ends before the next case sets its own.
    const testing::ZoneGuard zone(c.zone);
    EXPECT_EQ(widgets::local_clock_text(c.time), c.text) << c.zone << " " << c.time;
  }
}

// The limits are 64 characters for a name and 4000 for a message. The ellipsis is added after the
// kept characters, so a cut text is one character longer than its limit.
TEST(FriendsTexts, OtherPlayersTextsAreCut) {
  const std::string name64(64, 'n');
  EXPECT_EQ(player_name(name64), name64);
  EXPECT_EQ(player_name(name64 + "x"), name64 + "\u2026");
  // Characters, not bytes: 64 two-byte letters stay whole.
  std::string wide;
  // Each é takes two bytes in UTF-8, so this name is 128 bytes long. Counting bytes would cut it
  // in half.
  for (int i = 0; i < 64; ++i) wide += "\u00e9";
  EXPECT_EQ(player_name(wide), wide);
  EXPECT_EQ(player_name(wide + "\u00e9"), wide + "\u2026");
  const std::string text(4000, 't');
  EXPECT_EQ(message_text(text), text);
  // However many characters are dropped, a single ellipsis stands for them.
  EXPECT_EQ(message_text(text + "tt"), text + "\u2026");
}

// A party shows the column at any width tested here. Without one, the window must be wider than
// 980; at exactly 980 the column is still hidden.
TEST(FriendsTexts, PartyColumnRule) {
  const struct {
    double width;
    bool party;
    bool shown;
  } cases[] = {{900, true, true}, {900, false, false}, {980, false, false}, {980, true, true},
               {981, false, true}, {981, true, true}};
  for (const auto& c : cases) EXPECT_EQ(party_column_shown(c.width, c.party), c.shown) << c.width << " " << c.party;
}

}  // namespace
}  // namespace dori_launcher::screens::social::friends
