// The smoke run's moments and checks over the shell built headless: the
// pictures' names and numbers, no frame below 16 ms, the slow line at 5 s of
// real time (a fake clock), the Play button check, B held across the emote
// wheel's picture, the advent calendar's moments, and a picture per built-in
// theme.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/activity.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/gate_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::ui::Ui;

TEST(SmokeMoments, PictureNamesCountWithTwoDigitsAtLeastAndDashTheirBlanks) {
  const struct {
    std::uint32_t counter;
    const char* name;
    const char* file;
  } cases[] = {
      {1, "home", "s01-home.png"},
      {9, "konami + confetti", "s09-konami---confetti.png"},
      {24, "rapid navigation", "s24-rapid-navigation.png"},
      {100, "theme Dori Dark", "s100-theme-Dori-Dark.png"},
      {3, "a-b_c.d", "s03-a-b_c.d.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(gate_c::moment_file(c.counter, c.name), c.file) << c.name;
}

TEST(SmokeMoments, EveryMomentSaysItsNameAndCountsAPictureOnlyWithAFolder) {
  GateShell g;
  bool ran = false;
  gate_c::Moments none;
  g.ui().post_task([&](Ui&) { ran = true; }, "probe");
  const std::string printed = stderr_of([&] {
    gate_c::moment(none, g.ui(), "below a frame", 15);
    EXPECT_FALSE(ran) << "a budget below 16 ms runs no frame";
    gate_c::moment(none, g.ui(), "konami + confetti", 32);
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(lines_starting(printed, "smoke: "),
            (std::vector<std::string>{"smoke: below a frame", "smoke: konami + confetti"}));
  EXPECT_EQ(none.counter, 2u);
  EXPECT_EQ(g.files(), std::vector<std::string>{});

  gate_c::Moments with{2, g.folder()};
  gate_c::moment(with, g.ui(), "konami + confetti", 0);
  gate_c::moment(with, g.ui(), "home", 16);
  g.written();
  EXPECT_EQ(g.files(), (std::vector<std::string>{"s03-konami---confetti.png", "s04-home.png"}));
}

TEST(SmokeMoments, FiveSecondsOfRealTimeAreSlowAndFourPointNineAreNot) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  GateShell g;
  for (const auto& [work_ms, slow] : std::vector<std::pair<int, bool>>{{4999, true}, {4899, false}}) {
    gate_c::Moments m;
    // The frame's work; its 1 ms sleep makes up the rest.
    g.ui().post_task([&clock, ms = work_ms](Ui&) { clock.advance(std::chrono::milliseconds(ms)); }, "work");
    const std::string printed = stderr_of([&] { gate_c::moment(m, g.ui(), "a page", 16); });
    EXPECT_EQ(lines_starting(printed, "slow: "),
              slow ? std::vector<std::string>{"slow: a page took 5 s for 16 ms of launcher time"}
                   : std::vector<std::string>{})
        << work_ms;
  }
}

TEST(SmokeChecks, ThePlayButtonMustBeInAnOpenWindowInsideTheContentArea) {
  GateShell g;
  g.shell.app->navigate(g.ui(), "home");
  ASSERT_TRUE(g.shell.settle_motion());
  const app::App& a = *g.shell.app;
  EXPECT_EQ(gate_c::expect_play_button(a, g.ui(), "after page changes"), std::nullopt);
  // Home taken out of the window: the button is in no window.
  const std::vector<dori_ui::node::NodeId> pages = g.ui().children(g.shell.handles.content_host);
  for (const auto page : pages) g.ui().detach(page);
  EXPECT_EQ(gate_c::expect_play_button(a, g.ui(), "after idle mode"),
            std::optional<std::string>("smoke: Home has no Play button after idle mode"));
  for (const auto page : pages) g.ui().insert_child(g.shell.handles.content_host, Ui::kEnd, page);
  EXPECT_EQ(gate_c::expect_play_button(a, g.ui(), "x"), std::nullopt);
  // No Play button at all.
  g.ui().destroy(g.shell.handles.launch_bar->play);
  EXPECT_EQ(gate_c::expect_play_button(a, g.ui(), "after page changes"),
            std::optional<std::string>("smoke: Home has no Play button after page changes"));
}

TEST(SmokeChecks, BIsHeldAcrossTheEmoteWheelsPictureAndReleasedAfterIt) {
  GateShell g;
  g.shell.sign_in();
  app::install_home_key_bindings(g.shell.app, g.ui());
  // What each frame sees: the wheel open, and whether the first picture is taken.
  std::vector<std::pair<bool, bool>> seen;
  gate_c::Moments m{0, g.folder()};
  const std::size_t probe = g.ui().timeline(
      {dori_ui::anim::KeyFrame{16, {}, dori_ui::anim::make_action([&](Ui&) {
                                 seen.emplace_back(screens::emote_wheel::is_open(), m.counter >= 1);
                               })}});
  g.ui().animation(probe)->set_cycle_count(-1);
  g.ui().play(probe);
  gate_c::emote_wheel_moments(g.shell.app, g.ui(), m);
  g.ui().remove_animation(probe);
  g.written();
  EXPECT_EQ(g.files(), (std::vector<std::string>{"s01-emote-wheel.png", "s02-emote-wheel-released.png"}));
  // Open through the first moment up to its picture, closed after it.
  std::size_t open_before = 0;
  for (const auto& [open, pictured] : seen) open_before += open && !pictured;
  EXPECT_GE(open_before, 30u);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().second);
  EXPECT_FALSE(screens::emote_wheel::is_open());
  for (const auto& [open, pictured] : seen) {
    if (pictured) {
      EXPECT_FALSE(open);
    }
  }
}

// The calendar opens from Home within its first moment and Escape closes it
// in the last; without one from the service only Home shows.
TEST(SmokeChecks, TheAdventMomentsOpenTheCalendarAndEscapeClosesIt) {
  for (const bool served : {true, false}) {
    GateShell g;
    g.serve_calendar(served ? dori::testsupport::Reply::json(kServedCalendar)
                            : dori::testsupport::Reply::json(R"({"error":"closed"})", 503));
    const screens::advent::PagePtr before = screens::advent::current_page();
    const auto opened = [&] {
      const screens::advent::PagePtr page = screens::advent::current_page();
      return page && page != before && g.ui().live(page->root);
    };
    bool open_in_first = false;
    gate_c::Moments m{0, g.folder()};
    // Until the first picture is taken.
    const std::size_t probe = g.ui().timeline({dori_ui::anim::KeyFrame{16, {}, dori_ui::anim::make_action([&](Ui&) {
                                                  if (m.counter == 0) open_in_first |= opened();
                                                })}});
    g.ui().animation(probe)->set_cycle_count(-1);
    g.ui().play(probe);
    gate_c::advent_moments(g.shell.app, g.ui(), m);
    g.ui().remove_animation(probe);
    g.written();
    EXPECT_EQ(g.files(), (std::vector<std::string>{"s01-advent-calendar.png", "s02-advent-door.png",
                                                   "s03-advent-reward.png", "s04-advent-closed.png"}));
    EXPECT_EQ(open_in_first, served);
    EXPECT_FALSE(opened()) << served;
    EXPECT_EQ(g.shell.app->state().borrow()->page, "home");
  }
}

// The share of the picture's pixels that have its most common colour.
double one_colour_share(const std::filesystem::path& file) {
  const std::string bytes = dori::testsupport::read_or_empty(file);
  const std::optional<dori_ui::image::Image> image =
      dori_ui::image::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), {4096, 4096, 1});
  if (!image || image->frames().empty()) return 1;
  const dori_canvas::gfx::Image& frame = image->frames().front().image;
  std::map<std::uint32_t, std::size_t> counts;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) ++counts[dori_ui::testing::pixel(frame, x, y)];
  }
  std::size_t most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return static_cast<double>(most) / (static_cast<double>(frame.width()) * frame.height());
}

// The arcade's pictures show the arcade: its world and menus, not a window
// of one colour.
TEST(SmokeChecks, TheArcadeMomentsPictureTheArcade) {
  GateShell g;
  // The start's arcade: its keys on the window and the game library's arcade;
  // its render gate bound to the window, which has no system focus here, as
  // in the gate run without a display, until the run faces it.
  app::install_arcade_keys(g.shell.app, g.ui());
  screens::home::arcade::set_factory(screens::home::arcade::world_arcade_factory());
  dori_ui::render_gate::install(g.ui(), g.window());
  dori_ui::render_gate::update(g.ui());
  ASSERT_FALSE(dori_ui::render_gate::gate().effective);
  gate_a::face_the_window(*g.shell.app, g.ui());
  ASSERT_TRUE(dori_ui::render_gate::gate().effective);
  gate_c::Moments m{0, g.folder()};
  std::optional<std::string> failed;
  const std::string printed = stderr_of([&] { failed = gate_c::arcade_moments(g.shell.app, g.ui(), m); });
  EXPECT_EQ(failed, std::nullopt) << printed;
  g.written();
  EXPECT_EQ(g.files(), (std::vector<std::string>{"s01-arcade-started.png", "s02-arcade-menu.png",
                                                 "s03-left-the-arcade.png", "s04-arcade-again.png",
                                                 "s05-arcade-disposed.png"}));
  for (const char* shot : {"s01-arcade-started.png", "s02-arcade-menu.png", "s04-arcade-again.png"}) {
    EXPECT_LT(one_colour_share(g.out.path() / shot), 0.9) << shot;
  }
  screens::home::arcade::set_factory(nullptr);
}

TEST(SmokeChecks, EveryBuiltInThemeGetsItsPictureAndItsPlayButtonCheck) {
  GateShell g;
  gate_c::Moments m{0, g.folder()};
  g.shell.app->navigate(g.ui(), "home");
  ASSERT_TRUE(g.shell.settle_motion());
  std::optional<std::string> failed;
  const std::string printed = stderr_of([&] { failed = gate_c::theme_moments(g.shell.app, g.ui(), m); });
  EXPECT_EQ(failed, std::nullopt) << printed;
  std::vector<std::string> expected;
  std::uint32_t n = 0;
  for (const auto& theme : dori_core::theme::builtin_themes()) {
    expected.push_back(gate_c::moment_file(++n, "theme " + theme.name));
  }
  std::sort(expected.begin(), expected.end());
  g.written();
  EXPECT_EQ(g.files(), expected);
  EXPECT_EQ(g.shell.app->theme().name, dori_core::theme::builtin_themes().back().name);
}

}  // namespace
}  // namespace dori_launcher::testing
