// A launcher update in the real window on an X server (run under Xvfb): the
// start-up check finds a new mod build on the loopback server, the popup
// offers it, "Install now" opens the update dialog, "Update" downloads the
// build (checked against its SHA-256) and "Close" ends the dialog.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/update_service/download.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

constexpr const char* kList = "/repos/dori-client/dado-divovu/releases";
constexpr const char* kJar = "dado-divovu-2.1.0+26.2.jar";
const std::string kDownloads = "/dori-client/dado-divovu/releases/download/";
const std::string kDone = "Mods updated. This launcher runs from the source folder - update it with git pull.";

std::optional<NodeId> in_popup(Ui& u, const std::string& text) {
  const auto overlays = u.lookup_all(app::app()->shell_handles().window_root, ".update-overlay");
  return overlays.empty() ? std::nullopt : find_text(u, overlays.front(), text);
}

TEST(LiveUpdate, AReleaseFoundAtTheStartIsInstalledFromThePopupAndTheDialog) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  // Online throughout, as the tests after it in this process expect to start.
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  auto& world = shell.world();
  // The launcher ships the client mod of 26.2, so the release's build of it
  // is offered; updates wait for the player.
  dori::testsupport::write_file(world.resources / "gamejars/26.2.jar", "jar of 26.2");
  auto settings = dori_core::settings::Settings::load(world.home.data_dir());
  settings.auto_update = false;
  ASSERT_TRUE(dori_core::settings::Settings::save(world.home.data_dir(), settings));
  const std::string jar(256 * 1024, 'j');
  world.server.route("GET", kDownloads + kJar, Reply::text(jar));
  world.server.route("GET", std::string("/dl/") + kJar, Reply::text(jar));
  const dori_core::Json list = dori_core::Json::array(
      {{{"tag_name", "v2.1.0"},
        {"draft", false},
        {"body", "Faster start"},
        {"html_url", "https://example.invalid/2.1.0"},
        {"assets", dori_core::Json::array({{{"name", kJar},
                                            {"browser_download_url", world.server.url(kDownloads + kJar)},
                                            {"size", jar.size()},
                                            {"id", 7},
                                            {"updated_at", "2026-01-02T03:04:05Z"},
                                            {"digest", "sha256:" + dori_system::update_service::sha256_hex(jar)}}})}}});
  // The list answers once Home is up: the popup comes over a quiet window.
  std::promise<void> home_up;
  const std::shared_future<void> opened = home_up.get_future().share();
  world.server.route("GET", kList, [opened, body = list.dump()](const dori::testsupport::RecordedRequest&) {
    opened.wait();
    return Reply::json(body);
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    home_up.set_value();
    click_when_still(wake, window, [](Ui& u) { return in_popup(u, "Install now"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return !screens::update_popup::showing() && in_layers(u, "Dori Client 2.1.0 is out");
    })) << "no update dialog";
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Update"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, kDone).has_value(); })) << "the update never ended";
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Close"); });
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, kDone); })) << "Close left the dialog open";
  });
  EXPECT_EQ(dori::testsupport::read_file(dori_system::game_jars::cache_dir(world.env()) / "26.2.jar"), jar);
}

}  // namespace
}  // namespace dori_launcher::testing
