// A crash in the real window on an X server (run under Xvfb), driven with
// xdotool: Play starts a game that crashes while mods/fancy.jar is on (its
// crash report blames the mod's mixin); "Minecraft crashed" opens with the
// doctor's finding; "Turn Fancy off" and "Fix & play" turn the jar off
// (though the loopback catalogue offers a newer Fancy), close the dialog and
// start the game again, which runs. "Send report" reaches the loopback
// service redacted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/system/game/game.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;

struct CrashingGame {
  fs::path data;
  fs::path dir;
  // The prepare hook keeps its own copies of this pointer and of starts, so it doesn't depend on
  // the struct's address or lifetime.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  // Counts the commands handed to the launcher, so it goes up when a start is prepared, not when
  // the process ends.
  std::shared_ptr<int> starts = std::make_shared<int>(0);

  CrashingGame(LiveShell& shell) {
    LiveShell::World& world = shell.world();
    data = world.home.data_dir();
    save_live_profile(data);
    dir = dori_core::instance::dir(data, "live");
    // Points the launcher at the loopback server, which is where the sent report arrives. It has
    // to be written before the window runs.
    dori::testsupport::write_file(data / "config/network.json",
                                  R"({"serverUrl": ")" + world.server.base_url() + "\"}");
    fs::create_directories(world.resources.path() / "gamejars");
    dori::testsupport::write_zip(world.resources.path() / "gamejars/1.21.4.jar",
                                 {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "dori", "version": "2.0.0"})"}});
    fs::create_directories(dir / "mods");
    // The id "fancy" is the one the crash report blames, and the name "Fancy" is what the dialog's
    // texts and buttons show.
    dori::testsupport::write_zip(
        dir / "mods/fancy.jar",
        {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "fancy", "version": "1.0", "name": "Fancy"})"}});
    const fs::path fancy = dir / "mods/fancy.jar";
    const fs::path report = dir / "crash-reports/crash-1.txt";
    // With the jar in place the script writes a crash report and exits with 1. Without it, it
    // prints a log line, stays for a second and exits with 0. The report's last line carries an
    // access token for the redaction test. The paths stand in single quotes, so the temporary
    // folder's name must not contain one.
    dori::testsupport::write_script(
        world.home.path(), "java",
        "if [ -f '" + fancy.string() + "' ]; then mkdir -p '" + report.parent_path().string() +
            "'; printf '%s\\n' '---- Minecraft Crash Report ----' "
            "'java.lang.RuntimeException: Mixin apply for mod fancy failed fancy.mixins.json:TitleMixin' "
            "'--accessToken secret-token-123' > '" + report.string() +
            "'; exit 1; fi; echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; sleep 1; exit 0");
    dori_core::launch::GameCommand command;
    command.program = world.home.path() / "java";
    command.game_dir = dir;
    command.log_file = dir / "logs" / "console.log";
    command.launch_id = "tag";
    // The hook is global state. It skips the real preparation and hands back the same command on
    // each start; command is captured by value because it is a local of this constructor.
    launch::start_hooks().game.prepare =
        [command, mutex = mutex, starts = starts](
            const dori_core::Env&, const dori_core::instance::Instance&, const dori_core::launch::GameSession&,
            const dori_core::settings::Settings&, const dori_core::launch::LaunchOptions&,
            dori_core::launch::Listener& listener) -> dori::Result<dori_core::launch::GameCommand> {
      listener.phase("Starting Minecraft...");
      // The counter is changed here and read by started() from the test, so both take the same
      // mutex.
      const std::lock_guard lock(*mutex);
      ++*starts;
      return command;
    };
  }
  // Puts the default hooks back, so that later tests in the same process don't start this script.
  // The struct is declared after the shell in each test and is therefore destroyed before it.
  ~CrashingGame() { launch::start_hooks() = {}; }
  int started() const {
    const std::lock_guard lock(*mutex);
    return *starts;
  }
};

// The loopback catalogue knows the profile's fancy.jar and offers Fancy 2.0
// for 1.21.4, so "Update Fancy" would fetch /files/fancy-2.0.jar.
void offer_newer_fancy(dori::testsupport::FixtureServer& server, const fs::path& installed) {
  using dori_core::Json;
  // A complete jar is served, with its true size and SHA-1 in the release below. The update would
  // be a working choice, so its absence afterwards shows that it was not the fix that ran.
  const std::string jar = dori::testsupport::zip_bytes(
      {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "fancy", "version": "2.0", "name": "Fancy"})"}});
  const Json release{{"id", "fancy-2"},
                     {"project_id", "FANCY"},
                     {"version_number", "2.0"},
                     {"version_type", "release"},
                     {"date_published", "2026-01-01T00:00:00Z"},
                     {"game_versions", Json::array({"1.21.4"})},
                     {"loaders", Json::array({"fabric"})},
                     {"files", Json::array({Json{{"url", server.url("/files/fancy-2.0.jar")},
                                                 {"filename", "fancy-2.0.jar"},
                                                 {"primary", true},
                                                 {"size", jar.size()},
                                                 {"hashes", {{"sha1", dori_core::download::sha1_hex(jar)}}}}})}};
  // The catalogue identifies an installed file by its SHA-1, so the route must carry the hash of
  // the jar on disk. The result is dereferenced unchecked: the file has to exist by now.
  const std::string sha1 = *dori_core::download::sha1_file(installed);
  server.route("GET", "/v2/version_file/" + sha1,
               Reply::json(Json{{"id", "fancy-1"}, {"project_id", "FANCY"}, {"version_number", "1.0"},
                                {"game_versions", Json::array({"1.21.4"})}, {"loaders", Json::array({"fabric"})},
                                {"files", Json::array()}}
                               .dump()));
  server.route("GET", "/v2/project/FANCY",
               Reply::json(Json{{"id", "FANCY"}, {"slug", "fancy"}, {"title", "Fancy"}, {"project_type", "mod"}}.dump()));
  server.route("GET", "/v2/project/FANCY/version", Reply::json(Json::array({release}).dump()));
  server.route("GET", "/files/fancy-2.0.jar", Reply::text(jar));
}

// Play on the launch bar, up to the crash dialog.
void play_into_the_crash(const dori_ui::app::Wake& wake, const std::string& window) {
  ASSERT_TRUE(on_ui(wake, [](Ui& u) {
    sign_in_steve();
    app::app()->navigate(u, "home");
  }));
  click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().launch_bar->play; });
  // This wait covers the whole start, the script's crash and the reading of its report, so it gets
  // 60 seconds. "Live" is the profile's name.
  ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, "Live crashed").has_value(); },
                          std::chrono::seconds(60)))
      << "the crash report never opened";
}

// Every dialog button is clicked through this helper, so the trace adds the button's text to a
// failure message. The text is looked up again while waiting, as the dialog may still be moving or
// not yet show it.
void click_in_dialog(const dori_ui::app::Wake& wake, const std::string& window, const std::string& text) {
  SCOPED_TRACE(text);
  click_when_still(wake, window, [&](Ui& u) { return in_layers(u, text); });
}

TEST(LiveCrash, FixAndPlayTurnsTheModOffAndTheGameRunsAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  CrashingGame game(shell);
  offer_newer_fancy(shell.world().server, game.dir / "mods/fancy.jar");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    play_into_the_crash(wake, window);
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      EXPECT_TRUE(in_layers(u, "Found what crashed it"));
      EXPECT_TRUE(in_layers(u, "Fancy crashed the game"));
    }));
    // The first click only chooses the option on the finding's card; "Fix & play" then applies it
    // and starts the game.
    click_in_dialog(wake, window, "Turn Fancy off");
    click_in_dialog(wake, window, "Fix & play");
    // The crashed run was start 1, so 2 means the fix led to exactly one more. The file checks
    // that follow don't wait, because the fix has to be done before the game is started again.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return game.started() == 2; }, std::chrono::seconds(60)))
        << "the game was not started again";
    EXPECT_FALSE(fs::exists(game.dir / "mods/fancy.jar"));
    // The option chosen on the card ran, not the update the catalogue offers.
    EXPECT_TRUE(fs::exists(game.dir / "mods/fancy.jar.disabled"));
    EXPECT_FALSE(fs::exists(game.dir / "mods/fancy-2.0.jar"));
    // A missing file alone could also mean a failed download; zero requests show that the update
    // was never tried.
    EXPECT_EQ(shell.world().server.count("GET", "/files/fancy-2.0.jar"), 0u);
    // The history records the fix that ran, with its own key and label.
    const dori_core::Json history = dori_core::Json::parse(dori::testsupport::read_file(game.dir / "doctor.json"));
    std::vector<std::pair<std::string, std::string>> fixes;
    for (const dori_core::Json& attempt : history.at("attempts")) {
      fixes.emplace_back(attempt.value("fixKey", ""), attempt.value("label", ""));
    }
    // The whole list is compared, so a second recorded attempt fails as well as a wrong key. The
    // key joins the action and the file name: "disable:" and "fancy.jar".
    EXPECT_EQ(fixes, (std::vector<std::pair<std::string, std::string>>{{"disable:fancy.jar", "Turn Fancy off"}}))
        << history.dump();
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { EXPECT_FALSE(in_layers(u, "Live crashed")) << "the dialog closed"; }));
    // The second run runs and ends on its own.
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return dori_system::game::running_games().empty(); },
                            std::chrono::seconds(60)));
  });
}

TEST(LiveCrash, SendReportReachesTheServiceRedacted) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  CrashingGame game(shell);
  // The id in this reply is what the dialog must show as "#42", which ties the thank-you text to
  // the service's answer.
  shell.world().server.route("POST", "/v1/reports", Reply::json(R"({"id":"42"})"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    play_into_the_crash(wake, window);
    click_in_dialog(wake, window, "Send report");
    ASSERT_TRUE(until_on_ui(
        wake, [](Ui& u) { return in_layers(u, "Thanks! Your report (#42) reached the Dori team.").has_value(); }));
    // The requests are kept in a local because report is an iterator into them.
    const auto sent = shell.world().server.requests();
    const auto report = std::find_if(sent.begin(), sent.end(), [](const auto& q) { return q.path == "/v1/reports"; });
    ASSERT_NE(report, sent.end());
    const std::string body = report->body;
    // The two checks need each other. A body without the crash report would also lack the token,
    // so the second one asks for the flag with its value replaced by the marker.
    EXPECT_EQ(body.find("secret-token-123"), std::string::npos);
    EXPECT_NE(body.find("--accessToken <redacted>"), std::string::npos);
    click_in_dialog(wake, window, "Close");
  });
}

}  // namespace
}  // namespace dori_launcher::testing
