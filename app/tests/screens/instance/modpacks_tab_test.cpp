// The Modpacks tab's checks and its add: a pack's unusual download hosts,
// the doubts about its game version, the name it goes by, the add's work
// from a local file or a catalogue version (into the cache, checked) with
// the name recorded once, and the profile's modpacks line.

#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/modpack/profile_packs.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "installed_app.hpp"

namespace dori_launcher::screens::instance::modpacks_tab {
namespace {

using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_core::modpack::MrpackFile;
using dori_core::modpack::MrpackIndex;

// The host checks look at the addresses only, so each file gets the same path and no hash or size.
MrpackFile downloading(std::vector<std::string> addresses) {
  MrpackFile f;
  f.path = "mods/a.jar";
  f.downloads = std::move(addresses);
  return f;
}

// Hosts are compared as exact text, so a port, other letter case or a user part makes a usual host
// unusual. The result keeps the order of appearance.
TEST(ModpackChecks, UnusualHosts) {
  std::vector<MrpackFile> files;
  // The four hosts in these two files are the usual ones and add nothing to the result.
  files.push_back(downloading({"https://cdn.modrinth.com/data/a.jar", "https://github.com/x/y/releases/a.jar"}));
  files.push_back(downloading({"https://raw.githubusercontent.com/x/a.jar", "https://gitlab.com/x/a.jar"}));
  // The host ends at "?" or "#" as well as at "/", so the third-last kind of trick text after
  // "?x=" isn't mistaken for the host. An address without a scheme has no host to report and is
  // skipped, while the ftp one is listed.
  files.push_back(downloading({"https://cdn.modrinth.com:443/data/a.jar", "https://CDN.modrinth.com/a.jar",
                               "https://user@github.com/a.jar", "https://evil.example?x=/cdn.modrinth.com",
                               "https://host.example#frag", "no scheme at all", "ftp://files.example/a.jar"}));
  // A file with no addresses at all adds nothing.
  files.emplace_back();
  EXPECT_EQ(unusual_hosts(files),
            (std::vector<std::string>{"cdn.modrinth.com:443", "CDN.modrinth.com", "user@github.com", "evil.example",
                                      "host.example", "files.example"}));
}

TEST(ModpackChecks, WarningsInOrder) {
  MrpackIndex same;
  same.dependencies.emplace(dori_core::modpack::TextMap{{"minecraft", "1.21.4"}, {"fabric-loader", "0.16"}});
  same.files.push_back(downloading({"https://cdn.modrinth.com/data/a.jar"}));
  EXPECT_TRUE(warnings(same, "1.21.4").empty()) << "made for the profile, usual hosts: no doubt";
  // A pack that names no game version raises no doubt, even for a profile without one.
  MrpackIndex unversioned;
  EXPECT_TRUE(warnings(unversioned, "").empty());

  // The copy keeps its file from a usual host, which must not turn up in the warning.
  MrpackIndex other = same;
  (*other.dependencies)["minecraft"] = "1.20.1";
  // Six addresses on five hosts, out of order and with a.example twice. The warning sorts them,
  // drops the repeat and names the first four, so e.example is left out although it came first.
  for (const char* host : {"e.example", "a.example", "d.example", "a.example", "c.example", "b.example"}) {
    other.files.push_back(downloading({std::string("https://") + host + "/x.jar"}));
  }
  EXPECT_EQ(warnings(other, "1.21.4"),
            (std::vector<std::string>{
                "The pack is made for Minecraft 1.20.1, this profile is 1.21.4: its mods may not start.",
                "It downloads from sites modpacks don't normally use (a.example, b.example, c.example, d.example). "
                "Only continue if you trust this file."}));
  // The game version's warning comes before the one about sites, and an empty profile version
  // still counts as different from the pack's.
  EXPECT_EQ(warnings(other, "").front(), "The pack is made for Minecraft 1.20.1, this profile is : its mods may not start.");
}

TEST(ModpackChecks, NamesAndTexts) {
  MrpackIndex named;
  named.name = "Better Adventures";
  // The name inside the pack wins over the file's name.
  EXPECT_EQ(display_name(named, "/d/pack.mrpack"), "Better Adventures");
  // Only the last ending is cut, in any letter case, so "pack.v2" keeps its inner dot. A file
  // called just ".mrpack" keeps its whole name, as cutting it would leave nothing.
  const std::pair<const char*, const char*> files[] = {
      {"/d/Cool Pack.mrpack", "Cool Pack"}, {"/d/pack.v2.MRPACK", "pack.v2"}, {"/d/.mrpack", ".mrpack"}};
  for (const auto& [path, name] : files) EXPECT_EQ(display_name(MrpackIndex{}, path), name) << path;
  // The numbers are the files added and those already there; the second is mentioned only when it
  // isn't zero.
  EXPECT_EQ(added_text({"Pack", 12, 0}), "Pack: added 12");
  EXPECT_EQ(added_text({"Pack", 0, 3}), "Pack: added 0, 3 you already had");
}

// An Env over a temporary data folder, a loopback file host and packs.
class ModpackAdd : public ::testing::Test {
 protected:
  ModpackAdd() {
    // Forgotten before and after each test, so that a file checked in one test can't count as
    // checked in the next.
    dori_core::download::detail::forget_verified_files_for_tests();
    env.data_dir = home.path() / "data";
    // profile() is built from env.data_dir, so the data folder has to be set first.
    std::filesystem::create_directories(profile());
  }
  ~ModpackAdd() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  std::filesystem::path profile() const { return env.data_dir / "instances" / "p1"; }
  // A pack with one override file and one downloaded mod.
  std::string pack(const std::string& name) {
    const std::string mod = "mod bytes";
    server.route("GET", "/files/m.jar", Reply::text(mod));
    // The index carries the true SHA-1, size and address of the mod served above, so the download
    // can pass its checks.
    const Json index = {{"formatVersion", 1},
                        {"game", "minecraft"},
                        {"versionId", "1"},
                        {"name", name},
                        {"files",
                         {{{"path", "mods/m.jar"},
                           {"hashes", {{"sha1", dori_core::download::sha1_hex(mod)}}},
                           {"downloads", {server.url("/files/m.jar")}},
                           {"fileSize", mod.size()}}}},
                        {"dependencies", {{"minecraft", "1.21.4"}}}};
    // The file is named after the pack, so pack("Name") leaves Name.mrpack in the home folder. Its
    // bytes are returned for tests that serve the pack themselves.
    const std::filesystem::path path = home.path() / (name + ".mrpack");
    dori::testsupport::write_zip(path, {{"modrinth.index.json", index.dump()}, {"overrides/config/a.txt", "a"}});
    return read_file(path);
  }

  dori::testsupport::TempHome home;
  dori::testsupport::FixtureServer server;
  dori_core::Env env;
};

TEST_F(ModpackAdd, ALocalPackIsInstalledAndRecordedOnce) {
  // Called for the file it leaves behind; the returned bytes aren't needed for a local add.
  pack("Name");
  const std::filesystem::path path = home.path() / "Name.mrpack";
  // The empty last argument means no progress callback, which add_task accepts.
  const AddResult first = add_task(env, "p1", "Name", path, {});
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(first->name, "Name");
  // The pack brings two files, but config/a.txt comes from the overrides and isn't counted, so the
  // number is 1.
  EXPECT_EQ(first->installed, 1u) << "the downloaded files, as the installer counts";
  EXPECT_EQ(first->already, 0u);
  EXPECT_EQ(read_file(profile() / "mods" / "m.jar"), "mod bytes");
  EXPECT_EQ(read_file(profile() / "config" / "a.txt"), "a");
  EXPECT_EQ(read_file(profile() / "dori-modpacks.json"), R"(["Name"])");
  const AddResult second = add_task(env, "p1", "Name", path, {});
  ASSERT_TRUE(second) << second.error().text();
  // The mod from the first run is still in place, so it counts as already there, and the name
  // isn't written a second time.
  EXPECT_EQ(second->already, 1u);
  EXPECT_EQ(read_file(profile() / "dori-modpacks.json"), R"(["Name"])");
}

TEST_F(ModpackAdd, ACatalogueVersionGoesThroughTheCache) {
  const std::string bytes = pack("From the catalogue");
  server.route("GET", "/packs/p.mrpack", Reply::text(bytes));
  dori_core::modrinth::ProjectVersion version;
  dori_core::modrinth::VersionFile other;
  other.url = server.url("/packs/p.mrpack");
  other.filename = "../sub/p.mrpack";  // only its last component counts
  other.hashes = dori_core::modrinth::FileHashes{};
  // Taken over the whole pack file as served, so the download matches.
  other.hashes->sha1 = dori_core::download::sha1_hex(bytes);
  other.size = bytes.size();
  version.files = {other};  // not primary, but the only one
  std::vector<double> reported;
  // The name passed in differs from the one inside the pack, "From the catalogue", so the record
  // below shows which of the two is kept.
  const AddResult added = add_task(env, "p1", "Shown name", version, [&](double f) { reported.push_back(f); });
  ASSERT_TRUE(added) << added.error().text();
  // "../sub/p.mrpack" is reduced to "p.mrpack", so the file lands directly in the cache folder and
  // not beside it.
  EXPECT_EQ(read_file(env.data_dir / "cache" / "mrpacks" / "p.mrpack"), bytes) << "the pack file stays cached";
  EXPECT_EQ(read_file(profile() / "dori-modpacks.json"), R"(["Shown name"])");
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.front(), 0.05);
}

// Each way a catalogue add can fail returns an error and leaves the profile's list of modpacks
// unwritten.
TEST_F(ModpackAdd, CatalogueFailuresRecordNothing) {
  const std::string bytes = pack("Broken");
  server.route("GET", "/packs/p.mrpack", Reply::text(bytes));
  // Builds a version with a single primary file. Without a sha1 the hashes stay unset, so the rows
  // about names and addresses don't involve a checksum.
  const auto version_of = [&](std::string url, std::string filename, std::optional<std::string> sha1) {
    dori_core::modrinth::ProjectVersion version;
    dori_core::modrinth::VersionFile file;
    file.url = std::move(url);
    file.filename = std::move(filename);
    file.primary = true;
    if (sha1) {
      file.hashes = dori_core::modrinth::FileHashes{};
      file.hashes->sha1 = *sha1;
    }
    version.files = {file};
    return version;
  };
  // The rows with bad names use an address that works, so only the name can be refused. The last
  // row's checksum has the right length but doesn't belong to the bytes served.
  const struct {
    const char* what;
    dori_core::modrinth::ProjectVersion version;
    const char* message;  // empty: any
  } cases[] = {
      {"no files", dori_core::modrinth::ProjectVersion{}, "This modpack version has no downloadable file."},
      {"a name of dots", version_of(server.url("/packs/p.mrpack"), "..", std::nullopt), "bad file name"},
      {"an empty name", version_of(server.url("/packs/p.mrpack"), "", std::nullopt), "bad file name"},
      {"not a web address", version_of("file:///etc/passwd", "p.mrpack", std::nullopt),
       "The pack's address isn't a web address."},
      {"a wrong checksum", version_of(server.url("/packs/p.mrpack"), "p.mrpack", std::string(40, '0')), ""},
  };
  for (const auto& c : cases) {
    const AddResult added = add_task(env, "p1", "Broken", c.version, {});
    ASSERT_FALSE(added) << c.what;
    // The checksum row leaves its message empty, so only the failure itself is checked there, not
    // the wording.
    if (*c.message) {
      EXPECT_EQ(added.error().text(), c.message) << c.what;
    }
  }
  // One check after the loop covers all rows, since a name recorded by one of them would still be
  // in the file.
  EXPECT_FALSE(std::filesystem::exists(profile() / "dori-modpacks.json"));
}

TEST_F(ModpackAdd, TheProfilesModpacksLine) {
  // profile_modpacks is given only the instance, so it finds the data folder through the installed
  // App, which must live until the last call.
  const launcher_test::InstalledApp app(env.data_dir);
  dori_core::instance::Instance p1;
  p1.id = "p1";
  EXPECT_TRUE(profile_modpacks(p1).empty());
  dori::testsupport::write_file(profile() / "applied-modpack.json", R"({"title":"Made From"})");
  // The pack the profile was made from is enough on its own; the list of added packs doesn't exist
  // yet.
  EXPECT_EQ(profile_modpacks(p1), std::vector<std::string>{"Made From"});
  dori::testsupport::write_file(profile() / "dori-modpacks.json", R"(["A","Made From","B"])");
  EXPECT_EQ(profile_modpacks(p1), (std::vector<std::string>{"A", "Made From", "B"})) << "once, in its place";
  // Without "Made From" in the list, its title is put in front, giving three names from a list of
  // two.
  dori::testsupport::write_file(profile() / "dori-modpacks.json", R"(["A","B"])");
  EXPECT_EQ(profile_modpacks(p1), (std::vector<std::string>{"Made From", "A", "B"})) << "first when missing";
}

}  // namespace
}  // namespace dori_launcher::screens::instance::modpacks_tab
