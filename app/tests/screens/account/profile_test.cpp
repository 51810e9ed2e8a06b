// The account page's figures and rows: durations, counts, distances, the
// world totals read from statistics files, the column fit of their tiles,
// the most played list, the Microsoft, Discord and staff panel rows.

#include "dori/launcher/screens/account/profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_ui::ui::Ui;

// Everything here counts in whole milliseconds, so kHour is 3'600'000.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Seconds are cut off, not rounded: 59 minutes and 59 seconds read "59m". From 100 hours on the
// minutes go too. The rows with a factor of 50 turn play ticks into milliseconds: 72'000 ticks
// make 3'600'000 ms, exactly an hour, and one tick less still reads "59m".
TEST(AccountFigures, DurationsCountsAndDistances) {
  const struct {
    std::int64_t millis;
    const char* text;
  } durations[] = {
      {0, "0m"},
      {59 * kMinute + 59'000, "59m"},
      {kHour, "1h 0m"},
      {99 * kHour + 59 * kMinute, "99h 59m"},
      {100 * kHour, "100h"},
      {71'999 * 50, "59m"},        // play ticks
      {72'000 * 50, "1h 0m"},
      {7'199'999LL * 50, "99h 59m"},
      {7'200'000LL * 50, "100h"},
  };
  for (const auto& c : durations) EXPECT_EQ(duration_text(c.millis), c.text) << c.millis;

  // Counts below 10'000 print whole, later ones with one decimal. The unit is picked before
  // rounding, so 999'999 stays in thousands and rounds to "1000.0K". 1'250'000 is an exact tie at
  // 1.25 and goes up to "1.3M"; a formatter that rounds ties to even would give 1.2.
  const struct {
    std::int64_t count;
    const char* text;
  } counts[] = {{9'999, "9999"},       {10'000, "10.0K"},    {12'345, "12.3K"}, {999'999, "1000.0K"},
                {1'000'000, "1.0M"},   {1'250'000, "1.3M"},  {-5, "-5"},        {0, "0"}};
  for (const auto& c : counts) EXPECT_EQ(compact_count(c.count), c.text) << c.count;

  // Distances come in centimetres, 100'000 to the kilometre, and stay in kilometres even at zero.
  EXPECT_EQ(distance_text(150'000), "1.5 km");
  EXPECT_EQ(distance_text(0), "0.0 km");
}

// Both arguments are JSON text pasted in as they are, so each must be a complete value, and a
// caller can pass wrongly typed counters as easily as good ones.
Json stats(const std::string& custom, const std::string& mined = "{}") {
  return Json::parse(R"({"stats":{"minecraft:custom":)" + custom + R"(,"minecraft:mined":)" + mined + "}}");
}

TEST(WorldTotals, CountersOfAStatisticsFile) {
  WorldTotals totals;
  // Play time is the sum of both keys, 72'000 + 10. Distance is walking plus flying, 100'000 +
  // 50'000, as the boat's value is text and the sprint's is 2^64 - 1. The 12 expected below is the
  // mined blocks, 5 + 7; the 12.0 mob kills are the 0 in third place.
  add_statistics(totals, stats(R"({"minecraft:play_time":72000,"minecraft:play_one_minute":10,"minecraft:deaths":3,
      "minecraft:mob_kills":12.0,"minecraft:jump":-2,"minecraft:walk_one_cm":100000,"minecraft:fall_one_cm":999,
      "minecraft:fly_one_cm":50000,"minecraft:boat_one_cm":"7","minecraft:sprint_one_cm":18446744073709551615})",
                               R"({"minecraft:stone":5,"minecraft:dirt":7})"));
  EXPECT_EQ(totals, (WorldTotals{72'010, 3, 0, 150'000, 12, -2, 0}))
      << "a float and an integer beyond the range count 0, fall distance is left out, a negative lowers";
  // The same totals go through every call because add_statistics adds to what is there. Sections
  // of the wrong shape or missing altogether leave the sums alone, so one more stone takes the
  // mined blocks from 12 to 13.
  add_statistics(totals, Json::parse(R"({"stats":[]})"));
  add_statistics(totals, Json::parse(R"({"other":{}})"));
  add_statistics(totals, Json::parse(R"({"stats":{"minecraft:mined":{"minecraft:stone":1}}})"));
  EXPECT_EQ(totals.blocks_mined, 13) << "mined blocks count without a custom section";
  EXPECT_EQ(distance_text(totals.distance_cm), "1.5 km");
}

// Signed overflow is undefined: the totals stop at the 64-bit range.
TEST(WorldTotals, SumsSaturate) {
  WorldTotals totals;
  // The limits are written as integer text so that they reach the counters exactly; a detour
  // through a double would round kMax.
  const Json huge = stats(R"({"minecraft:deaths":)" + std::to_string(kMax) + R"(,"minecraft:jump":)" +
                          std::to_string(std::numeric_limits<std::int64_t>::min()) + "}");
  // The first call lands exactly on both limits, starting from zero. The second would pass them,
  // upwards for deaths and downwards for jumps, and has to leave both where they are.
  add_statistics(totals, huge);
  add_statistics(totals, huge);
  EXPECT_EQ(totals.deaths, kMax);
  EXPECT_EQ(totals.jumps, std::numeric_limits<std::int64_t>::min());
}

TEST(WorldTotals, EveryWorldFolderOfEveryProfile) {
  TempDir home;
  const fs::path a = home / "a/saves";
  const fs::path b = home / "b/saves";
  // Each file that must not count carries 100 deaths, while the good ones carry 2, 3 and 1. A
  // wrong total therefore tells at once whether a stray file got in or a good one was lost.
  write_file(a / "World 1/stats/uuid-1.json", stats(R"({"minecraft:deaths":2})").dump());
  write_file(a / "World 1/stats/uuid-2.json", stats(R"({"minecraft:deaths":3})").dump());
  write_file(a / "World 1/stats/notes.txt", stats(R"({"minecraft:deaths":100})").dump());
  write_file(a / "World 1/stats/broken.json", "{not json");
  // A world without a stats folder still counts as a world, though it adds nothing to the sums.
  write_file(a / "World 2/level.dat", "no statistics yet");
  write_file(a / "stray.json", stats(R"({"minecraft:deaths":100})").dump());
  write_file(b / "Hardcore/stats/x.json", stats(R"({"minecraft:deaths":1})").dump());
  fs::create_symlink(b / "Hardcore", b / "Linked");
  // Deaths are 2 + 3 from the two players of World 1 plus 1 from Hardcore. Following the link
  // would give 7 deaths and 4 worlds. The saves folder that does not exist is skipped without
  // spoiling the others, and the broken file does not stop its neighbours.
  EXPECT_EQ(gather_world_totals({a, home / "missing/saves", b}), (WorldTotals{0, 6, 0, 0, 0, 0, 3}))
      << "worlds: World 1, World 2 and Hardcore; the link to it is no world";
  EXPECT_EQ(gather_world_totals({}), WorldTotals{});
}

// The game may plant anything among its statistics: what is no regular
// file of its own world, or too large to be one, is passed over at once.
TEST(WorldTotals, PlantedFilesAndLinkedFoldersArePassedOver) {
  TempDir home;
  const fs::path saves = home / "saves";
  write_file(saves / "Good/stats/uuid.json", stats(R"({"minecraft:deaths":5})").dump());
  write_file(home / "secret/stats/uuid.json", stats(R"({"minecraft:deaths":100})").dump());
  fs::create_directories(saves / "Planted/stats");
  // Reading this to its end would never finish, and opening the fifo below for reading would block
  // until somebody writes to it. Both have names ending in .json, so the extension alone cannot
  // rule them out.
  fs::create_symlink("/dev/zero", saves / "Planted/stats/zero.json");
  ASSERT_EQ(::mkfifo((saves / "Planted/stats/fifo.json").c_str(), 0600), 0);
  fs::create_symlink(home / "secret/stats/uuid.json", saves / "Planted/stats/linked.json");
  // Growing an empty file gives it its 100 MB length without writing the data, so the test itself
  // stays quick.
  write_file(saves / "Planted/stats/huge.json", "");
  fs::resize_file(saves / "Planted/stats/huge.json", 100'000'000);
  // Here the world folder is real and just its stats folder is a link: the world counts, the 100
  // deaths behind the link do not. LinkedWorld is itself a link and counts for nothing.
  fs::create_directories(saves / "LinkedStats");
  fs::create_directory_symlink(home / "secret/stats", saves / "LinkedStats/stats");
  fs::create_symlink(home / "secret", saves / "LinkedWorld");
  fs::create_directory_symlink(saves, home / "linked-saves");

  // The steady clock does not jump when the system time is set, so the limit of one second
  // measures just the gathering.
  const auto start = std::chrono::steady_clock::now();
  // The 5 deaths are Good's own. Reading the linked saves folder as well would count the same
  // worlds twice.
  EXPECT_EQ(gather_world_totals({saves, home / "linked-saves"}), (WorldTotals{0, 5, 0, 0, 0, 0, 3}))
      << "worlds: Good, Planted and LinkedStats; a linked saves folder is not read";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// The numbers fit tiles with a gap of 12 between them: the columns are (width + 12) / 162 rounded
// down, and the tile is its share of the width less 0.5. For 324 that is 336 / 162, so 2 columns,
// and (324 - 12) / 2 - 0.5 = 155.5. Zero and negative widths give no fit at all, not a single
// column.
TEST(WorldTiles, ColumnsFitTheWidth) {
  EXPECT_EQ(fit_columns(300), (ColumnFit{1, 299.5})) << "312 / 162 gives one column";
  EXPECT_EQ(fit_columns(324), (ColumnFit{2, 155.5}));
  EXPECT_EQ(fit_columns(100), (ColumnFit{1, 99.5})) << "one column at least";
  EXPECT_EQ(fit_columns(0), std::nullopt);
  EXPECT_EQ(fit_columns(-3), std::nullopt);
}

// The id stays optional because a profile with no id must be told apart from one whose id was set.
dori_core::instance::Instance profile(std::optional<std::string> id, std::string name) {
  dori_core::instance::Instance p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

TEST(MostPlayed, FourLongestInListOrderWithTheirBars) {
  dori_core::settings::PlayTime playtime;
  using Millis = decltype(playtime.millis_by_profile);
  // "gone" has the longest time but no profile, so it must not appear or stretch the bars. "f" is
  // the reverse, a profile with no entry, and is left out as never played. "b" is the fifth
  // longest and falls off the list. A and D tie at 10 hours and keep the order of the profile
  // list.
  playtime.millis_by_profile = Millis{{"a", 10 * kHour}, {"b", 1 * kHour}, {"c", 5 * kHour},
                                      {"d", 10 * kHour}, {"e", 3 * kHour}, {"gone", 50 * kHour}};
  const std::vector<dori_core::instance::Instance> profiles = {profile("a", "A"), profile("b", "B"),
                                                               profile("c", "C"), profile("d", "D"),
                                                               profile("e", "E"), profile("f", "Never")};
  const std::vector<Played> played = most_played(profiles, playtime);
  EXPECT_EQ(played, (std::vector<Played>{{"A", 10 * kHour}, {"D", 10 * kHour}, {"C", 5 * kHour}, {"E", 3 * kHour}}));
  std::vector<double> bars;
  // The list is sorted with the longest first, so its front is the measure for all bars: 5 of 10
  // hours give 130 of 260, and 3 hours give 78.
  for (const Played& p : played) bars.push_back(bar_width(p.millis, played.front().millis));
  EXPECT_EQ(bars, (std::vector<double>{260, 260, 130, 78}));
  EXPECT_EQ(bar_width(1, 1), 260) << "1 ms is played; the longest gets the whole bar";
  // In proportion, 1 ms of 10 hours would be far below a pixel; the bar has a least width of 8.
  EXPECT_EQ(bar_width(1, 10 * kHour), 8);

  // Profiles without an id share the empty id's entry.
  playtime.millis_by_profile = Millis{{"", 2 * kHour}};
  // Both profiles look up the same entry, so each shows the full 2 hours; the time is not split
  // between them.
  EXPECT_EQ(most_played({profile(std::nullopt, "X"), profile(std::nullopt, "Y")}, playtime),
            (std::vector<Played>{{"X", 2 * kHour}, {"Y", 2 * kHour}}));
}

TEST(Connections, MicrosoftStatusAndLocalDates) {
  // The texts print local time, so the zone is pinned; elsewhere the 14:07 below would differ.
  dori::testsupport::ScopedEnv tz("TZ", "UTC");
  constexpr std::int64_t kMarch5 = 1'709'647'629'250;  // 2024-03-05 14:07 UTC
  EXPECT_EQ(microsoft_status(kMarch5, kMarch5 - kHour), "Session valid until Mar 5, 14:07");
  EXPECT_EQ(microsoft_status(kMarch5, kMarch5 - 20'000), "Refreshes on next launch") << "20 s left";
  // The boundary belongs to the refresh side: exactly 30 seconds left no longer count as valid.
  EXPECT_EQ(microsoft_status(kMarch5, kMarch5 - 30'000), "Refreshes on next launch");
  EXPECT_EQ(microsoft_status(kMarch5, kMarch5 + 1), "Refreshes on next launch");
  // The lowest possible expiry has to read as expired. Taking a margin off it would overflow, so
  // the comparison must not do that.
  EXPECT_EQ(microsoft_status(std::numeric_limits<std::int64_t>::min(), 0), "Refreshes on next launch");
  EXPECT_EQ(local_date(kMarch5, "%B %Y"), "March 2024");
}

// A row's status label: its text and style.
std::pair<std::string, std::string> status_of(Ui& ui, NodeId row) {
  // The label is found by position: the last child of the row is the text column, and the last
  // child of that is the status. Both must have children, as back() on an empty list is undefined.
  const NodeId column = ui.children(row).back();
  const NodeId label = ui.children(column).back();
  const auto* n = ui.node(label);
  return {ui.text(label), n && n->inline_style ? *n->inline_style : std::string()};
}

TEST(Connections, DiscordStatusFromTheAnswer) {
  Ui ui;
  const struct {
    std::optional<const char*> answer;
    const char* text;
    bool green;
  } cases[] = {
      {std::nullopt, "Not available", false},
      {R"({"linked":true,"discordName":"steve#1"})", "Linked as steve#1", true},
      {R"({"linked":true})", "Linked as ", true},
      {R"({"linked":"true","discordName":"x"})", "Not linked - link it in the Store", false},
      {R"({"linked":false})", "Not linked - link it in the Store", false},
      {R"([1])", "Not linked - link it in the Store", false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh label, so a green style left by an earlier case cannot pass for this
    // one's.
    const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, "Checking...");
    show_discord_status(ui, label, c.answer ? std::optional(Json::parse(*c.answer)) : std::nullopt);
    EXPECT_EQ(ui.text(label), c.text) << c.answer.value_or("none");
    const auto* style = ui.node(label)->inline_style.get();
    // A label without an inline style counts as not green. Just a boolean true links the account;
    // the text "true" does not.
    EXPECT_EQ(style && *style == "-fx-text-fill: -dori-green;", c.green) << c.answer.value_or("none");
  }
}

TEST(Connections, StaffPanelBoxForStaffOnly) {
  dori::testsupport::ScopedEnv tz("TZ", "UTC");
  // The endpoints are shared by the whole process, so the current set is kept here and put back at
  // the end for the tests that follow.
  const dori_core::endpoints::Endpoints before = dori_core::endpoints::current();
  dori_core::endpoints::Endpoints site = before;
  site.staff_panel_site = "panel.example";
  dori_core::endpoints::install(site);
  Ui ui;
  // Any team that is not null makes the reader staff, even false; a missing or null team keeps the
  // box hidden whatever else the answer says. A sign-in time with a fraction is no integer and
  // reads as "never".
  const struct {
    std::optional<const char*> answer;
    bool shown;
    const char* detail;
    bool green;
    bool button;
  } cases[] = {
      {std::nullopt, false, "", false, false},
      {R"({"enrolled":true})", false, "", false, false},
      {R"({"team":null,"enrolled":true})", false, "", false, false},
      {R"({"team":false,"enrolled":true,"signedIn":false})", true, "Set up \u00b7 last sign-in never", true, true},
      {R"({"team":"ops","enrolled":true,"signedIn":true,"lastSignInAt":1709647629250})", true,
       "Signed in \u00b7 last sign-in Mar 5, 14:07", true, true},
      {R"({"team":"ops","enrolled":true,"lastSignInAt":1709647629250.5})", true, "Set up \u00b7 last sign-in never",
       true, true},
      {R"({"team":"ops","enrolled":false})", true, "Not set up - open panel.example", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("none"));
    // The box starts hidden and empty, so a visible one proves that fill_staff_panel showed it,
    // and the cases for other readers prove that it was left alone.
    const NodeId box = ui.vbox({}, 8);
    ui.set_visible(box, false);
    fill_staff_panel(ui, box, c.answer ? std::optional(Json::parse(*c.answer)) : std::nullopt);
    EXPECT_EQ(ui.node(box)->visible, c.shown);
    if (!c.shown) {
      EXPECT_TRUE(ui.children(box).empty());
      continue;
    }
    const std::vector<NodeId> parts = ui.children(box);
    // The parts are indexed below, so a wrong count has to stop the test here. An enrolled member
    // gets the row and the button, one who is not enrolled just the row.
    ASSERT_EQ(parts.size(), c.button ? 2u : 1u);
    const auto [detail, style] = status_of(ui, parts[0]);
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(style.find("-dori-green") != std::string::npos, c.green) << style;
    if (c.button) {
      EXPECT_EQ(ui.text(parts[1]), "Sign out of staff panel");
    }
  }
  dori_core::endpoints::install(before);
}

}  // namespace
}  // namespace dori_launcher::screens::account::profile
