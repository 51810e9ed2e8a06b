// The Fabric loader popover against a loopback Fabric meta service and
// catalogue: the rows offered, their pills and check marks, pinning, the
// Fabric API install into the mods folder, and the popover described.

#include "dori/launcher/screens/profile/chips.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance::chips {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::meta::Build;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::VersionFile;
using dori_ui::node::NodeId;

// Only the folder's own entries are listed, not those of subfolders. The set sorts the names, so
// two listings compare equal whatever order the file system gives. The iterator throws if the
// folder doesn't exist, so callers need it to be there.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

TEST(LoaderRows, OnlyBuildsAPinMayNameAtMostForty) {
  // These three come first in the input and must all be gone from the offer, although each is
  // marked stable: the front is expected to be 0.20.0, the first build of the loop below.
  std::vector<Build> builds{{"0.14.0", true}, {"v0.20.0", true}, {"0.19.2", true}};
  // Every other build is unstable, and both kinds are offered. From 0.20.0 to 0.20.59, the first
  // forty in input order end at 0.20.39, which is itself unstable because 39 is odd.
  for (int i = 0; i < 60; ++i) builds.push_back({"0.20." + std::to_string(i), i % 2 == 0});
  const std::vector<Build> offered = offered_builds(builds);
  ASSERT_EQ(offered.size(), 40u);
  EXPECT_EQ(offered.front().version, "0.20.0");
  EXPECT_EQ(offered.back().version, "0.20.39");
}

TEST(FabricApiBuilds, TheSameBuildBeforeThePlus) {
  EXPECT_TRUE(same_build("0.92.0+1.21.4", "0.92.0+1.21.5"));
  EXPECT_TRUE(same_build("0.92.0", "0.92.0+1.21.4"));
  EXPECT_FALSE(same_build("0.92.1+1.21.4", "0.92.0+1.21.4"));
}

// Each test gets a new shell holding the survival profile, and calls the popover's functions
// directly on lists it makes itself. The last test is the exception and opens the real popover
// with a click.
class LoaderPopover : public ::testing::Test {
 protected:
  LoaderPopover() { w_.add_profile(testing::survival_profile()); }
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path mods() { return w_.data_dir() / "instances" / "survival" / "mods"; }
  // The lookup result is dereferenced unchecked, so 1.21.4 must stay a supported version. Asking
  // for the default here keeps the tests right when the bundled loader version changes.
  std::string default_loader() { return dori_core::launch::SupportedVersion::lookup("1.21.4")->loader_version; }

  // The list's rows: each row's texts.
  std::vector<std::vector<std::string>> rows(NodeId list) {
    std::vector<std::vector<std::string>> out;
    for (const NodeId row : ui().children(list)) out.push_back(w_.texts_under(row));
    return out;
  }
  // An ASSERT inside a helper returns from the helper only. If the motion doesn't settle, the test
  // is marked failed but the caller carries on with its next line.
  void settle() { ASSERT_TRUE(w_.settle_motion()); }
  // Serves the bytes on the loopback server and describes them truthfully: size and SHA-1 come
  // from the same bytes. A test that wants a bad file changes one field of the result afterwards,
  // so that field alone explains the refusal.
  VersionFile file_of(const std::string& name, const std::string& bytes) {
    const std::string route = "/cdn/" + name;
    w_.world.server.route("GET", route, Reply::text(bytes));
    VersionFile f;
    f.url = w_.world.server.url(route);
    f.filename = name;
    f.primary = true;
    f.size = bytes.size();
    // The hashes are optional, so an empty set has to be put in place before the SHA-1 can be
    // written through the arrow.
    f.hashes = dori_core::modrinth::FileHashes{};
    f.hashes->sha1 = dori_core::download::sha1_hex(bytes);
    return f;
  }

  testing::BuiltShell w_;
};

TEST_F(LoaderPopover, RowsCarryBetaThenRecommendedAndTheCurrentMark) {
  const NodeId list = ui().vbox({}, 2);
  const std::string recommended = default_loader();
  // The default version is passed in both version places, so a single row can show the Recommended
  // pill and the current mark together.
  const LoaderList target{list, "survival", recommended, recommended, 0, ui().region(), list};
  std::vector<Build> builds;
  for (int i = 0; i < 59; ++i) builds.push_back({"0.30." + std::to_string(i), true});
  // The default goes in at index 1, well within the forty rows, and is marked unstable so that its
  // row needs the Beta pill too. That makes 60 builds in all, of which 40 become rows.
  builds.insert(builds.begin() + 1, Build{recommended, false});
  show_loader_builds(ui(), target, builds);
  ASSERT_EQ(ui().children(list).size(), 40u);
  const NodeId row = ui().children(list).at(1);
  EXPECT_EQ(w_.texts_under(row), (std::vector<std::string>{recommended, "Beta", "Recommended"}));
  EXPECT_TRUE(ui().has_class(row, "version-menu-row-current"));
  EXPECT_FALSE(ui().has_class(ui().children(list).at(0), "version-menu-row-current"));

  // The same list is filled again each time. Comparing all its rows with a single message also
  // proves that the forty earlier rows were removed. An empty answer and no answer (nullopt) give
  // different messages.
  show_loader_builds(ui(), target, std::vector<Build>{});
  EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"No loader builds found"}}));
  show_loader_builds(ui(), target, std::nullopt);
  EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Couldn't reach Fabric - try again"}}));
}

TEST_F(LoaderPopover, ChoosingTheDefaultRemovesThePinAnotherWritesIt) {
  // The label starts as a text that is no version, so finding 0.30.1 in it later shows that the
  // choice rewrote it.
  const NodeId chip_label = ui().label(0, "Label", {"label"}, "x");
  const LoaderList target{ui().vbox({}, 2), "survival", default_loader(), default_loader(), 0, chip_label,
                          w_.handles.content_host};
  const fs::path pin = dori_core::launch::fabric_loader_file(w_.data_dir(), "survival");
  choose_loader(ui(), target, "0.30.1");
  EXPECT_EQ(read_file(pin), "0.30.1");
  EXPECT_EQ(ui().text(chip_label), "0.30.1");
  // Depends on the pin written by the choice above: the file must exist first for its absence to
  // show a removal.
  choose_loader(ui(), target, default_loader());
  EXPECT_FALSE(fs::exists(pin));
}

// No answer from the catalogue is not "no build for this version".
TEST_F(LoaderPopover, FabricApiListSaysWhenTheCatalogueDidNotAnswer) {
  const NodeId list = ui().vbox({}, 2);
  const FabricApiList target{list, mods(), installed_fabric_api(mods()), "1.21.4", 0, w_.handles.content_host};
  show_fabric_api_versions(ui(), target, std::nullopt);
  EXPECT_EQ(w_.texts_under(list), std::vector<std::string>{"Modrinth can't be reached right now."});
  for (const std::string& t : w_.texts_under(list)) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  show_fabric_api_versions(ui(), target, std::vector<ProjectVersion>{});
  // The Minecraft version in the message comes from the target, since an empty list of versions
  // can't supply one.
  EXPECT_EQ(w_.texts_under(list), std::vector<std::string>{"No Fabric API for 1.21.4"});
}

TEST_F(LoaderPopover, FabricApiRowsMarkTheInstalledBuildAndInstallChecksTheJar) {
  // Two builds are in place so that the successful install at the end has to clear away both, not
  // just one.
  write_file(mods() / "fabric-api-0.92.0+1.21.4.jar", "old");
  write_file(mods() / "fabric-api-0.80.0+1.21.4.jar", "older");
  const NodeId list = ui().vbox({}, 2);
  const FabricApiList target{list, mods(), installed_fabric_api(mods()), "1.21.4", 0, w_.handles.content_host};
  EXPECT_TRUE(target.installed);
  std::vector<ProjectVersion> versions(7);
  // Counts down from 0.97.0 at index 0 to 0.91.0 at index 6. Seven versions go in and five rows
  // come out, with the Newest pill on the first.
  for (std::size_t i = 0; i < versions.size(); ++i) versions[i].version_number = "0.9" + std::to_string(7 - i) + ".0+1.21.4";
  versions[5].version_number = "0.92.0+1.21.5";
  show_fabric_api_versions(ui(), target, versions);
  ASSERT_EQ(ui().children(list).size(), 5u);
  EXPECT_EQ(w_.texts_under(ui().children(list).at(0)), (std::vector<std::string>{"0.97.0+1.21.4", "Newest"}));

  const std::set<std::string> before = names_in(mods());
  ProjectVersion wrong;
  wrong.version_number = "0.99.0+1.21.4";
  wrong.files = {file_of("fabric-api-0.99.0+1.21.4.jar", "new jar")};
  // The size still fits the seven served bytes, so the SHA-1 is the only thing that doesn't match.
  wrong.files[0].hashes->sha1 = dori_core::download::sha1_hex("other bytes");
  EXPECT_FALSE(install_fabric_api(w_.app->env(), mods(), wrong));
  EXPECT_EQ(names_in(mods()), before) << "wrong bytes leave the folder as it was";
  ProjectVersion escaping = wrong;
  escaping.files = {file_of("x.jar", "new jar")};
  // Changed after file_of, so the address, size and hash are all right and only the name can be
  // refused. Joined to the mods folder, it would land one level up, which is where the next check
  // looks.
  escaping.files[0].filename = "../x.jar";
  EXPECT_FALSE(install_fabric_api(w_.app->env(), mods(), escaping));
  EXPECT_FALSE(fs::exists(mods().parent_path() / "x.jar"));
  EXPECT_EQ(names_in(mods()), before);

  // A link in the folder's place: nothing of its target counts.
  const fs::path linked = mods().parent_path() / "linked-mods";
  // The link leads to a folder that still holds two Fabric API jars, so finding nothing through it
  // is due to the link and not to an empty folder.
  fs::create_directory_symlink(mods(), linked);
  EXPECT_FALSE(installed_fabric_api(linked));

  // Keeps the version number of the refused build but takes a newly described file, whose hash
  // matches its bytes again.
  ProjectVersion good = wrong;
  good.files = {file_of("fabric-api-0.99.0+1.21.4.jar", "new jar")};
  const auto installed = install_fabric_api(w_.app->env(), mods(), good);
  ASSERT_TRUE(installed) << installed.error().full();
  EXPECT_EQ(*installed, "0.99.0+1.21.4");
  // Exact equality covers both halves of the change: the new jar is there, and the 0.92.0 and
  // 0.80.0 jars are gone.
  EXPECT_EQ(names_in(mods()), (std::set<std::string>{"fabric-api-0.99.0+1.21.4.jar"}));
}

// A build the change can't use says why in the toast, in a sentence.
TEST_F(LoaderPopover, AFabricApiChangeThatCannotBeMadeSaysWhyInTheToast) {
  ProjectVersion no_file;
  no_file.version_number = "0.99.0+1.21.4";
  ProjectVersion no_jar = no_file;
  // Hash and size are correct here, which leaves the .zip ending as the reason for the refusal.
  no_jar.files = {file_of("fabric-api-0.99.0+1.21.4.zip", "zip")};
  const struct {
    const char* name;
    ProjectVersion version;
    const char* toast;
  } cases[] = {
      {"no file", no_file, "Couldn't change Fabric API: that build has no file to download"},
      {"no jar", no_jar, "Couldn't change Fabric API: fabric-api-0.99.0+1.21.4.zip is not a .jar file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The install's result goes straight to the function that reports it. The two messages differ,
    // so a toast left from the first case can't satisfy the second.
    fabric_api_installed(ui(), w_.handles.content_host, install_fabric_api(w_.app->env(), mods(), c.version));
    EXPECT_TRUE(w_.find_text(w_.handles.window_root, c.toast));
  }
  EXPECT_TRUE(names_in(mods()).empty());
}

TEST_F(LoaderPopover, ThePopoverFromTheSettingsChip) {
  std::string builds = "[";
  for (int i = 0; i < 3; ++i) {
    // Builds 0.30.0, 0.31.0 and 0.32.0, the middle one unstable. The comma is written before every
    // entry but the first, which keeps the array valid JSON.
    builds += std::string(i ? "," : "") + R"({"loader":{"version":"0.3)" + std::to_string(i) + R"(.0","stable":)" +
              (i == 1 ? "false" : "true") + "}}";
  }
  // The default must be among the served builds, or no row could carry the Recommended text looked
  // for below.
  builds += R"(,{"loader":{"version":")" + default_loader() + R"(","stable":true}}])";
  w_.world.server.route("GET", "/v2/versions/loader/1.21.4", Reply::json(builds));
  w_.world.server.route("GET", "/v2/project/fabric-api/version",
                        Reply::json(R"([{"id":"a","project_id":"p","version_number":"0.119.0+1.21.4","files":[]},)"
                                    R"({"id":"b","project_id":"p","version_number":"0.118.0+1.21.4","files":[]}])"));
  instance_settings::show(ui(), testing::survival_profile(), nullptr);
  settle();
  const auto chips = ui().lookup_all(w_.handles.window_root, ".header-chip");
  // Exactly one chip is required, so that chips[0] is certain to be the loader chip and the click
  // can't go elsewhere.
  ASSERT_EQ(chips.size(), 1u);
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.button = dori_ui::event::MouseButton::Primary;
  click.target = chips[0];
  // Sends a primary click through the input dispatcher, so the chip's handling of real input is
  // tested as well as its action.
  dori_ui::textinput::handle_input(ui(), chips[0], std::move(click));
  settle();
  const auto& layers = ui().windows()[w_.handles.window].layers;
  std::optional<NodeId> popover;
  for (const NodeId layer : layers) {
    // The popover sits in one of the window's layers, so each is searched. If several held one,
    // the last in the list would be kept.
    const auto found = ui().lookup_all(layer, ".popover");
    if (!found.empty()) popover = found[0];
  }
  ASSERT_TRUE(popover) << "the popover opened";
  EXPECT_TRUE(w_.find_text(*popover, "Fabric Loader for Minecraft 1.21.4"));
  EXPECT_TRUE(w_.find_text(*popover, "Recommended"));
  EXPECT_TRUE(w_.find_text(*popover, "0.119.0+1.21.4"));
  testing::expect_description(testing::describe_subtree(ui(), *popover), "profile_loader_popover");
}

}  // namespace
}  // namespace dori_launcher::screens::instance::chips
