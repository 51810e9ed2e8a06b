// The Settings page's controls on a stand-in card in the main window's
// shell, headless: what each one writes to the launcher settings, and what
// it does when the file cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori_core::settings::Settings;
using dori_ui::node::NodeId;

struct ControlsWorld {
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  NodeId card;

  ControlsWorld() : card(shell.ui().vbox({}, 2)) {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    EXPECT_TRUE(Settings::save(shell.data_dir(), Settings{}));
  }
  ~ControlsWorld() { dori_system::log::set_log_path({}); }

  fs::path file() { return shell.data_dir() / "config/launcher-settings.json"; }
  dori_core::Json stored() { return dori_core::Json::parse(dori::testsupport::read_file(file())); }
  // A check box, selected or not, in a row of the card.
  NodeId toggle(bool on) {
    const NodeId box = shell.ui().check_box("");
    shell.ui().set_selected(box, on);
    screens::settings::row(shell.ui(), card, "Toggle", std::nullopt, std::nullopt, {box});
    return box;
  }
};

TEST(SettingsToggle, WritesItsOneKey) {
  const struct {
    const char* key;
    bool Settings::*field;
  } toggles[] = {
      {"autoUpdate", &Settings::auto_update},         {"performanceMode", &Settings::performance_mode},
      {"processBoost", &Settings::process_boost},     {"macPresentLog", &Settings::mac_present_log},
      {"macPresentBoost", &Settings::mac_present_boost}, {"minimizeOnLaunch", &Settings::minimize_on_launch},
      {"crashTelemetry", &Settings::crash_telemetry}, {"aiAccess", &Settings::ai_access},
      {"aiHidden", &Settings::ai_hidden},             {"partyLaunchTogether", &Settings::party_launch_together},
  };
  ControlsWorld w;
  for (const auto& t : toggles) {
    for (const bool on : {true, false}) {
      dori_core::Json expected = w.stored();
      expected[t.key] = on;
      const NodeId box = w.toggle(on);
      screens::settings::setting_toggle(w.shell.ui(), box, t.field);
      EXPECT_EQ(w.stored(), expected) << t.key << " " << on;
    }
  }
  // A box that is gone counts as off.
  const NodeId gone = w.toggle(true);
  w.shell.ui().destroy(gone);
  screens::settings::setting_toggle(w.shell.ui(), gone, &Settings::ai_access);
  EXPECT_FALSE(Settings::load(w.shell.data_dir()).ai_access);
}

TEST(SettingsToggle, AFailedSaveIsLogged) {
  ControlsWorld w;
  fs::remove(w.file());
  fs::create_directories(w.file() / "in-the-way");
  const NodeId box = w.toggle(false);
  screens::settings::setting_toggle(w.shell.ui(), box, &Settings::auto_update);
  const std::string log = dori::testsupport::read_or_empty(w.logs.path() / "launcher.log");
  EXPECT_NE(log.find("INFO"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't save the launcher settings: "), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(w.file()));
  EXPECT_FALSE(w.shell.ui().lookup_all(w.card, ".settings-row").empty());
}

}  // namespace
}  // namespace dori_launcher::testing
