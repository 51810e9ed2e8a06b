// The window start and the finishing of start-up, without a window: the
// shell, the splash's hand-off, Home, the timers and the failure guard.

#include "dori/launcher/app/start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "paint/paint_fixture.hpp"
#include "start/start_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_ui::ui::Ui;
using testing::StartWorld;

// The running records that last `ms`, endless ones or not; played directly,
// never through the render gate, which would hold them in an idle window.
int timers_of(Ui& ui, double ms, bool endless) {
  const std::vector<std::size_t>& gated = dori_ui::render_gate::gate().registered;
  int count = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    if (a && a->state == dori_ui::anim::State::Running && a->duration == ms && (a->cycle_count < 0) == endless) {
      EXPECT_EQ(std::count(gated.begin(), gated.end(), i), 0) << ms << " ms";
      ++count;
    }
  }
  return count;
}

bool home_shown(Ui& ui, const AppPtr& app) {
  const std::vector<NodeId> pages = ui.children(app->shell());
  return pages.size() == 1 && ui.has_class(pages[0], "home-glass");
}

TEST(Start, TheSplashGivesWayToHomeAndTheShell) {
  StartWorld world;
  // As an earlier first start of the process leaves it: this start decides.
  app::detail::set_first_run(true);
  const AppPtr app = world.start();
  const shell::Shell shell = app->shell_handles();
  ASSERT_EQ(world.ui.windows().size(), 1u);
  EXPECT_EQ(world.ui.windows()[0].root, shell.window_root);
  EXPECT_EQ(world.ui.windows()[0].spec.title, "Dori Client Launcher");
  EXPECT_EQ(world.ui.windows()[0].spec.name, "dado-divovu-launcher");
  EXPECT_EQ(world.ui.windows()[0].width, 1500);
  EXPECT_EQ(world.ui.windows()[0].height, 940);
  const std::vector<NodeId> layers = world.ui.children(shell.window_root);
  ASSERT_EQ(layers.size(), 4u) << "backdrop, shell root, warm-up holder, splash";
  EXPECT_EQ(layers[0], shell.backdrop->root());
  EXPECT_EQ(layers[1], shell.root);
  EXPECT_TRUE(world.ui.has_class(layers[2], "warm-up-holder"));
  const NodeId splash = layers[3];
  EXPECT_EQ(world.ui.node(shell.root)->opacity, 0) << "behind the splash";
  EXPECT_TRUE(world.ui.children(shell.content_host).empty()) << "no page before the first frame";
  EXPECT_TRUE(world.ui.has_class(shell.window_root, "window-frame"));

  ASSERT_TRUE(world.pulse_until([&] { return !world.ui.live(splash); }));
  EXPECT_TRUE(home_shown(world.ui, app));
  EXPECT_EQ(world.ui.node(shell.root)->opacity, 1);
  EXPECT_TRUE(perf::home_built());
  EXPECT_FALSE(first_run()) << "the marker was there";
  // A worker with no sender of its own reaches this UI.
  ASSERT_TRUE(dori_ui::app::process_wake());
  bool reached = false;
  dori_ui::app::process_wake()->post([&](Ui&) { reached = true; });
  world.ui.run_posted_tasks();
  EXPECT_TRUE(reached);
}

// The profile "Survival" and ten saved servers on loopback ports nobody
// listens on; false when either could not be saved.
bool save_survival_and_servers(const fs::path& data_dir) {
  dori_core::instance::Instance profile;
  profile.id = "survival";
  profile.name = "Survival";
  profile.mc_version = "1.21.4";
  std::vector<dori_core::settings::SavedServer> servers(10);
  for (int i = 0; i < 10; ++i) {
    servers[i].name = "Server " + std::to_string(i);
    servers[i].host = "127.0.0.1";
    servers[i].port = 1 + i;
  }
  return static_cast<bool>(dori_core::instance::Instance::save(data_dir, profile)) &&
         static_cast<bool>(dori_core::settings::SavedServer::save_all(data_dir, servers));
}

const std::optional<dori_ui::image::Image>& shown_picture(Ui& ui, NodeId view) {
  return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
}

// The UI thread decodes no picture up to Home's first frame: the splash's
// logo is decoded on the picture thread while it fades in, and the rail's
// logo, the coin and the logo at the sizes Home's first frame shows once
// the entrance has played. The pictures are those a decode on the spot
// makes.
TEST(Start, TheUiThreadDecodesNoPictureUpToHomesFirstFrame) {
  StartWorld world;
  ASSERT_TRUE(save_survival_and_servers(world.home.data_dir()));
  res::clear_cache();
  const std::size_t at_start = res::decoded_here();
  const AppPtr app = world.start();
  EXPECT_EQ(res::decoded_here() - at_start, 0u) << "the splash's first frame";
  const shell::Shell shell = app->shell_handles();
  EXPECT_FALSE(shown_picture(world.ui, shell.rail_logo)) << "not before the entrance has played";
  EXPECT_FALSE(shown_picture(world.ui, shell.top_bar->coin));

  ASSERT_TRUE(world.pulse_until([&] { return res::cached(res::image_key("logo.png", 240, 240)); }))
      << "the splash's logo";
  ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
  const NodeId home = world.ui.children(app->shell()).at(0);
  ASSERT_TRUE(world.pulse_until([&] { return !world.ui.lookup_all(home, ".home-chip-icon-only").empty(); }));
  EXPECT_EQ(res::decoded_here() - at_start, 0u) << "up to Home's server chips";

  const struct {
    const char* what;
    NodeId view;
    const char* name;
    double side;
  } views[] = {{"the rail's logo", shell.rail_logo, "logo.png", 40}, {"the coin", shell.top_bar->coin, "dori-coin.png", 22}};
  for (const auto& v : views) {
    const std::optional<dori_ui::image::Image>& shown = shown_picture(world.ui, v.view);
    ASSERT_TRUE(shown) << v.what;
    res::forget(res::image_key(v.name, v.side, v.side));
    const std::optional<dori_ui::image::Image> fresh = res::image(v.name, v.side, v.side);
    ASSERT_TRUE(fresh) << v.what;
    EXPECT_EQ(shown->width(), v.side) << v.what;
    EXPECT_EQ(shown->to_argb(), fresh->to_argb()) << v.what;
  }
}

// Nothing answers the probes: once the window shows, the start finds out
// and the offline banner opens.
// The warm-up's end paints the glow's corner again, not the whole window:
// the holder leaving the window's root moves none of its other layers.
TEST(Start, TheWarmUpsEndChangesOnlyTheGlowsCorner) {
  StartWorld world;
  world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  const AppPtr app = world.set_up();
  (void)shell::build(app, world.ui, std::pair{1240.0, 790.0}, std::chrono::seconds(30));
  const shell::Shell handles = app->shell_handles();
  world.ui.set_opacity(handles.root, 1);
  ASSERT_TRUE(world.settle());
  const std::vector<NodeId> holders = world.ui.lookup_all(handles.window_root, ".warm-up-holder");
  ASSERT_EQ(holders.size(), 1u) << "the warm-up still runs";
  const auto surface = dori_canvas::gfx::Surface::make(1240, 790);
  world.ui.windows()[handles.window].full_repaint = true;
  std::optional<dori_canvas::gfx::Rect> changed;
  // Each frame painted as the window paints it, up to the one the glow
  // leaves in.
  ASSERT_TRUE(world.pulse_until([&] {
    world.ui.layout();
    changed = world.ui.changed_area(handles.window);
    (void)world.ui.repaint_window(handles.window, surface->canvas());
    return world.ui.lookup_all(handles.window_root, ".warm-up-holder").empty();
  }));
  ASSERT_TRUE(changed);
  EXPECT_LT(changed->width() * changed->height(), 100 * 100)
      << changed->left << "," << changed->top << " " << changed->width() << "x" << changed->height();
  EXPECT_FALSE(world.ui.live(holders[0]));
  // The corner shows what a whole repaint shows there: no glow left.
  const auto whole = dori_canvas::gfx::Surface::make(1240, 790);
  world.ui.windows()[handles.window].full_repaint = true;
  (void)world.ui.repaint_window(handles.window, whole->canvas());
  const dori_canvas::gfx::Image after = surface->snapshot();
  const dori_canvas::gfx::Image fresh = whole->snapshot();
  for (int y = static_cast<int>(changed->top); y < static_cast<int>(std::ceil(changed->bottom)); ++y) {
    for (int x = static_cast<int>(changed->left); x < static_cast<int>(std::ceil(changed->right)); ++x) {
      ASSERT_EQ(dori_ui::testing::pixel(after, x, y), dori_ui::testing::pixel(fresh, x, y)) << x << ", " << y;
    }
  }
}

TEST(Start, AStartWithoutANetworkOpensTheOfflineBanner) {
  dori_system::connectivity::set_offline(false);
  StartWorld world;
  dori_core::endpoints::Endpoints refusing = dori_core::endpoints::current();
  refusing.connectivity_probes = {"127.0.0.1:1"};
  dori_core::endpoints::install(refusing);
  const AppPtr app = world.start();
  ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
  EXPECT_TRUE(world.pulse_until([] { return dori_system::connectivity::is_offline(); }));
  const auto banner = world.ui.lookup_all(app->shell_handles().root, ".offline-banner");
  ASSERT_EQ(banner.size(), 1u);
  const NodeId holder = *world.ui.node(banner.front())->parent;
  EXPECT_TRUE(world.pulse_until([&] { return world.ui.node_bounds(holder).height > 0; }));
  dori_system::connectivity::set_offline(false);
}

// A first start whose every service takes the connection and never answers:
// nothing the window waits for waits on them. A click on the close button
// while the splash still covers the shell closes the window, and Home comes
// while every request sent to them still waits: none has reached its time
// limit (8 s and more) and given up, as one would before a Home that
// waited on it.
TEST(Start, ASilentServiceHoldsNeitherTheWindowNorHome) {
  for (const bool click_close : {true, false}) {
    SCOPED_TRACE(click_close);
    std::atomic<int> given_up{0};
    dori::testsupport::RawServer silent([&given_up](dori::testsupport::RawServer::Session& s) {
      const std::optional<std::string> sent = s.stay_silent_until_peer_leaves();
      // A reachability probe connects and leaves without a word.
      if (sent && !sent->empty()) ++given_up;
    });
    StartWorld world(true);
    world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    dori_core::endpoints::install(testing::loopback("http://127.0.0.1:" + std::to_string(silent.port())));
    const AppPtr app = world.start();
    const shell::Shell shell = app->shell_handles();
    const NodeId splash = world.ui.children(shell.window_root).back();
    ASSERT_TRUE(world.ui.has_class(splash, "splash"));
    if (click_close) {
      world.ui.layout();
      // Where the top bar's close button is, behind the splash.
      const NodeId close = world.ui.children(world.ui.children(shell.top_bar->bar).back()).back();
      const dori_ui::ui::Bounds b = world.ui.bounds_in_window(close);
      ASSERT_GT(b.width, 0);
      // The splash shows its own, in the same place.
      const std::vector<NodeId> shown = world.ui.lookup_all(splash, ".window-button-close");
      ASSERT_EQ(shown.size(), 1u);
      const dori_ui::ui::Bounds s = world.ui.bounds_in_window(shown.front());
      EXPECT_NEAR(s.x, b.x, 0.5);
      EXPECT_NEAR(s.y, b.y, 0.5);
      const auto move = [&](double x, double y) {
        dori_ui::event::handle_pointer_moved(world.ui, shell.window, std::make_pair(x, y));
      };
      const auto button = [&](bool down) {
        dori_ui::event::handle_pointer_button(world.ui, shell.window, dori_ui::event::MouseButton::Primary, down, {});
      };
      // A drag across the top moves the window.
      move(600, b.y + b.height / 2);
      button(true);
      move(640, b.y + b.height / 2);
      button(false);
      const auto& requests = world.ui.windows()[shell.window].requests;
      EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const dori_ui::ui::WindowRequest& r) {
        return std::holds_alternative<dori_ui::ui::request::DragWindow>(r);
      }));
      move(b.x + b.width / 2, b.y + b.height / 2);
      button(true);
      button(false);
      EXPECT_TRUE(world.ui.live(splash)) << "still on the splash";
      EXPECT_FALSE(world.ui.windows()[shell.window].open);
      EXPECT_TRUE(world.ui.quit_requested());
      continue;
    }
    ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
    EXPECT_EQ(given_up.load(), 0) << "a request gave up before Home came";
    EXPECT_TRUE(first_run());
  }
}

// Offline the first start is the first still: the welcome opens on it.
TEST(Start, AnOfflineFirstStartShowsTheOnboarding) {
  StartWorld world(true);
  dori_core::endpoints::install(testing::loopback("http://127.0.0.1:1"));
  const AppPtr app = world.start();
  ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
  const NodeId window_root = app->shell_handles().window_root;
  EXPECT_TRUE(world.pulse_until([&] { return testing::find_text(world.ui, window_root, "WELCOME TO DORI").has_value(); }));
}

// While the welcome card or a dialog holds the page, the window's own
// buttons still answer: minimise, then close. The page beneath takes no click.
TEST(Start, TheWindowButtonsAnswerAboveTheWelcomeCardAndADialog) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "a dialog" : "the welcome card");
    StartWorld world(!dialog);
    world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    dori_core::endpoints::install(testing::loopback("http://127.0.0.1:1"));
    const AppPtr app = world.start();
    ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
    const shell::Shell shell = app->shell_handles();
    if (dialog) {
      show_alert(world.ui, 1, "Saved", std::nullopt, "Your profile was saved.");
    } else {
      ASSERT_TRUE(world.pulse_until(
          [&] { return testing::find_text(world.ui, shell.window_root, "WELCOME TO DORI").has_value(); }));
    }
    world.ui.layout();
    const std::vector<NodeId> buttons = world.ui.children(world.ui.children(shell.top_bar->bar).back());
    ASSERT_EQ(buttons.size(), 3u) << "minimise, maximise, close";
    const dori_ui::testing::Pointer pointer{world.ui, shell.window};
    const auto centre = [&](NodeId n) {
      const dori_ui::ui::Bounds b = world.ui.bounds_in_window(n);
      return std::make_pair(b.x + b.width / 2, b.y + b.height / 2);
    };

    const std::vector<NodeId> rail = world.ui.lookup_all(shell.root, ".nav-item");
    ASSERT_GT(rail.size(), 1u);
    const auto [rx, ry] = centre(rail[1]);
    const std::optional<NodeId> beneath = dori_ui::event::hit_test(world.ui, shell.window, rx, ry);
    ASSERT_TRUE(beneath);
    EXPECT_TRUE(world.ui.has_class(*beneath, "modal-scrim"));
    pointer.click_at(rx, ry);
    world.pulses(3);
    EXPECT_TRUE(home_shown(world.ui, app)) << "the rail took the click";

    // Above the scrim: drawn there, and the pointer over one lights it.
    EXPECT_EQ(dori_ui::event::title_buttons_over_scrims(world.ui, shell.window), buttons);
    const auto [cx, cy] = centre(buttons[2]);
    pointer.move(cx, cy);
    EXPECT_NE(world.ui.node(buttons[2])->state & dori_ui::node::kHover, 0u) << "the close button under the pointer";
    const auto [mx, my] = centre(buttons[0]);
    pointer.click_at(mx, my);
    const auto& requests = world.ui.windows()[shell.window].requests;
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const dori_ui::ui::WindowRequest& r) {
      return std::holds_alternative<dori_ui::ui::request::Minimize>(r);
    }));
    pointer.click_at(cx, cy);
    EXPECT_FALSE(world.ui.windows()[shell.window].open);
  }
}

// Home is built while the start still reads the Play data: once they come,
// the first Home shows the profile's chips, and its Running card names the
// profile while it starts.
TEST(Start, TheFirstPlayDataFillTheFirstHome) {
  StartWorld world;
  ASSERT_TRUE(save_survival_and_servers(world.home.data_dir()));
  const AppPtr app = world.start();
  ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
  const NodeId home = world.ui.children(app->shell()).at(0);
  EXPECT_TRUE(world.pulse_until([&] { return !world.ui.lookup_all(home, ".home-chip-icon-only").empty(); }));
  EXPECT_TRUE(testing::find_text(world.ui, home, "Title screen"));
  EXPECT_FALSE(testing::find_text(world.ui, home, "Switch from another client"));
  EXPECT_EQ(world.ui.children(app->shell()).at(0), home) << "the first Home still";

  world.ui.set_visible(app->shell_handles().launch_bar->progress_box, true);
  const auto cards = world.ui.lookup_all(home, ".home-card");
  ASSERT_FALSE(cards.empty());
  const NodeId running = cards.front();
  EXPECT_TRUE(testing::find_text(world.ui, running, "Starting"));
  EXPECT_TRUE(testing::find_text(world.ui, running, "Survival"));
}

TEST(Start, TheCachedNewsIsReadOnAWorkerBeforeHomeIsBuilt) {
  const std::string post = R"({"id":"c1","published":true,"publishedAt":1700000000000,"title":"From the cache"})";
  const struct {
    const char* name;
    std::string cache;
    bool kept;
  } cases[] = {
      {"a feed", R"({"posts":[)" + post + "]}", true},
      {"a file past 1 MiB", R"({"posts":[)" + post + R"(],"pad":")" + std::string(1 << 20, 'x') + "\"}", false},
  };
  for (const auto& c : cases) {
    StartWorld world;
    write_file(world.home.data_dir() / "cache/news.json", c.cache);
    const AppPtr app = world.start();
    EXPECT_FALSE(app->news_feed()) << c.name << ": not read while the window starts";
    ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); })) << c.name;
    EXPECT_EQ(app->news_feed().has_value(), c.kept) << c.name;
    const NodeId home = world.ui.children(app->shell()).at(0);
    EXPECT_EQ(world.ui.lookup_all(home, ".news-cover").size(), c.kept ? 1u : 0u) << c.name << ": the cover at once";
  }
}

// The interface sounds play by the switch of config/interface.json, read
// once on a worker as the launcher starts; a change the player makes before
// the read comes in stays.
TEST(Start, TheSoundsSwitchIsReadOnceOnAWorker) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    bool changed_meanwhile;
    bool sounds;
  } cases[] = {
      {"switched off", R"({"sounds": false})", false, false},
      {"switched on", R"({"sounds": true})", false, true},
      {"no file", std::nullopt, false, true},
      {"switched on again while it is read", R"({"sounds": false})", true, true},
  };
  for (const auto& c : cases) {
    StartWorld world;
    if (c.file) write_file(world.home.data_dir() / "config/interface.json", *c.file);
    dori_ui::ui_sounds::set_enabled(!c.sounds);
    const AppPtr app = world.start();
    EXPECT_EQ(dori_ui::ui_sounds::enabled(), !c.sounds) << c.name << ": not read while the window starts";
    if (c.changed_meanwhile) dori_ui::ui_sounds::set_enabled(c.sounds);
    ASSERT_TRUE(world.settle()) << c.name;
    EXPECT_EQ(dori_ui::ui_sounds::enabled(), c.sounds) << c.name;
  }
  dori_ui::ui_sounds::set_enabled(true);
}

TEST(Start, TheTimersOfANormalStartAndNoneOfAScriptedOne) {
  for (const bool scripted : {false, true}) {
    StartWorld world;
    const AppPtr app = world.start(std::nullopt, scripted);
    ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
    EXPECT_EQ(timers_of(world.ui, 10'800'000, true), scripted ? 0 : 1) << "the update re-check";
    EXPECT_EQ(timers_of(world.ui, 12'000, false), scripted ? 0 : 1) << "report questions";
    EXPECT_EQ(timers_of(world.ui, 5'000, false), 0) << "the first run chose both menu looks";
  }
}

TEST(Start, FinishingTwiceInstallsOneUpdateRecheck) {
  StartWorld world;
  const AppPtr app = world.start();
  ASSERT_TRUE(world.pulse_until([&] { return home_shown(world.ui, app); }));
  shell::Splash again = shell::build_splash(world.ui, app->theme(), "2.0.0", false);
  finish_startup(app, world.ui, again, false);
  EXPECT_EQ(timers_of(world.ui, 10'800'000, true), 1);
  EXPECT_EQ(timers_of(world.ui, 12'000, false), 2) << "everything else runs again";
}

TEST(Start, AFailureWhileFinishingLeavesTheShellShown) {
  StartWorld world;
  const AppPtr app = world.start();
  const shell::Shell shell = app->shell_handles();
  const NodeId splash = world.ui.children(shell.window_root).back();
  ::testing::internal::CaptureStdout();
  {
    // Home finds the App's state taken: a fault inside the step.
    auto held = app->state().borrow_mut();
    ASSERT_TRUE(world.pulse_until([&] { return !world.ui.live(splash); }));
  }
  dori_core::flush_log();  // the console copies are written
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("[INFO] The launcher couldn't finish starting: already borrowed"), std::string::npos) << said;
  EXPECT_EQ(world.ui.node(shell.root)->opacity, 1);
  // The launcher runs on: pages still come.
  app->navigate(world.ui, "home");
  EXPECT_TRUE(home_shown(world.ui, app));
}

TEST(Start, AFailureOnceTheShellExistsLeavesItShown) {
  StartWorld world;
  const AppPtr app = world.set_up();
  ::testing::internal::CaptureStdout();
  {
    // The splash, built after the shell, finds the App's state taken.
    auto held = app->state().borrow_mut();
    begin(app, world.ui, std::nullopt);
  }
  dori_core::flush_log();  // the console copies are written
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("[INFO] The launcher couldn't finish starting: already"), std::string::npos) << said;
  ASSERT_TRUE(app->has_shell());
  const shell::Shell shell = app->shell_handles();
  EXPECT_EQ(world.ui.node(shell.root)->opacity, 1);
  for (const NodeId layer : world.ui.children(shell.window_root)) {
    EXPECT_FALSE(world.ui.has_class(layer, "splash")) << "no splash left over the shell";
  }
  // The pictures the splash would have hidden come all the same.
  EXPECT_TRUE(world.pulse_until([&] {
    return shown_picture(world.ui, shell.rail_logo) && shown_picture(world.ui, shell.top_bar->coin);
  }));
  app->navigate(world.ui, "home");
  EXPECT_TRUE(home_shown(world.ui, app));
}

TEST(Start, AHopStartConfirmsItsBuildOnceTheWindowIsUp) {
  StartWorld world;
  const fs::path native = world.home.data_dir() / "launcher-native";
  write_file(native / "2.1.0" / "dori-launcher-app.json", "{}");
  write_file(native / "2.0.0" / "dori-launcher-app.json", "{}");
  write_file(native / "current.txt", "2.1.0");
  write_file(native / "booting-2.1.0", "1");
  dori_system::app_update::InstallInfo install;
  install.installed_exe = world.home.path() / "opt/dori-launcher";
  install.app_hop = "2.1.0";
  const AppPtr app = world.set_up(false, install);
  begin(app, world.ui, std::nullopt);
  EXPECT_TRUE(fs::exists(native / "2.1.0"));
  EXPECT_FALSE(fs::exists(native / "2.0.0"));
  EXPECT_TRUE(fs::exists(native / "current.txt"));
  EXPECT_FALSE(fs::exists(native / "booting-2.1.0"));
  EXPECT_NE(read_file(world.home.data_dir() / "updates/update.log").find("[hop] 2.1.0 is up (window shown)"),
            std::string::npos);
}

TEST(Start, TheFirstStartDateIsRecordedAndTheAnniversaryKnown) {
  StartWorld world;
  const AppPtr app = world.start();
  const std::int64_t first = load_launcher_settings(world.home.data_dir()).first_started_at;
  EXPECT_GT(first, 0);
  EXPECT_FALSE(anniversary()) << "started today";
}

}  // namespace
}  // namespace dori_launcher::app
