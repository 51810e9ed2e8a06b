/*
 * Table-driven checks of the helpers behind two scripted tours of the launcher and the samples
 * taken of it. A tour script is parsed into steps, a step's pointer action into a target
 * description, and that description is looked up in a JSON dump of the shown nodes to get a point
 * to click. The sample tests feed in Linux smaps and stat text and compare the summary lines. All
 * of it works on literal input, with no window needed.
 */
#include "dori/launcher/perf/perf_tour.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_launcher::perf {
namespace {

using Json = nlohmann::ordered_json;

// "home" stands at both ends of the table, so listing it once yields it twice. An empty list
// selects nothing, while no list at all selects the full table.
TEST(PerfTour, PagesInTableOrderFilteredByTheList) {
  const struct {
    std::optional<std::string> listed;
    std::vector<std::string_view> pages;
  } cases[] = {
      {"store,home", {"home", "store", "home"}},
      // In the table's order, whatever the list's.
      {"locker,store", {"store", "locker"}},
      {"store, home", {"store"}},  // " home" matches nothing
      {"bug-report,new-profile", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tour_pages(c.listed), c.pages) << *c.listed;
  const std::vector<std::string_view> all = tour_pages(std::nullopt);
  ASSERT_EQ(all.size(), 21u);
  EXPECT_EQ(all.front(), "home");
  EXPECT_EQ(all[19], "settings");
  EXPECT_EQ(all.back(), "home");
}

// Fields are split at "|" and trimmed, and empty actions such as the one in ";;" are dropped. A
// dwell that is absent or not a number becomes 1500, "+300" reads as 300, and a fourth field is
// ignored.
TEST(LagTour, ScriptLines) {
  const std::string script =
      "# a comment\n"
      "\n"
      "  open store | nav:store; wait:500;; scroll:-120:3:50 | 2000  \n"
      "plain\n"
      "signed | click:text:Play | +300 | ignored\n"
      "odd dwell | move:class:button | soon\r\n";
  const std::vector<LagStep> want = {
      {"open store", {"nav:store", "wait:500", "scroll:-120:3:50"}, 2000},
      {"plain", {}, 1500},
      {"signed", {"click:text:Play"}, 300},
      {"odd dwell", {"move:class:button"}, 1500},
  };
  EXPECT_EQ(parse_lag_script(script), want);
}

// Each part falls back on its own to -40, 30 or 16, so "-10::5" keeps both given parts. The first
// part may be negative, but a count of -3 is replaced by 30.
TEST(LagTour, ScrollParts) {
  const struct {
    std::string_view text;
    Scroll want;
  } cases[] = {
      {"-120:3:50", {-120, 3, 50}}, {"", {-40, 30, 16}},    {"x:y:z", {-40, 30, 16}},
      {"2.5", {2.5, 30, 16}},       {"-10::5", {-10, 30, 5}}, {"-10:-3:5", {-10, 30, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_scroll(c.text), c.want) << c.text;
}

// The index follows the last "#", so "a#b#2" looks for "a#b" at index 2. A suffix that is no
// number is cut off and the index stays 0. Colons after the second belong to the value.
TEST(LagTour, PointerActions) {
  const struct {
    std::string_view text;
    std::optional<PointerAction> want;
  } cases[] = {
      {"click:text:Play#1", PointerAction{true, "text", "Play", 1}},
      {"move:class:button", PointerAction{false, "class", "button", 0}},
      {"click:text:a#b#2", PointerAction{true, "text", "a#b", 2}},
      {"click:text:Play#x", PointerAction{true, "text", "Play", 0}},
      {"click:text:a:b", PointerAction{true, "text", "a:b", 0}},
      {"click", std::nullopt},
      {"click:Play", std::nullopt},
      {"hover:text:Play", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_pointer_action(c.text), c.want) << c.text;
}

// The point is the node's centre: the dialog's button gives 300 + 60/2 = 330 and 200 + 30/2 = 215.
// It has index 0 although the dump lists it last. Node "0/1/0" is marked visible itself but sits
// under the hidden "0/1", so it is not counted.
TEST(LagTour, TargetsComeFromOverlaysFirstAndOnlyWhenShown) {
  const Json description = Json::parse(R"([
    {"p": "0", "v": true, "c": ["root"], "x": 0, "y": 0, "w": 800, "h": 600},
    {"p": "0/0", "v": true, "text": "Play", "c": ["button"], "x": 10, "y": 20, "w": 100, "h": 40},
    {"p": "0/1", "v": false, "c": [], "x": 0, "y": 0, "w": 10, "h": 10},
    {"p": "0/1/0", "v": true, "text": "Play", "c": ["button"], "x": 0, "y": 0, "w": 10, "h": 10},
    {"p": "o0", "v": true, "c": ["dialog"], "x": 200, "y": 100, "w": 400, "h": 300},
    {"p": "o0/0", "v": true, "text": "Play", "c": ["button", "primary"], "x": 300, "y": 200, "w": 60, "h": 30}
  ])");
  using Point = std::optional<std::pair<double, double>>;
  const struct {
    PointerAction action;
    Point want;
  } cases[] = {
      {{true, "text", "Play", 0}, Point{{330, 215}}},
      {{true, "text", "Play", 1}, Point{{60, 40}}},
      {{true, "text", "Play", 2}, std::nullopt},  // the third lies in a hidden pane
      {{false, "class", "primary", 0}, Point{{330, 215}}},
      {{false, "class", "button", 1}, Point{{60, 40}}},
      {{false, "class", "Play", 0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_target(description, c.action), c.want) << c.action.value << c.action.index;
}

// Rss lines are summed, not Size: the two unnamed mappings make 10240 + 1024 = 11264 kB, printed
// as 11. Counting both 512 kB libraries as gpu would give 6144 kB and print 6.
TEST(Samples, MemoryByCategoryLargestFirst) {
  const std::string smaps =
      "55d0c0a00000-55d0c0b00000 r-xp 00000000 08:01 1234 /opt/dori/dori-launcher\n"
      "Size:               1024 kB\n"
      "Rss:                3072 kB\n"
      "7f0000000000-7f0000100000 rw-p 00000000 00:00 0 \n"
      "Rss:               10240 kB\n"
      "7f0000100000-7f0000200000 rw-p 00000000 00:00 0\n"
      "Rss:                1024 kB\n"
      "7f1000000000-7f1000100000 r-xp 00000000 08:01 99 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "Rss:                2047 kB\n"
      "7f2000000000-7f2000100000 rw-s 00000000 00:05 7 /dev/dri/renderD128\n"
      "Rss:                5120 kB\n"
      "7f3000000000-7f3000100000 r-xp 00000000 08:01 98 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\n"
      "Rss:                 512 kB\n"
      "7f4000000000-7f4000100000 r-xp 00000000 08:01 97 /usr/lib/libmesa-extra.so\n"
      "Rss:                 512 kB\n"
      "VmFlags: rd ex mr mw me\n";
  EXPECT_EQ(memory_categories(smaps), "anon=11 gpu=5 binary=3 libs=2");
  EXPECT_EQ(memory_categories(""), "");
}

// A thread's ticks are the user and system fields added, 70 + 30 = 100 for the first. Threads
// sharing a name are merged in order of first appearance: 2 + 2 + 3 = 7, with the unreadable "x"
// adding nothing. The name runs to the last ")", and its spaces become underscores. A line without
// parentheses is skipped; one cut short counts 0.
TEST(Samples, CpuTicksByThreadName) {
  const std::vector<std::string> stats = {
      "100 (dori-launcher) S 1 100 100 0 -1 4194560 900 0 0 0 70 30 0 0 20 0 12 0",
      "101 (instant-play-wa) S 1 100 100 0 -1 4194560 9 0 0 0 5 1 0 0 20 0 1 0",
      "102 (dori-background) S 1 100 100 0 -1 4194560 9 0 0 0 2 2 0 0 20 0 1 0",
      "103 (dori-background) S 1 100 100 0 -1 4194560 9 0 0 0 3 x 0 0 20 0 1 0",
      "104 (a (b) c) R 1 100 100 0 -1 4194560 9 0 0 0 1 1",
      "105 no name here",
      "106 (short) S 1",
  };
  EXPECT_EQ(cpu_ticks(stats), "dori-launcher=100 instant-play-wa=6 dori-background=7 a_(b)_c=2 short=0");
}

// The picture lands beside the perf file. Names that are empty, dots or contain a slash give no
// path, so a step name can't lead out of that folder.
TEST(LagTour, ShotNameIsOnePathComponent) {
  const std::filesystem::path perf = "/tmp/run/perf.txt";
  EXPECT_EQ(shot_path(perf, "home"), std::filesystem::path("/tmp/run/home.png"));
  EXPECT_EQ(shot_path(perf, "store page"), std::filesystem::path("/tmp/run/store page.png"));
  for (const std::string_view bad : {"", ".", "..", "../home", "a/b", "/etc/x"}) {
    EXPECT_EQ(shot_path(perf, bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace dori_launcher::perf
