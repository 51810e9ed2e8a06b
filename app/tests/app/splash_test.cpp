#include "dori/launcher/app/splash.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <tuple>

#include "dori/canvas/font/glyph_masks.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/window_frame.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::anim::Interpolator;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The launcher's sheets on a Ui with a fake clock, and a 1500 x 940 window.
struct Stage {
  dori::testsupport::FakeClock clock;
  Ui ui;
  NodeId window_root;
  std::size_t window = 0;

  Stage(double width, double height) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    window_root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"root"});
    dori_ui::ui::Window w;
    w.root = window_root;
    w.width = width;
    w.height = height;
    ui.windows().push_back(std::move(w));
    frame(0);  // the first pulse starts the animation clock
  }

  // Advances the clock and runs one animation pulse.
  void frame(double ms) {
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    dori_ui::anim::run_actions(ui, dori_ui::anim::step_animations(ui, false));
  }
  // Runs pulses of 1 ms until `ms` have passed.
  void run_for(double ms) {
    for (int i = 0; i < static_cast<int>(ms); ++i) frame(1);
  }

  dori_canvas::gfx::Image paint();
  const dori_ui::node::Node& n(NodeId id) { return *ui.node(id); }
};

dori_canvas::gfx::Image Stage::paint() {
  ui.layout();
  return dori_ui::testing::paint_surface(ui, window)->snapshot();
}

shell::Splash splash_on(Stage& s) {
  shell::Splash splash = shell::build_splash(s.ui, dori_core::theme::builtin_themes().front(), "0.1.0", false);
  s.ui.insert_child(s.window_root, Ui::kEnd, splash.root);
  return splash;
}

const std::optional<dori_ui::image::Image>& logo_of(Stage& s, const shell::Splash& splash) {
  return s.n(splash.logo).kind.get<dori_ui::node::ImageViewData>()->image;
}

// The logo once the picture thread has decoded it.
void logo_in(Stage& s, const shell::Splash& splash) {
  ASSERT_TRUE(launcher_test::pump_until(s.ui, [&] { return logo_of(s, splash).has_value(); }));
}

TEST(SplashBuild, TheLogoIsDecodedBesideTheFirstFramesAndTakesItsPlaceUnmoved) {
  Stage s(1500, 940);
  res::clear_cache();
  const std::size_t decoded = res::decoded_here();
  shell::Splash splash = splash_on(s);
  EXPECT_EQ(res::decoded_here(), decoded) << "the splash's first frame waits for no decode";
  s.ui.layout();
  const dori_ui::ui::Bounds empty = s.ui.bounds_in_window(splash.logo);
  logo_in(s, splash);
  s.ui.layout();
  const dori_ui::ui::Bounds shown = s.ui.bounds_in_window(splash.logo);
  EXPECT_EQ(std::tuple(shown.x, shown.y, shown.width, shown.height),
            std::tuple(empty.x, empty.y, empty.width, empty.height));
  EXPECT_EQ(std::tuple(shown.width, shown.height), std::tuple(120.0, 120.0));
  EXPECT_TRUE(res::cached(splash.logo_key));

  // The picture is what decoding it here gives.
  const dori_ui::image::Image landed = *logo_of(s, splash);
  res::clear_cache();
  const std::optional<dori_ui::image::Image> here = res::image("logo.png", 240, 240);
  ASSERT_TRUE(here);
  EXPECT_EQ(landed.to_argb(), here->to_argb());

  // Built again while the picture is kept, the splash shows it at once.
  shell::Splash again = splash_on(s);
  EXPECT_TRUE(logo_of(s, again).has_value());
  EXPECT_EQ(res::decoded_here(), decoded + 1);
}

TEST(SplashEntrance, ValuesAtTheStartHalfwayAndTheEnd) {
  Stage s(1500, 940);
  shell::Splash splash = splash_on(s);
  const std::vector<NodeId> letters = s.ui.children(splash.letters);
  ASSERT_EQ(letters.size(), 4u);
  std::string word;
  for (const NodeId l : letters) word += s.ui.text(l);
  EXPECT_EQ(word, "DORI");
  const std::vector<NodeId> caption = s.ui.children(splash.caption);
  ASSERT_EQ(caption.size(), 2u);
  EXPECT_EQ(s.ui.text(caption[0]), "CLIENT");
  EXPECT_EQ(s.ui.text(caption[1]), "v0.1.0");
  int done = 0;
  play_splash_entrance(s.ui, splash, [&](Ui&) { ++done; });
  ASSERT_EQ(splash.loops.size(), 2u);

  s.frame(0);
  EXPECT_DOUBLE_EQ(s.n(splash.logo).scale_x, 0.78);
  EXPECT_DOUBLE_EQ(s.n(splash.logo).opacity, 0);
  EXPECT_DOUBLE_EQ(s.n(splash.ring).scale_y, 0.6);
  EXPECT_DOUBLE_EQ(s.n(splash.glow).opacity, 0);
  EXPECT_DOUBLE_EQ(s.n(splash.caption).opacity, 0);
  for (const NodeId l : letters) {
    EXPECT_DOUBLE_EQ(s.n(l).translate_y, 10);
    EXPECT_DOUBLE_EQ(s.n(l).opacity, 0);
  }

  double peak = 0;
  for (int t = 1; t <= 187; ++t) {
    s.frame(1);
    peak = std::max(peak, s.n(splash.logo).scale_x);
  }
  const Interpolator bezier = Interpolator::spline_of(0.2, 0.8, 0.25, 1.0);
  EXPECT_NEAR(s.n(splash.logo).scale_x, 0.78 + 0.22 * back_out().ease(187.0 / 280), 1e-9);
  EXPECT_GT(s.n(splash.logo).scale_x, 1.0);  // overshooting
  EXPECT_DOUBLE_EQ(s.n(splash.logo).opacity, 1);
  EXPECT_NEAR(s.n(splash.ring).scale_x, 0.6 + 0.4 * bezier.ease(187.0 / 320), 1e-9);
  EXPECT_NEAR(s.n(splash.caption).opacity, Interpolator::ease_both().ease(67.0 / 220), 1e-9);
  EXPECT_NEAR(s.n(letters[0]).translate_y, 10 * (1 - bezier.ease(157.0 / 200)), 1e-9);
  EXPECT_NEAR(s.n(letters[3]).translate_y, 10 * (1 - bezier.ease(73.0 / 200)), 1e-9);
  EXPECT_EQ(done, 0);

  for (int t = 188; t <= 373; ++t) {
    s.frame(1);
    peak = std::max(peak, s.n(splash.logo).scale_x);
  }
  EXPECT_EQ(done, 0);  // the entrance and its 34 ms pause are not over yet
  EXPECT_DOUBLE_EQ(s.n(letters[3]).translate_y, 0);  // rests since 314 ms
  EXPECT_DOUBLE_EQ(s.n(splash.caption).opacity, 1);   // shown since 340 ms
  s.frame(1);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(peak, 1.0 + 0.22 * 0.1, 0.01);  // about 1.1 of the way: 0.78 + 0.22 x 1.1
  EXPECT_DOUBLE_EQ(s.n(splash.logo).scale_x, 1);
  EXPECT_DOUBLE_EQ(s.n(splash.ring).scale_x, 1);
  EXPECT_DOUBLE_EQ(s.n(splash.glow).opacity, 1);

  // The loops run on: the ring turns, the glow breathes.
  EXPECT_NE(s.n(splash.ring).rotate, 0);
  ASSERT_NE(s.ui.animation(splash.loops[0]), nullptr);
  EXPECT_EQ(s.ui.animation(splash.loops[0])->cycle_count, -1);
  EXPECT_TRUE(s.ui.animation(splash.loops[1])->auto_reverse);
  s.run_for(1000);
  EXPECT_EQ(done, 1);
}

TEST(SplashEntrance, AStalePartIsSkippedAndTheHandOffStillRuns) {
  Stage s(800, 600);
  shell::Splash splash = splash_on(s);
  s.ui.destroy(splash.logo);
  s.ui.destroy(splash.letters);
  int done = 0;
  play_splash_entrance(s.ui, splash, [&](Ui&) { ++done; });
  s.frame(0);  // the pulse that starts it
  s.run_for(373);
  EXPECT_EQ(done, 0);  // the caption's fade and the pause end it: 340 + 34
  s.frame(1);
  EXPECT_EQ(done, 1);
}

TEST(SplashExit, DissolvesIntoTheShellAndFreesTheSplash) {
  Stage s(1500, 940);
  const NodeId main_column = s.ui.create(dori_ui::node::Kind(), "BorderPane");
  const NodeId shell_root =
      s.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"root"}, {main_column});
  s.ui.insert_child(s.window_root, Ui::kEnd, shell_root);
  s.ui.set_opacity(shell_root, 0);
  res::clear_cache();
  const std::optional<dori_ui::image::Image> small_logo = res::image("logo.png", 44, 44);
  shell::Splash splash = splash_on(s);
  EXPECT_EQ(splash.logo_key, "res:logo.png@240x240");
  const std::optional<dori_ui::image::Image> shown = res::image("logo.png", 240, 240);
  ASSERT_TRUE(shown && small_logo);
  EXPECT_EQ(res::cache_use().entries, 2u);
  play_splash_entrance(s.ui, splash, nullptr);
  s.run_for(400);
  // The entrance drawn once: the splash's own letters make the text masks
  // its exit gives back (whatever ran before this test).
  (void)s.paint();
  ASSERT_GT(dori_canvas::font::glyph_mask_bytes(), 0u);

  (void)dori_ui::app::take_give_back_request();
  (void)dori_ui::app::take_still_parts_request();
  play_splash_exit(s.ui, splash, shell_root, main_column);
  EXPECT_TRUE(s.n(splash.root).mouse_transparent);  // clicks reach the shell at once
  s.frame(0);
  EXPECT_DOUBLE_EQ(s.n(main_column).translate_y, 30);
  EXPECT_DOUBLE_EQ(s.n(main_column).opacity, 0);
  // The shell stays unpainted under the opaque splash until the main
  // column starts to move, and shows before the splash starts to fade.
  s.run_for(179);
  EXPECT_DOUBLE_EQ(s.n(shell_root).opacity, 0);
  EXPECT_DOUBLE_EQ(s.n(main_column).translate_y, 30);
  s.frame(1);
  EXPECT_DOUBLE_EQ(s.n(shell_root).opacity, 1);
  EXPECT_DOUBLE_EQ(s.n(splash.root).opacity, 1);
  s.run_for(20);
  EXPECT_DOUBLE_EQ(s.n(splash.root).opacity, 1);
  s.frame(1);
  EXPECT_LT(s.n(splash.root).opacity, 1);
  s.run_for(99);
  EXPECT_GT(s.n(splash.glow).scale_x, 2);  // the exit, not the pulse, drives it
  EXPECT_LT(s.n(splash.letters).opacity, 0.01);
  s.run_for(439);
  EXPECT_TRUE(s.ui.live(splash.root));  // the main column slides until 740 ms
  (void)s.paint();
  ASSERT_GT(dori_canvas::font::glyph_mask_bytes(), 0u);
  EXPECT_FALSE(dori_ui::app::take_give_back_request());
  s.frame(1);
  EXPECT_FALSE(s.ui.live(splash.root));
  // What the heap kept of the exit's layers goes back at the loop's next
  // sleep, not once the window has stood still for seconds.
  EXPECT_TRUE(dori_ui::app::take_give_back_request());
  // And the window's copy of its still part at the first quiet sleep: Home
  // standing still after the start keeps no copy of the window.
  EXPECT_TRUE(dori_ui::app::take_still_parts_request());
  for (const std::size_t loop : splash.loops) EXPECT_EQ(s.ui.animation(loop), nullptr);
  EXPECT_EQ(dori_canvas::font::glyph_mask_bytes(), 0u) << "the splash's text masks stayed";
  EXPECT_DOUBLE_EQ(s.n(main_column).translate_y, 0);
  EXPECT_DOUBLE_EQ(s.n(main_column).opacity, 1);
  EXPECT_DOUBLE_EQ(s.n(shell_root).scale_x, 1);
  EXPECT_DOUBLE_EQ(s.n(shell_root).opacity, 1);
  EXPECT_FALSE(dori_ui::anim::busy(s.ui));  // nothing left running

  // The splash's logo leaves the picture cache with it; other sizes stay,
  // and the logo asked for again is decoded to the same pixels.
  EXPECT_FALSE(res::cached(splash.logo_key));
  EXPECT_TRUE(res::cached(res::image_key("logo.png", 44, 44)));
  EXPECT_EQ(res::cache_use().entries, 1u);
  EXPECT_EQ(res::cache_use().bytes, 44u * 44 * 4);
  const std::optional<dori_ui::image::Image> again = res::image("logo.png", 240, 240);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *shown);
  EXPECT_EQ(again->to_argb(), shown->to_argb());
  EXPECT_TRUE(res::cached(splash.logo_key));
}

TEST(SplashLook, TheSplashAtTheEndOfItsEntrance) {
  Stage s(1500, 940);
  shell::Splash splash = splash_on(s);
  logo_in(s, splash);
  play_splash_entrance(s.ui, splash, nullptr);
  s.frame(0);
  s.run_for(374);
  EXPECT_TRUE(dori_ui::testing::matches_golden(s.paint(), "splash_x1"));
}

TEST(WindowFrameLook, TheTopBarWithTheWindowButtons) {
  Stage s(900, 120);
  const NodeId title = s.ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Dori Client Launcher");
  const NodeId grow = s.ui.region();
  s.ui.set_hgrow(grow, 2);
  const NodeId topbar = s.ui.hbox({title, grow}, 0);
  s.ui.add_class(topbar, "topbar");
  const NodeId column = s.ui.vbox({topbar}, 0);
  s.ui.insert_child(s.window_root, Ui::kEnd, column);
  s.ui.set_alignment(s.window_root, dori_ui::css::Pos::TopLeft);
  const WindowFrame frame = install_window_frame(s.ui, s.window, s.window_root, topbar);
  // The maximize button under the pointer shows its hover look.
  s.ui.layout();
  const dori_ui::ui::Bounds at = s.ui.bounds_in_window(frame.maximize);
  dori_ui::event::handle_pointer_moved(s.ui, s.window, std::make_pair(at.x + at.width / 2, at.y + at.height / 2));
  EXPECT_TRUE(dori_ui::testing::matches_golden(s.paint(), "window_frame_x1"));
}

}  // namespace
}  // namespace dori_launcher::app
