// A crash on the Play road: the game crashes while mods/fancy.jar is on
// (its crash report blames the mod's mixin), the crash report opens with
// the doctor's finding, "Fix & play" turns the jar off, closes the dialog and
// starts the game again, which runs; "Send report" reaches the loopback
// service redacted.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/launch/launch.hpp"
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
  ASSERT_TRUE(r.w.shell.world.pulse_until(
      [&] { return r.w.logged("[INFO] [play] Survival: game exited with 0 after", true) > 0; }))
      << "the second run runs";
}

TEST(CrashRoad, SendReportReachesTheServiceRedacted) {
  CrashRoad r;
  r.w.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":"42"})"));
  on_play(r.w.app(), r.w.ui());
  ASSERT_TRUE(r.crash_dialog());
  r.w.ui().fire_action(*r.shown("Send report"));
  ASSERT_TRUE(r.w.shell.world.pulse_until(
      [&] { return r.shown("Thanks! Your report (#42) reached the Dori team.").has_value(); }));
  const auto sent = r.w.shell.world.server.requests();
  const auto report = std::find_if(sent.begin(), sent.end(), [](const auto& q) { return q.path == "/v1/reports"; });
  ASSERT_NE(report, sent.end());
  const auto body = dori_core::Json::parse(report->body);
  EXPECT_EQ(body["crash"].get<std::string>().find("secret-token-123"), std::string::npos);
  EXPECT_NE(body["crash"].get<std::string>().find("--accessToken <redacted>"), std::string::npos);
  EXPECT_EQ(body["system"]["Profile"], "Survival");
  r.w.ui().fire_action(*r.shown("Close"));
}

}  // namespace
}  // namespace dori_launcher::launch
