// A catalogue modpack installed as a new profile from the Profiles page, in
// the started shell over a real data folder and a loopback catalogue: the
// version choice table, the whole install with its toasts ending on the new
// profile's page, the cached archive reused, and the two refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/library/install.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/catalogue_replies.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::library {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_core::modrinth::ProjectVersion;

ProjectVersion version(const std::string& id, std::optional<std::vector<std::string>> games,
                       std::optional<std::vector<std::string>> loaders) {
  ProjectVersion v;
  v.id = id;
  v.game_versions = std::move(games);
  v.loaders = std::move(loaders);
  return v;
}

TEST(LibraryInstall, TheVersionChosen) {
  using V = std::vector<std::string>;
  const struct {
    const char* name;
    std::vector<ProjectVersion> versions;
    const char* id;  // none: nothing suitable
    const char* minecraft;
  } cases[] = {
      {"newest unsupported, then 1.21.1", {version("a", V{"1.20.1"}, V{"fabric"}), version("b", V{"1.21.1"}, V{"fabric"})},
       "b", "1.21.1"},
      {"the table's order wins", {version("a", V{"1.21.4", "1.8.9"}, V{"fabric"})}, "a", "1.8.9"},
      {"Forge only", {version("a", V{"1.21.1"}, V{"forge"})}, nullptr, nullptr},
      {"no loader list", {version("a", V{"1.21.4"}, std::nullopt)}, "a", "1.21.4"},
      {"an empty loader list", {version("a", V{"1.21.4"}, V{})}, nullptr, nullptr},
      {"no game versions", {version("a", std::nullopt, V{"fabric"}), version("b", V{}, V{"fabric"})}, nullptr, nullptr},
      {"case counts", {version("a", V{"1.21.1"}, V{"Fabric"})}, nullptr, nullptr},
      {"nothing", {}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<ChosenVersion> chosen = pick_version(c.versions);
    ASSERT_EQ(chosen.has_value(), c.id != nullptr) << c.name;
    if (!chosen) continue;
    EXPECT_EQ(chosen->version.id, c.id) << c.name;
    EXPECT_EQ(chosen->minecraft, c.minecraft) << c.name;
  }
}

// The page with one catalogue hit, "Cozy Pack", whose versions and archive
// the loopback catalogue serves.
class LibraryInstallFlow : public ::testing::Test {
 protected:
  LibraryInstallFlow() {
    dori_core::download::detail::forget_verified_files_for_tests();
    saved_seam_ = import_seam();
    import_seam().scan = [](const dori_core::Env&) { return std::vector<dori_core::data::client_import::Source>{}; };
    last_query().clear();
    server().route("GET", "/v2/search",
                   Reply::json(testing::hits_json({testing::hit_json("cozy", "cozy", "Cozy Pack", "Ann", 4200,
                                                                     "modpack")})));
  }
  ~LibraryInstallFlow() override {
    import_seam() = saved_seam_;
    dori_core::download::detail::forget_verified_files_for_tests();
  }

  dori::testsupport::FixtureServer& server() { return w_.world.server; }
  dori_ui::ui::Ui& ui() { return w_.ui(); }

  // The archive: one client jar, one server-only file, one path that leaves
  // the profile, and a file in both override folders.
  void serve_pack() {
    const std::string jar = "jar of cozy";
    server().route("GET", "/files/cozy.jar", Reply::text(jar));
    server().route("GET", "/files/server.jar", Reply::text("server"));
    const auto entry = [&](const std::string& path, const std::string& url, const std::string& body,
                           const char* client) {
      Json e = {{"path", path},
                {"hashes", {{"sha1", dori_core::download::sha1_hex(body)}}},
                {"downloads", {server().url(url)}},
                {"fileSize", body.size()}};
      if (client) e["env"] = {{"client", client}, {"server", "required"}};
      return e;
    };
    const Json index = {{"formatVersion", 1},
                        {"game", "minecraft"},
                        {"versionId", "1.0"},
                        {"name", "Cozy Pack"},
                        {"files",
                         {entry("mods/cozy.jar", "/files/cozy.jar", jar, "required"),
                          entry("mods/server.jar", "/files/server.jar", "server", "unsupported"),
                          entry("../x", "/files/cozy.jar", jar, nullptr)}},
                        {"dependencies", {{"minecraft", "1.21.1"}, {"fabric-loader", "0.16.0"}}}};
    const fs::path pack = w_.data_dir().parent_path() / "cozy.mrpack";
    dori::testsupport::write_zip(pack, {{"modrinth.index.json", index.dump()},
                                        {"overrides/config/cozy.txt", "from overrides"},
                                        {"overrides/options.txt", "fov:0.5\n"},
                                        {"client-overrides/config/cozy.txt", "from client-overrides"},
                                        {"overrides/../x", "escaped"}});
    const std::string bytes = dori::testsupport::read_file(pack);
    server().route("GET", "/files/cozy.mrpack", Reply::text(bytes));
    const Json versions = Json::array(
        {{{"id", "v2"}, {"project_id", "cozy"}, {"game_versions", {"1.20.1"}}, {"loaders", {"fabric"}}, {"files", Json::array()}},
         {{"id", "v1"},
          {"project_id", "cozy"},
          {"version_number", "1.0"},
          {"game_versions", {"1.21.1"}},
          {"loaders", {"fabric"}},
          {"files",
           {{{"url", server().url("/files/cozy.mrpack")},
             {"filename", "cozy-1.0.mrpack"},
             {"primary", true},
             {"size", bytes.size()},
             {"hashes", {{"sha1", dori_core::download::sha1_hex(bytes)}}}}}}}});
    versions_ = versions.dump();
    server().route("GET", "/v2/project/cozy/version", Reply::json(versions_));
  }

  void open() {
    w_.app->navigate(ui(), "library");
    ASSERT_TRUE(w_.settle_motion());
  }
  dori_ui::node::NodeId install_button() {
    const auto rows = ui().lookup_all(w_.handles.content_host, ".pack-row");
    EXPECT_EQ(rows.size(), 1u);
    const auto found = rows.empty() ? std::vector<dori_ui::node::NodeId>{} : ui().lookup_all(rows.front(), ".run-icon");
    return found.empty() ? dori_ui::node::NodeId{} : found.front();
  }
  // Pulses until the window or a layer over it shows the text.
  bool comes(const std::string& text) {
    return w_.world.pulse_until([&] {
      const auto all = w_.texts();
      return std::find(all.begin(), all.end(), text) != all.end();
    });
  }
  std::vector<dori_core::instance::Instance> made() {
    std::vector<dori_core::instance::Instance> out;
    for (auto& p : dori_core::instance::list(w_.data_dir())) {
      if (p.name == "Cozy Pack") out.push_back(p);
    }
    return out;
  }

  testing::BuiltShell w_;
  ImportSeam saved_seam_;
  std::string versions_;  // the pack's versions as serve_pack serves them
};

TEST_F(LibraryInstallFlow, InstallEndsOnTheNewProfilesPage) {
  serve_pack();
  open();
  const auto button = install_button();
  ui().fire_action(button);
  EXPECT_TRUE(ui().node(button)->disabled) << "the button stays done";
  EXPECT_TRUE(comes("Getting Cozy Pack..."));
  EXPECT_TRUE(comes("Installing Cozy Pack..."));
  EXPECT_TRUE(comes("Cozy Pack is ready"));
  ASSERT_TRUE(w_.settle_motion());

  ASSERT_EQ(made().size(), 1u);
  const dori_core::instance::Instance profile = made().front();
  EXPECT_EQ(profile.mc_version, "1.21.1");
  ASSERT_TRUE(profile.icon);
  EXPECT_EQ(profile.icon->value, "diamond");
  const fs::path dir = dori_core::instance::dir(w_.data_dir(), *profile.id);
  EXPECT_EQ(dori::testsupport::read_file(dir / "mods" / "cozy.jar"), "jar of cozy");
  EXPECT_FALSE(fs::exists(dir / "mods" / "server.jar")) << "client: unsupported";
  EXPECT_EQ(dori::testsupport::read_file(dir / "config" / "cozy.txt"), "from client-overrides");
  EXPECT_EQ(dori::testsupport::read_file(dir / "options.txt"), "fov:0.5\n");
  EXPECT_FALSE(fs::exists(dir.parent_path() / "x"));
  EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "x"));
  EXPECT_TRUE(fs::is_regular_file(w_.data_dir() / "cache" / "mrpacks" / "cozy-1.0.mrpack"));
  EXPECT_EQ(server().count("GET", "/files/cozy.mrpack"), 1u);
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, ".profile-grid").empty()) << "the Profiles page is gone";
  EXPECT_TRUE(w_.find_text(w_.handles.window_root, "Cozy Pack")) << "the profile's page shows it";

  // A second install makes a second profile from the cached archive.
  open();
  ui().fire_action(install_button());
  EXPECT_TRUE(comes("Cozy Pack is ready"));
  ASSERT_TRUE(w_.settle_motion());
  EXPECT_EQ(made().size(), 2u);
  EXPECT_EQ(server().count("GET", "/files/cozy.mrpack"), 1u) << "one download for both";
}

// An install on its way holds Install on the pack's row, a second click, and
// the row of a list built again by a search: one profile comes of it.
TEST_F(LibraryInstallFlow, AnInstallOnItsWayHoldsInstallAlsoOnAListSearchedAgain) {
  serve_pack();
  auto held = std::make_shared<testing::HeldReplies>();
  held->body = versions_;
  server().route("GET", "/v2/project/cozy/version",
                 [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
  // However the test ends, the held reply goes.
  const std::shared_ptr<void> release(nullptr, [held](void*) { held->release(); });
  open();
  const auto first = install_button();
  ui().fire_action(first);
  ASSERT_TRUE(w_.world.pulse_until([&] { return held->count() == 1; })) << "the versions were never asked";
  ui().fire_action(first);
  // The modpacks' search field: first beside their grid.
  const auto grid = ui().lookup_all(w_.handles.content_host, ".pack-grid");
  ASSERT_EQ(grid.size(), 1u);
  const dori_ui::node::NodeId field = ui().children(*ui().node(grid.front())->parent).front();
  ASSERT_TRUE(ui().has_class(field, "topbar-search-field"));
  ui().fire_action(field);
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const auto rows = ui().lookup_all(w_.handles.content_host, ".pack-row");
    return rows.size() == 1 && ui().lookup_all(rows.front(), ".run-icon") != std::vector{first};
  })) << "the list was never built again";
  const auto again = install_button();
  EXPECT_TRUE(ui().node(again)->disabled) << "the row built again shows the install on its way";
  ui().fire_action(again);
  held->release();
  EXPECT_TRUE(comes("Cozy Pack is ready"));
  ASSERT_TRUE(w_.settle_motion());
  EXPECT_EQ(held->count(), 1);
  EXPECT_EQ(made().size(), 1u);
}

TEST_F(LibraryInstallFlow, NothingSuitableOrNoCatalogue) {
  server().route("GET", "/v2/project/cozy/version",
                 Reply::json(R"([{"id":"f","project_id":"cozy","game_versions":["1.21.1"],"loaders":["forge"],"files":[]}])"));
  open();
  ui().fire_action(install_button());
  EXPECT_TRUE(comes("Cozy Pack has no Fabric version for a Minecraft version Dori runs."));
  EXPECT_TRUE(comes("Not available"));
  EXPECT_TRUE(made().empty()) << "no profile made";

  EXPECT_EQ(std::get<std::string>(choose_modpack_version("missing")), "Modrinth couldn't find it.");
}

}  // namespace
}  // namespace dori_launcher::screens::library
