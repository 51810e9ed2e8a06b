/*
 * Checks that a profile's mods folder ends up with the right loader API jar, using a loopback
 * server for both the Maven repository and the catalogue. For a modern row, ensure() looks for a
 * build in the Maven metadata, then the catalogue, then the local cache, and the jar goes through
 * the cache into the mods folder while older copies are cleared. A legacy row takes its build from
 * the catalogue, with the cache as fallback. The tests set up routes and files, call ensure() and
 * compare the mods folder, the cache and sometimes the requests.
 */
#include "dori/core/mods/loader_api.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;
using dori_core::Json;

TEST(ApiVersionNumbers, NumbersBeforeTheBuildSuffix) {
  struct Case {
    const char* text;
    std::vector<std::uint64_t> numbers;
  };
  // Everything from the first "+" on is cut off, the rest is split at the dots, and each piece
  // gives its leading digits or 0 if it has none. "1.2-beta.3" splits into 1, "2-beta" and 3,
  // hence {1, 2, 3}; "-3.+4" leaves "-3" and an empty piece, hence {0, 0}. A number too large for
  // 64 bits becomes 0, while the largest one that fits, 18446744073709551615, is kept.
  const Case cases[] = {
      {"0.119.4+1.21.4", {0, 119, 4}},
      {"1.2-beta.3", {1, 2, 3}},
      {"", {0}},
      {"a.5", {0, 5}},
      {"1..2", {1, 0, 2}},
      {"-3.+4", {0, 0}},
      {"99999999999999999999.1", {0, 1}},
      {"18446744073709551615.007", {18446744073709551615ull, 7}},
      {"+1.21.4", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mods::api_version_numbers(c.text), c.numbers);
  }
}

TEST(NewerApiVersion, OnlyBuildsForTheGameVersionCompeteByNumber) {
  struct Case {
    const char* current;
    const char* candidate;
    const char* mc;
    const char* newer;
  };
  const Case cases[] = {
      {"0.119.9+1.21.4", "0.119.10+1.21.4", "1.21.4", "0.119.10+1.21.4"},
      {"0.119.10+1.21.4", "0.119.9+1.21.4", "1.21.4", "0.119.10+1.21.4"},
      {"0.119.4+1.21.4", "0.999.0+1.21.40", "1.21.4", "0.119.4+1.21.4"},
      {"0.119.4+1.21.4", "0.999.0+1.21.5", "1.21.4", "0.119.4+1.21.4"},
      {"0.119.4+1.21.4", "0.999.0-1.21.4", "1.21.4", "0.119.4+1.21.4"},
      {"0.119.4+1.21.4", "1.21.4", "1.21.4", "0.119.4+1.21.4"},
      {"0.119.4+1.21.4", "0.119.4.1+1.21.4", "1.21.4", "0.119.4.1+1.21.4"},
      {"0.119.4+1.21.4", "0.119.4.0+1.21.4", "1.21.4", "0.119.4+1.21.4"},
      // The text that starts a search is never checked for the suffix.
      {"0.5", "0.4+1.21.4", "1.21.4", "0.5"},
      {"0.5", "0.6+1.21.4", "1.21.4", "0.6+1.21.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " / " + c.candidate);
    EXPECT_EQ(mods::newer_api_version(c.current, c.candidate, c.mc), c.newer);
  }
}

// The Fabric Maven repository and the catalogue on the loopback server, a
// temporary data folder and a profile's mods folder. The version memo lives
// for the whole test program, so each modern test uses a game version of its
// own, and none the launch preparation tests use.
class LoaderApi : public testing::Test {
 protected:
  static constexpr const char* kMavenDir = "/maven/net/fabricmc/fabric-api/fabric-api/";

  // Endpoints are shared by the whole process. Starting from a copy of the saved ones changes just
  // the two addresses that should lead to the loopback server.
  LoaderApi() {
    auto e = saved_;
    e.modrinth_api = server_.base_url();
    e.fabric_maven = server_.url("/maven");
    dori_core::endpoints::install(e);
    env_.launcher_version = "2.4.0";
    env_.data_dir = home_.data_dir();
    env_.game_data_dir = home_.data_dir();
  }
  // The body runs before the members are destroyed, so the endpoints stop pointing at the server
  // while it still exists.
  ~LoaderApi() override { dori_core::endpoints::install(saved_); }

  // Legacy rows pass an empty api, as their build comes from the catalogue or the cache and not
  // from a built-in version.
  static dori_core::launch::SupportedVersion row(const std::string& mc, const std::string& api, bool legacy = false) {
    dori_core::launch::SupportedVersion r;
    r.mc_version = mc;
    r.api_version = api;
    r.legacy = legacy;
    return r;
  }

  dori::Status ensure(const dori_core::launch::SupportedVersion& r) { return mods::ensure_loader_api(env_, mods_, r); }

  // Tests call this again to change the reply, either to show that nobody asks for it any more or
  // to serve the next case's build.
  void serve_metadata(const std::vector<std::string>& versions) {
    std::string xml = "<?xml version=\"1.0\"?>\n<metadata><groupId>net.fabricmc.fabric-api</groupId><versioning>\n";
    for (const auto& v : versions) xml += "<version>" + v + "</version>\n";
    xml += "</versioning></metadata>\n";
    server_.route("GET", std::string(kMavenDir) + "maven-metadata.xml", Reply::text(xml));
  }
  // The jar and the checksum published beside it.
  void serve_maven_jar(const std::string& version, const std::string& body) {
    const std::string path = std::string(kMavenDir) + version + "/fabric-api-" + version + ".jar";
    server_.route("GET", path, Reply::text(body));
    server_.route("GET", path + ".sha1", Reply::text(dori_core::download::sha1_hex(body)));
  }
  // The version memo cannot be seen from outside, so this count is what tells a remembered choice
  // from a new lookup.
  std::size_t metadata_requests() const {
    return server_.count("GET", std::string(kMavenDir) + "maven-metadata.xml");
  }

  // One catalogue version with files of (name, body); the first is primary
  // unless `primary` is false. A file body is served under /cdn/.
  Json catalogue_version(const std::string& number, const std::vector<std::pair<std::string, std::string>>& files,
                         bool primary = true, const std::string& loader = "fabric") {
    Json list = Json::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto& [name, body] = files[i];
      // The counter gives each file an address of its own, so files with the same name in
      // different versions do not replace each other.
      const std::string route = "/cdn/" + std::to_string(cdn_++) + "/" + name;
      server_.route("GET", route, Reply::text(body));
      // Checksum and size are taken from the served body, so an entry is valid as returned, and
      // tests that need a bad one change the returned JSON.
      list.push_back({{"url", server_.url(route)},
                      {"filename", name},
                      {"hashes", {{"sha1", dori_core::download::sha1_hex(body)}}},
                      {"primary", primary && i == 0},
                      {"size", body.size()}});
    }
    return {{"id", "v" + number}, {"project_id", "p"}, {"version_number", number}, {"loaders", {loader}},
            {"files", list}};
  }
  void serve_catalogue(const std::string& project, const Json& versions) {
    server_.route("GET", "/v2/project/" + project + "/version", Reply::json(versions.dump()));
  }

  // The cache repeats the Maven layout, with one folder per build that holds that build's jar.
  fs::path fabric_cache(const std::string& version) const {
    return home_.data_dir() / "gamedata/libraries/net/fabricmc/fabric-api/fabric-api" / version /
           ("fabric-api-" + version + ".jar");
  }
  // This cache is divided by game version and not by build, so one folder can hold several builds.
  fs::path osl_cache(const std::string& mc) const { return home_.data_dir() / "gamedata/libraries/modrinth/osl" / mc; }

  // Lists folders as well as files, which lets a test see that a folder with a jar's name was left
  // in place.
  std::vector<std::string> mods_listing() const {
    std::vector<std::string> out;
    for (const auto& e : mods::list_folder(mods_)) out.push_back(e.name);
    return out;
  }

  // Filled in before the constructor's body installs the test endpoints, so it holds the ones to
  // go back to.
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
  dori::testsupport::FixtureServer server_;
  TempHome home_;
  TempDir profile_;
  // Built from profile_, so it has to be declared after it. The folder does not exist yet when a
  // test starts.
  fs::path mods_ = profile_ / "mods";
  dori_core::Env env_;
  int cdn_ = 0;
};

TEST_F(LoaderApi, MavenMetadataPicksTheNewestBuildForTheGameVersionOnce) {
  // For 1.99.4, 0.119.5 beats the built-in 0.119.4. The builds 0.120.0 and 0.119.40 have higher
  // numbers but belong to 1.99.5 and 1.99.40. Only the jar of 0.119.5 is served, so a wrong choice
  // would find nothing to download there.
  serve_metadata({"0.119.4+1.99.4", "0.119.5+1.99.4", "0.120.0+1.99.5", "0.119.40+1.99.40"});
  serve_maven_jar("0.119.5+1.99.4", "fabric api 0.119.5");
  // Of these four, the older API jar and the legacy one are cleared. The text file shares the
  // name's beginning but is no jar, and sodium.jar is unrelated, so both stay.
  write_file(mods_ / "fabric-api-0.100.0+1.99.4.jar", "old");
  write_file(mods_ / "legacy-fabric-api-1.9.4.jar", "legacy");
  write_file(mods_ / "fabric-api-notes.txt", "notes");
  write_file(mods_ / "sodium.jar", "sodium");

  ASSERT_TRUE(ensure(row("1.99.4", "0.119.4+1.99.4")).ok());
  EXPECT_EQ(mods_listing(),
            (std::vector<std::string>{"fabric-api-0.119.5+1.99.4.jar", "fabric-api-notes.txt", "sodium.jar"}));
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.119.5+1.99.4.jar"), "fabric api 0.119.5");
  EXPECT_EQ(read_file(fabric_cache("0.119.5+1.99.4")), "fabric api 0.119.5");
  EXPECT_EQ(metadata_requests(), 1u);

  // The second call asks no one and leaves the up-to-date copy alone.
  struct stat before{};
  ASSERT_EQ(::stat((mods_ / "fabric-api-0.119.5+1.99.4.jar").c_str(), &before), 0);
  // A lookup would now find a newer build, so an unchanged folder shows that the choice was
  // remembered.
  serve_metadata({"0.130.0+1.99.4"});
  ASSERT_TRUE(ensure(row("1.99.4", "0.119.4+1.99.4")).ok());
  EXPECT_EQ(metadata_requests(), 1u);
  struct stat after{};
  ASSERT_EQ(::stat((mods_ / "fabric-api-0.119.5+1.99.4.jar").c_str(), &after), 0);
  // The same inode means that the file was not replaced by a new one, not even by one with equal
  // bytes.
  EXPECT_EQ(before.st_ino, after.st_ino);

  // A copy of the chosen size is kept; one of another size is copied again.
  write_file(mods_ / "fabric-api-0.119.5+1.99.4.jar", "fabric api 0.119.X");
  // The changed text has the same 18 bytes as the real one, which shows that the copy in the mods
  // folder is compared by size and not by content. "short" has 5 bytes and is replaced from the
  // cache.
  ASSERT_TRUE(ensure(row("1.99.4", "0.119.4+1.99.4")).ok());
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.119.5+1.99.4.jar"), "fabric api 0.119.X");
  write_file(mods_ / "fabric-api-0.119.5+1.99.4.jar", "short");
  ASSERT_TRUE(ensure(row("1.99.4", "0.119.4+1.99.4")).ok());
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.119.5+1.99.4.jar"), "fabric api 0.119.5");
}

TEST_F(LoaderApi, OlderMavenBuildsLeaveTheBuiltInVersion) {
  // The best build for 1.20.1 here is 0.92.0, below the built-in 0.92.2, and 0.95.0 is for another
  // game version. The search starts from the built-in version, so that one stays.
  serve_metadata({"0.91.0+1.20.1", "0.92.0+1.20.1", "0.95.0+1.20.2"});
  serve_maven_jar("0.92.2+1.20.1", "built in");
  ASSERT_TRUE(ensure(row("1.20.1", "0.92.2+1.20.1")).ok());
  EXPECT_EQ(mods_listing(), std::vector<std::string>{"fabric-api-0.92.2+1.20.1.jar"});
}

TEST_F(LoaderApi, BuildNamesThatAreNotPlainNamesArePassedOver) {
  // The first two end in the right game version and begin with 9, so by number they would beat
  // 0.87.0. The build's name becomes part of addresses and cache paths, so names with a slash or
  // backslash must drop out before the comparison.
  serve_metadata({"9/../../../../escape+1.19.4", "9\\x+1.19.4", "0.87.0+1.19.4"});
  serve_maven_jar("0.87.0+1.19.4", "plain");
  ASSERT_TRUE(ensure(row("1.19.4", "0.86.0+1.19.4")).ok());
  EXPECT_EQ(mods_listing(), std::vector<std::string>{"fabric-api-0.87.0+1.19.4.jar"});
  // Looks through all requests, so even an attempt to fetch the odd name would show.
  for (const auto& request : server_.requests()) EXPECT_EQ(request.path.find("escape"), std::string::npos);
  EXPECT_FALSE(fs::exists(home_.data_dir() / "gamedata/libraries/net/fabricmc/escape+1.19.4"));
}

TEST_F(LoaderApi, ANewerBuildSomeoneElsePutThereIsKept) {
  serve_metadata({"0.120.0+1.21.5"});
  serve_maven_jar("0.120.0+1.21.5", "chosen");
  write_file(mods_ / "fabric-api-0.200.0+1.21.5.jar", "newer");
  write_file(mods_ / "fabric-api-0.100.0+1.21.5.jar", "older");
  // The jar 0.200.0 is newer than the chosen 0.120.0, so nothing is put in, and the old 0.100.0 is
  // not cleared either.
  ASSERT_TRUE(ensure(row("1.21.5", "0.119.0+1.21.5")).ok());
  EXPECT_EQ(mods_listing(),
            (std::vector<std::string>{"fabric-api-0.100.0+1.21.5.jar", "fabric-api-0.200.0+1.21.5.jar"}));

  // A folder with a newer name is no copy: the chosen jar goes in beside it.
  fs::remove(mods_ / "fabric-api-0.200.0+1.21.5.jar");
  fs::create_directories(mods_ / "fabric-api-0.300.0+1.21.5.jar");
  // This time the chosen jar goes in and 0.100.0 is cleared, while the folder stays.
  ASSERT_TRUE(ensure(row("1.21.5", "0.119.0+1.21.5")).ok());
  EXPECT_EQ(mods_listing(),
            (std::vector<std::string>{"fabric-api-0.120.0+1.21.5.jar", "fabric-api-0.300.0+1.21.5.jar"}));
}

TEST_F(LoaderApi, OldCopiesThatAreLinksGoWithoutTouchingTheirTargets) {
  TempDir outside;
  write_file(outside / "someone.jar", "someone's file");
  // Ten bytes, as many as the served jar. A size check that followed the link would take the link
  // for an up-to-date copy.
  write_file(outside / "same-size.jar", "0123456789");
  serve_metadata({"0.90.0+1.20.4"});
  serve_maven_jar("0.90.0+1.20.4", "abcdefghij");
  fs::create_directories(mods_);
  fs::create_symlink(outside / "someone.jar", mods_ / "fabric-api-0.1.0+1.20.4.jar");
  // The target name as a link to a file of the same size is replaced.
  fs::create_symlink(outside / "same-size.jar", mods_ / "fabric-api-0.90.0+1.20.4.jar");

  ASSERT_TRUE(ensure(row("1.20.4", "0.89.0+1.20.4")).ok());
  EXPECT_EQ(mods_listing(), std::vector<std::string>{"fabric-api-0.90.0+1.20.4.jar"});
  // symlink_status looks at the name itself, whereas is_regular_file on the path alone would also
  // accept a link to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mods_ / "fabric-api-0.90.0+1.20.4.jar")));
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.90.0+1.20.4.jar"), "abcdefghij");
  EXPECT_EQ(read_file(outside / "someone.jar"), "someone's file");
  EXPECT_EQ(read_file(outside / "same-size.jar"), "0123456789");
}

TEST_F(LoaderApi, WithoutMavenMetadataTheCatalogueChoosesAndServesTheJar) {
  Json versions = Json::array();
  versions.push_back(catalogue_version("0.110.0+1.21.3", {{"fabric-api-0.110.0+1.21.3.jar", "one ten"}}));
  // Neither file is primary here, so the first one is taken, although it is called sources.jar. It
  // is stored under the name built from the version, not under the catalogue's file name.
  versions.push_back(catalogue_version("0.111.0+1.21.3", {{"sources.jar", "sources"},
                                                         {"fabric-api-0.111.0+1.21.3.jar", "one eleven"}},
                                       /*primary=*/false));
  Json unnumbered = catalogue_version("0.999.0+1.21.3", {{"x.jar", "x"}});
  // Without its number this entry cannot be compared; if it could, 0.999.0 would win.
  unnumbered.erase("version_number");
  versions.push_back(unnumbered);
  serve_catalogue("fabric-api", versions);
  // The Maven repository has neither the metadata nor the jar: the catalogue's
  // first file of the version goes in, checked by its SHA-1.
  ASSERT_TRUE(ensure(row("1.21.3", "0.100.0+1.21.3")).ok());
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.111.0+1.21.3.jar"), "sources");
  EXPECT_EQ(read_file(fabric_cache("0.111.0+1.21.3")), "sources");
}

TEST_F(LoaderApi, WithoutNetworkTheNewestCachedBuildIsUsed) {
  // The built-in version is 0.115.0, so 0.116.0 replaces it and 0.114.0 does not. The folder for
  // 0.200.0 has the highest number but does not count without its jar.
  write_file(fabric_cache("0.116.0+1.21.1"), "cached 116");
  write_file(fabric_cache("0.114.0+1.21.1"), "cached 114");
  fs::create_directories(fabric_cache("0.200.0+1.21.1").parent_path());  // no jar inside
  server_.stop();
  ASSERT_TRUE(ensure(row("1.21.1", "0.115.0+1.21.1")).ok());
  EXPECT_EQ(mods_listing(), std::vector<std::string>{"fabric-api-0.116.0+1.21.1.jar"});
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.116.0+1.21.1.jar"), "cached 116");
}

TEST_F(LoaderApi, CatalogueWithNothingNewerFallsBackToTheCache) {
  // The catalogue does answer, but its 0.90.0 is below the built-in 0.101.0. The cached 0.102.0 is
  // above it and is used.
  serve_catalogue("fabric-api", Json::array({catalogue_version("0.90.0+1.21.2", {{"f.jar", "f"}})}));
  write_file(fabric_cache("0.102.0+1.21.2"), "cached 102");
  ASSERT_TRUE(ensure(row("1.21.2", "0.101.0+1.21.2")).ok());
  EXPECT_EQ(read_file(mods_ / "fabric-api-0.102.0+1.21.2.jar"), "cached 102");
}

TEST_F(LoaderApi, DownloadsAreCheckedAndTheMavenFailureIsReported) {
  enum class Maven { Missing, Tampered };
  // None is a catalogue that answers with an empty list. The three variants after Good each spoil
  // one field of an otherwise valid entry.
  enum class Catalogue { None, Good, WrongSha1, NoSha1, FileAddress };
  struct Case {
    const char* mc;
    Maven maven;
    Catalogue catalogue;
  };
  // Each row has a game version of its own, because the memo would otherwise hand a later row the
  // build chosen for an earlier one. Only the last row has a source whose bytes match their
  // checksum, and it shows that a bad Maven jar still lets the catalogue deliver.
  const Case cases[] = {
      {"1.20.2", Maven::Tampered, Catalogue::None},
      {"1.20.3", Maven::Missing, Catalogue::WrongSha1},
      {"1.20.7", Maven::Missing, Catalogue::NoSha1},
      {"1.20.5", Maven::Missing, Catalogue::FileAddress},
      {"1.20.6", Maven::Tampered, Catalogue::WrongSha1},
      {"1.19.2", Maven::Tampered, Catalogue::Good},
  };
  TempDir outside;
  write_file(outside / "secret.jar", "catalogue jar");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mc);
    const std::string build = std::string("0.50.0+") + c.mc;
    const std::string jar_path = std::string(kMavenDir) + build + "/fabric-api-" + build + ".jar";
    // The build is 0.50.0 and the built-in version 0.40.0, so the metadata's build is the one
    // chosen in each row.
    serve_metadata({build});
    if (c.maven == Maven::Tampered) {
      server_.route("GET", jar_path, Reply::text("tampered"));
      // The published checksum belongs to other text than the served body, so the download arrives
      // but fails its check.
      server_.route("GET", jar_path + ".sha1", Reply::text(dori_core::download::sha1_hex("original")));
    }
    Json version = catalogue_version(build, {{"fabric-api-" + build + ".jar", "catalogue jar"}});
    if (c.catalogue == Catalogue::WrongSha1) version["files"][0]["hashes"]["sha1"] = dori_core::download::sha1_hex("x");
    if (c.catalogue == Catalogue::NoSha1) version["files"][0]["hashes"] = {{"sha512", "00"}};
    if (c.catalogue == Catalogue::FileAddress) version["files"][0]["url"] = "file://" + (outside / "secret.jar").string();
    serve_catalogue("fabric-api", c.catalogue == Catalogue::None ? Json::array() : Json::array({version}));

    auto st = ensure(row(c.mc, "0.40.0+" + std::string(c.mc)));
    const fs::path placed = mods_ / ("fabric-api-" + build + ".jar");
    if (c.catalogue == Catalogue::Good) {
      ASSERT_TRUE(st.ok()) << st.error().full();
      EXPECT_EQ(read_file(placed), "catalogue jar");
      continue;
    }
    ASSERT_FALSE(st.ok());
    // When both sources fail, the error names the Maven address, also in the rows where the
    // catalogue's file was the one refused last.
    EXPECT_NE(st.error().full().find(jar_path), std::string::npos) << st.error().full();
    // Refused bytes must not stay in the cache either, since jars found there are used when the
    // network gives nothing.
    EXPECT_FALSE(fs::exists(fabric_cache(build)));
    EXPECT_FALSE(fs::exists(placed));
  }
}

TEST_F(LoaderApi, LegacyProfilesGetTheCataloguesOslBuild) {
  Json versions = Json::array();
  // The builds are listed from the newest down, and the first three drop out in turn: a file name
  // with a slash, a file that is no jar, and an entry without hashes. That leaves 0.16.3, whose
  // primary file is the jar and not the sources.
  versions.push_back(catalogue_version("0.17.0", {{"sub/osl-0.17.0.jar", "escape"}}, true, "ornithe"));
  versions.push_back(catalogue_version("0.16.9", {{"osl-0.16.9.zip", "zip"}}, true, "ornithe"));
  // A build the catalogue gives no SHA-1 for is never used.
  Json unchecked = catalogue_version("0.16.5", {{"osl-0.16.5.jar", "unchecked"}}, true, "ornithe");
  unchecked["files"][0].erase("hashes");
  versions.push_back(unchecked);
  versions.push_back(catalogue_version("0.16.3", {{"osl-0.16.3.jar", "osl 0.16.3"}, {"osl-sources.jar", "s"}}, true,
                                       "ornithe"));
  serve_catalogue("osl", versions);
  TempDir outside;
  write_file(outside / "kept.jar", "someone's file");
  // The cleanup covers a switched-off legacy API jar, older builds under both of the library's
  // names, and the link among them. The text file stays.
  write_file(mods_ / "legacy-fabric-api-1.9.4.jar.disabled", "legacy");
  write_file(mods_ / "osl-0.15.jar", "old osl");
  write_file(mods_ / "ornithe-standard-libraries-0.1.jar", "older osl");
  write_file(mods_ / "osl-notes.txt", "notes");
  fs::create_symlink(outside / "kept.jar", mods_ / "osl-0.14.jar");

  ASSERT_TRUE(ensure(row("1.8.9", "", true)).ok());
  EXPECT_EQ(mods_listing(), (std::vector<std::string>{"osl-0.16.3.jar", "osl-notes.txt"}));
  EXPECT_EQ(read_file(mods_ / "osl-0.16.3.jar"), "osl 0.16.3");
  EXPECT_EQ(read_file(osl_cache("1.8.9") / "osl-0.16.3.jar"), "osl 0.16.3");
  EXPECT_FALSE(fs::exists(osl_cache("1.8.9") / "osl-0.16.5.jar"));
  EXPECT_EQ(read_file(outside / "kept.jar"), "someone's file");
  EXPECT_FALSE(fs::exists(osl_cache("1.8.9") / "sub"));
  EXPECT_FALSE(fs::exists(osl_cache("1.8.9").parent_path() / "osl-0.17.0.jar"));
}

TEST_F(LoaderApi, LegacyProfilesWithoutTheCatalogue) {
  // No catalogue reply: the last jar of the cache in sorted order.
  write_file(osl_cache("1.8.9") / "osl-0.15.jar", "osl 0.15");
  write_file(osl_cache("1.8.9") / "osl-0.16.jar", "osl 0.16");
  write_file(osl_cache("1.8.9") / "readme.txt", "text");
  // readme.txt sorts after both jars, so other files have to be left out before the last name is
  // taken.
  ASSERT_TRUE(ensure(row("1.8.9", "", true)).ok());
  EXPECT_EQ(mods_listing(), std::vector<std::string>{"osl-0.16.jar"});
  EXPECT_EQ(read_file(mods_ / "osl-0.16.jar"), "osl 0.16");

  // And with nothing cached, the catalogue's failure.
  auto st = ensure(row("1.9.4", "", true));
  // The cache is kept per game version, so the jars cached for 1.8.9 do not stand in for 1.9.4.
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().full().find("Modrinth couldn't find it."), std::string::npos) << st.error().full();
}

TEST_F(LoaderApi, LegacyCatalogueFailures) {
  struct Case {
    const char* name;
    Json files;  // the one version's files, as the catalogue lists them
    // Null where the case only has to fail and the text of the error is not compared.
    const char* failure;
  };
  const std::string bad_sha1 = dori_core::download::sha1_hex("other");
  const Case cases[] = {
      {"only names with a slash", Json::array({{{"url", server_.url("/x")}, {"filename", "a/osl.jar"}}}),
       "No Ornithe Standard Libraries build for Minecraft 1.8.9"},
      {"only names with a backslash", Json::array({{{"url", server_.url("/x")}, {"filename", "..\\osl.jar"}}}),
       "No Ornithe Standard Libraries build for Minecraft 1.8.9"},
      {"no files", Json::array(), "No Ornithe Standard Libraries build for Minecraft 1.8.9"},
      {"wrong checksum",
       Json::array({{{"url", server_.url("/osl.jar")}, {"filename", "osl-1.jar"}, {"hashes", {{"sha1", bad_sha1}}}}}),
       nullptr},
      {"no checksum", Json::array({{{"url", server_.url("/osl.jar")}, {"filename", "osl-1.jar"}}}),
       "No Ornithe Standard Libraries build for Minecraft 1.8.9"},
      {"empty checksum",
       Json::array({{{"url", server_.url("/osl.jar")}, {"filename", "osl-1.jar"}, {"hashes", {{"sha1", ""}}}}}),
       "No Ornithe Standard Libraries build for Minecraft 1.8.9"},
      {"not an http address", Json::array({{{"url", "ftp://127.0.0.1/osl.jar"}, {"filename", "osl-1.jar"}}}), nullptr},
  };
  // The address works, so the rows without a usable checksum are refused for that reason and not
  // because nothing can be downloaded.
  server_.route("GET", "/osl.jar", Reply::text("osl"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve_catalogue("osl", Json::array({{{"id", "a"}, {"project_id", "p"}, {"files", c.files}}}));
    auto st = ensure(row("1.8.9", "", true));
    ASSERT_FALSE(st.ok());
    if (c.failure) {
      EXPECT_EQ(st.error().text(), c.failure);
    }
    // No case may leave anything in the mods folder or the cache, where a later start could pick
    // it up.
    EXPECT_TRUE(mods_listing().empty());
    EXPECT_FALSE(fs::exists(osl_cache("1.8.9") / "osl-1.jar"));
  }
}

TEST_F(LoaderApi, AModsFolderThatCannotBeMadeFails) {
  write_file(mods_, "a file where the folder belongs");
  // One legacy and one modern row, so both ways through ensure() have to fail when a file has the
  // folder's name.
  EXPECT_FALSE(ensure(row("1.8.9", "", true)).ok());
  EXPECT_FALSE(ensure(row("1.16.5", "0.42.0+1.16")).ok());
}

}  // namespace

namespace {

TEST_F(LoaderApi, CatalogueFileIntoAnOpenedFolderIsCheckedBeforeItReplacesTheName) {
  fs::create_directories(mods_);
  write_file(mods_ / "fabric-api-1.jar", "old");
  const Json good = catalogue_version("1", {{"fabric-api-1.jar", "new jar"}});
  // Turns the catalogue's JSON into the struct that the download function takes. The hashes are
  // optional there, so they are created before the SHA-1 is set.
  const auto file_of = [](const Json& version) {
    dori_core::modrinth::VersionFile f;
    f.url = version["files"][0]["url"];
    f.filename = version["files"][0]["filename"];
    f.size = version["files"][0]["size"];
    f.hashes = dori_core::modrinth::FileHashes{};
    f.hashes->sha1 = version["files"][0]["hashes"]["sha1"].get<std::string>();
    return f;
  };
  auto folder = dori_core::folder_io::open(mods_);
  ASSERT_TRUE(folder);
  struct Case {
    const char* what;
    std::function<void(dori_core::modrinth::VersionFile&)> change;
    std::string name;
  };
  // Each row spoils one thing about a file that the end of the test shows to be accepted, so the
  // refusal comes from that one thing. The last row leaves the file alone and passes a name that
  // leads out of the folder.
  const Case refused[] = {
      {"wrong bytes", [](auto& f) { f.hashes->sha1 = dori_core::download::sha1_hex("other"); }, "fabric-api-1.jar"},
      {"no size", [](auto& f) { f.size = 0; }, "fabric-api-1.jar"},
      {"no SHA-1", [](auto& f) { f.hashes.reset(); }, "fabric-api-1.jar"},
      {"a path for a name", [](auto&) {}, "../x.jar"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // A new copy for each row, so that changes do not add up.
    auto f = file_of(good);
    c.change(f);
    EXPECT_FALSE(mods::download_catalogue_file_at(env_, f, folder->get(), c.name));
    // A partial or refused download must not remain under a temporary name, and the old jar has to
    // keep its text, so the check comes before the replacement.
    EXPECT_EQ(mods_listing(), std::vector<std::string>{"fabric-api-1.jar"}) << "nothing new in the folder";
    EXPECT_EQ(read_file(mods_ / "fabric-api-1.jar"), "old");
  }
  // The name is still taken by the old jar, so this also shows that a good file replaces what is
  // there.
  ASSERT_TRUE(mods::download_catalogue_file_at(env_, file_of(good), folder->get(), "fabric-api-1.jar"));
  EXPECT_EQ(read_file(mods_ / "fabric-api-1.jar"), "new jar");
}

}  // namespace
