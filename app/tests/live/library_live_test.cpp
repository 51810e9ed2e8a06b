// The Profiles page in its real window on an X server (run under Xvfb),
// driven with xdotool: the rail opens it, typing part of a name filters the
// grid, and a loopback modpack's install button ends on the new profile's page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;

// The names on the cards shown in the grid, in order.
std::vector<std::string> shown_cards(Ui& ui) {
  // Runs on the UI thread, since it reads the node tree. A page without a grid gives an empty
  // list, so a caller can go on polling while the page is still being built.
  std::vector<std::string> out;
  const auto grids = ui.lookup_all(content_host(), ".profile-grid");
  if (grids.empty()) return out;
  for (const NodeId card : ui.children(grids.front())) {
    if (!ui.node(card)->visible) continue;  // left out by the query
    const auto name = ui.lookup_all(card, ".profile-card-name");
    if (!name.empty()) out.push_back(ui.text(name.front()));
  }
  return out;
}

TEST(LiveLibrary, FilterAndInstallAModpackInTheRealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The port has to listen before the shell is built on its address: a socket that is bound but
  // not listening refuses connections, and the launcher would start with a failing connectivity
  // probe.
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path data = world.home.data_dir();
  // A copy, not a reference, so replacing the scan below leaves it intact for the restore at the
  // end.
  const auto saved_seam = screens::library::import_seam();
  // Finds no import source whatever the machine running the test has installed.
  screens::library::import_seam().scan = [](const dori_core::Env&) {
    return std::vector<dori_core::data::client_import::Source>{};
  };
  screens::library::last_query().clear();
  // Of the three names only "Skyblock" contains "sky", which the filter step relies on. They are
  // saved before the loop starts.
  for (const char* name : {"Survival", "Skyblock", "Creative"}) {
    dori_core::instance::Instance p;
    p.id = std::string("p-") + name;
    p.name = name;
    p.mc_version = "1.21.4";
    ASSERT_TRUE(dori_core::instance::Instance::save(data, p));
  }

  const fs::path pack = world.home.path() / "cozy.mrpack";
  // The file list is empty, so the pack asks for no further downloads; its one override is its
  // whole content.
  dori::testsupport::write_zip(
      pack, {{"modrinth.index.json",
              Json{{"formatVersion", 1}, {"game", "minecraft"}, {"name", "Cozy"}, {"files", Json::array()}}.dump()},
             {"overrides/config/cozy.txt", "cozy"}});
  const std::string bytes = dori::testsupport::read_file(pack);
  world.server.route("GET", "/files/cozy.mrpack", Reply::text(bytes));
  world.server.route("GET", "/v2/search",
                     Reply::json(R"({"hits":[{"project_id":"cozy","slug":"cozy","title":"Cozy Pack","description":"",)"
                                 R"("author":"Ann","downloads":4200,"project_type":"modpack"}],"total_hits":1})"));
  // Size and hash are computed from the very bytes the file route serves, so the download matches
  // what the version declares.
  world.server.route(
      "GET", "/v2/project/cozy/version",
      Reply::json(Json::array({{{"id", "v1"},
                                {"project_id", "cozy"},
                                {"game_versions", {"1.21.1"}},
                                {"loaders", {"fabric"}},
                                {"files",
                                 {{{"url", world.server.url("/files/cozy.mrpack")},
                                   {"filename", "cozy.mrpack"},
                                   {"primary", true},
                                   {"size", bytes.size()},
                                   {"hashes", {{"sha1", dori_core::download::sha1_hex(bytes)}}}}}}}})
                      .dump()));

  // Runs on the X side's thread, so nodes are read through on_ui or until_on_ui. A failed ASSERT
  // leaves only this lambda: the window is still closed and the seam still restored.
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    click_at_rest(wake, window,
                  [](Ui&) { return app::app()->shell_handles().rail->item_for("library").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_cards(u).size() == 3; })) << "the three cards never came";

    std::optional<NodeId> field;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const auto found = u.lookup_all(content_host(), ".topbar-search-field");
      if (!found.empty()) field = found.front();
    }));
    ASSERT_TRUE(field);
    // The click puts the keyboard focus in the field; xdotool then types into whatever has the
    // focus.
    click_at_rest(wake, window, [&](Ui&) { return *field; });
    auto typed = dori::spawn::run({"xdotool", "type", "--delay", "40", "sky"}, dori::spawn::Stderr::Merge);
    ASSERT_TRUE(typed && typed->code == 0) << (typed ? typed->bytes : typed.error().full());
    // Polled, as keys arrive one by one: "s" still fits Survival and Skyblock, "sk" only Skyblock.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_cards(u) == std::vector<std::string>{"Skyblock"}; }))
        << "typing never filtered the grid";

    // With no row or no button yet the empty id is returned, and click_at_rest looks again.
    click_at_rest(wake, window, [](Ui& u) {
      const auto rows = u.lookup_all(content_host(), ".pack-row");
      const auto found = rows.empty() ? std::vector<NodeId>{} : u.lookup_all(rows.front(), ".run-icon");
      return found.empty() ? NodeId{} : found.front();
    });
    // The title alone would not prove the page changed, as the pack's row can show it too, so the
    // grid must also be gone. The title expected is the search hit's "Cozy Pack", not the index's
    // "Cozy".
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.lookup_all(content_host(), ".profile-grid").empty() &&
             find_text(u, app::app()->shell_handles().window_root, "Cozy Pack").has_value();
    })) << "the new profile's page never opened";
  });
  EXPECT_TRUE(fs::is_regular_file(data / "cache" / "mrpacks" / "cozy.mrpack"));
  screens::library::import_seam() = saved_seam;
  // Drops the typed "sky", which would otherwise outlive this test in the process.
  screens::library::last_query().clear();
}

}  // namespace
}  // namespace dori_launcher::testing
