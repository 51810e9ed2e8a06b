// The step picture and window description of the scripted mode over the
// shell, headless: file names as given, overwrites, failures as one line per
// file, the layout details of DUMP_DEBUG, bounds that are not numbers, and
// every file of the scripted runs written on the writer thread.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/guards.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/gate_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::ScopedEnv;

TEST(GateShots, ThePictureAndDescriptionGoWhereTheNameSays) {
  GateShell g;
  // The subfolder has to be there before the step, since a step does not make the folders its name
  // contains.
  std::filesystem::create_directories(g.out / "sub");
  const std::string printed = stderr_of([&] {
    gate_a::shoot(g.ui(), g.folder(), "01-home");
    gate_a::shoot(g.ui(), g.folder(), "sub/02-deep");
    // Waited for inside the capture: failures are told on the writer thread, and a line that came
    // after the capture ended would be lost to the check.
    g.written();
  });
  EXPECT_EQ(lines_starting(printed, "01-home"), std::vector<std::string>{});
  // The listing does not go into folders, so sub appears as one name and its two files are looked
  // up separately.
  EXPECT_EQ(g.files(), (std::vector<std::string>{"01-home.json", "01-home.png", "sub"}));
  EXPECT_TRUE(g.has("sub/02-deep.png"));
  EXPECT_TRUE(g.has("sub/02-deep.json"));
  const nlohmann::json records = g.json("01-home.json");
  // A file that cannot be parsed gives a value that is no array, so this stops the test before the
  // first record is read.
  ASSERT_TRUE(records.is_array());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0]["p"], "0");
  // Compact: no blank outside the texts the records carry.
  EXPECT_EQ(dori::testsupport::read_or_empty(g.out / "01-home.json").find("\n"), std::string::npos);
  // The order of the keys is checked on the raw text, because the parsed object does not keep the
  // order in which the file had them.
  EXPECT_EQ(dori::testsupport::read_or_empty(g.out / "01-home.json").rfind("[{\"p\":\"0\"", 0), 0u);
}

TEST(GateShots, TheSameStepTwiceOverwritesAndAMissingFolderIsOneLinePerFile) {
  GateShell g;
  gate_a::shoot(g.ui(), g.folder(), "again");
  g.written();
  // Read now, after the wait and before the second shot, which writes to the same name.
  const std::string first = dori::testsupport::read_or_empty(g.out / "again.json");
  // A node more in the window: the second description is another.
  g.ui().insert_child(g.shell.handles.content_host, dori_ui::ui::Ui::kEnd, g.ui().button("One more"));
  const std::string printed = stderr_of([&] {
    gate_a::shoot(g.ui(), g.folder(), "again");
    gate_a::shoot(g.ui(), g.folder(), "missing/x");
    g.written();
  });
  const std::string second = dori::testsupport::read_or_empty(g.out / "again.json");
  EXPECT_NE(first, second);
  EXPECT_NE(second.find("\"One more\""), std::string::npos);
  EXPECT_EQ(lines_starting(printed, "again"), std::vector<std::string>{});
  // The picture and the description each fail with their own line.
  const std::vector<std::string> failed = lines_starting(printed, "missing/x: ");
  // One line for the picture and one for the description: the failure of one does not keep the
  // other from being tried and told.
  EXPECT_EQ(failed.size(), 2u) << printed;
  EXPECT_FALSE(std::filesystem::exists(g.out / "missing"));
}

TEST(GateShots, DumpDebugAddsTheLayoutDetailsToEveryRecordAndOnlyThen) {
  GateShell g;
  {
    const ScopedEnv debug("DUMP_DEBUG", "1");
    gate_a::shoot(g.ui(), g.folder(), "debug");
  }
  {
    // Takes the variable away for this shot, so a value set in the environment of the test run
    // cannot add the details.
    const ScopedEnv plain("DUMP_DEBUG", std::nullopt);
    gate_a::shoot(g.ui(), g.folder(), "plain");
  }
  g.written();
  const nlohmann::json debug = g.json("debug.json");
  const nlohmann::json plain = g.json("plain.json");
  ASSERT_FALSE(debug.empty());
  // Nothing changed on the page between the two shots, so both must describe the same number of
  // nodes.
  ASSERT_EQ(debug.size(), plain.size());
  for (const auto& r : debug) {
    ASSERT_TRUE(r.contains("dbg")) << r.dump();
    EXPECT_EQ(r["dbg"].get<std::string>().rfind("pw=", 0), 0u) << r["dbg"];
    EXPECT_NE(r["dbg"].get<std::string>().find(" ins=["), std::string::npos) << r["dbg"];
  }
  for (const auto& r : plain) EXPECT_FALSE(r.contains("dbg")) << r.dump();
}

TEST(GateShots, BoundsThatAreNoNumbersAreNull) {
  GateShell g;
  const dori_ui::node::NodeId lost = g.ui().button("Nowhere");
  g.ui().insert_child(g.shell.handles.content_host, dori_ui::ui::Ui::kEnd, lost);
  // The button is laid out first and gets proper bounds; the shift set on the next line is then
  // the only thing that is not a number.
  g.ui().layout();
  // JSON has no way to write NaN, so the description has to put null in its place. Only the
  // horizontal shift is set here, yet x and y are both expected to be null.
  g.ui().node(lost)->translate_x = std::nan("");
  gate_a::shoot(g.ui(), g.folder(), "null");
  g.written();
  // Without this flag the test would pass when no record carried the button's text, since the
  // checks in the loop would never run.
  bool seen = false;
  for (const auto& r : g.json("null.json")) {
    if (r.value("text", "") != "Nowhere") continue;
    seen = true;
    EXPECT_TRUE(r["x"].is_null()) << r.dump();
    EXPECT_TRUE(r["y"].is_null()) << r.dump();
    EXPECT_EQ(r["p"].get<std::string>().rfind("0/", 0), 0u) << r.dump();
  }
  EXPECT_TRUE(seen);
}

TEST(GateShots, AnotherWindowGetsItsOwnNamesAndNoneWhenItIsNotOpen) {
  GateShell g;
  const std::string printed = stderr_of([&] {
    // No window with the number 7 is open. Both calls must return quietly, with neither a file nor
    // a line.
    gate_a::shoot_window(g.ui(), 7, g.folder(), "tw-plan");
    gate_a::shoot_picture(g.ui(), 7, g.folder(), "07b-signin-window.png");
    g.written();
  });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(g.files(), std::vector<std::string>{});

  dori_ui::ui::WindowSpec spec;
  spec.width = 320;
  spec.height = 200;
  // The index returned here is what the two calls below take. The first adds -window to the step
  // name and writes picture and description, the second uses its file name unchanged and writes
  // the picture alone.
  const std::size_t second = g.ui().open_window(spec, g.ui().stack_pane({g.ui().button("Tester")}));
  gate_a::shoot_window(g.ui(), second, g.folder(), "tw-plan");
  gate_a::shoot_picture(g.ui(), second, g.folder(), "07b-signin-window.png");
  g.written();
  EXPECT_EQ(g.files(),
            (std::vector<std::string>{"07b-signin-window.png", "tw-plan-window.json", "tw-plan-window.png"}));
  EXPECT_NE(dori::testsupport::read_or_empty(g.out / "tw-plan-window.json").find("\"Tester\""), std::string::npos);
}

// With the writer held, what the interface's thread does writes none of the
// files and a walk's end waits for them; once let go they are all there and
// the walk's loop ends.
TEST(GateShots, TheFilesAreWrittenOnTheWriterThreadAndAWalkEndsAfterThem) {
  // Each action is one place that asks for files. The field ends tells whether the action finishes
  // a walk, which then has to ask the interface to quit.
  const struct {
    const char* name;
    std::function<void(GateShell&)> action;
    std::vector<std::string> files;
    bool ends;
  } cases[] = {
      {"a step", [](GateShell& g) { gate_a::shoot(g.ui(), g.folder(), "01-home"); }, {"01-home.json", "01-home.png"},
       false},
      {"another window's picture",
       [](GateShell& g) { gate_a::shoot_picture(g.ui(), g.window(), g.folder(), "07b-signin-window.png"); },
       {"07b-signin-window.png"}, false},
      {"a smoke moment",
       [](GateShell& g) {
         // With the count at 0 the picture is named s01, so the first moment gets the number 1.
         gate_c::Moments moments{0, g.folder()};
         gate_c::moment(moments, g.ui(), "home", 0);
       },
       {"s01-home.png"}, false},
      {"the page walk's last tick",
       [](GateShell& g) {
         gate_c::SmokeWalk walk;
         walk.folder = g.folder();
         walk.app = g.shell.app;
         walk.pages = {"home"};
         // The walk starts behind its last page: one page is listed and the position is already 1.
         // The two ticks therefore reach its end.
         walk.page = 1;
         walk.home_waits = 2;
         gate_c::smoke_tick(walk, g.ui());
         gate_c::smoke_tick(walk, g.ui());
       },
       {"00-home.png", "smoke.txt"}, true},
      {"the window script's shot and end",
       [](GateShell& g) {
         gate_c::ScriptRun run;
         run.folder = g.folder();
         run.app = g.shell.app;
         run.started = true;
         run.queue = {{gate_c::ScriptStep::Kind::Shot, "x", 0}};
         // The queue holds a single shot, and the ticks after it bring the script to its end,
         // where script.txt is written.
         for (int i = 0; i < 3; ++i) gate_c::script_tick(run, g.ui());
       },
       {"script.txt", "x.png"}, true},
  };
  for (const auto& c : cases) {
    GateShell g;
    {
      // Keeps the writer from working until the end of this block, so any file seen inside it
      // would have been written on the calling thread.
      const HeldWriter held;
      {
        const dori::thread::RefuseAllowances strict;
        // The marks cover the action alone; the listing of the folder below reads files on this
        // same thread and stays outside them.
        const auto on_ui = dori::thread::mark_ui_thread();
        c.action(g);
      }
      EXPECT_EQ(g.files(), std::vector<std::string>{}) << c.name << ": none while the writer is held";
      // Gives a finished walk several frames in which it could end too early, before the check
      // that it has not.
      g.shell.world.pulses(3);
      EXPECT_FALSE(g.ui().quit_requested()) << c.name;
    }
    // Has to come after the block: while the writer is held, this wait could not be met.
    g.written();
    // The walk notices on a later frame that its files are written, so the loop has to run on
    // before the request to quit can be checked.
    EXPECT_TRUE(g.shell.world.settle()) << c.name;
    EXPECT_EQ(g.files(), c.files) << c.name;
    EXPECT_EQ(g.ui().quit_requested(), c.ends) << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
