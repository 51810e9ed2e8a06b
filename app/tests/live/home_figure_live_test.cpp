// Home's idle figure in the real window: it stands in 3-D, a drag turns it
// and it eases back, and once Home is left it makes no frame; its equipped
// aura draws while the figure is seen and stops while it is covered.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "dori/core/data/auras.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {


// The idle figure's frame loop, running.
bool figure_frames_on(const Ui& u) {
  for (const auto& t : u.frame_timers()) {
    if (std::string_view(t.name) == "dori_ui::skin3d::idle::animate" && t.slot != dori_ui::anim::kTimerFree &&
        t.active) {
      return true;
    }
  }
  return false;
}

// Waits until `missing` (on the UI thread) finds nothing missing; false,
// with the last thing missing in `last`, when that never came. A card that
// opens over Home meanwhile (a look prompt, a sale, whatever a start shows)
// is closed as a player closes it, with Escape: the figure behind it draws
// no frame.
bool until_home_shows(const dori_ui::app::Wake& wake, const std::string& window,
                      const std::function<std::string(Ui&)>& missing, std::string& last) {
  const auto deadline = std::chrono::steady_clock::now() + dori_ui::testing::kUiWait;
  for (;;) {
    bool covered = false;
    if (!on_ui(wake, [&](Ui& u) {
          covered = covers_home(u);
          last = covered ? "a card covers Home" : missing(u);
        })) {
      last = "the UI thread never answered";
      return false;
    }
    if (last.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (covered) xdotool({"key", "--window", window, "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(covered ? 200 : 20));
  }
}

TEST(LiveHome, TheIdleFigureTurnsWhenDraggedEasesBackAndStopsOnceHomeIsLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      app::app()->navigate(u, "home");
    }));
    // The services refuse the skin: the default one stands in 3-D.
    NodeId figure;
    std::string missing;
    ASSERT_TRUE(until_home_shows(
        wake, window,
        [&](Ui& u) -> std::string {
          const std::optional<NodeId> shown = screens::home_player::is_showing(u);
          if (!shown) return "no figure on Home";
          if (!dori_ui::skin3d::idle::control_of(u, *shown)) return "the figure stands in no 3-D view";
          if (!figure_frames_on(u)) return "the figure's frames do not run";
          if (finite_motion_under(u, app::app()->shell_handles().window_root)) return "the window still moves";
          figure = *shown;
          return {};
        },
        missing))
        << "Home never showed the 3-D figure: " << missing;

    drag_right(wake, window, figure);
    double turned = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure);
      turned = state ? *state->drag : 0;
      return turned > 59;
    })) << "turned " << turned << " degrees";
    EXPECT_NEAR(turned, 60, 1) << "100 px turn it by 60 degrees";
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure);
      return state && std::abs(*state->drag) < 0.5;
    })) << "the figure never eased back";

    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "library"); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return !u.window_of(figure) && !figure_frames_on(u); }))
        << "the figure's frames go on with Home left";
    std::optional<std::uint64_t> before, after;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      if (const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure)) before = state->last_update;
    }));
    // The measurement's own span, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      if (const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure)) after = state->last_update;
      EXPECT_FALSE(figure_frames_on(u));
    }));
    EXPECT_EQ(after, before) << "a frame with Home left";
  });
}

// The frames the aura's two canvases drew (their rasters' versions): the
// one under the figure's picture and the one over it. None while the
// figure has not both.
std::optional<std::pair<std::uint64_t, std::uint64_t>> aura_frames(const Ui& u, NodeId figure) {
  const std::vector<NodeId> children = u.children(figure);
  if (children.size() < 3) return std::nullopt;
  const auto* under = u.node(children.front())->kind.get<dori_ui::node::CanvasData>();
  const auto* over = u.node(children.back())->kind.get<dori_ui::node::CanvasData>();
  if (!under || !over) return std::nullopt;
  return std::pair{under->version, over->version};
}

// Every aura loop that runs keeps no pulse coming (its figure off screen).
bool aura_loops_idle(const Ui& u) {
  for (const auto& t : u.frame_timers()) {
    if (std::string_view(t.name) == "dori_ui::aura_fx::attach" && t.slot != dori_ui::anim::kTimerFree && t.active &&
        !t.idle) {
      return false;
    }
  }
  return true;
}

// Waits for `count` more pulses of the window's frame clock, the player at
// work in the window meanwhile (the render gate open).
bool pulses_pass(const dori_ui::app::Wake& wake, std::uint64_t count) {
  std::optional<std::uint64_t> until;
  return until_on_ui(wake, [&](Ui& u) {
    dori_ui::render_gate::open(u);
    if (!until) until = u.anim_clock().pulses + count;
    return u.anim_clock().pulses >= *until;
  });
}

TEST(LiveHome, AnEquippedAuraDrawsAroundTheFigureWhileSeenAndNothingWhileCovered) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  ASSERT_TRUE(dori_core::data::auras::set_equipped(shell.world().env(), "orbit"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      app::app()->navigate(u, "home");
    }));
    NodeId figure;
    std::pair<std::uint64_t, std::uint64_t> drawn;
    std::string missing;
    ASSERT_TRUE(until_home_shows(
        wake, window,
        [&](Ui& u) -> std::string {
          dori_ui::render_gate::open(u);  // the player at work in the window
          const std::optional<NodeId> shown = screens::home_player::is_showing(u);
          const auto frames = shown ? aura_frames(u, *shown) : std::nullopt;
          if (!frames) return "no figure with an aura on Home";
          figure = *shown;
          drawn = *frames;
          return frames->first >= 5 && frames->second >= 5 ? "" : "the aura drew too few frames";
        },
        missing))
        << "the aura never drew under and over the figure (" << drawn.first << ", " << drawn.second
        << " frames): " << missing;

    // A sheet of one opaque colour over the whole window hides the figure.
    NodeId cover;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      u.add_stylesheet("live-cover.css", ".live-cover { -fx-background-color: #000000; }");
      cover = u.region();
      u.add_class(cover, "live-cover");
      const dori_ui::ui::Window& shown = u.windows()[*u.window_of(figure)];
      u.set_pref_size(cover, shown.width, shown.height);
      u.insert_child(app::app()->shell_handles().window_root, dori_ui::ui::Ui::kEnd, cover);
      u.layout();
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      dori_ui::render_gate::open(u);
      return !dori_ui::render_gate::node_on_screen(u, figure);
    })) << "the sheet never hid the figure";
    // A frame that had passed its pacing before the sheet came is let go.
    ASSERT_TRUE(pulses_pass(wake, 2));
    std::optional<std::pair<std::uint64_t, std::uint64_t>> before, after;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { before = aura_frames(u, figure); }));
    // The span: the window's own pulses, many aura frames' worth.
    ASSERT_TRUE(pulses_pass(wake, 20));
    bool idle = false;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      after = aura_frames(u, figure);
      idle = aura_loops_idle(u);
    }));
    ASSERT_TRUE(before && after) << "the figure lost its aura under the sheet";
    EXPECT_EQ(*after, *before) << "the aura drew while the figure was covered";
    EXPECT_TRUE(idle) << "the aura's loop keeps pulses coming while the figure is covered";

    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { u.destroy(cover); }));
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) {
      dori_ui::render_gate::open(u);
      const auto frames = aura_frames(u, figure);
      return frames && frames->first > before->first && frames->second > before->second;
    })) << "the aura never drew again once the figure was seen";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
