// The website sign-in code dialog over the shell, headless: the checked
// copy, the countdown on a fake monotonic clock, and one dialog at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/info_lines.hpp"
#include "start/shell_fixture.hpp"
#include "widgets/stubborn_board.hpp"

namespace dori_launcher::testing {
namespace {

namespace web_code = screens::store::web_code;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr const char* kExpired = "This code has expired. Ask for a new one on the website.";

struct CodeWorld {
  dori::testsupport::FakeClock clock;
  BuiltShell shell{true};
  dori::testsupport::TempDir logs;

  CodeWorld() {
    clock.drive_from_this_thread();
    dori_system::log::set_log_path(logs.path() / "launcher.log");
  }
  ~CodeWorld() {
    dori_system::log::set_log_path({});
    EXPECT_TRUE(shell.settle_motion());
  }
  Ui& ui() { return shell.ui(); }
  void show(const std::string& code) {
    web_code::show(ui(), code, "Website sign-in", "Your sign-in code", "Type it on the website within five minutes.",
                   kExpired);
    ui().layout();
  }
  std::vector<std::string> texts() { return shell.texts(); }
  bool shows(const std::string& text) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The status line: the text after the code.
  std::string status() {
    const auto all = texts();
    for (const auto& t : all) {
      if (t.find("expires in") != std::string::npos || t == kExpired) return t;
    }
    return "<none>";
  }
  NodeId button(const std::string& text) {
    for (const auto layer : ui().windows()[shell.handles.window].layers) {
      if (auto found = shell.find_text(layer, text)) return *found;
    }
    ADD_FAILURE() << text;
    return {};
  }
  // Frames over a little more than one countdown step.
  void one_step() { shell.world.pulses(70); }
  std::vector<std::string> info_lines() { return testing::info_lines(logs.path() / "launcher.log"); }
};

TEST(WebCode, ShowsTheCodeCopiesItAndCountsDown) {
  CodeWorld w;
  w.show("ABCDEF");
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), "ABCDEF");
  EXPECT_TRUE(w.shows("Your sign-in code"));
  EXPECT_TRUE(w.shows("ABC DEF"));
  EXPECT_TRUE(w.shows("Type it on the website within five minutes."));
  EXPECT_TRUE(w.shows("Copy code"));
  EXPECT_EQ(w.status(), "Copied to your clipboard \u00b7 expires in 5:00");

  w.clock.advance(std::chrono::milliseconds(238'500));
  w.one_step();
  EXPECT_EQ(w.status(), "Copied to your clipboard \u00b7 expires in 1:01");
  w.clock.advance(std::chrono::milliseconds(1'501));
  w.one_step();
  EXPECT_EQ(w.status(), "Copied to your clipboard \u00b7 expires in 0:59");
  w.clock.advance(std::chrono::milliseconds(60'000));
  w.one_step();
  EXPECT_EQ(w.status(), kExpired);
  w.clock.advance(std::chrono::minutes(10));
  w.one_step();
  EXPECT_EQ(w.status(), kExpired) << "and it stays so";
  EXPECT_TRUE(web_code::open());

  w.ui().fire_action(w.button("Close"));
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_FALSE(web_code::open());
  EXPECT_FALSE(w.shows("ABC DEF"));
}

TEST(WebCode, ASecondDialogClosesTheFirst) {
  CodeWorld w;
  const std::size_t before = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < w.ui().animation_count(); ++i) n += w.ui().animation(i) != nullptr;
    return n;
  }();
  w.show("AAA111");
  w.show("BBB222");
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_FALSE(w.shows("AAA 111"));
  EXPECT_TRUE(w.shows("BBB 222"));
  EXPECT_TRUE(web_code::open());
  w.ui().fire_action(w.button("Close"));
  ASSERT_TRUE(w.shell.settle_motion());
  std::size_t after = 0;
  for (std::size_t i = 0; i < w.ui().animation_count(); ++i) after += w.ui().animation(i) != nullptr;
  EXPECT_EQ(after, before) << "both countdowns stopped";
}

TEST(WebCode, ARefusingClipboardIsTriedThreeTimesAndSaysSo) {
  CodeWorld w;
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  auto board = std::make_shared<StubbornBoard>(1000);
  w.ui().clipboard().set_system_source([board] { return board; });
  w.show("SECRET");
  EXPECT_EQ(board->sets, 3);
  EXPECT_EQ(w.info_lines(), (std::vector<std::string>{"Clipboard: copy failed on every route"}));
  EXPECT_EQ(w.status(), "expires in 5:00") << "no copied prefix";
  const NodeId again = w.button("Copy again");
  w.ui().fire_action(again);
  EXPECT_EQ(w.ui().text(again), "Copy failed - type it by hand");
  EXPECT_EQ(board->sets, 6);
  for (const std::string& line : w.info_lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST(WebCode, AClipboardThatTakesItLateStillCounts) {
  CodeWorld w;
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  auto board = std::make_shared<StubbornBoard>(2);
  w.ui().clipboard().set_system_source([board] { return board; });
  EXPECT_TRUE(widgets::copy_to_clipboard(w.ui(), "XYZ"));
  EXPECT_EQ(board->sets, 3);
  EXPECT_TRUE(w.info_lines().empty());
}

TEST(WebCode, TheCountdownWakesOncePerSecond) {
  CodeWorld w;
  w.show("K7QX2M");
  ASSERT_TRUE(w.shell.settle_motion());
  const std::optional<double> wait = dori_ui::anim::pulse_wait_ms(w.ui());
  ASSERT_TRUE(wait);
  EXPECT_GT(*wait, 100) << "no frames between the steps";
  // One second of the open dialog: its step and the frame it asks for.
  const auto cpu = dori::testsupport::thread_time_of([&] {
    w.clock.advance(std::chrono::seconds(1));
    w.one_step();
    (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  });
  std::printf("sign-in code dialog: the loop waits %.0f ms between steps; one second's step, frames and a "
              "whole-window paint take %.2f ms of CPU\n",
              *wait, std::chrono::duration<double, std::milli>(cpu).count());
  EXPECT_EQ(w.status(), "Copied to your clipboard \u00b7 expires in 4:59");
}

TEST(WebCode, TheDialogsPicture) {
  CodeWorld w;
  w.show("K7QX2M");
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "web_code_dialog_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
