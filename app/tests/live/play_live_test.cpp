// Play in the real window on an X server (run under Xvfb, with openbox):
// the game's files come from a loopback game server, its client mod jar is
// shipped, an account is signed in and JAVA_HOME is a stand-in JDK whose
// `java` logs as the game does, ends on SIGTERM and otherwise exits with the
// code it is told. A profile made in the profile dialog is played: a click
// on Play shows "Checking your mods...", "Starting..." and the start's
// progress; the game runs, the launcher is minimized once the game's window
// comes and shown again after exit 0; the game's log streams into the
// running-game page; Stop reads "Closed"; exit 1 reaches the crash report
// and the doctor's history. The same start runs in the sandbox where this
// machine has one. Prints the start's time against the preparation alone
// and the frames while the game starts and while its log streams 2,000
// lines a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/prepare.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/repeat.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/game_server.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/quiet_listener.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "live/live_shell.hpp"
#include "live/sign_in_window.hpp"
#include "live/walk_shots.hpp"
#include "x_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The stand-in game, run in the profile folder (the only folder a sandboxed
// game may write): the game's first lines, "LWJGL Version:" as its window
// opens, then a line every 50 ms, or 100 every 50 ms while the file
// `stream` exists, until the file `exit` holds its exit code. A crash
// leaves a crash report. SIGTERM ends it with 0, as the game's close does.
constexpr const char* kGame = R"(if [ "$1" = -version ]; then echo 'openjdk version "21.0.1" 2024-01-01' >&2; exit 0; fi
trap 'echo "[10:00:09] [Render thread/INFO]: Stopping!"; exit 0' TERM
echo "[10:00:01] [main/INFO]: Loading Minecraft 1.21.4 with Fabric Loader 0.19.5"
echo "[10:00:02] [Render thread/INFO]: LWJGL Version: 3.3.3"
block=""
for j in 1 2 3 4 5 6 7 8 9 10; do block="$block[10:00:04] [Worker-Main-2/INFO]: streamed line
"; done
block="$block$block$block$block$block$block$block$block$block$block"
i=0
while [ ! -s exit ]; do
  i=$((i+1))
  echo "[10:00:03] [Render thread/INFO]: tick $i"
  [ -e stream ] && printf '%s' "$block"
  sleep 0.05
done
code=$(cat exit)
if [ "$code" != 0 ]; then
  mkdir -p crash-reports
  echo "---- Minecraft Crash Report ----" > crash-reports/crash-live.txt
  echo "[10:00:05] [Render thread/ERROR]: Game crashed"
fi
exit "$code"
)";

using dori::testsupport::read_or_empty;

// Durations in milliseconds: the worst and the median.
struct Spread {
  double worst = 0;
  double median = 0;
};
Spread spread(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms.back(), ms[ms.size() / 2]};
}

// What the UI thread saw: every text of the launch bar's status label, and
// the times between frames (an endless timeline steps once a frame), taken
// while `timing` is on.
struct Seen {
  std::vector<std::string> statuses;
  std::vector<double> frames_ms;
  bool timing = false;
  Clock::time_point last{};
};

class LivePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!manager_.running() || !manager_.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
    ASSERT_TRUE(probe_.open());
    shell_.emplace(probe_.address());
    LiveShell::World& world = shell_->world();
    game_server_.emplace(world.server, 3, 3);
    data_ = world.home.data_dir();
    world.java_home = world.home.path() / "jdk";
    world.java_major = 21;
    dori::testsupport::write_script(world.java_home / "bin", "java", kGame);
    dori::testsupport::write_file(world.home.path() / "jdk/release", "MODULES=\"java.base java.compiler jdk.naming.dns\"\n");
    // A whole client jar: the doctor finds nothing to stop a start.
    fs::create_directories(world.resources.path() / "gamejars");
    dori::testsupport::write_zip(world.resources.path() / "gamejars/1.21.4.jar",
                                 {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "dori", "version": "2.0.0"})"}});
    log_path_ = world.home.path() / "launcher.log";
    dori_system::log::set_log_path(log_path_);
  }
  void TearDown() override {
    dori_system::log::set_log_path({});
    launch::start_hooks() = {};
    game_server_.reset();
    shell_.reset();
  }

  fs::path profile_dir() const { return dori_core::instance::dir(data_, profile_.id.value_or("")); }
  std::string log() const { return read_or_empty(log_path_); }
  std::size_t logged(const std::string& text) const {
    const std::string all = log();
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  // Waits (without the UI thread) until the launcher log holds `text`
  // `count` times; the time it was seen.
  std::optional<Clock::time_point> wait_logged(const std::string& text, std::size_t count = 1) const {
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < end) {
      if (logged(text) >= count) return Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "never logged " << count << " x " << text << "\n" << log();
    return std::nullopt;
  }
  void tell_game(const std::string& what, const std::string& content) const {
    dori::testsupport::write_file(profile_dir() / what, content);
  }
  void set_minimize(bool on) const {
    ASSERT_TRUE(dori_core::settings::Settings::modify(data_, [on](auto& s) { s.minimize_on_launch = on; }));
  }

  // Creates the profile "Live" on 1.21.4 in the profile dialog, which
  // makes it Home's Play target.
  void create_profile(const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "new-profile"); }));
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      const auto fields = in_layers_all(u, ".text-field");
      return fields.empty() ? std::nullopt : std::optional(fields.front());
    });
    xdotool({"type", "--delay", "40", "Live"});
    const auto tile = [](Ui& u) -> std::optional<NodeId> {
      for (const NodeId t : in_layers_all(u, ".toggle-button")) {
        if (find_text(u, t, "1.21.4")) return t;
      }
      return std::nullopt;
    };
    // The rail scrolls (0 to 1) until the whole tile is in view.
    double along = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto rails = in_layers_all(u, ".version-rail");
      const auto t = tile(u);
      if (rails.empty() || !t || along > 1) return false;
      const auto r = u.bounds_in_scene(rails.front());
      const auto b = u.bounds_in_scene(*t);
      if (b.x >= r.x && b.x + b.width <= r.x + r.width) return true;
      along += 0.05;
      u.set_hvalue(rails.front(), along);
      return false;
    })) << "the 1.21.4 tile never came into view";
    click_when_still(wake, window, tile);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return tile(u) && widgets::is_selected(u, *tile(u)); }))
        << "the 1.21.4 tile was not chosen";
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Create profile"); });
    // The profiles' files are read here, never on the UI thread.
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      for (const auto& p : dori_core::instance::list(data_)) {
        if (p.name == "Live") profile_ = p;
      }
      return profile_.id.has_value();
    })) << "the new profile was never made";
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto target = app::app()->sync_play_target();
      return target && target->profile.id == profile_.id && !in_layers(u, "Create profile");
    })) << "the new profile never became Home's Play target";
    EXPECT_EQ(profile_.mc_version, "1.21.4");
  }

  // Signs the player in and records what the UI thread sees from now on.
  void watch(const dori_ui::app::Wake& wake) {
    ASSERT_TRUE(on_ui(wake, [seen = seen_](Ui& u) {
      sign_in_steve();
      const NodeId status = app::app()->shell_handles().launch_bar->progress_sub;
      u.on(status, dori_ui::event::kTextChanged, [seen](Ui& ui, NodeId n) { seen->statuses.emplace_back(ui.text(n)); });
      // A step due every millisecond runs once a frame.
      widgets::repeat_while_shown(u, app::app()->shell_handles().window_root, 1, [seen](Ui&) {
        const auto now = Clock::now();
        // The steps a late frame catches up on come together: one frame.
        if (seen->last != Clock::time_point{} && now - seen->last < std::chrono::microseconds(500)) return;
        if (seen->timing && seen->last != Clock::time_point{}) {
          seen->frames_ms.push_back(std::chrono::duration<double, std::milli>(now - seen->last).count());
        }
        seen->last = now;
      });
    }));
  }
  // Frame times from now until `stop` is called.
  void time_frames(const dori_ui::app::Wake& wake, bool on) {
    ASSERT_TRUE(on_ui(wake, [seen = seen_, on](Ui&) {
      seen->timing = on;
      seen->last = {};
      if (on) seen->frames_ms.clear();
    }));
  }
  Spread frames(const dori_ui::app::Wake& wake) {
    Spread s;
    EXPECT_TRUE(on_ui(wake, [&](Ui&) { s = spread(seen_->frames_ms); }));
    return s;
  }
  std::vector<std::string> statuses(const dori_ui::app::Wake& wake) {
    std::vector<std::string> out;
    EXPECT_TRUE(on_ui(wake, [&](Ui&) { out = seen_->statuses; }));
    return out;
  }

  // Clicks Play on Home once nothing moves; `clicked` is when the press
  // reached the button (the click's tool returns later, after a warm start
  // may have ended).
  void click_play(const dori_ui::app::Wake& wake, const std::string& window) {
    const auto pressed = std::make_shared<std::optional<Clock::time_point>>();
    ASSERT_TRUE(on_ui(wake, [pressed](Ui& u) {
      app::app()->navigate(u, "home");
      u.add_event_handler(
          app::app()->shell_handles().launch_bar->play, dori_ui::event::EventType::Pressed,
          [pressed](Ui&, dori_ui::event::InputEvent&) {
            if (!*pressed) *pressed = Clock::now();
          },
          true);
    }));
    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().launch_bar->play; });
    ASSERT_TRUE(until_on_ui(wake, [pressed](Ui&) { return pressed->has_value(); })) << "the press never arrived";
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { clicked_ = **pressed; }));
  }
  // The running game of the profile, once listed.
  std::shared_ptr<dori_system::game::RunningGame> running() const {
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < end) {
      for (const auto& g : dori_system::game::running_games()) {
        if (g->profile.id == profile_.id && g->is_running()) return g;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
  bool minimized(const dori_ui::app::Wake& wake, bool want) {
    return until_on_ui(wake, [want](Ui& u) { return u.windows()[app::app()->shell_handles().window].minimized == want; });
  }

  WindowManager manager_;
  ProbePort probe_;
  std::optional<LiveShell> shell_;
  std::optional<dori::testsupport::GameServer> game_server_;
  fs::path data_;
  fs::path log_path_;
  dori_core::instance::Instance profile_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();

  Clock::time_point clicked_{};
};


double play_ms_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The shown log messages (the list shows the rows in view) that hold `part`.
// The texts of the open dialogs (a check that stopped a start says why).
std::vector<std::string> dialog_texts(const dori_ui::app::Wake& wake) {
  std::vector<std::string> out;
  (void)on_ui(wake, [&](Ui& u) {
    std::function<void(NodeId)> walk = [&](NodeId n) {
      const dori_ui::node::Node* node = u.node(n);
      if (!node) return;
      if (const std::string t = u.text(n); !t.empty() && !node->internal) out.push_back(t);
      for (const NodeId c : node->children) walk(c);
    };
    for (const auto& popup : u.popups()) walk(popup.content);
  });
  return out;
}

std::size_t shown_with(Ui& ui, std::string_view part) {
  std::size_t n = 0;
  for (const NodeId m : ui.lookup_all(content_host(), ".log-msg")) n += ui.text(m).find(part) != std::string::npos;
  return n;
}
// The highest "tick {}" in view; 0 before the first.
int last_tick(Ui& ui) {
  int most = 0;
  for (const NodeId m : ui.lookup_all(content_host(), ".log-msg")) {
    const std::string text = ui.text(m);
    if (text.starts_with("tick ")) most = std::max(most, std::atoi(text.c_str() + 5));
  }
  return most;
}

// At scope end every game of the test is told to end and has ended, while
// the launcher still runs.
struct EndGames {
  fs::path profile_dir;
  ~EndGames() {
    dori::testsupport::write_file(profile_dir / "exit", "0");
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!dori_system::game::running_games().empty() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::error_code ec;
    fs::remove(profile_dir / "exit", ec);
  }
};

TEST_F(LivePlay, PlayMinimizesStreamsTheLogStopsAndACrashReachesTheDoctor) {
  shell_->run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    watch(wake);
    create_profile(wake, window);
    if (HasFatalFailure()) return;
    const EndGames end{profile_dir()};

    // A cold start: the game's files come from the game server.
    set_minimize(true);
    time_frames(wake, true);
    click_play(wake, window);
    ASSERT_TRUE(wait_logged("[play] Live: game process "));
    const Spread starting = frames(wake);
    time_frames(wake, false);
    const std::vector<std::string> seen = statuses(wake);
    const auto checking = std::find(seen.begin(), seen.end(), "Checking your mods...");
    const auto start = std::find(checking, seen.end(), "Starting...");
    ASSERT_NE(checking, seen.end()) << ::testing::PrintToString(seen);
    ASSERT_NE(start, seen.end()) << ::testing::PrintToString(seen);
    std::vector<std::string> progress(start + 1, seen.end());
    progress.erase(std::remove(progress.begin(), progress.end(), ""), progress.end());
    EXPECT_FALSE(progress.empty()) << "no progress after \"Starting...\": " << ::testing::PrintToString(seen);
    std::printf("launch bar status texts: %s\n", ::testing::PrintToString(seen).c_str());
    EXPECT_EQ(logged("[play] Live: checks done"), 1u);
    EXPECT_GT(shell_->world().server.count("GET", "/v/1.21.4.json"), 0u) << "the files came from the game server";

    // The game's window came: the launcher steps aside, and is back after exit 0.
    ASSERT_TRUE(minimized(wake, true)) << "the launcher was not minimized";
    tell_game("exit", "0");
    ASSERT_TRUE(wait_logged("[play] Live: game exited with 0 after"));
    ASSERT_TRUE(minimized(wake, false)) << "the launcher did not come back";
    fs::remove(profile_dir() / "exit");

    // A warm start, timed; its log streams into the running-game page.
    set_minimize(false);
    time_frames(wake, true);
    click_play(wake, window);
    const auto started = wait_logged("[play] Live: game process ", 2);
    ASSERT_TRUE(started) << "dialogs shown: " << ::testing::PrintToString(dialog_texts(wake));
    const double play_ms = play_ms_between(clicked_, *started);
    const Spread warm_starting = frames(wake);
    time_frames(wake, false);
    const auto game = running();
    ASSERT_TRUE(game);
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { shell::game_window::show(*app::app(), u, game); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return last_tick(u) > 0; })) << "the game's lines never reached the page";
    int tick = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { tick = last_tick(u); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return last_tick(u) > tick; })) << "the log stands still";

    // Three seconds of the game's 20 lines a second, then three of 2,000.
    time_frames(wake, true);
    // The measurement's own span, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const Spread quiet_frames = frames(wake);
    time_frames(wake, false);
    const auto log_path = game->log_path;
    const std::uintmax_t before = fs::file_size(log_path);
    time_frames(wake, true);
    tell_game("stream", "on");
    const auto streaming = Clock::now();
    // The measurement's own span, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double stream_s = play_ms_between(streaming, Clock::now()) / 1000;
    const std::uintmax_t streamed = fs::file_size(log_path) - before;
    const Spread stream_frames = frames(wake);
    time_frames(wake, false);
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_with(u, "streamed line") > 0; })) << "no streamed line shown";
    fs::remove(profile_dir() / "stream");
    const auto line_bytes = std::string("[10:00:04] [Worker-Main-2/INFO]: streamed line\n").size();
    const double rate = static_cast<double>(streamed) / static_cast<double>(line_bytes) / stream_s;

    // Stop asks the game to close: the page reads "Closed".
    click_at_rest(wake, window, [](Ui& u) {
      const auto found = u.lookup_all(content_host(), ".run-stop");
      return found.empty() ? NodeId{} : found.front();
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto found = u.lookup_all(content_host(), ".run-stop");
      return !found.empty() && u.text(found.front()) == "Closed";
    })) << "Stop never read Closed";
    ASSERT_TRUE(wait_logged("[play] Live: game exited with 0 after", 2));

    // A crash: the crash report is offered and the doctor records it.
    click_play(wake, window);
    ASSERT_TRUE(wait_logged("[play] Live: game process ", 3));
    tell_game("exit", "1");
    const auto crash_dialog = [](Ui& u) { return in_layers(u, "Live crashed").has_value(); };
    ASSERT_TRUE(until_on_ui(wake, crash_dialog, std::chrono::seconds(60))) << "the crash report never opened";
    const auto history = dori_core::Json::parse(read_or_empty(profile_dir() / "doctor.json"), nullptr, false);
    ASSERT_TRUE(history.is_object()) << read_or_empty(profile_dir() / "doctor.json");
    // The crash report names the crash.
    EXPECT_EQ(history["lastFailure"]["signature"], dori_doctor::cause::signature("---- Minecraft Crash Report ----\n"))
        << history.dump();
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Close"); });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return !crash_dialog(u); }));
    fs::remove(profile_dir() / "exit");

    // The preparation alone, warm, in the same run.
    dori_core::Env env = shell_->world().env();
    dori::testsupport::QuietListener quiet;
    const auto prepared_at = Clock::now();
    const auto command = dori_core::launch::prepare(env, profile_, {"0123456789abcdef0123456789abcdef", "Steve", "token"},
                                                    dori_core::settings::Settings::load(data_), {}, quiet);
    const double prepare_ms = play_ms_between(prepared_at, Clock::now());
    ASSERT_TRUE(command) << command.error().full();

    std::printf("Play click to \"game process started\", warm: %.0f ms; launch::prepare alone: %.0f ms; ratio %.2fx\n",
                play_ms, prepare_ms, play_ms / prepare_ms);
    std::printf("frames while the game starts: worst %.1f ms, median %.1f ms (cold); worst %.1f ms, median %.1f ms (warm)\n",
                starting.worst, starting.median, warm_starting.worst, warm_starting.median);
    std::printf("frames while the log streams %.0f lines a second: worst %.1f ms, median %.1f ms; at 20 lines a "
                "second: worst %.1f ms, median %.1f ms\n",
                rate, stream_frames.worst, stream_frames.median, quiet_frames.worst, quiet_frames.median);
  });
}

// The same Play in the sandbox: the launcher program starts the game
// through its sandbox helper.
TEST_F(LivePlay, ASandboxedPlayRunsTheGameAndComesBack) {
  if (auto probed = modrinth_sandbox::backend::bwrap::probe(); !probed) {
    GTEST_SKIP() << "no sandbox on this machine (no user namespaces): " << probed.error().full();
  }
  profile_ = save_live_profile(data_);
  profile_.extra["sandbox"] = true;
  ASSERT_TRUE(dori_core::instance::Instance::write(data_, profile_));
  launch::start_hooks().game.own_executable = []() -> dori::Result<fs::path> { return fs::path(DORI_LAUNCHER_EXE); };
  // The launcher program's own leak report stays out of the game's exit.
  dori::testsupport::ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
  shell_->run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    const EndGames end{profile_dir()};
    watch(wake);
    set_minimize(true);
    click_play(wake, window);
    ASSERT_TRUE(wait_logged("[play] Live: game process "));
    const auto game = running();
    ASSERT_TRUE(game);
    ASSERT_TRUE(minimized(wake, true)) << "the launcher was not minimized";
    tell_game("exit", "0");
    ASSERT_TRUE(wait_logged("[play] Live: game exited with 0 after"));
    ASSERT_TRUE(minimized(wake, false)) << "the launcher did not come back";
    EXPECT_NE(read_or_empty(game->log_path).find("[Dori sandbox] The game runs in the sandbox"), std::string::npos)
        << read_or_empty(game->log_path);
  });
}

// The friend online in the signed-in walk.
constexpr const char* kWalkFriend = "pppppppppppppppppppppppppppppp01";

// The road of a signed-in player in the real window, against the loopback
// sign-in chain (Microsoft's device code, Xbox, Minecraft services), the
// launcher's own service with two friends and the game server: Home signed
// out; Play opens the sign-in window and the code signs in; Home names the
// friend online and the player in the default skin; Play starts the
// stand-in game and Home's big button is the run box, then Play again after
// it ends; the Friends page, a chat and a message; the
// account page's Sign out returns to a signed-out Home. With DORI_WALK_SHOTS
// naming a folder, each step leaves a picture of the screen there.
TEST_F(LivePlay, TheSignedInRoad) {
  namespace signin = dori::testsupport::signin;
  using dori::testsupport::Reply;
  using dori::testsupport::ServiceWorld;
  LiveShell::World& world = shell_->world();
  signin::serve_chain(world.server);
  serve_device_code(world.server);
  world.server.route("POST", "/session/minecraft/join", Reply::text("", 204));
  dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
  endpoints.microsoft_client_id = signin::kClientId;
  dori_core::endpoints::install(endpoints);
  ServiceWorld service;
  service.server().route(
      "GET", "/v1/social/state",
      Reply::json(std::string(R"({"me":{"uuid":"0123abcd","username":"Steve","invisible":false},"friends":[)") +
                  R"({"uuid":")" + kWalkFriend + R"(","username":"Aspen","online":true,"activity":{"kind":"launcher"}},)" +
                  R"({"uuid":"pppppppppppppppppppppppppppppp02","username":"Rowan","online":false,"lastSeen":0}],)" +
                  R"("incoming":[],"outgoing":[],"blocked":[],"seq":5})"));
  // The service hands a sent message back through the long poll, as it does.
  const auto sent = std::make_shared<std::atomic<bool>>(false);
  service.server().route("POST", "/v1/social/message", [sent](const dori::testsupport::RecordedRequest&) {
    sent->store(true);
    return Reply::json(R"({"ok":true})");
  });
  service.server().route("GET", "/v1/social/poll", [sent](const dori::testsupport::RecordedRequest&) {
    if (!sent->exchange(false)) return ServiceWorld::poll_reply(5, "[]");
    return ServiceWorld::poll_reply(
        6, std::string(R"([{"type":"message","data":{"fromName":"Steve","message":{"id":1,"from":"0123abcd","to":")") +
               kWalkFriend + R"(","text":"hi","time":1700000000000}}}])");
  });
  dori::testsupport::write_file(data_ / "config/network.json", R"({"serverUrl": ")" + service.base_url() + "\"}");
  profile_ = save_live_profile(data_);
  set_minimize(false);

  shell_->run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    const EndGames end{profile_dir()};
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "SIGN IN"; }));
    snap(wake, "01-home-signed-out");

    click_play(wake, window);
    ASSERT_NO_FATAL_FAILURE(sign_in_with_the_code(wake, "02-sign-in", "03-sign-in-code"));

    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return play_text(u) == "PLAY" && find_text(u, content_host(), "Aspen").has_value();
    })) << "Home never listed the friend online";
    // The loopback services serve no skin: the player wears the default one.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return screens::home_player::is_showing(u).has_value(); }))
        << "Home shows a name tag without a figure";
    snap(wake, "04-home-signed-in");

    // Home's big button: "play", or the "run box" while the game runs.
    const auto big_button = [](Ui& u) -> std::string {
      const auto& bar = *app::app()->shell_handles().launch_bar;
      const auto shown = [&u](NodeId n) {
        const dori_ui::node::Node* node = u.node(n);
        return node && node->visible && node->managed;
      };
      const bool on_home = find_text(u, content_host(), u.text(bar.uptime)).has_value();
      if (shown(bar.run_box) && !shown(bar.play_row) && on_home) return "run box";
      if (shown(bar.play_row) && !shown(bar.run_box)) return "play";
      return "";
    };
    click_play(wake, window);
    ASSERT_TRUE(wait_logged("[play] Live: game process ")) << ::testing::PrintToString(dialog_texts(wake));
    ASSERT_TRUE(running());
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return big_button(u) == "run box"; })) << "Home's button never showed the game";
    snap(wake, "05-playing");
    tell_game("exit", "0");
    ASSERT_TRUE(wait_logged("[play] Live: game exited with 0 after"));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return play_text(u) == "PLAY" && big_button(u) == "play"; }));
    snap(wake, "06-after-the-game");

    NodeId item;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { item = *app::app()->shell_handles().rail->item_for("friends"); }));
    click(wake, window, item);
    const auto aspen_row = [&](Ui& u) {
      for (const NodeId row : u.lookup_all(content_host(), ".friend-row")) {
        if (screens::social::friends::row_friend(u, row) == std::string(kWalkFriend)) return row;
      }
      return NodeId{};
    };
    click_at_rest(wake, window, aspen_row);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !u.lookup_all(content_host(), ".chat-drawer").empty(); }));
    snap(wake, "07-friends-chat");
    xdotool({"type", "--delay", "40", "hi"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto drawers = u.lookup_all(content_host(), ".chat-drawer");
      return !drawers.empty() && find_text(u, drawers.front(), "hi").has_value();
    })) << "the sent message never showed in the chat";
    EXPECT_EQ(service.server().count("POST", "/v1/social/message"), 1u);
    snap(wake, "08-chat-sent");

    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "account"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_window_or_dialog(u, "Sign out").has_value(); }));
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      for (const NodeId pane : u.lookup_all(content_host(), ".scroll-pane")) u.set_vvalue(pane, 1.0);
    }));
    snap(wake, "09-account");
    click_when_still(wake, window, [](Ui& u) { return in_window_or_dialog(u, "Sign out"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_window_or_dialog(u, "Sign out of Steve?").has_value(); }));
    snap(wake, "10-sign-out-confirm");
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "OK"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) {
      const app::AppPtr a = app::app();
      return !a->account() && a->state().borrow()->page == "home";
    })) << "not Home after the sign-out";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "SIGN IN"; }));
    snap(wake, "11-signed-out");
  });
}

}  // namespace
}  // namespace dori_launcher::testing
