// Home's arcade card in the real window with a stand-in arcade installed
// before the launcher starts: W opens the card over the window; with a
// window manager, minimising the window closes it; a closed card leaves
// the window idle (no frame callback, no painting, no CPU) once the window
// has seen no input for a while.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/launcher/screens/home_arcade.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/render_gate.hpp"
#include "live/live_shell.hpp"
#include "live/x_window.hpp"
#include "screens/home/fake_arcade.hpp"

namespace dori_launcher::testing {
namespace {

namespace arcade = screens::home::arcade;

double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool card_over_window(Ui& u) {
  const std::optional<dori_ui::node::NodeId> root = arcade::tile();
  const app::AppPtr a = app::app();
  return arcade::is_active() && root && u.node(*root) && u.node(*root)->parent == a->shell_handles().window_root;
}

// W typed into the window (the pointer over it: bare Xvfb gives keys to the
// window under the pointer).
void press_w(const std::string& window) {
  xdotool({"mousemove", "--window", window, "600", "400"});
  xdotool({"key", "w"});
}

using CardStep = std::function<void(const dori_ui::app::Wake&, const std::string& window, FakeArcade& arcade)>;

// The launcher with fake arcades; W opens the card over the window, then
// `step` runs; the card is gone before the window closes.
void with_open_card(const CardStep& step) {
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  FakeArcadeFactory arcades;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    press_w(window);
    if (until_on_ui(wake, card_over_window)) {
      step(wake, window, *arcades.made);
    } else {
      ADD_FAILURE() << "W never opened the card";
    }
    EXPECT_TRUE(on_ui(wake, [](Ui& u) { arcade::stop_for_launch(u); }));
  });
}

TEST(LiveArcade, WOpensTheCardOverTheWindowAndAClosedCardIsIdle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  with_open_card([](const dori_ui::app::Wake& wake, const std::string&, FakeArcade& made) {
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      made.close();
      arcade::pump(u);
    }));
    // Closed, then idle: no frame callback once the reveal and the last
    // step are over, and nothing painted.
    const auto idle = [&made](Ui& u) {
      for (const auto& t : u.frame_timers()) {
        if (std::string_view(t.name) == "dori_launcher::screens::home::arcade::frame" && t.active) return false;
      }
      return !made.state.ticking;
    };
    ASSERT_TRUE(until_on_ui(wake, idle)) << "the frame callback stays on";
    // Home's own endless animations (the breathing under the figure) pause
    // once the window has seen no input for 30 s: the last input is moved
    // back by that much instead of waiting it out.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      dori_ui::render_gate::gate().last_activity = dori::clock::steady_now() - std::chrono::seconds(31);
      dori_ui::render_gate::tick(u);
      EXPECT_FALSE(dori_ui::render_gate::gate().effective);
    }));
    std::uint64_t painted = 0;
    const auto frames_painted = [&] { EXPECT_TRUE(on_ui(wake, [&](Ui& u) { painted = u.paint_frames(); })); };
    // Settled: 2 s with no painted frame.
    frames_painted();
    std::uint64_t seen = painted;
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() - since < std::chrono::seconds(2) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      frames_painted();
      if (painted != seen) {
        seen = painted;
        since = std::chrono::steady_clock::now();
      }
    }
    const double cpu_before = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    // The measurement's own span, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double percent = (process_cpu_seconds() - cpu_before) / seconds * 100;
    frames_painted();
    std::printf("closed arcade card over %.1f s: %.2f%% of one core, %llu frames painted\n", seconds, percent,
                static_cast<unsigned long long>(painted - seen));
    EXPECT_LT(percent, 2.0);
    EXPECT_EQ(painted, seen);
  });
}

TEST(LiveArcade, MinimisingTheWindowClosesTheArcade) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManager manager;
  if (!manager.running() || !manager.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
  with_open_card([](const dori_ui::app::Wake& wake, const std::string& window, FakeArcade& made) {
    xdotool({"windowminimize", window});
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) { return !arcade::is_active(); })) << "the arcade stays open";
    EXPECT_TRUE(on_ui(wake, [&](Ui&) { EXPECT_EQ(made.closes, 1); }));
  });
}

// The game library's arcade, as the launcher installs it at start-up.
dori_world::arcade::Arcade* real_arcade() {
  const arcade::SharedArcade cell = arcade::current();
  dori_world::arcade::Arcade* game = nullptr;
  if (cell) {
    cell->with([&](arcade::Arcade& a) {
      if (auto* world = dynamic_cast<arcade::WorldArcade*>(&a)) game = &world->game();
    });
  }
  return game;
}

bool frame_timer_running(Ui& u) {
  for (const auto& t : u.frame_timers()) {
    if (std::string_view(t.name) == "dori_launcher::screens::home::arcade::frame" && t.active) return true;
  }
  return false;
}

// The pause menu open, its pop over.
bool menu_settled() {
  const dori_world::arcade::Arcade* game = real_arcade();
  return game && game->ui.pause_open && game->ui.now > game->ui.panel_opened_at + 400'000'000;
}

// A click at the middle of a rectangle of the pause menu, through X.
void click_in_menu(const dori_ui::app::Wake& wake, const std::string& window,
                   const std::function<dori_world::arcade::ui::Box(const dori_world::arcade::ui::MenuLayout&)>& pick) {
  int x = 0;
  int y = 0;
  ASSERT_TRUE(on_ui(wake, [&](Ui&) {
    const dori_world::arcade::Arcade* game = real_arcade();
    ASSERT_NE(game, nullptr);
    const dori_world::arcade::ui::PanelFrame f = dori_world::arcade::ui::panel_frame(game->ui, 0, game->width, game->height);
    const dori_world::arcade::ui::Box b = pick(dori_world::arcade::ui::menu_layout(game->ui.menu_friendly_fire));
    const auto [cx, cy] = dori_world::arcade::ui::from_panel(f, b.x + b.w / 2, b.y + b.h / 2);
    x = static_cast<int>(std::lround(cx));
    y = static_cast<int>(std::lround(cy));
  }));
  xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  xdotool({"click", "1"});
}

TEST(LiveArcade, EscapePausesSnakeSwitchesTheSliderSetsTheMusicAndItsVolumeSurvivesANewArcade) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    press_w(window);
    ASSERT_TRUE(until_on_ui(wake, card_over_window)) << "W never opened the arcade";
    EXPECT_TRUE(on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      ASSERT_NE(game, nullptr) << "the launcher's own arcade";
      EXPECT_TRUE(game->open);
      EXPECT_TRUE(game->fullscreen);
    }));
    // The opening squares run on the window's frames to their end.
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->clock > 1.0 && game->shared.progress < 0;
    })) << "the transition never ended";
    EXPECT_TRUE(on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      ASSERT_NE(game, nullptr);
      EXPECT_GE(game->canvas.width(), 2) << "the canvas follows the card";
    }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return menu_settled(); })) << "Escape never paused";
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) { return m.tiles[1]; });
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && !game->ui.pause_open && game->shared.transition == dori_world::arcade::kSwitchGame &&
             game->shared.target == dori_world::arcade::kSnake;
    })) << "Snake started no transition";
    EXPECT_TRUE(until_on_ui(wake, [](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->game == dori_world::arcade::kSnake && game->shared.progress < 0;
    })) << "the switch never ended";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return menu_settled(); }));
    // The music slider's bar clicked a fifth of the way along.
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) {
      const dori_world::arcade::ui::Box& t = m.music.track;
      return dori_world::arcade::ui::Box{t.x + 1 + 0.2 * (t.w - 8) - 1, t.y + 4, 2, 2};
    });
    float volume = 0;
    EXPECT_TRUE(until_on_ui(wake, [&](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      volume = game ? game->shared.audio.music_volume() : 0;
      return game && std::abs(volume - 0.2F) < 0.02F;
    })) << "the slider set " << volume;
    click_in_menu(wake, window, [](const dori_world::arcade::ui::MenuLayout& m) { return m.buttons.at(4).second; });
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<dori_ui::node::NodeId> root = arcade::tile();
      return !arcade::is_active() && root && u.node(*root) &&
             u.node(*root)->parent != app::app()->shell_handles().window_root && !frame_timer_running(u);
    })) << "Back to the launcher left the arcade over the window or its frames on";
    // A new arcade reads the volume back from arcade.json.
    EXPECT_TRUE(on_ui(wake, [](Ui& u) { arcade::stop_for_launch(u); }));
    press_w(window);
    ASSERT_TRUE(until_on_ui(wake, card_over_window)) << "W opens it again";
    EXPECT_TRUE(until_on_ui(wake, [&](Ui&) {
      const dori_world::arcade::Arcade* game = real_arcade();
      return game && game->shared.audio.music_volume() == volume;
    })) << "the volume did not survive";
    EXPECT_TRUE(on_ui(wake, [](Ui& u) {
      arcade::stop_for_launch(u);
      EXPECT_FALSE(arcade::tile()) << "the node is gone";
      EXPECT_FALSE(arcade::current());
      EXPECT_FALSE(frame_timer_running(u));
    }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
