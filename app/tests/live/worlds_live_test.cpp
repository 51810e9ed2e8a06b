// The Worlds tab in its real window on an X server (run under Xvfb), driven
// with xdotool: "+  Import world" opens its menu, "From a .zip file..." asks
// the file chooser (a stand-in zenity on PATH answers with a world zip), and
// the imported world's card comes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;

// The node showing the text in the window or in a popup over it.
std::optional<NodeId> shown_text(Ui& ui, std::string_view text) {
  const std::size_t window = app::app()->shell_handles().window;
  if (auto hit = find_text(ui, ui.windows()[window].root, text)) return hit;
  for (const NodeId layer : ui.windows()[window].layers) {
    if (auto hit = find_text(ui, layer, text)) return hit;
  }
  return std::nullopt;
}

// Clicks the node showing the text once it shows and nothing moves.
void click_text(const dori_ui::app::Wake& wake, const std::string& window, std::string_view text) {
  click_at_rest(wake, window, [text](Ui& u) { return shown_text(u, text).value_or(NodeId{}); });
}

TEST(LiveWorlds, AZipImportedFromTheMenuShowsItsCard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  dori::testsupport::TempDir outside;
  const fs::path zip = outside / "Live World.zip";
  dori::testsupport::write_zip(
      zip, {{"level.dat", dori::testsupport::gzip_bytes(dori::testsupport::level_dat_nbt({.name = "Live World"}))},
            {"session.lock", "lock"}});
  // The chooser's stand-in records how it was asked and answers with the zip.
  const fs::path bin = outside / "bin";
  const fs::path asked = outside / "asked.txt";
  dori::testsupport::write_file(bin / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + asked.string() +
                                                    "'\nprintf '%s\\n' '" + zip.string() + "'\n");
  ASSERT_EQ(::chmod((bin / "zenity").c_str(), 0755), 0);
  dori::testsupport::ScopedEnv path("PATH", bin.string() + ":" + std::string(std::getenv("PATH")));
  dori::testsupport::ScopedEnv no_portal("DBUS_SESSION_BUS_ADDRESS", std::nullopt);

  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  dori_core::instance::Instance profile;
  profile.id = "live";
  profile.name = "Live";
  profile.mc_version = "1.21.4";
  ASSERT_TRUE(dori_core::instance::Instance::save(data, profile));
  const fs::path saves = dori_core::instance::saves_dir(data, "live");

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    click_text(wake, window, "Worlds");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return shown_text(u, "No worlds yet. Import one (or drop it here), or play this profile in singleplayer.")
          .has_value();
    })) << "the empty tab never showed";
    click_text(wake, window, "+  Import world");
    click_text(wake, window, "From a .zip file...");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return shown_text(u, "Live World") && shown_text(u, "Imported \"Live World\"") && shown_text(u, "1 world");
    })) << "the imported world's card never came";
    EXPECT_TRUE(fs::exists(saves / "Live World" / "level.dat"));
    EXPECT_FALSE(fs::exists(saves / "Live World" / "session.lock"));
  });
  const std::string args = dori::testsupport::read_file(asked);
  EXPECT_NE(args.find("--title=Choose a world .zip\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--file-filter=World zip | *.zip *.ZIP\n"), std::string::npos) << args;
}

}  // namespace
}  // namespace dori_launcher::testing
