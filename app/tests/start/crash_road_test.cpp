// A crash on the Play road: the game crashes while mods/fancy.jar is on
// (its crash report blames the mod's mixin), the crash report opens with
// the doctor's finding, "Fix & play" turns the jar off, closes the dialog and
// starts the game again, which runs; "Send report" reaches the loopback
// service redacted. Hostile games: a FIFO as their list of active modules,
// and a sandboxed one whose output log links to a file of the player's.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/play_fixture.hpp"

namespace dori_launcher::launch {
namespace {

using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using testing::PlayShell;

struct CrashRoad {
  PlayShell w;
  std::filesystem::path dir = dori_core::instance::dir(w.shell.data_dir(), "survival");

  CrashRoad() {
    dori::testsupport::write_file(w.shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + w.shell.world.server.base_url() + "\"}");
    std::filesystem::create_directories(dir / "mods");
    dori::testsupport::write_zip(dir / "mods/fancy.jar",
                                 {{"fabric.mod.json", R"({"schemaVersion": 1, "id": "fancy", "version": "1.0", "name": "Fancy"})"}});
    // With fancy.jar on, the game writes a crash report and ends with 1.
    w.game("if [ -f '" + (dir / "mods/fancy.jar").string() + "' ]; then mkdir -p '" + (dir / "crash-reports").string() +
           "'; printf '%s\\n' '---- Minecraft Crash Report ----' 'Description: Initializing game' "
           "'java.lang.RuntimeException: Mixin apply for mod fancy failed fancy.mixins.json:TitleMixin' "
           "'\tat org.spongepowered.asm.mixin.transformer.MixinProcessor.applyMixins(MixinProcessor.java:392)' "
           "'--accessToken secret-token-123' > '" + (dir / "crash-reports/crash-1.txt").string() +
           "'; exit 1; fi; echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; sleep 1; exit 0");
  }
  std::optional<NodeId> pane() {
    for (auto it = w.ui().popups().rbegin(); it != w.ui().popups().rend(); ++it) {
      if (w.ui().has_class(it->content, "dori-dialog") && w.ui().live(it->content)) return it->content;
    }
    return std::nullopt;
  }
  std::optional<NodeId> shown(const std::string& text) {
    const auto p = pane();
    return p ? w.shell.find_text(*p, text) : std::nullopt;
  }
  bool crash_dialog() {
    return w.shell.world.pulse_until([&] { return shown("Survival crashed").has_value(); });
  }
  // "Send report" to a loopback service that takes it as #42: the body sent,
  // none when it never came.
  std::optional<std::string> send_report() {
    w.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":"42"})"));
    w.ui().fire_action(*shown("Send report"));
    if (!w.shell.world.pulse_until(
            [&] { return shown("Thanks! Your report (#42) reached the Dori team.").has_value(); })) {
      return std::nullopt;
    }
    for (const auto& q : w.shell.world.server.requests()) {
      if (q.path == "/v1/reports") return q.body;
    }
    return std::nullopt;
  }
};

TEST(CrashRoad, FixAndPlayTurnsTheModOffAndTheGameRunsAgain) {
  CrashRoad r;
  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.crash_dialog());
  EXPECT_TRUE(r.shown("Found what crashed it"));
  EXPECT_TRUE(r.shown("Fancy crashed the game"));
  const auto turn_off = r.shown("Turn Fancy off");
  ASSERT_TRUE(turn_off);
  r.w.ui().fire_action(*turn_off);
  const auto fix = r.shown("Fix & play");
  ASSERT_TRUE(fix);
  r.w.ui().fire_action(*fix);
  ASSERT_TRUE(r.w.shell.world.pulse_until([&] { return r.w.starts() == 2; })) << "played again";
  EXPECT_FALSE(r.pane()) << "the crash dialog closed";
  EXPECT_FALSE(std::filesystem::exists(r.dir / "mods/fancy.jar"));
  EXPECT_TRUE(std::filesystem::exists(r.dir / "mods/fancy.jar.disabled")) << "the option chosen on the card ran";
  // The history names the fix that ran, with its own key and label.
  const std::string history = dori::testsupport::read_file(r.dir / "doctor.json");
  EXPECT_NE(history.find("disable:fancy.jar"), std::string::npos) << history;
  EXPECT_NE(history.find("Turn Fancy off"), std::string::npos) << history;
  EXPECT_EQ(history.find("update:fancy"), std::string::npos) << history;
  ASSERT_TRUE(r.w.shell.world.pulse_until(
      [&] { return r.w.logged("[INFO] [play] Survival: game exited with 0 after", true) > 0; }))
      << "the second run runs";
}

TEST(CrashRoad, SendReportReachesTheServiceRedacted) {
  CrashRoad r;
  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.crash_dialog());
  const auto sent = r.send_report();
  ASSERT_TRUE(sent);
  const auto body = dori_core::Json::parse(*sent);
  EXPECT_EQ(body["crash"].get<std::string>().find("secret-token-123"), std::string::npos);
  EXPECT_NE(body["crash"].get<std::string>().find("--accessToken <redacted>"), std::string::npos);
  EXPECT_EQ(body["system"]["Profile"], "Survival");
  r.w.ui().fire_action(*r.shown("Close"));
}

// The start thread reads the game's list of active modules as the game
// ends: a FIFO there holds up neither the game's end nor the crash report.
TEST(CrashRoad, AFifoAsTheActiveModulesHoldsUpNoGameEnd) {
  CrashRoad r;
  const std::filesystem::path list = r.dir / "config/dado-divovu/active-modules.txt";
  r.w.game("mkdir -p '" + list.parent_path().string() + "' && mkfifo '" + list.string() + "'; exit 1");
  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.crash_dialog());
  r.w.ui().fire_action(*r.shown("Close"));
}

// A sandboxed game that removes its crash files and leaves its output log
// a link to one of the player's files (the issue's private key): the crash
// dialog, the doctor's record and the report get nothing of it, and the
// next game finds nothing of it in doctor.json.
TEST(CrashRoad, AHostileSandboxedGameReadsNoFileOfThePlayerThroughTheLauncher) {
  if (auto probed = modrinth_sandbox::backend::bwrap::probe(); !probed) {
    GTEST_SKIP() << "no sandbox on this machine: " << probed.error().full();
  }
  CrashRoad r;
  const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY----- b3BlbnNzaC1rZXktdjE";
  const std::filesystem::path secret_file = r.w.shell.world.home.path() / "secret";
  dori::testsupport::write_file(secret_file, secret + "\n");
  const std::filesystem::path data = r.w.shell.data_dir();
  dori::testsupport::write_script(
      data / "runtimes/java-21/bin", "java",
      "if [ -e first-run ]; then cat doctor.json > next-saw.txt; exit 0; fi\n"
      "touch first-run\n"
      "rm -rf crash-reports logs/latest.log; ln -sfn '" + secret_file.string() + "' logs/launcher_tag1.log; exit 1\n");
  std::filesystem::create_directories(r.dir / "natives");
  std::filesystem::create_directories(data / "gamedata/assets");
  dori_core::launch::GameCommand command;
  command.program = data / "runtimes/java-21/bin/java";
  command.args = {"-Djava.library.path=" + (r.dir / "natives").string(), "-cp", "a.jar", "net.Main", "--assetsDir",
                  (data / "gamedata/assets").string()};
  command.game_dir = r.dir;
  command.sandbox = true;
  // Each start has a launch id of its own, as the preparation gives one.
  start_hooks().game.prepare = [command, starts = std::make_shared<std::atomic<int>>(0)](
                                   const dori_core::Env&, const dori_core::instance::Instance&,
                                   const dori_core::launch::GameSession&, const dori_core::settings::Settings&,
                                   const dori_core::launch::LaunchOptions&,
                                   dori_core::launch::Listener& listener) -> dori::Result<dori_core::launch::GameCommand> {
    listener.phase("Starting Minecraft...");
    dori_core::launch::GameCommand started = command;
    started.launch_id = "tag" + std::to_string(++*starts);
    started.log_file = command.game_dir / "logs" / ("launcher_" + started.launch_id + ".log");
    return started;
  };
  start_hooks().game.own_executable = []() -> dori::Result<std::filesystem::path> { return std::filesystem::path(DORI_LAUNCHER_EXE); };
  // The launcher program's own leak report stays out of the game's exit.
  dori::testsupport::ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");

  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.crash_dialog());
  EXPECT_TRUE(std::filesystem::is_symlink(r.dir / "logs/launcher_tag1.log")) << "the game ran and left its link";
  const std::string doctor = dori::testsupport::read_file(r.dir / "doctor.json");
  EXPECT_TRUE(dori_core::Json::parse(doctor).contains("lastFailure")) << doctor;
  EXPECT_EQ(doctor.find("PRIVATE KEY"), std::string::npos) << doctor;
  const auto sent = r.send_report();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->find("PRIVATE KEY"), std::string::npos) << *sent;
  r.w.ui().fire_action(*r.shown("Close"));

  // The next game reads doctor.json as the sandbox hands it over.
  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.w.shell.world.pulse_until(
      [&] { return r.w.logged("[INFO] [play] Survival: game exited with 0 after", true) > 0; }));
  EXPECT_NE(dori::testsupport::read_file(r.dir / "logs/launcher_tag2.log").find("[Dori sandbox] The game runs in the sandbox"),
            std::string::npos);
  const std::string seen = dori::testsupport::read_file(r.dir / "next-saw.txt");
  EXPECT_NE(seen.find("lastFailure"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("PRIVATE KEY"), std::string::npos) << seen;
}

}  // namespace
}  // namespace dori_launcher::launch
