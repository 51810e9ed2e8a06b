/*
 * Tests how one performance mod gets from a catalogue listing into the mods folder, together with
 * the helpers used on the way. A build is chosen from the listing by game version, loader and
 * release type, fetched into a cache under the game data folder, checked by hash, judged against
 * the jars already in the folder and then copied in. Results have two layers: an error means the
 * catalogue or a download failed, while an empty optional means nothing suitable was found. The
 * helpers for dependencies, file choice, caching, copying, id scanning and removal are also called
 * directly with edge cases.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dori/core/mods/performance_mods.hpp"
#include "performance_mods_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using perfmods_test::Build;
using perfmods_test::Json;
using perfmods_test::Reply;

class PerformanceModInstall : public perfmods_test::PerfModsTest {
 protected:
  // Creates the folder first because tests wipe it between installs. The outer result carries
  // failures; the inner optional holds the installed file name, or nothing when no build was
  // taken.
  dori::Result<std::optional<std::string>> install(const std::string& slug, const std::string& id) {
    fs::create_directories(mods);
    return mods::install_performance_mods(env, slug, id, row, mods, ids);
  }

  // Shared by the installs of one test: a successful install adds the mod's id, a skipped or
  // failed one leaves it out. Nothing here refreshes it from the folder, so reused sets must be
  // cleared by hand.
  mods::ModIdSet ids;
};

TEST_F(PerformanceModInstall, PicksTheFirstBuildListedForTheGameAndLoaderPreferringReleases) {
  struct Case {
    const char* name;
    std::vector<Build> builds;
    // Index into builds, which is also the number in the served file name: 2 for slug mod1 means
    // mod1-2.jar.
    std::optional<std::size_t> installed;
    // Builds that must be ruled out from the listing alone, without a download.
    std::vector<std::size_t> never_fetched;
  };
  Build beta{.version = "3.0.0", .type = "beta"};
  Build no_list{.version = "4.0.0", .no_game_versions = true};
  Build other_game{.version = "5.0.0", .game_versions = {"1.21.1"}};
  Build other_loader{.version = "6.0.0", .loader = "quilt"};
  // List order decides within a release type, not the version number. In the second case two betas
  // of 3.0.0 stand before release 1.0.0, and index 2 wins. Betas and alphas form one group, so the
  // first of them is taken when no release fits.
  const std::vector<Case> cases = {
      {"only betas: the first in reply order", {beta, Build{.version = "2.0.0", .type = "alpha"}}, 0, {1}},
      {"a release beats newer betas", {beta, beta, Build{.version = "1.0.0"}}, 2, {0, 1}},
      {"a version without a type counts as a release", {beta, Build{.version = "1.0.0", .type = ""}}, 1, {0}},
      {"no game version list is never a candidate", {no_list, Build{.version = "1.0.0"}}, 1, {0}},
      {"other game version or loader", {other_game, other_loader, Build{.version = "1.0.0", .type = "beta"}}, 2,
       {0, 1}},
      {"nothing for this game version", {other_game, other_loader}, std::nullopt, {0, 1}},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    // A slug of its own gives each case separate routes, cache folder and download counts, so an
    // earlier case cannot supply a cached jar.
    const std::string slug = "mod" + std::to_string(n);
    fs::remove_all(mods);
    ids.clear();
    publish(slug, slug, c.builds);
    auto result = install(slug, slug);
    ASSERT_TRUE(result) << result.error().full();
    for (std::size_t i : c.never_fetched) EXPECT_EQ(downloads(slug, i), 0u) << i;
    if (!c.installed) {
      EXPECT_FALSE(*result);
      EXPECT_TRUE(mods_files().empty());
      EXPECT_FALSE(ids.contains(slug));
      continue;
    }
    const std::string name = file_name(slug, *c.installed);
    EXPECT_EQ(*result, name);
    EXPECT_EQ(mods_files(), dori::testsupport::Files{name});
    EXPECT_TRUE(ids.contains(slug));
    EXPECT_TRUE(log.has("[INFO] Installed performance mod " + name + " for 1.21.4"));
  }
}

TEST_F(PerformanceModInstall, AModThatDependsOnItPicksTheNewestBuildItAccepts) {
  put_jar("needs.jar", "needs-sodium", "1.0.0", {{"depends", {{"sodium", "<0.6.0"}}}});
  // The range <0.6.0 rejects 0.7.0 and 0.6.0, and 0.5.0 at index 2 is the first it accepts. The
  // first two are downloaded before they are rejected, while 0.4.0 is never reached.
  publish("sodium", "sodium", {{.version = "0.7.0"}, {.version = "0.6.0"}, {.version = "0.5.0"}, {.version = "0.4.0"}});
  auto result = install("sodium", "sodium");
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(*result, file_name("sodium", 2));
  EXPECT_EQ(downloads("sodium", 0), 1u) << "passed-over builds stay in the cache";
  EXPECT_EQ(downloads("sodium", 1), 1u);
  EXPECT_EQ(downloads("sodium", 3), 0u);
  EXPECT_TRUE(fs::exists(env.game_data_dir / "gamedata/libraries/modrinth/sodium" / file_name("sodium", 0)));

  // A second call finds every build it looks at in the cache.
  fs::remove(mods / file_name("sodium", 2));
  // Resets the request counts, so the sum below covers the second call alone. The id set still
  // holds sodium from the first call, which does not stop the jar from being installed again.
  server.clear_log();
  ASSERT_TRUE(install("sodium", "sodium"));
  EXPECT_EQ(downloads("sodium", 0) + downloads("sodium", 1) + downloads("sodium", 2), 0u);
  EXPECT_TRUE(fs::exists(mods / file_name("sodium", 2)));
}

TEST_F(PerformanceModInstall, NoneOfTheTwelveNewestAcceptedInstallsNothingQuietly) {
  put_jar("needs.jar", "needs-sodium", "1.0.0", {{"depends", {{"sodium", "<0.1.0"}}}});
  std::vector<Build> builds;
  // Gives 0.20.0 down to 0.9.0, all above the accepted range, so the twelve tries are used up
  // before 0.0.5 at index 12 comes into view.
  for (int i = 0; i < 12; ++i) builds.push_back({.version = "0." + std::to_string(20 - i) + ".0"});
  builds.push_back({.version = "0.0.5"});  // accepted, but 13th
  publish("sodium", "sodium", builds);
  auto result = install("sodium", "sodium");
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_FALSE(*result);
  EXPECT_EQ(downloads("sodium", 11), 1u);
  EXPECT_EQ(downloads("sodium", 12), 0u);
  // Finding no accepted version is silent, unlike the case where no build fits the installed mods,
  // which logs a line.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(mods_files(), dori::testsupport::Files{"needs.jar"});
}

TEST_F(PerformanceModInstall, BuildsWhoseDependsOrBreaksRejectTheFolderArePassedOver) {
  put_jar("api.jar", "fabric-api", "0.90.0");
  put_jar("off.jar.disabled", "other", "1.0.0");
  // Against fabric-api 0.90.0 the first build wants 0.100.0 or later, compared by number and not
  // as text. The second accepts 0.95.0 and up or anything below 0.80.0, and array entries are
  // alternatives, so neither covers 0.90.0. The third names 0.90.0 as broken. The fourth has no
  // limit left that applies, because the jar of "other" is switched off.
  publish("entityculling", "entityculling",
          {{.version = "3.0.0", .extra = {{"depends", {{"fabric-api", ">=0.100.0"}}}}},
           {.version = "2.0.0", .extra = {{"depends", {{"fabric-api", Json::array({">=0.95.0", "<0.80.0"})}}}}},
           {.version = "1.9.0", .extra = {{"breaks", {{"fabric-api", "0.90.0"}}}}},
           {.version = "1.8.0", .extra = {{"depends", {{"fabric-api", Json::array()}, {"other", ">=2.0.0"}}}}}});
  auto result = install("entityculling", "entityculling");
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(*result, file_name("entityculling", 3)) << "an empty array and switched-off jars constrain nothing";
}

TEST_F(PerformanceModInstall, NoFittingBuildAmongNineIsLogged) {
  put_jar("api.jar", "fabric-api", "0.90.0");
  std::vector<Build> builds;
  // Versions run from 10.0.0 to 1.0.0, and the first nine declare that they break any fabric-api.
  // The tenth, at index 9, fits but lies past the limit for this search.
  for (int i = 0; i < 10; ++i) {
    builds.push_back({.version = std::to_string(10 - i) + ".0.0", .extra = {{"breaks", {{"fabric-api", "*"}}}}});
  }
  builds.back().extra = Json::object();  // fits, but 10th
  publish("ixeris", "ixeris", builds);
  auto result = install("ixeris", "ixeris");
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_FALSE(*result);
  EXPECT_TRUE(log.has("[INFO] Skipping ixeris - no build of it fits the installed mods"));
  EXPECT_EQ(downloads("ixeris", 9), 0u);
}

TEST_F(PerformanceModInstall, RequiredDependenciesMustBeKnownAndPresent) {
  const Json needs_sodium = Json::array({{{"project_id", "AANobbMI"}, {"dependency_type", "required"}}});
  publish("cull-fewer-leaves", "cull-fewer-leaves", {{.version = "1.0.0", .dependencies = needs_sodium}});
  // A switched-off jar does not satisfy a required dependency. The test never adds sodium to the
  // id set, so the later success with sodium.jar comes from what is in the folder.
  put_jar("sodium.jar.disabled", "sodium", "0.6.0");
  auto skipped = install("cull-fewer-leaves", "cull-fewer-leaves");
  ASSERT_TRUE(skipped) << skipped.error().full();
  EXPECT_FALSE(*skipped);
  EXPECT_TRUE(log.has("[INFO] Skipping cull-fewer-leaves - it has required dependencies"));

  put_jar("sodium.jar", "sodium", "0.6.0");
  auto installed = install("cull-fewer-leaves", "cull-fewer-leaves");
  ASSERT_TRUE(installed) << installed.error().full();
  EXPECT_EQ(*installed, file_name("cull-fewer-leaves", 0));

  // No fabric-api jar is present, yet its project counts as met, and the unknown optional project
  // is ignored.
  publish("krypton", "krypton",
          {{.version = "1.0.0",
            .dependencies = Json::array({{{"project_id", "P7dR8mSH"}, {"dependency_type", "required"}},
                                         {{"project_id", "zzzzzzzz"}, {"dependency_type", "optional"}}})}});
  auto with_api = install("krypton", "krypton");
  ASSERT_TRUE(with_api) << with_api.error().full();
  EXPECT_EQ(*with_api, file_name("krypton", 0));
}

TEST(PerformanceModDependencies, UnmetRequiredDependencies) {
  using dori_core::modrinth::Dependency;
  // Leaves the first member empty, so each case depends on the project id and the dependency type
  // alone.
  auto required = [](std::optional<std::string> project) {
    return Dependency{std::nullopt, std::move(project), std::string("required")};
  };
  struct Case {
    const char* name;
    std::vector<Dependency> deps;
    mods::ModIdSet ids;
    bool unmet;
  };
  // Project ids are translated to mod ids through a known list before the set is asked. That is
  // why abcdefgh stays unmet even though the set holds the same text: the set contains mod ids,
  // not project ids. A required entry without a project, or with seven characters instead of
  // eight, cannot be matched and counts as unmet too.
  const std::vector<Case> cases = {
      {"none", {}, {}, false},
      {"optional and embedded do not count",
       {{std::nullopt, "unknown1", "optional"}, {std::nullopt, "unknown1", "embedded"}, {std::nullopt, "x", std::nullopt}},
       {},
       false},
      {"fabric api always met", {required("P7dR8mSH"), required("eXts2L7r")}, {}, false},
      {"sodium present", {required("AANobbMI")}, {"sodium"}, false},
      {"sodium missing", {required("AANobbMI")}, {"lithium"}, true},
      {"kotlin missing from an empty set", {required("Ha28R6CL")}, {}, true},
      {"fzzy config present", {required("hYykXjDp")}, {"fzzy_config"}, false},
      {"osl and argentum present", {required("EHGtwpJv"), required("QRMV06RW")}, {"osl", "argentum"}, false},
      {"unknown project", {required("abcdefgh")}, {"abcdefgh"}, true},
      {"missing project id", {required(std::nullopt)}, {}, true},
      {"project id of the wrong length", {required("P7dR8mS")}, {}, true},
      {"one unmet among met", {required("P7dR8mSH"), required("AANobbMI")}, {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mods::has_unmet_required_dependency(c.ids, c.deps), c.unmet) << c.name;
  }
}

TEST(PerformanceModFiles, JarFileTakesThePrimaryOrFirstPlainJarName) {
  using dori_core::modrinth::VersionFile;
  auto file = [](std::string name, bool primary) {
    VersionFile f;
    f.filename = std::move(name);
    f.primary = primary;
    return f;
  };
  struct Case {
    std::vector<VersionFile> files;
    std::optional<std::string> picked;
  };
  // The primary file is chosen first and its name is checked afterwards. A primary a-sources.zip
  // therefore gives nothing, with no fallback to the plain a.jar beside it. Names with a separator
  // or a NUL byte are refused, and the extension must be lower case. The NUL case passes its
  // length of 6, since a plain literal would end after the first letter.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{file("a.jar", false), file("b.jar", true)}, "b.jar"},
      {{file("a.jar", false), file("b.jar", false)}, "a.jar"},
      {{file("a-sources.zip", true), file("a.jar", false)}, std::nullopt},
      {{file("../a.jar", true)}, std::nullopt},
      {{file("sub/a.jar", true)}, std::nullopt},
      {{file("sub\\a.jar", true)}, std::nullopt},
      {{file(std::string("a\0.jar", 6), true)}, std::nullopt},
      {{file("a.JAR", true)}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto picked = mods::jar_file(c.files);
    EXPECT_EQ(picked ? std::optional(picked->filename) : std::nullopt, c.picked)
        << (c.files.empty() ? "" : c.files.front().filename);
  }
}

TEST_F(PerformanceModInstall, OnlyFilesTheCatalogueVouchesForAreUsed) {
  fs::create_directories(mods);
  server.route("GET", "/files/x.jar", Reply::text("not the jar the catalogue means"));
  // The size of 31 is the true length of the served text, so in the mismatch case below the hash
  // is what differs.
  auto version_file = [&](std::string url, std::optional<std::string> sha1) {
    dori_core::modrinth::VersionFile f;
    f.url = std::move(url);
    f.filename = "x.jar";
    f.primary = true;
    f.size = 31;
    if (sha1) f.hashes = dori_core::modrinth::FileHashes{sha1, std::nullopt};
    return f;
  };
  const std::string good_sha1 = dori_core::download::sha1_hex("not the jar the catalogue means");

  // The first has no sha1 to check against; the other two have the right hash but a scheme that is
  // not accepted. Such files are passed over as an empty success before any request goes out.
  for (const auto& unusable : {version_file(server.url("/files/x.jar"), std::nullopt),
                               version_file("file:///etc/passwd", good_sha1),
                               version_file("ftp://127.0.0.1/x.jar", good_sha1)}) {
    auto cached = mods::cache_version_file(env, "x", {unusable});
    ASSERT_TRUE(cached) << cached.error().full();
    EXPECT_FALSE(*cached) << unusable.url;
  }
  EXPECT_EQ(server.count("GET", "/files/x.jar"), 0u);

  // Forty letters have the form of a sha1, so the file is downloaded and fails on comparison.
  // Nothing may remain in the cache, where a later call would find it.
  auto wrong = mods::cache_version_file(env, "x", {version_file(server.url("/files/x.jar"), std::string(40, 'a'))});
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().full().find("Checksum mismatch"), std::string::npos);
  EXPECT_FALSE(fs::exists(env.game_data_dir / "gamedata/libraries/modrinth/x/x.jar"));

  auto right = mods::cache_version_file(env, "x", {version_file(server.url("/files/x.jar"), good_sha1)});
  ASSERT_TRUE(right) << right.error().full();
  EXPECT_EQ(**right, env.game_data_dir / "gamedata/libraries/modrinth/x/x.jar");
}

TEST_F(PerformanceModInstall, CatalogueAndDownloadFailuresAreReturned) {
  server.route("GET", "/v2/project/sodium/version", Reply::json(R"({"error":"boom"})", 500));
  auto failed = install("sodium", "sodium");
  EXPECT_FALSE(failed);

  publish("lithium", "lithium", {{.version = "1.0.0"}});
  // Swaps the served bytes after publish has put the real jar's size and hash in the listing, so
  // the listing is valid and the download is not.
  server.route("GET", "/files/lithium/" + file_name("lithium", 0), Reply::text("tampered"));
  auto tampered = install("lithium", "lithium");
  ASSERT_FALSE(tampered);
  EXPECT_TRUE(mods_files().empty()) << "a file that fails its check never reaches the mods folder";
  EXPECT_FALSE(ids.contains("lithium"));
}

TEST_F(PerformanceModInstall, CopyReplacesALinkInsteadOfWritingThroughIt) {
  fs::create_directories(mods);
  write_file(root / "outside.txt", "keep");
  write_file(root / "cached.jar", "jar bytes");
  // Writing to a.jar in place would follow this link and overwrite outside.txt. The copy has to
  // replace the directory entry itself.
  fs::create_symlink(root / "outside.txt", mods / "a.jar");
  auto copied = mods::copy_into_mods(root / "cached.jar", mods, "a.jar");
  ASSERT_TRUE(copied) << copied.error().full();
  // The result is the number of bytes copied, and "jar bytes" has 9.
  EXPECT_EQ(*copied, 9u);
  EXPECT_FALSE(fs::is_symlink(mods / "a.jar"));
  EXPECT_EQ(read_file(mods / "a.jar"), "jar bytes");
  EXPECT_EQ(read_file(root / "outside.txt"), "keep");
  EXPECT_FALSE(mods::copy_into_mods(root / "missing.jar", mods, "b.jar"));
}

TEST_F(PerformanceModInstall, ModIdsReadIdsAndProvidesOfJars) {
  // The number among the provided names is skipped, and the names on both sides of it still count.
  put_jar("a.jar", "alpha", "1", {{"provides", Json::array({"beta", 3, "gamma"})}});
  put_jar("b.jar.disabled", "delta", "1");
  put_jar("c.zip", "zip", "1");
  // This jar and the two after it add no ids and must not end the scan: one is no archive, one has
  // an array at the top of its metadata, one has a number as id and a string where a list belongs.
  write_file(mods / "broken.jar", "not a zip");
  dori::testsupport::write_zip(mods / "array.jar", {{"fabric.mod.json", "[1]"}});
  dori::testsupport::write_zip(mods / "numeric.jar", {{"fabric.mod.json", R"({"id": 5, "provides": "x"})"}});
  // The game's links and FIFOs: never read through, never waited for.
  const fs::path secret = put_jar("secret.jar", "secret", "1");
  // put_jar writes into the mods folder only, so the jar is built there and then moved out, which
  // leaves the link with a readable jar outside to point at.
  fs::rename(secret, root / "secret.jar");
  fs::create_symlink(root / "secret.jar", mods / "link.jar");
  ASSERT_EQ(::mkfifo((mods / "pipe.jar").c_str(), 0600), 0);
  EXPECT_EQ(mods::mod_ids(mods, false), (mods::ModIdSet{"alpha", "beta", "gamma"}));
  EXPECT_EQ(mods::mod_ids(mods, true), (mods::ModIdSet{"alpha", "beta", "gamma", "delta"}));
  EXPECT_TRUE(mods::mod_ids(root / "missing", true).empty());
}

TEST_F(PerformanceModInstall, RemoveModFileTakesBothFormsAndStaysInTheFolder) {
  fs::create_directories(mods);
  write_file(mods / "a.jar", "1");
  write_file(mods / "a.jar.disabled", "2");
  write_file(mods / "b.jar.disabled", "3");
  write_file(root / "data" / "victim.jar", "4");
  // The plain name removes both the enabled and the switched-off form, and b.jar works when only
  // the switched-off form exists. A missing file is no error, and names that lead out of the
  // folder are ignored.
  mods::remove_mod_file(mods, "a.jar");
  mods::remove_mod_file(mods, "b.jar");
  mods::remove_mod_file(mods, "missing.jar");
  mods::remove_mod_file(mods, "../../../victim.jar");
  mods::remove_mod_file(mods, "..");
  EXPECT_TRUE(mods_files().empty());
  EXPECT_TRUE(fs::exists(root / "data" / "victim.jar"));
}

}  // namespace
