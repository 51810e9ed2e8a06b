/*
 * Checks how start properties and a script text decide which test runs and tours a start performs.
 * Tables feed the script parser and the gate decision, with a small map standing in for the
 * property lookup, and compare the whole result. The last test plays the delayed graphics notice
 * on an animated fixture, where time moves by the frames it is given.
 */
#include "dori/ui/app/gates.hpp"

#include <gtest/gtest.h>

#include <map>

#include "anim/anim_fixture.hpp"
#include "dori/ui/app/graphics.hpp"

namespace dori_ui::app {
namespace {

using Kind = ScriptStep::Kind;

ScriptStep wait(std::uint32_t ms) { return {Kind::Wait, {}, ms}; }
ScriptStep action(std::string text) { return {Kind::Action, std::move(text), 0}; }
ScriptStep shot(std::string name) { return {Kind::Shot, std::move(name), 0}; }

// Each script starts with a 500 ms wait, and each line with a blank after its name ends with a
// 2600 ms wait and a shot. An action is followed by 900 ms, while a wait piece stands for itself:
// "home nav home;wait:300" gives 500, the action, 900, 300, 2600, the shot. The name ends at the
// first blank, so a line starting with a blank has an empty name. A number beyond 32 bits reads as
// 0 and is not clamped.
TEST(WindowScript, LinesBecomeActionsWaitsAndShots) {
  const struct {
    const char* name;
    const char* text;
    std::deque<ScriptStep> steps;
  } cases[] = {
      {"empty", "", {wait(500)}},
      {"comments and blank lines", "# a comment\n\n   \n\u3000\r\n", {wait(500)}},
      {"a blank before # makes no comment",
       "  # another\r\n",
       {wait(500), action(" # another"), wait(900), wait(2600), shot("")}},
      {"a name and a blank: the shot alone", "home \n", {wait(500), wait(2600), shot("home")}},
      {"a trailing ; is one empty action",
       "s a;",
       {wait(500), action("a"), wait(900), action(""), wait(900), wait(2600), shot("s")}},
      {"a single word", "home\n", {wait(500)}},
      {"actions and a wait",
       "home nav home;wait:300",
       {wait(500), action("nav home"), wait(900), wait(300), wait(2600), shot("home")}},
      {"an empty piece is an action",
       "x a;;b\r\n",
       {wait(500), action("a"), wait(900), action(""), wait(900), action("b"), wait(900), wait(2600), shot("x")}},
      {"wait with a plus sign", "s wait:+250", {wait(500), wait(250), wait(2600), shot("s")}},
      {"unreadable waits are 0",
       "s wait:;wait:-5;wait:12a;wait:4294967296;wait:4294967295",
       {wait(500), wait(0), wait(0), wait(0), wait(0), wait(4294967295u), wait(2600), shot("s")}},
      {"pieces are not trimmed", "s  a \r", {wait(500), action(" a \r"), wait(900), wait(2600), shot("s")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_window_script(c.text), c.steps) << c.name;
  }
}

// Property lookup passed to decide_gates as a callable. A missing key gives nullopt, which differs
// from a key set to an empty text. The transparent std::less<> lets find take the string_view
// without building a string.
struct Props {
  std::map<std::string, std::string, std::less<>> values;
  std::optional<std::string> operator()(std::string_view key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// Holds the marker directory with a subdirectory below it, so the data directory need not be the
// gate home itself.
const std::filesystem::path kGateHome = "/home/me/.cache/dori-rs-gate/app/data";

// A refusal leaves both paths empty, so nothing runs halfway. With both properties set outside the
// gate home, the message names the window script, not the smoke run. A script needs the smoke
// property beside it; alone it gives neither a run nor a refusal.
TEST(StartupGates, SmokeAndWindowScriptRunOnlyInsideTheGateHome) {
  const struct {
    const char* name;
    Props props;
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> smoke;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> refusal;
  } cases[] = {
      {"nothing selected", {}, "/home/me/.local/share/dori", {}, {}, {}},
      {"smoke inside", {{{"dori.smoke", "/tmp/out"}}}, kGateHome, "/tmp/out", {}, {}},
      {"script inside",
       {{{"dori.smoke", "/tmp/out"}, {"dori.windowScript", "/tmp/s.txt"}}},
       kGateHome,
       "/tmp/out",
       "/tmp/s.txt",
       {}},
      {"smoke outside",
       {{{"dori.smoke", "/tmp/out"}}},
       "/home/me/.local/share/dori",
       {},
       {},
       "the smoke run only runs with HOME inside ~/.cache/dori-rs-gate/app"},
      {"script outside",
       {{{"dori.smoke", "/tmp/out"}, {"dori.windowScript", "/tmp/s.txt"}}},
       "/home/me/.cache/dori-rs-gate/other",
       {},
       {},
       "the window script only runs with HOME inside ~/.cache/dori-rs-gate/app"},
      {"a script alone selects nothing", {{{"dori.windowScript", "/tmp/s.txt"}}}, kGateHome, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const Gates g = decide_gates(c.props, false, c.data_dir);
    EXPECT_EQ(g.smoke, c.smoke) << c.name;
    EXPECT_EQ(g.window_script, c.script) << c.name;
    EXPECT_EQ(g.refusal, c.refusal) << c.name;
  }
}

// Invalid bytes ahead of the marker do no harm, but one inside it breaks the match, as does a last
// part cut to "ap".
TEST(StartupGates, TheGateHomeIsTheMarkerAnywhereInThePathInvalidBytesReplaced) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"/Users/x/.cache/dori-rs-gate/app", true},
      {"/tmp/a/.cache/dori-rs-gate/app/b", true},
      {"/home/\xff\xfe/.cache/dori-rs-gate/app/h", true},
      {"/Users/x", false},
      {"/home/me/.cache/dori-rs-gate/ap", false},
      {"/home/me/.cache/dori-rs-gate\xff/app", false},
  };
  for (const auto& c : cases) EXPECT_EQ(inside_gate_home(c.path), c.inside) << c.path;
}

// Each number falls back on its own, to 60 for the first and 30 for the second: "x,9" gives 60 and
// 9. An empty value still selects the tour with both defaults. Without the trace neither tour is
// selected, however well the numbers read.
TEST(StartupGates, ToursNeedTheTraceAndReadTheirNumbers) {
  using Numbers = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
  const struct {
    const char* value;
    bool trace;
    Numbers numbers;
  } cases[] = {
      {"", true, {{60, 30}}},
      {" 5 , word ", true, {{5, 30}}},
      {"+7,+8", true, {{7, 8}}},
      {"x,9", true, {{60, 9}}},
      {"5,6", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const Gates g = decide_gates(Props{{{"dori.perfTour", c.value}, {"dori.lagTour", "/tmp/lag.txt"}}}, c.trace, "/x");
    EXPECT_EQ(g.perf_tour, c.numbers) << c.value;
    EXPECT_EQ(g.lag_tour.has_value(), c.trace) << c.value;
  }
}

// Seconds become milliseconds, with blanks around the number ignored, but "1.5s" is refused whole
// and not read as 1.5. The launch name is tested for being blank yet kept untrimmed, so "Survival
// " keeps its trailing blank.
TEST(StartupGates, PopoverTakesSecondsAndAutoLaunchANonBlankName) {
  const struct {
    const char* popover;
    std::optional<double> ms;
    const char* launch;
    std::optional<std::string> name;
  } cases[] = {
      {"1.5", 1500.0, "Survival ", "Survival "},
      {" 2 ", 2000.0, "   ", std::nullopt},
      {"word", std::nullopt, "", std::nullopt},
      {"1.5s", std::nullopt, "\tA", "\tA"},
  };
  for (const auto& c : cases) {
    const Gates g = decide_gates(Props{{{"dori.tourPopover", c.popover}, {"dori.autoLaunch", c.launch}}}, false, "/x");
    EXPECT_EQ(g.tour_popover_ms, c.ms) << c.popover;
    EXPECT_EQ(g.auto_launch, c.name) << c.launch;
  }
}

// The notice is kept until the next run: the case without one comes first.
TEST(StartupGates, TheGraphicsNoticeIsShownTwoAndAHalfSecondsAfterStartWhenOneIsKept) {
  std::vector<std::string> shown;
  auto show = [&](ui::Ui&, const std::string& text) { shown.push_back(text); };
  testing::Animated a;
  // The notice outlives the test that announced it, so the case without one has to start from a
  // cleared state.
  clear_graphics_notice();
  arm_graphics_notice(a.ui, show);
  a.frame(0);  // a record played now starts at the next pulse
  testing::run_for(a, 2600, 100);
  EXPECT_TRUE(shown.empty());
  announce_graphics_notice("software rendering in use, no OpenGL: x");
  // Armed again because the first arming found no notice to show.
  arm_graphics_notice(a.ui, show);
  a.frame(0);
  testing::run_for(a, 2499, 100);
  EXPECT_TRUE(shown.empty());
  // The 2 ms after the 2499 carry the clock past the 2500 ms mark.
  a.frame(2);
  EXPECT_EQ(shown, std::vector<std::string>{"software rendering in use, no OpenGL: x"});
  EXPECT_EQ(graphics_notice(), "software rendering in use, no OpenGL: x") << "the notice stays kept";
}

}  // namespace
}  // namespace dori_ui::app
