/*
 * Installs, updates and picks mods against a loopback catalogue, then checks the jars, the backups
 * and the records in installed-mods.json. CatalogueTest registers JSON and jar routes on its
 * fixture server through project and version, and the code under test is pointed at that server
 * while the fixture lives. For a given id, project has to run before version, because it empties
 * the project's version list. A test then calls install, update or the fix_runner functions
 * directly and reads the profile folder back. The CatalogueNames tests need no server and cover
 * the name and version matching that picks a project or a version.
 */
#include "dori/doctor/fix_runner/catalogue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "dori/core/download/download.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/fix_runner/apply.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "fix_fixture.hpp"

namespace {

namespace action = dori_doctor::action;
namespace fs = std::filesystem;
namespace fr = dori_doctor::fix_runner;
using doctor_test::Json;
using doctor_test::meta;
using dori::testsupport::Reply;
using dori_core::modrinth::ProjectVersion;
using fix_test::FixTest;
using Listing = std::set<std::string>;

struct File {
  std::string name;
  std::string bytes;
  bool primary = true;
  // When false, the entry keeps an empty hashes object in place of its SHA-1.
  bool hashed = true;
};

// A loopback catalogue: projects, their versions and the jars they name.
class CatalogueTest : public FixTest {
 protected:
  CatalogueTest() : at_(server.base_url()) {}

  void project(const std::string& id, const std::string& slug, const std::string& title) {
    // The ampersand in the description is there for the test that checks how the records file
    // escapes it.
    const Json p = {{"id", id}, {"slug", slug}, {"title", title}, {"description", title + " & more"},
                    {"icon_url", "https://cdn/" + id + ".png"}};
    server.route("GET", "/v2/project/" + id, Reply::json(p.dump()));
    // The project answers to its id and its slug alike, but its version list below is served under
    // the id only.
    server.route("GET", "/v2/project/" + slug, Reply::json(p.dump()));
    versions_[id] = Json::array();
    // Until version is called the project exists with an empty list, which is the case of a mod
    // with no fitting version.
    server.route("GET", "/v2/project/" + id + "/version", Reply::json("[]"));
  }

  // Publishes one version and returns its JSON, so that a test can alter a copy and parse it
  // without touching what the server sends.
  Json version(const std::string& project, const std::string& id, const std::string& number, const std::string& date,
               const std::vector<File>& files, Json dependencies = Json::array(), const std::string& type = "release") {
    Json v = {{"id", id}, {"project_id", project}, {"version_number", number}, {"date_published", date},
              {"version_type", type}, {"loaders", {"fabric"}}, {"files", Json::array()},
              {"dependencies", std::move(dependencies)}};
    for (const File& f : files) {
      Json file = {{"url", server.url("/files/" + f.name)}, {"filename", f.name}, {"primary", f.primary},
                   {"size", f.bytes.size()}, {"hashes", Json::object()}};
      // The size and SHA-1 come from the very bytes served below, so an unaltered version passes
      // the download checks.
      if (f.hashed) file["hashes"]["sha1"] = dori_core::download::sha1_hex(f.bytes);
      v["files"].push_back(std::move(file));
      Reply jar = Reply::text(f.bytes);
      jar.content_type = "application/java-archive";
      // The route depends on the file name alone, so two versions that share a file name would
      // serve the same jar. Tests give each version its own name.
      server.route("GET", "/files/" + f.name, jar);
    }
    // The list keeps the order of the calls, not of the dates. PickingVersions relies on this for
    // two versions of the same date.
    versions_[project].push_back(v);
    // The whole list is registered again under the same path and has to take the place of the
    // earlier, shorter answer.
    server.route("GET", "/v2/project/" + project + "/version", Reply::json(versions_[project].dump()));
    server.route("GET", "/v2/version/" + id, Reply::json(v.dump()));
    return v;
  }

  // A jar whose fabric.mod.json names the id and version.
  static std::string jar(const std::string& id, const std::string& version) {
    dori::testsupport::TempDir scratch;
    const auto path = scratch / "x.jar";
    dori::testsupport::write_zip(path, {{"fabric.mod.json", meta(id, version).dump()}});
    // The bytes are read before scratch goes out of scope and takes its folder along.
    return dori::testsupport::read_file(path);
  }

  std::vector<dori_core::instance::InstalledAsset> records() {
    // Reads the records from disk at each call, so a test sees what was really saved. The profile
    // must have an id, as it is dereferenced unchecked.
    return dori_core::instance::read_installed_assets(env.data_dir, *profile.id,
                                                      dori_core::instance::ContentKind::Mod);
  }
  std::vector<std::string> recorded_files() {
    std::vector<std::string> out;
    // A record without a file name shows up as "?" instead of vanishing, so the number of records
    // stays visible.
    for (const auto& r : records()) out.push_back(r.filename.value_or("?"));
    return out;
  }

  std::string error(const dori::Status& st) { return st.ok() ? "ok" : st.error().full(); }
  dori::Status install(const std::string& id, const std::string& name, std::optional<std::string> range = {}) {
    return fr::install_mod(context, profile, id, name, range, 0);
  }
  dori::Status update(action::Update u) { return fr::update_mod(context, profile, u); }

  // Has to be declared before at_: members are initialised in declaration order, and the
  // constructor hands base_url() to at_. On teardown at_ goes first, while the server still
  // exists.
  dori::testsupport::FixtureServer server;

 private:
  doctor_test::CatalogueAt at_;
  std::map<std::string, Json> versions_;
};

TEST(CatalogueNames, SlugsSimpleNamesAndCleanVersions) {
  EXPECT_EQ(fr::catalogue_slug("owo"), "owo-lib");
  EXPECT_EQ(fr::catalogue_slug("legacy-fabric-api-base"), "legacy-fabric-api");
  // The lookup is case-sensitive, and an id it does not know is returned unchanged.
  EXPECT_EQ(fr::catalogue_slug("Owo"), "Owo");
  EXPECT_EQ(fr::catalogue_slug("yet_another_config_lib_v3"), "yacl");
  EXPECT_EQ(fr::simple_name("Mod Menu+ \xC3\x89X 2"), "modmenux2");  // É lowers to é, then dropped
  // A leading dotted number, with or without mc, is dropped together with its separator, and a
  // loader name at the end goes too. The number goes first: 2.3.4-fabric is reduced to fabric,
  // whereas v2.3.4-fabric starts with a letter other than mc and keeps v2.3.4. With nothing behind
  // the number, as in 1.21.1, the text stays whole.
  const std::pair<const char*, const char*> clean[] = {
      {"mc1.21.1-2.3.4+fabric", "2.3.4"}, {"1.20+0.5.0", "0.5.0"}, {"v2.3.4-fabric", "v2.3.4"},
      {"MC1.21_1.0-NeoForge", "1.0"},     {"+1.0", "+1.0"},         {"1.21-x", "x"},
      {"0.6.0-beta.2", "beta.2"},         {"1.21.1", "1.21.1"},     {"2.3.4-fabric", "fabric"},
  };
  for (const auto& [in, out] : clean) EXPECT_EQ(fr::clean_version(in), out) << in;
}

TEST(CatalogueNames, WantedVersions) {
  ProjectVersion v;
  // The three spellings differ in Minecraft prefix, loader suffix and letter case, and all count
  // as 2.3.4.
  for (const char* number : {"2.3.4", "mc1.21.1-2.3.4+fabric", "2.3.4+Fabric"}) {
    v.version_number = number;
    EXPECT_TRUE(fr::same_version("2.3.4+fabric", v)) << number;
  }
  v.version_number = "2.3.5";
  EXPECT_FALSE(fr::same_version("2.3.4", v));
  v.version_number = "mc1.21.1-2.3.4+fabric";
  // The range is tested against the cleaned number 2.3.4; the 1.21.1 in front plays no part.
  EXPECT_TRUE(fr::version_satisfies(">=2.3", v));
  EXPECT_FALSE(fr::version_satisfies(">=2.4", v));
}

TEST_F(CatalogueTest, InstallsTheNewestFittingVersionWithItsDependencies) {
  // A needs B needs C needs D; B is found by its catalogue id.
  project("AAAA", "mod-a", "Mod A");
  project("BBBB", "mod-b", "Mod B");
  project("CCCC", "mod-c", "Mod C");
  project("DDDD", "mod-d", "Mod D");
  const Json required = {{"dependency_type", "required"}};
  // Returns an array with one entry, ready to pass as a dependency list; a2 takes the entry out
  // with [0] to mix it with others.
  auto needs = [&](const std::string& id) { Json d = required; d["project_id"] = id; return Json::array({d}); };
  version("AAAA", "a1", "1.0", "2024-01-01", {{"a-1.0.jar", jar("a", "1.0")}});
  version("AAAA", "a2", "2.0", "2024-02-01", {{"a-2.0.jar", jar("a", "2.0")}},
          Json::array({{{"project_id", "P7dR8mSH"}, {"dependency_type", "required"}}, needs("BBBB")[0],
                       {{"project_id", "DDDD"}, {"dependency_type", "optional"}}}));
  // The latest date of all but an alpha, so the release a2 has to win.
  version("AAAA", "a3", "3.0", "2024-03-01", {{"a-3.0.jar", jar("a", "3.0")}}, Json::array(), "alpha");
  version("BBBB", "b1", "1.0", "2024-01-01", {{"b.jar", jar("b", "1.0")}}, needs("CCCC"));
  version("CCCC", "c1", "1.0", "2024-01-01", {{"c.jar", jar("c", "1.0")}}, needs("DDDD"));
  version("DDDD", "d1", "1.0", "2024-01-01", {{"d.jar", jar("d", "1.0")}});
  ASSERT_EQ(error(install("mod-a", "Mod A")), "ok");
  // Dependencies are followed for two steps: A brings B and B brings C, but the D that C requires
  // stays out. A's own entry for D is only optional.
  EXPECT_EQ(listing(), (Listing{"mods/", "installed-mods.json", "mods/a-2.0.jar", "mods/b.jar", "mods/c.jar"}));
  // The requested mod is recorded before its dependencies, which is why records().front() below is
  // A.
  EXPECT_EQ(recorded_files(), (std::vector<std::string>{"a-2.0.jar", "b.jar", "c.jar"}));
  const auto first = records().front();
  EXPECT_EQ(first.project_id, "AAAA");
  EXPECT_EQ(first.version_id, "a2");
  EXPECT_EQ(first.title, "Mod A");
  EXPECT_EQ(first.version_number, "2.0");
  EXPECT_EQ(first.project_type, "mod");
  EXPECT_NE(text("installed-mods.json").find("Mod A \\u0026 more"), std::string::npos);
  EXPECT_EQ(server.count("GET", "/v2/project/P7dR8mSH"), 1u);  // looked up, never installed

  // A range no version fits installs the newest instead; one that fits wins.
  std::filesystem::remove_all(profile_dir());
  ASSERT_EQ(error(install("DDDD", "Mod D", ">=9.0")), "ok");
  std::filesystem::remove_all(profile_dir());
  // The range beats the date here: <2 rules out the newer 2.0 and leaves 1.0.
  ASSERT_EQ(error(install("AAAA", "Mod A", "<2")), "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "a-1.0.jar"));
}

TEST_F(CatalogueTest, SearchFindsTheProjectByName) {
  project("SSSS", "sodium", "Sodium");
  version("SSSS", "s1", "0.6.0", "2024-01-01", {{"sodium.jar", jar("sodium", "0.6.0")}});
  server.route("GET", "/v2/search",
               Reply::json(R"({"hits": [{"project_id": "EEEE", "slug": "sodium-extra", "title": "Sodium Extra"},
                                       {"project_id": "SSSS", "slug": "sodium", "title": "Sodium"}]})"));
  // No route knows sodium-mod-id, so the project is found by searching for the name. Sodium Extra
  // is the first hit, but the exact title Sodium is taken, and the count below shows that the
  // other project is not even requested.
  ASSERT_EQ(error(install("sodium-mod-id", "Sodium")), "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "sodium.jar"));
  EXPECT_EQ(server.count("GET", "/v2/project/EEEE"), 0u);

  project("MMMM", "mod-menu-plus", "Mod Menu Plus");
  version("MMMM", "m1", "1.0", "2024-01-01", {{"menu.jar", jar("menu", "1.0")}});
  server.route("GET", "/v2/search",
               Reply::json(R"({"hits": [{"project_id": "MMMM", "slug": "mod-menu-plus", "title": "Mod Menu Plus"}]})"));
  // Both calls use the same id and get the same hit, so the name decides. Simplified, "Mod Menu"
  // is modmenu, the start of modmenuplus; "Menu Mod" gives menumod and does not fit.
  EXPECT_EQ(error(install("modmenu", "Menu Mod")), "Menu Mod isn't on Modrinth");
  ASSERT_EQ(error(install("modmenu", "Mod Menu")), "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "menu.jar"));
  project("NNNN", "nothing", "Nothing");
  // The project itself is found by id, so the message speaks of a missing version and not of a
  // missing project.
  EXPECT_EQ(error(install("NNNN", "Nothing")), "Nothing has no version for Minecraft 1.21.4 yet");
}

TEST_F(CatalogueTest, OnlyVerifiedPlainJarsAreInstalled) {
  project("AAAA", "mod-a", "Mod A");
  auto v = version("AAAA", "a1", "1.0", "2024-01-01", {{"a.jar", jar("a", "1.0")}});
  struct Case {
    const char* what;
    // Spoils one property of the version's JSON; everything else stays as published.
    std::function<void(Json&)> change;
    std::string error;
  } cases[] = {
      {"no file", [](Json& j) { j["files"] = Json::array(); }, "the version has no file"},
      {"no hash", [](Json& j) { j["files"][0]["hashes"] = Json::object(); }, "the version has no usable file"},
      {"no size", [](Json& j) { j["files"][0]["size"] = 0; }, "the version has no usable file"},
      {"a path", [](Json& j) { j["files"][0]["filename"] = "../a.jar"; }, "the version has no usable file"},
      {"not a jar", [](Json& j) { j["files"][0]["filename"] = "a.sh"; }, "the version has no usable file"},
      {"not the web", [](Json& j) { j["files"][0]["url"] = "file:///etc/passwd"; }, "the version has no usable file"},
      {"wrong digest", [](Json& j) { j["files"][0]["hashes"]["sha1"] = std::string(40, 'a'); }, "Checksum mismatch"},
  };
  for (const Case& c : cases) {
    // Each row works on its own copy, so one change cannot hide behind the one before.
    Json changed = v;
    c.change(changed);
    auto parsed = dori_core::modrinth::version_from_value(changed);
    // Parsing accepts all of these versions; the refusal has to come from install_version_file.
    ASSERT_TRUE(parsed.ok()) << c.what;
    const auto st = fr::install_version_file(context, profile, *parsed, std::nullopt);
    // Only the start of the message is compared, as a checksum error may go on with details.
    EXPECT_EQ(error(st).find(c.error), 0u) << c.what << ": " << error(st);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jar"));
    EXPECT_FALSE(std::filesystem::exists(mods_dir() / "a.jar")) << c.what;
  }
  // None of the failed attempts may leave a record behind, or the profile would list a mod it does
  // not have.
  EXPECT_FALSE(std::filesystem::exists(profile_dir() / "installed-mods.json"));
  // SHA-512 alone serves as well.
  Json sha512 = v;
  sha512["files"][0]["hashes"] = {{"sha512", dori_core::download::sha512_hex(jar("a", "1.0"))}};
  ASSERT_EQ(error(fr::install_version_file(context, profile, *dori_core::modrinth::version_from_value(sha512),
                                           std::nullopt)),
            "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "a.jar"));
}

TEST_F(CatalogueTest, TheChosenFileAndTheRecordsItReplaces) {
  project("SSSS", "sodium", "Sodium");
  const std::string sodium2 = jar("sodium", "2");
  auto v = version("SSSS", "s2", "2.0", "2024-01-01",
                   {{"a.jar", jar("a", "1"), false}, {"sodium-2.jar", sodium2, true}});
  touch("mods/sodium-1.jar", jar("sodium", "1"));
  touch("mods/sodium-2.jar", "stale");
  // The first record carries a key the program does not know, and the second names the same file
  // as the incoming jar.
  const Json list = Json::array({{{"projectId", "SSSS"}, {"filename", "sodium-1.jar"}, {"custom", 1}},
                                 {{"projectId", "SSSS"}, {"filename", "sodium-2.jar"}}});
  touch("installed-mods.json", list.dump());
  ASSERT_EQ(error(fr::install_version_file(context, profile, *dori_core::modrinth::version_from_value(v),
                                           std::nullopt)),
            "ok");
  // Without a file to replace, only the record with the incoming file name is renewed. The
  // sodium-1.jar record stays although it belongs to the same project, and its unknown key
  // survives the rewrite in extra.
  EXPECT_EQ(recorded_files(), (std::vector<std::string>{"sodium-1.jar", "sodium-2.jar"}));
  EXPECT_EQ(records().front().extra, (Json{{"custom", 1}}));
  EXPECT_EQ(text("mods/sodium-2.jar"), sodium2);
  // Now as an update of sodium-1.jar: it goes to the backups with its record.
  ASSERT_EQ(error(fr::install_version_file(context, profile, *dori_core::modrinth::version_from_value(v),
                                           mods_dir() / "sodium-1.jar")),
            "ok");
  EXPECT_EQ(recorded_files(), (std::vector<std::string>{"sodium-2.jar"}));
  // Only the jar named as replaced is backed up; the stale sodium-2.jar was overwritten by the
  // first install without a copy.
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/sodium-2.jar", "installed-mods.json", "backups/", "backups/mods/",
                                "backups/mods/sodium-1.jar"}));
}

TEST_F(CatalogueTest, TheJarGoesOnlyIntoTheModsFolderThatWasChecked) {
  project("AAAA", "mod-a", "Mod A");
  const Json listed = version("AAAA", "a1", "1.0", "2024-01-01", {{"a.jar", jar("a", "1.0")}});
  const auto v = *dori_core::modrinth::version_from_value(listed);
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  const auto install = [&] { return fr::install_version_file(context, profile, v, std::nullopt); };

  // A link in the folder's place is refused.
  fs::create_directories(profile_dir());
  fs::create_symlink(outside, mods_dir());
  EXPECT_NE(error(install()), "ok");
  EXPECT_TRUE(fs::is_empty(outside));

  // Swapped for a link once checked: a download that waits for the file's
  // lock is held there while the swap happens.
  fs::remove(mods_dir());
  fs::create_directories(mods_dir());
  const fs::path target = mods_dir() / "a.jar";
  // Kept in an optional so that reset() can release the lock at a chosen moment, before the end of
  // the scope.
  std::optional<dori_core::files::PathLock> held(std::in_place, target);
  // The async policy is needed: a deferred call would not start before get(), and nobody would
  // come to wait for the lock.
  auto installed = std::async(std::launch::async, install);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The test itself is the first user of the lock, so a count of two means the install has reached
  // it.
  const auto waiting = [&] { return dori_core::files::detail::path_lock_users_for_tests(target) >= 2; };
  // Ends when the install is waiting, when it has returned early, or after 60 seconds, so that a
  // failure cannot hang the test. The wait of 1 ms also paces the polling.
  while (installed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !waiting() &&
         std::chrono::steady_clock::now() < deadline) {
  }
  // The folder moves away and a link takes over its path. An installer that looked the path up
  // again would write to outside; one that holds on to the folder it checked writes to
  // mods-checked.
  fs::rename(mods_dir(), profile_dir() / "mods-checked");
  fs::create_symlink(outside, mods_dir());
  // Released only after the swap is complete, or the jar could land before it.
  held.reset();
  EXPECT_EQ(error(installed.get()), "ok");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::exists(profile_dir() / "mods-checked" / "a.jar"));
}

TEST_F(CatalogueTest, UpdatesByRecordOrByHash) {
  project("XXXX", "x", "X");
  version("XXXX", "x1", "1.0", "2024-01-01", {{"x.jar", jar("x", "1.0")}});
  version("XXXX", "x2", "2.0", "2024-02-01", {{"x-2.0.jar", jar("x", "2.0")}});
  // Listed under its enabled name while the file is off.
  touch("mods/x.jar.disabled", jar("x", "1.0"));
  touch("installed-mods.json", R"([{"projectId": "XXXX", "versionId": "x1", "filename": "x.jar"}])");
  // The last field says what to do when there is no newer version: false reports an error, true
  // turns the mod off.
  ASSERT_EQ(error(update({mods_dir() / "x.jar", "X", "x", std::nullopt, false})), "ok");
  // The old jar is backed up under its disabled name, while the new one arrives enabled and takes
  // over the record.
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/x-2.0.jar", "installed-mods.json", "backups/", "backups/mods/",
                                "backups/mods/x.jar.disabled"}));
  EXPECT_EQ(recorded_files(), (std::vector<std::string>{"x-2.0.jar"}));
  // Already the newest: turned off, or an error.
  EXPECT_EQ(error(update({mods_dir() / "x-2.0.jar", "X", "x", std::nullopt, false})),
            "no newer X for Minecraft 1.21.4");
  ASSERT_EQ(error(update({mods_dir() / "x-2.0.jar", "X", "x", std::nullopt, true})), "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "x-2.0.jar.disabled"));
  // Turning the mod off is no way out here, as there is no file left to rename.
  EXPECT_EQ(error(update({mods_dir() / "gone.jar", "G", {}, {}, true})), "the file is gone");

  // Not listed: the catalogue knows the file by its SHA-1, or nobody does.
  const std::string old = jar("x", "1.0");
  touch("mods/y.jar", old);
  server.route("GET", "/v2/version_file/" + dori_core::download::sha1_hex(old),
               Reply::json(R"({"id": "x1", "project_id": "XXXX", "files": []})"));
  // The hash leads to version x1 and the wanted version is x1 as well, so there is nothing to
  // change although 2.0 exists.
  ASSERT_EQ(error(update({mods_dir() / "y.jar", "Y", {}, "id:x1", false})), "no newer Y for Minecraft 1.21.4");
  touch("mods/z.jar", "unknown");
  // No route matches this file's hash. The same flag then chooses between the error and turning
  // the file off.
  EXPECT_EQ(error(update({mods_dir() / "z.jar", "Z", {}, {}, false})), "Z isn't on Modrinth");
  ASSERT_EQ(error(update({mods_dir() / "z.jar", "Z", {}, {}, true})), "ok");
  EXPECT_TRUE(std::filesystem::exists(mods_dir() / "z.jar.disabled"));
}

TEST_F(CatalogueTest, PickingVersions) {
  project("PPPP", "p", "P");
  version("PPPP", "v1", "1.21.1-2.3.4+fabric", "2024-01-01", {{"p1.jar", jar("p", "1")}});
  version("PPPP", "v2", "2.3.4", "2024-01-01", {{"p2.jar", jar("p", "2")}});
  version("PPPP", "v3", "3.0", "2024-03-01", {{"p3.jar", jar("p", "3")}});
  // The project's list already holds this version as a fabric one. Only the copy served by the
  // single-version route is changed to forge, so the check by id depends on that answer.
  Json forge = version("PPPP", "AbCd1234", "9.9", "2025-01-01", {{"f.jar", "f"}});
  forge["loaders"] = {"forge"};
  server.route("GET", "/v2/version/AbCd1234", Reply::json(forge.dump()));
  const auto& catalogue = *context.catalogue;
  const auto pick = [&](std::optional<std::string> wanted) -> std::string {
    auto found = fr::pick_version(catalogue, "PPPP", "1.21.4", wanted);
    // Keeps a failed request apart from a search that found nothing: the outer result reports the
    // failure, the inner optional the absence.
    if (!found) return "error";
    return *found ? (*found)->id : "none";
  };
  // Without a wanted version nothing is picked, not even the newest.
  EXPECT_EQ(pick(std::nullopt), "none");
  // v1 and v2 both clean up to 2.3.4 and share a date, so the order of the list decides.
  EXPECT_EQ(pick("2.3.4+fabric"), "v1");  // same date: the first listed wins
  EXPECT_EQ(pick(">=3 <4"), "v3");
  EXPECT_EQ(pick("id:v2"), "v2");
  EXPECT_EQ(pick("id:AbCd1234"), "none");  // forge only
  // An id the catalogue does not have counts as nothing found, not as an error.
  EXPECT_EQ(pick("id:missing"), "none");
  EXPECT_EQ(pick("7.0"), "none");
}

}  // namespace
