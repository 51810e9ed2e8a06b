// The start thread with its hooks: the client mod jar and its three
// fallbacks, a waiting game that does not fit a Play into a server, the
// game's run to its end with the UI tasks it posts, the AI launch table,
// the quick-launch memory and the doctor's record of a crash.

#include "dori/launcher/launch/start_game.hpp"

#include <gtest/gtest.h>
#include <spawn.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "dori/core/endpoints.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "launch/recording_mailbox.hpp"

namespace dori_launcher::launch {
namespace {

namespace fs = std::filesystem;
namespace game = dori_system::game;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori::testsupport::write_script;

// Runs the script with /bin/sh and returns at once with the child's pid, or -1 when the spawn
// fails. The path is copied into a null-terminated buffer because `argv` takes pointers to
// writable characters.
pid_t spawn(const fs::path& script) {
  pid_t pid = 0;
  const std::string path = script.string();
  char sh[] = "/bin/sh";
  std::vector<char> arg(path.begin(), path.end());
  arg.push_back('\0');
  char* argv[] = {sh, arg.data(), nullptr};
  return ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// Task names as the mailbox records them. `posted` filters by their common prefix, so a renamed
// handler must be renamed here too.
constexpr const char* kStarted = "dori_launcher::launch::on_game_started";
constexpr const char* kExited = "dori_launcher::launch::on_game_exited";
constexpr const char* kCrashed = "dori_launcher::launch::on_game_crashed";
constexpr const char* kFailed = "dori_launcher::launch::on_launch_failed";

// Every service answers 404 from the fixture server: no client jar release
// can be found.
struct StartWorld {
  dori::testsupport::TempHome home;
  dori::testsupport::TempDir resources;
  dori::testsupport::FixtureServer server;
  // Read while the members are initialized, before the constructor body installs the test's
  // endpoints, so the destructor can put the earlier ones back. The endpoints are process-wide, so
  // without this the next test would inherit a server that is gone.
  dori_core::endpoints::Endpoints saved = dori_core::endpoints::current();
  testing::RecordingMailbox mailbox;
  dori_core::Env env;
  dori_core::instance::Instance profile;
  dori_core::launch::GameCommand command;
  dori_ui::ui::Ui ui;
  LaunchBar bar{ui.button("Play"), ui.progress_bar(0), ui.region()};

  StartWorld() {
    dori_core::endpoints::Endpoints e;
    for (std::string* url : {&e.github_api, &e.service_api, &e.github_site, &e.client_downloads}) *url = server.base_url();
    e.connectivity_probes = {};
    dori_core::endpoints::install(e);
    env.launcher_version = "2.0.0";
    env.data_dir = home.data_dir();
    env.game_data_dir = home.data_dir();
    env.resources_dir = resources.path();
    profile.id = "survival";
    profile.name = "Survival";
    profile.mc_version = "1.21.4";
    fs::create_directories(profile_dir());
    // The same path that `game` writes its script to. A test can therefore change what the game
    // does by calling `game` again before the start.
    command.program = home.path() / "java";
    command.game_dir = profile_dir();
    command.log_file = profile_dir() / "logs" / "console.log";
    command.launch_id = "tag";
    game("exit 0");
  }
  ~StartWorld() { dori_core::endpoints::install(saved); }

  fs::path profile_dir() const { return dori_core::instance::dir(env.data_dir, "survival"); }
  fs::path mods() const { return dori_core::instance::mods_dir(env.data_dir, "survival"); }
  void game(const std::string& body) { write_script(home.path(), "java", body); }

  // Builds a fresh request on the shared mailbox, profile and folders, so one world can serve
  // several starts. The hooks capture `this`, so the world has to outlive the start that uses
  // them.
  StartRequest request(std::optional<std::string> server_address = std::nullopt) {
    StartRequest r{mailbox.wake()};
    r.profile = profile;
    r.session.uuid = "0123456789abcdef0123456789abcdef";
    r.session.username = "Steve";
    r.session.minecraft_access_token = "token";
    r.server = std::move(server_address);
    r.env = env;
    r.updates = dori_system::update_service::UpdateService::create(env, {}, nullptr);
    r.progress = std::make_shared<Progress>(mailbox.wake(), bar);
    r.bar = bar;
    // Stands in for the real preparation: it reports one phase, notes the server it was asked to
    // join and returns the prepared `command`. `seen_server` thus shows both that the ordinary
    // start got this far and which address reached it.
    r.hooks.game.prepare = [this](const dori_core::Env&, const dori_core::instance::Instance&,
                                  const dori_core::launch::GameSession&, const dori_core::settings::Settings&,
                                  const dori_core::launch::LaunchOptions& options,
                                  dori_core::launch::Listener& listener) -> dori::Result<dori_core::launch::GameCommand> {
      listener.phase("Starting Minecraft...");
      seen_server = options.server;
      return command;
    };
    r.hooks.doctor = [this] {
      dori_doctor::Context c = dori_doctor::launcher_context(env);
      // Text passes unchanged, so the recorded signature can be compared with one made from the
      // plain log line.
      c.redact = [](std::string_view text) { return std::string(text); };
      return c;
    };
    return r;
  }
  // The jar the built-in resources ship, and an older download in the cache.
  void ship_jar() const { write_file(resources.path() / "gamejars/1.21.4.jar", "built-in jar"); }
  // Lies under the data folder, whereas `ship_jar` writes to the resources folder; the two sources
  // can be set up independently.
  void older_download() const { write_file(env.data_dir / "updates/gamejars/1.21.4.jar", "older jar"); }

  // Returns the names of the launch handlers posted since the last call and leaves out others,
  // such as the progress tasks. The tasks are taken from the channel but not run, so a second call
  // lists only what a later start posted.
  std::vector<std::string> posted() {
    std::vector<std::string> names = mailbox.take();
    std::vector<std::string> out;
    for (const std::string& n : names) {
      if (n.starts_with("dori_launcher::launch::on_")) out.push_back(n);
    }
    return out;
  }

  std::optional<std::string> seen_server;
};

TEST(ClientJarOfAStart, TheCacheTheProfilesOwnAnOlderDownloadOrNothing) {
  // Declared outside the blocks so that it covers each of them. Every block has its own world, so
  // no jar from one case can satisfy the next.
  const dori::testsupport::FakeClock clock;  // the download's retry waits pass at once
  {
    StartWorld w;
    w.ship_jar();
    EXPECT_TRUE(ensure_client_jar(w.request(), "1.21.4"));
    EXPECT_FALSE(fs::exists(w.mods())) << "a jar at hand: nothing downloaded, nothing placed";
  }
  {
    StartWorld w;
    // The file name says 1.21.1 while 1.21.4 is asked for: the profile's own jar is accepted as it
    // is, neither replaced nor joined by a second one.
    write_file(w.mods() / "dado-divovu-1.21.1.jar", "the profile's own");
    EXPECT_TRUE(ensure_client_jar(w.request(), "1.21.4"));
    EXPECT_EQ(read_file(w.mods() / "dado-divovu-1.21.1.jar"), "the profile's own");
  }
  {
    StartWorld w;
    w.older_download();
    EXPECT_TRUE(ensure_client_jar(w.request(), "1.21.4"));
    // The older download is placed in the mods folder under the name for the requested version,
    // and the loop below checks that nothing else is there.
    EXPECT_EQ(read_file(w.mods() / "dado-divovu-1.21.4.jar"), "older jar");
    for (const auto& entry : fs::directory_iterator(w.mods())) {
      EXPECT_EQ(entry.path().filename(), "dado-divovu-1.21.4.jar") << "no temporary file is left";
    }
  }
  {
    StartWorld w;
    const auto failed = ensure_client_jar(w.request(), "1.21.4");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(),
              "Couldn't download Dori Client for Minecraft 1.21.4 - check your internet connection and press Play "
              "again");
  }
  {
    StartWorld w;
    // No jar is at hand here either, but the version is refused with its own message instead of
    // the advice to check the connection.
    const auto unsupported = ensure_client_jar(w.request(), "1.2.5");
    ASSERT_FALSE(unsupported);
    EXPECT_EQ(unsupported.error().text(), "Unsupported Minecraft version: 1.2.5");
  }
}

TEST(StartThread, AGameThatCrashesIsListedRememberedAndRecordedByTheDoctor) {
  StartWorld w;
  w.ship_jar();
  w.game("echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; exit 1");
  // Returns only after the game has ended, which is why the exit and crash tasks can be checked
  // right below without waiting.
  start_game(w.request("mc.example.net"));
  EXPECT_EQ(w.posted(), (std::vector<std::string>{kStarted, kExited, kCrashed}));
  EXPECT_EQ(w.seen_server, "mc.example.net");
  // The game's own thread, which saves its play time, takes it off the list.
  EXPECT_TRUE(dori::testsupport::eventually([] { return game::running_games().empty(); }))
      << "the game left the list when it ended";
  // The start is remembered although the game crashed.
  const auto quick = dori_core::settings::QuickLaunch::load(w.env.data_dir);
  ASSERT_EQ(quick.size(), 1u);
  EXPECT_EQ(quick[0].instance_id, "survival");
  EXPECT_EQ(quick[0].server_address, "mc.example.net");
  EXPECT_NE(read_file(w.command.log_file).find("LWJGL Version"), std::string::npos);
  const auto history = dori_doctor::history::load(dori_doctor::launcher_context(w.env), "survival");
  ASSERT_TRUE(history.last_failure);
  // No crash report: the game log's end names the crash.
  EXPECT_EQ(history.last_failure->signature,
            dori_doctor::cause::signature("[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3"));
}

TEST(StartThread, AFailedStartPostsItsFailureAndAnAiLaunchLeavesTheTableWhenTheStartEnds) {
  const dori::testsupport::FakeClock clock;
  StartWorld w;
  StartRequest r = w.request();
  r.ai = AiMode{25620, true};
  // With no jar shipped, downloaded or in the profile, the start ends before the game runs. The
  // failure is the only handler posted, with no started or exited task.
  start_game(std::move(r));  // no client jar anywhere
  EXPECT_EQ(w.posted(), (std::vector<std::string>{kFailed}));
  EXPECT_FALSE(game::ai_launches().find("survival")) << "a failed AI start never makes a later Play an AI one";

  w.ship_jar();
  StartRequest ai = w.request();
  ai.ai = AiMode{0, false};
  start_game(std::move(ai));
  // The world's default script exits with 0 at once, and the crash task is still expected after
  // the exit task. The earlier failure is missing here because the previous `posted` call already
  // took it.
  EXPECT_EQ(w.posted(), (std::vector<std::string>{kStarted, kExited, kCrashed}));
  EXPECT_FALSE(game::ai_launches().find("survival"));
}

TEST(StartThread, SixQuickLaunchEntriesAreKeptNewestFirstAndARepeatMovesToTheFront) {
  StartWorld w;
  w.ship_jar();
  // All the starts use one profile, so the entries differ only by server. After seven the list
  // holds 7, 6, 5, 4, 3, 2 and server1 has dropped out. Starting server4 again moves its entry to
  // the front and pushes nothing out; a duplicate entry would have cost server2 its place.
  for (int i = 1; i <= 7; ++i) start_game(w.request("server" + std::to_string(i) + ".net"));
  start_game(w.request("server4.net"));
  const auto quick = dori_core::settings::QuickLaunch::load(w.env.data_dir);
  std::vector<std::string> servers;
  for (const auto& q : quick) servers.push_back(q.server_address.value_or("-"));
  EXPECT_EQ(servers, (std::vector<std::string>{"server4.net", "server7.net", "server6.net", "server5.net",
                                               "server3.net", "server2.net"}));
}

TEST(StartThread, AWaitingGameIsStoppedForAPlayIntoAServerAndKilledAfterThreeSeconds) {
  StartWorld w;
  w.ship_jar();
  dori::testsupport::FakeClock clock;
  // The clock runs 100 times faster than the real one while the test lasts.
  std::atomic<bool> done{false};
  std::thread runner([&] {
    while (!done) {
      // Each real millisecond adds 100 ms, so the three seconds before the kill pass in about 30
      // ms. The thread is needed because `start_game` blocks this one while it waits on the clock.
      clock.advance(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const fs::path ready = w.home.path() / "ready";
  // The script ignores SIGTERM first and creates `ready` only then. Waiting for that file makes
  // sure the signal can't arrive before the trap is set and end the script early.
  const fs::path script = write_script(w.home.path(), "waiting.sh",
                                       "trap '' TERM; : > '" + ready.string() + "'; while :; do sleep 0.05; done");
  const pid_t pid = spawn(script);
  ASSERT_GT(pid, 0);
  // Waits in real time, for at least two seconds at most tries, since a real shell has to start
  // whatever the fake clock says.
  for (int i = 0; i < 2000 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto process = game::start_watcher(pid);
  ASSERT_TRUE(process);
  // The hidden start always fails, so no new waiting game can take the place of the stopped one,
  // and `waiting` is empty at the end.
  auto service = game::InstantPlay::create(w.env, [](const auto&, const auto&) -> dori::Result<game::Launched> {
    return dori::Error("no hidden start here");
  });
  game::WaitingGame waiting;
  waiting.profile = w.profile;
  waiting.session = {"token", "0123456789abcdef0123456789abcdef", "Steve", false};
  waiting.process = *process;
  waiting.park_signal = w.profile_dir() / "logs" / "park_w.signal";
  write_file(waiting.park_signal, "");
  service->set_waiting(waiting);

  StartRequest r = w.request("mc.example.net");
  r.instant_play = service;
  // The runner is already moving the clock, so the start is measured as a difference. Only a lower
  // bound is checked below, because the clock keeps running until the thread is joined.
  const auto before = clock.steady_now();
  start_game(std::move(r));
  done = true;
  runner.join();
  // A game ended by a signal reports 128 plus the signal's number, here 128 + 9 = 137.
  EXPECT_EQ((*process)->wait(), 128 + SIGKILL) << "SIGTERM was ignored: SIGKILL followed";
  EXPECT_GE(clock.steady_now() - before, std::chrono::seconds(3));
  EXPECT_FALSE(fs::exists(waiting.park_signal));
  EXPECT_FALSE(service->waiting());
  EXPECT_EQ(w.seen_server, "mc.example.net") << "the ordinary start ran";
}

}  // namespace
}  // namespace dori_launcher::launch
