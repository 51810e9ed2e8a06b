// The page walk and the window script of a run with dori.smoke, tick by
// tick over the shell built headless: the wait for the splash, Home's extra
// ticks, the dialogs closed after their pictures, the result files, the
// waits of a script, and which walker the gates install.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/gate_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using gate_c::ScriptStep;
using Kind = ScriptStep::Kind;

// Calls smoke_tick directly, not through the repeating animation that install_walkers adds, so one
// tick() is exactly one step of the walk. A test sets walk.pages first, then reads the printed
// lines, the files and the quit request after each step.
struct WalkShell : GateShell {
  gate_c::SmokeWalk walk;
  WalkShell() {
    walk.folder = folder();
    walk.start = dori::clock::steady_now();
    walk.app = shell.app;
  }
  // One tick, with its files written and the page it opened settled; what it
  // printed.
  std::string tick() {
    const std::string printed = stderr_of([&] { gate_c::smoke_tick(walk, ui()); });
    written();
    // A page opened by this tick gets its picture on a later one, so its motion and the world's
    // pending work must end before the next tick.
    EXPECT_TRUE(shell.settle_motion());
    EXPECT_TRUE(shell.world.settle());
    return printed;
  }
  // The walk tells the splash by the root's opacity: below 1 it waits, at 1 it goes on. The
  // script's test uses 0.5 to the same effect.
  void splash(bool on) { ui().set_opacity(shell.handles.root, on ? 0.4 : 1.0); }
  bool dialog_open() { return !ui().windows()[window()].layers.empty(); }
};

// Both runs share the 40 waiting ticks and differ on tick 41: with the splash gone the walk goes
// on to home, otherwise it prints one more waiting line, writes FAIL and quits.
TEST(PageWalk, WaitsFortyTicksForTheSplashAndFailsOnTheFortyFirst) {
  for (const bool leaves : {true, false}) {
    WalkShell w;
    w.walk.pages = {"home"};
    w.splash(true);
    for (int i = 1; i <= 40; ++i) {
      const std::string printed = w.tick();
      ASSERT_EQ(
          lines_starting(printed, "smoke: waiting for the launcher, tick " + std::to_string(i) + " after ").size(), 1u)
          << printed;
    }
    EXPECT_FALSE(w.ui().quit_requested());
    // Waiting leaves no result file, so smoke.txt appears only once the run has an outcome.
    EXPECT_FALSE(w.has("smoke.txt"));
    if (leaves) w.splash(false);
    const std::string printed = w.tick();
    if (leaves) {
      EXPECT_EQ(lines_starting(printed, "smoke: home (at ").size(), 1u) << printed;
      EXPECT_FALSE(w.ui().quit_requested());
      EXPECT_FALSE(w.has("smoke.txt"));
    } else {
      EXPECT_EQ(lines_starting(printed, "smoke: waiting for the launcher, tick 41 after ").size(), 1u) << printed;
      EXPECT_EQ(lines_starting(printed, "smoke: the launcher never left the splash").size(), 1u) << printed;
      EXPECT_EQ(dori::testsupport::read_or_empty(w.out / "smoke.txt"), "FAIL splash\n");
      EXPECT_TRUE(w.ui().quit_requested());
    }
  }
}

// Home is opened on tick 1, waits on 2 and 3, and is pictured on 4, the tick that also opens the
// bug report. That is pictured on 5 and the library on 6. The second home waits on 7 and 8, and
// tick 9 takes its picture, writes the result and quits.
TEST(PageWalk, HomeWaitsTwoTicksDialogsCloseAfterTheirPicturesAndTheLastTickWritesTheResult) {
  WalkShell w;
  w.walk.pages = {"home", "bug-report", "library", "home"};
  // Tick by tick: the pictures written by then.
  const std::vector<std::vector<std::string>> expected = {
      {},
      {},
      {},
      {"00-home.png"},
      {"00-home.png", "01-bug-report.png"},
      {"00-home.png", "01-bug-report.png", "02-library.png"},
      {"00-home.png", "01-bug-report.png", "02-library.png"},
      {"00-home.png", "01-bug-report.png", "02-library.png"},
      {"00-home.png", "01-bug-report.png", "02-library.png", "03-home.png", "smoke.txt"},
  };
  // t counts from 0, so t == 4 is tick 5, the one that pictures the bug report and closes its
  // dialog.
  for (std::size_t t = 0; t < expected.size(); ++t) {
    // The bug report's dialog is open when its picture is taken.
    if (t == 4) {
      EXPECT_TRUE(w.dialog_open());
    }
    const std::string printed = w.tick();
    EXPECT_EQ(w.files(), expected[t]) << "tick " << t + 1 << "\n" << printed;
    if (t == 4) {
      EXPECT_FALSE(w.dialog_open());
    }
    EXPECT_EQ(w.ui().quit_requested(), t + 1 == expected.size()) << "tick " << t + 1;
  }
  // The result counts the walked entries, not distinct pages: home is in the list twice and counts
  // twice.
  EXPECT_EQ(dori::testsupport::read_or_empty(w.out / "smoke.txt"), "OK 4 pages\n");
}

TEST(PageWalk, TheDefaultWalkIsTheSmokePagesHomeFirstAndLast) {
  const gate_c::SmokeWalk walk;
  ASSERT_EQ(walk.pages.size(), gate_c::SMOKE_PAGES.size());
  EXPECT_EQ(walk.pages.front(), "home");
  EXPECT_EQ(walk.pages.back(), "home");
}

// The script's counterpart of WalkShell: script_tick is called by hand, so a step's length can be
// stated in ticks rather than in time.
struct ScriptShell : GateShell {
  gate_c::ScriptRun run;
  ScriptShell() {
    run.folder = folder();
    run.app = shell.app;
  }
  void tick() {
    gate_c::script_tick(run, ui());
    written();
    EXPECT_TRUE(shell.settle_motion());
    EXPECT_TRUE(shell.world.settle());
  }
  // Ticks until the file shows; the ticks it took, 0 when 100 did not do.
  int ticks_until(const std::string& file) {
    // Counts from 1, which leaves 0 free to mean that the file never came; the cap keeps a stuck
    // script from hanging the test.
    for (int i = 1; i <= 100; ++i) {
      tick();
      if (has(file)) return i;
    }
    return 0;
  }
};

ScriptStep wait(std::uint32_t ms) { return {Kind::Wait, {}, ms}; }
ScriptStep shot(std::string name) { return {Kind::Shot, std::move(name), 0}; }

TEST(WindowScriptRun, AnEmptyQueueOpensHomeAndEndsOnTheFirstTickAfterTheSplash) {
  ScriptShell s;
  // Starts away from Home, so that ending on it shows the run itself opened it.
  s.shell.app->navigate(s.ui(), "library");
  ASSERT_TRUE(s.shell.settle_motion());
  s.ui().set_opacity(s.shell.handles.root, 0.5);
  for (int i = 0; i < 3; ++i) s.tick();
  EXPECT_FALSE(s.run.started);
  EXPECT_FALSE(s.has("script.txt"));
  s.ui().set_opacity(s.shell.handles.root, 1);
  s.tick();
  EXPECT_EQ(s.shell.app->state().borrow()->page, "home");
  EXPECT_EQ(dori::testsupport::read_or_empty(s.out / "script.txt"), "OK\n");
  EXPECT_TRUE(s.ui().quit_requested());
}

// Reading a wait takes one tick, and each 100 ms of it, or part of that, takes another. So 30 ms
// is read on tick 1 and used up on 2, with the shot on 3, while 0 ms has nothing to count down and
// the shot comes on 2.
TEST(WindowScriptRun, WaitsAddUpAndAWaitOfNothingHoldsOneTick) {
  const struct {
    const char* name;
    std::deque<ScriptStep> queue;
    int ticks;  // until the shot's picture
  } cases[] = {
      // Read on tick 1, counted down on 2 and 3, the second read on 4 and
      // counted down on 5: the shot on 6.
      {"two waits", {wait(200), wait(100), shot("x")}, 6},
      {"a wait of 0", {wait(0), shot("x")}, 2},
      {"a wait below a tick", {wait(30), shot("x")}, 3},
      {"no wait", {shot("x")}, 1},
  };
  for (const auto& c : cases) {
    ScriptShell s;
    s.run.queue = c.queue;
    EXPECT_EQ(s.ticks_until("x.png"), c.ticks) << c.name;
    EXPECT_FALSE(s.has("script.txt")) << c.name;
    // The tick that takes the last shot does not end the run; the next one finds the queue empty
    // and writes the result.
    s.tick();
    EXPECT_TRUE(s.has("script.txt")) << c.name;
  }
}

// The slots of the live animation records.
std::vector<std::size_t> live_records(const dori_ui::ui::Ui& ui) {
  std::vector<std::size_t> out;
  // The count covers slots, free ones included; a free slot gives null and is skipped.
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    if (ui.animation(i)) out.push_back(i);
  }
  return out;
}
// The live records in slots that were free in `before`.
std::vector<const dori_ui::anim::Animation*> added_records(const dori_ui::ui::Ui& ui,
                                                           const std::vector<std::size_t>& before) {
  std::vector<const dori_ui::anim::Animation*> out;
  for (const std::size_t i : live_records(ui)) {
    if (std::find(before.begin(), before.end(), i) == before.end()) out.push_back(ui.animation(i));
  }
  return out;
}

TEST(WindowScriptRun, ALoadedScriptIsPlayedEveryHundredMillisecondsToItsEnd) {
  ScriptShell s;
  const dori::testsupport::TempDir scripts;
  dori::testsupport::write_file(scripts / "s.txt", "# only a comment\nshot wait:0\n");
  // Taken after the shell is built, so that the shell's own animations are not counted as added.
  const auto before = live_records(s.ui());
  gate_c::load_window_script(s.ui(), s.shell.app, s.folder(), (scripts / "s.txt").string());
  const auto added = added_records(s.ui(), before);
  ASSERT_EQ(added.size(), 1u);
  // A negative cycle count repeats without end; the single key frame's time is then the period
  // between ticks.
  EXPECT_LT(added[0]->cycle_count, 0);
  ASSERT_EQ(added[0]->key_frames.size(), 1u);
  EXPECT_EQ(added[0]->key_frames[0].time, 100);
  EXPECT_EQ(added[0]->state, dori_ui::anim::State::Running);
  // 500 ms, the wait of 0, 2600 ms: the shot, then the result.
  ASSERT_TRUE(s.shell.world.pulse_until([&] { return s.has("script.txt"); }));
  // A shot step without a name is saved as shot.png. The script sits in a folder of its own, so
  // only the run's output is listed here.
  EXPECT_EQ(s.files(), (std::vector<std::string>{"script.txt", "shot.png"}));
}

TEST(Walkers, TheGatesChooseTheWalkerAndNothingWithoutTheSmokeFolder) {
  const struct {
    const char* name;
    bool smoke;
    bool script;
    std::optional<double> period;
  } cases[] = {
      {"smoke alone: the page walk", true, false, 900},
      {"smoke and a script: the window script", true, true, 100},
      {"a script alone: nothing", false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    GateShell g;
    dori_ui::app::Gates gates;
    if (c.smoke) gates.smoke = g.out.path();
    // This file is never created, yet the script's walker is still expected: the gate being set
    // makes the choice, not the file's content.
    if (c.script) gates.window_script = g.out / "missing-script.txt";
    const auto before = live_records(g.ui());
    gate_c::install_walkers(g.ui(), gates);
    const auto added = added_records(g.ui(), before);
    // No period means that no walker may be added at all, so there is no record to look at.
    if (!c.period) {
      EXPECT_TRUE(added.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(added.size(), 1u) << c.name;
    ASSERT_EQ(added[0]->key_frames.size(), 1u) << c.name;
    // The period tells the two walkers apart: 900 ms for the page walk, 100 ms for the window
    // script.
    EXPECT_EQ(added[0]->key_frames[0].time, *c.period) << c.name;
    EXPECT_LT(added[0]->cycle_count, 0) << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
