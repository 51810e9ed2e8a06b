// The catalogue project page in its real window on an X server (run under
// Xvfb), driven with xdotool: a click on a search result of the Mods tab
// opens the page; its tabs switch, a gallery tile opens the picture viewer
// and its close button shuts it, "Modrinth" hands the project's address to
// the system opener, the header's Install puts the version into the folder
// and the page comes back showing "Installed", and Back returns to the list.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;

// One walk through the page, in which each step leaves the window ready for the next: the viewer
// is closed before the link is clicked, and Back is pressed after the install has finished. The
// test adds no mods itself, so a row at the end comes from the install.
TEST(LiveProjectPage, OpenSwitchViewInstallAndGoBackInTheRealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path data = world.home.data_dir();

  dori::testsupport::TempDir bin;
  const fs::path opened = bin / "opened";
  // Appends the address it is given as one line and opens nothing. Its folder goes first in PATH,
  // so it is found before an installed xdg-open, and the line count shows how often the opener
  // ran.
  dori::testsupport::write_script(bin.path(), "xdg-open", "printf '%s\\n' \"$1\" >> '" + opened.string() + "'");
  const dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));

  save_live_profile(data);
  const fs::path mods = dori_core::instance::mods_dir(data, "live");

  // The reply ignores the query, so the result is listed without anything being typed.
  world.server.route("GET", "/v2/search",
                     Reply::json(R"({"hits":[{"project_id":"P1","slug":"sodium","title":"Sodium",)"
                                 R"("description":"Fast","author":"jelly","downloads":5,"project_type":"mod"}],)"
                                 R"("offset":0,"limit":20,"total_hits":1})"));
  // The launcher's own logo serves as the gallery picture because it is a real image that can be
  // decoded. The length is passed with the pointer, as PNG data contains zero bytes that would end
  // a C string.
  const auto logo = *res::asset_bytes("logo.png");
  Reply png = Reply::text(std::string(reinterpret_cast<const char*>(logo.data()), logo.size()));
  png.content_type = "image/png";
  // Tells the client that this connection ends with the reply and is not to be used again.
  png.headers = {{"Connection", "close"}};
  world.server.route("GET", "/g/shot.png", png);
  // One gallery entry here and one version below give the counts in the tab labels clicked later,
  // "Gallery  1" and "Versions  1", each with two spaces. Adding an entry means changing those
  // labels.
  world.server.route("GET", "/v2/project/P1",
                     Reply::json(R"({"id":"P1","slug":"sodium","title":"Sodium","description":"A modern renderer",)"
                                 R"("body":"## Features\n- Faster frames","downloads":1234,"followers":5,)"
                                 R"("gallery":[{"url":")" + world.server.url("/g/shot.png") +
                                 R"(","title":"In game","featured":true}]})"));
  const std::string jar = "PK the sodium jar";
  world.server.route("GET", "/files/sodium.jar", Reply::text(jar));
  world.server.route(
      "GET", "/v2/project/P1/version",
      Reply::json(R"([{"id":"V1","project_id":"P1","version_number":"0.6.0","game_versions":["1.21.4"],)"
                  R"("loaders":["fabric"],"date_published":"2024-05-01T00:00:00Z","version_type":"release",)"
                  R"("dependencies":[],"files":[{"url":")" + world.server.url("/files/sodium.jar") +
                  R"(","filename":"sodium-0.6.0.jar","primary":true,"size":)" + std::to_string(jar.size()) +
                  R"(,"hashes":{"sha1":")" + dori_core::download::sha1_hex(jar) + R"("}}]}])"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    // The result row's title: a click on the row, not on its Add button.
    click_label(wake, window, "Sodium");
    // The link's text marks the project page as open; the title "Sodium" would not do, since the
    // result row shows it too.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Modrinth").has_value(); }))
        << "the project page never opened";

    click_label(wake, window, "Versions  1");
    // The row's text can be in the tree while its tab is hidden or not yet laid out, so being
    // visible and having a width above zero are required as well.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<NodeId> number = find_text(u, content_host(), "0.6.0");
      return number && u.node(*number)->visible && u.bounds_in_scene(*number).width > 0;
    })) << "the Versions tab never showed its row";

    click_label(wake, window, "Gallery  1");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::vector<NodeId> tiles = u.lookup_all(content_host(), ".schem-picture");
      return !tiles.empty() && u.bounds_in_scene(tiles.front()).width > 0;
    }));
    NodeId tile;
    // Looked up again after the wait, which has just seen a tile with a width, so front() has an
    // element to return.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { tile = u.lookup_all(content_host(), ".schem-picture").front(); }));
    click(wake, window, tile);
    // The viewer's counter, picture one of one, is what tells it from the gallery behind it.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "1 / 1").has_value(); }))
        << "the viewer never opened";
    click_label(wake, window, "✕");
    // The backdrop has to be gone before the next click, which would otherwise land on it instead
    // of the link.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.lookup_all(content_host(), ".modal-backdrop").empty(); }))
        << "the viewer stayed";

    click_label(wake, window, "Modrinth");
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return fs::exists(opened); }));
    // The address is built from the slug "sodium", not the id "P1". Comparing with a one-element
    // list also fails if the opener was run twice.
    EXPECT_EQ(dori::testsupport::recorded_args(opened),
              std::vector<std::string>{world.server.base_url() + "/project/sodium"});

    // The finder picks the first .primary-button in the content, the same button whose text the
    // wait below reads.
    click_label(wake, window, "Install", [](Ui& u) { return u.lookup_all(content_host(), ".primary-button").at(0); });
    // The file is tested first, and until it exists the page is not looked at. The button is then
    // found anew on each try rather than kept, because the page is opened again after the install
    // and its nodes may be different ones.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (!fs::exists(mods / "sodium-0.6.0.jar")) return false;
      const std::vector<NodeId> header = u.lookup_all(content_host(), ".primary-button");
      return !header.empty() && u.text(header.front()) == "Installed";
    })) << "the file or the reopened page's Installed never came";

    NodeId back;
    // The last back button is taken, should the content hold more than one.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { back = u.lookup_all(content_host(), ".back-icon-button").back(); }));
    click(wake, window, back);
    // The list is told from the project page by two signs together: no primary button is left, and
    // at least one installed row is there.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.lookup_all(content_host(), ".primary-button").empty() &&
             !u.lookup_all(content_host(), ".mod-row").empty();
    })) << "Back never brought the list with the new row";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
