/*
 * Installs packs written on the spot, with downloads from a local fixture server, and compares the
 * profile folder, the result counts, the progress values and the requests the server saw. In a
 * ModpackInstall test, served registers a body and returns its index entry, write_pack stores such
 * entries with override members in the pack, and install runs it into profile p1. Request counts
 * matter beside the files, since they tell a file that was not fetched from one fetched and then
 * dropped. The last tests call the extraction, path and mod id helpers directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace modpack = dori_core::modpack;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;
using dori_core::Json;
using dori::testsupport::Files;
using dori::testsupport::files_under;

// The path segment after this prefix is the project id that gets compared with the recorded
// assets.
constexpr const char* kCatalogue = "https://cdn.modrinth.com/data/";

// A jar whose fabric.mod.json names `id`.
std::string jar(const std::string& id, const std::string& extra = "") {
  // `extra` changes the bytes but not the id, so two jars can share a mod id and still have
  // different checksums.
  TempDir dir;
  write_zip(dir / "j.jar", {{"fabric.mod.json", Json{{"id", id}}.dump()}, {"extra.txt", extra}});
  return read_file(dir / "j.jar");
}

// GoogleTest builds a new fixture object for each test, so home, server and progress start fresh.
// The memory of verified files is reached through a free function and not held here, so it is
// cleared both before and after a test.
class ModpackInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.data_dir = home_.path() / "data";
    fs::create_directories(mods());
  }
  void TearDown() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  fs::path profile() const { return env_.data_dir / "instances" / "p1"; }
  fs::path mods() const { return profile() / "mods"; }

  // Serves `body` at /files/{name}; the index entry that names it at `path`.
  Json served(const std::string& name, const std::string& path, const std::string& body) {
    // Hash and size come from the body, so a test that wants a mismatch edits the returned entry.
    // The sha512 text is no digest, yet such entries install: with a SHA-1 present, that one is
    // checked.
    server_.route("GET", "/files/" + name, Reply::text(body));
    return {{"path", path},
            {"hashes", {{"sha1", dori_core::download::sha1_hex(body)}, {"sha512", "ignored"}}},
            {"downloads", {server_.url("/files/" + name)}},
            {"fileSize", body.size()}};
  }
  std::size_t requests(const std::string& name) const { return server_.count("GET", "/files/" + name); }

  // The index goes in front of the given members. A null name leaves the key out instead of
  // storing an empty one. Each call writes to the same pack_, so a test can install several packs
  // in turn.
  void write_pack(const Json& files, std::vector<ZipMember> members = {}, const char* name = "Pack") {
    Json index = {{"formatVersion", 1}, {"game", "minecraft"}, {"files", files}};
    if (name) index["name"] = name;
    members.insert(members.begin(), ZipMember{"modrinth.index.json", index.dump()});
    write_zip(pack_, members);
  }

  // Values pile up in progress_ over repeated calls, so a test that installs more than once must
  // clear it before it looks at them.
  dori::Result<modpack::InstallResult> install(const modpack::Limits& limits = {}) {
    return modpack::install_mrpack(env_, "p1", pack_, [this](double f) { progress_.push_back(f); }, limits);
  }

  // Everything in the profile except the folders; no staging left behind.
  Files profile_files() const { return files_under(profile()); }

  TempDir home_;
  dori_core::Env env_;
  FixtureServer server_;
  // Initialised from home_, which must therefore stay declared above it.
  fs::path pack_ = home_ / "pack.mrpack";
  std::vector<double> progress_;
};

TEST_F(ModpackInstall, InstallsFilesAndOverridesAndReportsProgress) {
  write_pack(Json::array({served("a", "mods/a.jar", jar("a")), served("r", "resourcepacks/r.zip", "pack r"),
                          served("b", "mods/b.jar", jar("b"))}),
             {{"overrides/", ""},
              {"overrides/config/x.json", "{\"x\":1}"},
              {"overrides/mods/c.jar", jar("c")},
              {"client-overrides/options.txt", "lang:en_us"}});
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->name, "Pack");
  // Downloads count, and of the overrides only the jar.
  EXPECT_EQ(result->installed, 4u);
  EXPECT_EQ(result->skipped, 0u);
  EXPECT_EQ(profile_files(), (Files{"mods/a.jar", "mods/b.jar", "mods/c.jar", "resourcepacks/r.zip",
                                    "config/x.json", "options.txt"}));
  EXPECT_EQ(read_file(profile() / "resourcepacks/r.zip"), "pack r");
  EXPECT_EQ(read_file(profile() / "options.txt"), "lang:en_us");
  // One value for each of the three files, then a closing 1.0: 0.05, about 0.333, about 0.617,
  // 1.0. The 0.90 that the formula would give after the third file is not reported. The comparison
  // is exact, so these expressions have to round to the same doubles as the installer's.
  EXPECT_EQ(progress_, (std::vector<double>{0.05, 0.05 + 0.85 / 3, 0.05 + 0.85 * 2 / 3, 1.0}));
}

TEST_F(ModpackInstall, KeepsWhatTheProfileHasAndLeavesOutClientUnsupportedFiles) {
  write_file(mods() / "kept.jar", "the user's own");
  // A switched-off copy counts as having the file: mods/off.jar from the pack is skipped because
  // this name exists.
  write_file(mods() / "off.jar.disabled", "switched off");
  Json off_side = served("server", "mods/server.jar", jar("server"));
  off_side["env"] = {{"client", "unsupported"}, {"server", "required"}};
  // The value is compared with its case, so "UNSUPPORTED" does not exclude the file and caps.jar
  // is the one installed.
  Json capitals = served("caps", "mods/caps.jar", jar("caps"));
  capitals["env"] = {{"client", "UNSUPPORTED"}};
  // An entry without a download address is passed over without an error. It counts as neither
  // installed nor skipped, though it is one of the four files that progress is reported for.
  Json no_download = {{"path", "mods/nothing.jar"}, {"hashes", {{"sha1", "00"}}}};
  write_pack(Json::array({served("kept", "mods/kept.jar", jar("k")), served("off", "mods/off.jar", jar("o")),
                          off_side, capitals, no_download}),
             {}, nullptr);
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_FALSE(result->name);
  EXPECT_EQ(result->installed, 1u);
  EXPECT_EQ(result->skipped, 2u);
  EXPECT_EQ(read_file(mods() / "kept.jar"), "the user's own");
  EXPECT_EQ(profile_files(), (Files{"mods/kept.jar", "mods/off.jar.disabled", "mods/caps.jar"}));
  // No request for "kept" or "off" means that the look at the profile comes before the download.
  for (const char* name : {"kept", "off", "server"}) EXPECT_EQ(requests(name), 0u) << name;
  // Four selected files: the one unsupported on the client is not among them.
  EXPECT_EQ(progress_.size(), 5u);
}

TEST_F(ModpackInstall, PassesOverCatalogueProjectsAlreadyRecorded) {
  write_file(mods() / "sodium-old.jar", jar("sodium"));
  dori_core::instance::InstalledAsset record;
  record.project_id = "AANobbMI";
  record.filename = "sodium-old.jar";
  ASSERT_TRUE(dori_core::instance::write_installed_assets(env_.data_dir, "p1", dori_core::instance::ContentKind::Mod,
                                                          {record}));
  // File name and mod id both differ from the local jar, so the project id in the address is all
  // that can cause the skip.
  Json catalogue = served("x", "mods/sodium-new.jar", jar("sodium-renamed"));
  // Were the entry not skipped, the installer would ask this host and not the fixture server.
  catalogue["downloads"] = {std::string(kCatalogue) + "AANobbMI/versions/abc/sodium-new.jar"};
  // The same path on another host is no catalogue address.
  Json other_host = served("data/AANobbMI/y.jar", "mods/y.jar", jar("y"));
  write_pack(Json::array({catalogue, other_host}));
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->skipped, 1u);
  EXPECT_EQ(result->installed, 1u);
  EXPECT_EQ(profile_files(), (Files{"installed-mods.json", "mods/sodium-old.jar", "mods/y.jar"}));
}

TEST_F(ModpackInstall, ALinkTheGamePutInTheModsFolderClaimsNoModId) {
  TempDir outside;
  write_file(outside / "lithium.jar", jar("lithium"));
  fs::create_directories(mods());
  // The link's name differs from the pack's lithium.jar, so a skip could come only from reading
  // the mod id through the link.
  fs::create_symlink(outside / "lithium.jar", mods() / "lithium-old.jar");
  write_pack(Json::array({served("l", "mods/lithium.jar", jar("lithium"))}));
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->skipped, 0u) << "the linked jar is not read";
  EXPECT_EQ(result->installed, 1u);
  // Relies on write_zip giving the same bytes for the same members, since jar() builds the archive
  // anew.
  EXPECT_EQ(read_file(mods() / "lithium.jar"), jar("lithium"));
}

TEST_F(ModpackInstall, DropsSecondJarsOfAModIdAlreadyPresent) {
  write_file(mods() / "fabric-api-local.jar", jar("fabric-api"));
  ASSERT_EQ(::mkfifo((mods() / "pipe.jar").c_str(), 0600), 0);  // read without waiting
  // The id sits inside the jar, so a clash shows up only after the download. "api" meets the id of
  // the local jar, "one" takes "twin", and "two" and the override three.jar then come too late.
  // That makes 2 installed (one, four) and 3 skipped (api, two, three).
  write_pack(Json::array({served("api", "mods/fabric-api.jar", jar("fabric-api")),
                          served("one", "mods/one.jar", jar("twin", "1")),
                          served("two", "mods/two.jar", jar("twin", "2"))}),
             {{"overrides/mods/three.jar", jar("twin", "3")}, {"overrides/mods/four.jar", jar("four")}});
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->installed, 2u);
  EXPECT_EQ(result->skipped, 3u);
  EXPECT_EQ(profile_files(), (Files{"mods/fabric-api-local.jar", "mods/pipe.jar", "mods/one.jar", "mods/four.jar"}));
  EXPECT_EQ(requests("two"), 1u);  // fetched, then dropped
}

TEST_F(ModpackInstall, ClientOverridesWinAndNothingIsOverwritten) {
  write_file(profile() / "config/kept.json", "mine");
  // Leaves the index without a file for the client, so the overrides are the only work.
  Json server_only = served("s", "mods/s.jar", jar("s"));
  server_only["env"] = {{"client", "unsupported"}};
  // Both same.json entries aim at one path, and the client's must win whatever the order in the
  // archive. This does not extend to kept.json, which the profile had before the install. The
  // blank name and the folder entry leave no file behind.
  write_pack(Json::array({server_only}), {{"overrides/mods/o.jar", jar("o")},
                             {"overrides/config/same.json", "common"},
                             {"client-overrides/config/same.json", "client"},
                             {"overrides/config/kept.json", "theirs"},
                             {"overrides/   ", "blank"},
                             {"overrides/config/", ""}});
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  // Only the override jar counts; with no client file the first progress is the last.
  EXPECT_EQ(result->installed, 1u);
  EXPECT_EQ(result->skipped, 0u);
  EXPECT_EQ(read_file(profile() / "config/same.json"), "client");
  EXPECT_EQ(read_file(profile() / "config/kept.json"), "mine");
  EXPECT_EQ(profile_files(), (Files{"config/kept.json", "config/same.json", "mods/o.jar"}));
  EXPECT_EQ(progress_, std::vector<double>{1.0});
  EXPECT_EQ(requests("s"), 0u);
}

TEST_F(ModpackInstall, KeepsHostilePathsAndEntriesOut) {
  // Such index paths are dropped without an error and without being counted. From the profile
  // folder, "mods/../../up.jar" would land in instances/, one level above it.
  const std::vector<std::string> paths = {"../escape.jar", "/tmp/abs.jar", "mods\\back.jar", "C:/drive.jar",
                                          "mods//empty.jar", "./mods/dot.jar", "mods/../../up.jar", "", "mods/"};
  Json files = Json::array();
  for (std::size_t i = 0; i < paths.size(); ++i) files.push_back(served(std::to_string(i), paths[i], "x"));
  // The third value is the Unix mode, whose type bits mark an entry as FIFO, link or device. Those
  // are left out, and fine.txt, a regular file, is the only one written.
  write_pack(files, {{"overrides/../evil.txt", "evil"},
                     {"overrides/mods\\evil.jar", jar("evil")},
                     {"overrides/C:/evil.txt", "evil"},
                     {"overrides/fifo", "", S_IFIFO | 0644},
                     {"overrides/link", "/etc/passwd", S_IFLNK | 0777},
                     {"overrides/device", "", S_IFCHR | 0644},
                     {"overrides/fine.txt", "fine", S_IFREG | 0644}});
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->installed, 0u);
  EXPECT_EQ(result->skipped, 0u);
  // Looks at the whole data folder, because a path that climbs out of p1 would not show in
  // profile_files().
  EXPECT_EQ(files_under(env_.data_dir), Files{"instances/p1/fine.txt"});
  EXPECT_FALSE(fs::exists("/tmp/abs.jar"));
  // The paths are judged before any download starts.
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(ModpackInstall, NeverFollowsLinksInTheProfileOutOfIt) {
  TempDir outside;
  write_file(outside / "target.txt", "outside");
  // Two kinds of link are covered: a linked folder on the way to the file, and a link as the file
  // itself.
  fs::create_symlink(outside.path(), profile() / "config");
  fs::create_symlink(outside / "target.txt", profile() / "options.txt");
  // SetUp made mods() a real folder, and it has to go before a link can take its name. fs::remove
  // suffices as it is still empty.
  fs::remove(mods());
  fs::create_symlink(outside.path(), mods());
  write_pack(Json::array({served("a", "mods/a.jar", jar("a")), served("c", "config/c.txt", "c")}),
             {{"overrides/config/o.txt", "o"}, {"overrides/options.txt", "replaced"}});
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->installed, 0u);
  EXPECT_EQ(files_under(outside.path()), Files{"target.txt"});
  EXPECT_EQ(read_file(outside / "target.txt"), "outside");
  // The links are noticed before the download, so not even a request goes out.
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(ModpackInstall, FailsOnAFileThatCannotBeCheckedBeforeTouchingAnything) {
  struct Case {
    const char* what;
    // Keys merged over a good entry; they replace the entry's own values.
    Json change;
    std::string message;
  };
  // Empty checksum strings count as absent, and an md5 does not stand in for them.
  const std::vector<Case> cases = {
      {"neither sha1 nor sha512", {{"hashes", {{"sha1", ""}, {"sha512", ""}, {"md5", "x"}}}},
       "The modpack file mods/b.jar has no SHA-1 or SHA-512 checksum"},
      {"no hashes", {{"hashes", nullptr}}, "The modpack file mods/b.jar has no SHA-1 or SHA-512 checksum"},
      {"file address", {{"downloads", {"file:///etc/passwd"}}},
       "The modpack file mods/b.jar has a download address that is not http or https: file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json bad = served("b", "mods/b.jar", jar("b"));
    bad.update(c.change);
    // Turns the null marker into a missing key, the case meant by "no hashes".
    if (bad["hashes"].is_null()) bad.erase("hashes");
    // The good a.jar comes first, yet it must not be fetched either. This shows that the whole
    // index is checked before the first download.
    write_pack(Json::array({served("a", "mods/a.jar", jar("a")), bad}));
    auto result = install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), c.message);
    EXPECT_EQ(profile_files(), Files{});
    EXPECT_EQ(server_.requests().size(), 0u);
  }
}

// Without a SHA-1 the file is checked against its SHA-512.
TEST_F(ModpackInstall, ChecksFilesWithOnlyASha512) {
  const std::string body = jar("a");
  std::string upper = dori_core::download::sha512_hex(body);
  // An upper-case digest must match too, so the comparison may not depend on letter case. The cast
  // matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Json only_sha512 = served("a", "mods/a.jar", body);
  only_sha512["hashes"] = {{"sha512", upper}};
  Json wrong = served("b", "mods/b.jar", jar("b"));
  // The empty SHA-1 must lead on to the SHA-512 and not be compared itself, so the message names
  // the SHA-512.
  wrong["hashes"] = {{"sha1", ""}, {"sha512", dori_core::download::sha512_hex("other bytes")}};

  write_pack(Json::array({only_sha512}));
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  EXPECT_EQ(result->installed, 1u);
  EXPECT_EQ(read_file(mods() / "a.jar"), body);

  write_pack(Json::array({wrong}));
  result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Checksum mismatch downloading " + server_.url("/files/b") + " (expected " +
                                       dori_core::download::sha512_hex("other bytes") + ")");
  // a.jar is left from the first install; nothing of b.jar may remain after the mismatch.
  EXPECT_EQ(profile_files(), Files{"mods/a.jar"});
}

// A jar whose move finds its place taken leaves its mod id free for the
// next jar of that id.
TEST_F(ModpackInstall, AJarThatIsNotMovedClaimsNoModId) {
  const std::string body = jar("twin", "1");
  // The handler runs while the installer waits for its download. The place was free when the
  // install began and is taken once the body arrives, so the move is what fails.
  server_.route("GET", "/files/one", [&](const dori::testsupport::RecordedRequest&) {
    write_file(mods() / "one.jar", "appeared meanwhile");
    return Reply::text(body);
  });
  // Supplies the right hash and size; the address is then replaced by the route whose handler
  // writes the file.
  Json one = served("unused", "mods/one.jar", body);
  one["downloads"] = {server_.url("/files/one")};
  const std::string second = jar("twin", "2");
  write_pack(Json::array({one, served("two", "mods/two.jar", second)}));
  auto result = install();
  ASSERT_TRUE(result) << result.error().full();
  // Had one.jar claimed "twin" when its id was read, two.jar would be dropped as a second jar and
  // nothing would be installed.
  EXPECT_EQ(result->installed, 1u);
  EXPECT_EQ(result->skipped, 1u);
  EXPECT_EQ(read_file(mods() / "one.jar"), "appeared meanwhile");
  EXPECT_EQ(read_file(mods() / "two.jar"), second);
}

TEST_F(ModpackInstall, ADownloadFailureEndsTheInstallAndKeepsWhatCameBefore) {
  Json mismatch = served("b", "mods/b.jar", jar("b"));
  // Forty digits, the length of a SHA-1 in hex, so the entry passes as having a checksum and fails
  // only on comparison.
  mismatch["hashes"]["sha1"] = std::string(40, '0');
  server_.route("GET", "/files/gone", Reply::text("missing", 404));
  Json gone = served("c", "mods/c.jar", "c");
  gone["downloads"] = {server_.url("/files/gone")};
  for (const auto& [bad, message] :
       {std::pair{mismatch, "Checksum mismatch downloading " + server_.url("/files/b") + " (expected " +
                                std::string(40, '0') + ")"},
        std::pair{gone, "HTTP 404 downloading " + server_.url("/files/gone")}}) {
    SCOPED_TRACE(message);
    // Both rounds share profile and progress, so leftovers of the first would hide what the second
    // does. The installer has to create the profile folder again itself.
    fs::remove_all(profile());
    progress_.clear();
    write_pack(Json::array({served("a", "mods/a.jar", jar("a")), bad, served("d", "mods/d.jar", jar("d"))}),
               {{"overrides/o.txt", "o"}});
    auto result = install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), message);
    // Files are taken in index order with overrides after them: a.jar is in place, while d.jar is
    // not requested and o.txt not written.
    EXPECT_EQ(profile_files(), Files{"mods/a.jar"});
    EXPECT_EQ(requests("d"), 0u);
    EXPECT_NE(progress_.back(), 1.0);
  }
}

TEST_F(ModpackInstall, OverridesStayWithinTheirBudget) {
  write_pack(Json::array(), {{"overrides/small.txt", "12345"}, {"overrides/big.txt", std::string(100, 'x')}});
  modpack::Limits limits;
  // The 5 bytes of small.txt fit into 50 and the 100 of big.txt do not. What was written before
  // the failure stays, so small.txt is still there afterwards.
  limits.override_bytes = 50;
  auto result = install(limits);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "The modpack entry overrides/big.txt is too large to install");
  EXPECT_EQ(profile_files(), Files{"small.txt"});
}

TEST_F(ModpackInstall, ReportsIndexFailuresUntouched) {
  // Without an index the install ends before the overrides, so a.txt must not appear.
  write_zip(pack_, {{"overrides/a.txt", "a"}});
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Not a valid .mrpack file - missing modrinth.index.json");
  EXPECT_EQ(profile_files(), Files{});

  // The pack is readable now, so the refusal comes from the profile id, which would lead out of
  // the instances folder.
  write_pack(Json::array());
  EXPECT_FALSE(modpack::install_mrpack(env_, "../p1", pack_, {}));
}

TEST(ModpackExtract, WritesOneTreeOverWhatIsThere) {
  TempDir dir;
  const fs::path pack = dir / "pack.mrpack";
  write_zip(pack, {{"modrinth.index.json", "{}"},
                   {"overrides/config/a.txt", "common"},
                   {"overrides/b.txt", "b"},
                   {"client-overrides/config/a.txt", "client"},
                   {"overrides/../up.txt", "up"},
                   {"overrides/link", "/etc/passwd", S_IFLNK | 0777}});
  const fs::path profile = dir / "profile";
  // Unlike install_mrpack, extract_overrides replaces existing files: "old" becomes "b" below.
  write_file(profile / "b.txt", "old");
  // Each call writes one tree, so the order decides who wins: config/a.txt is "common" after the
  // first call and "client" after the second. The climbing entry and the link are left out without
  // making the call fail.
  ASSERT_TRUE(modpack::extract_overrides(pack, profile, "overrides/"));
  ASSERT_TRUE(modpack::extract_overrides(pack, profile, "client-overrides/"));
  EXPECT_EQ(files_under(profile), (Files{"b.txt", "config/a.txt"}));
  EXPECT_EQ(read_file(profile / "config/a.txt"), "client");
  EXPECT_EQ(read_file(profile / "b.txt"), "b");

  TempDir outside;
  fs::remove_all(profile / "config");
  fs::create_symlink(outside.path(), profile / "config");
  // A linked folder in the way makes the call fail, where install_mrpack passes over the entry and
  // succeeds.
  EXPECT_FALSE(modpack::extract_overrides(pack, profile, "overrides/"));
  EXPECT_EQ(files_under(outside.path()), Files{});

  EXPECT_FALSE(modpack::extract_overrides(dir / "none.mrpack", profile, "overrides/"));
}

TEST(ModpackPaths, TakesOnlyPlainRelativePaths) {
  const fs::path base = "/base";
  // A nullptr marks a path to refuse. Dots inside a name are fine, as in "x..y", but not ".." or
  // "." as a component. The explicit length of 3 keeps the zero byte, which would otherwise end
  // the string at "a".
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"mods/a.jar", "/base/mods/a.jar"}, {"options.txt", "/base/options.txt"}, {"a b/c d", "/base/a b/c d"},
      {"x..y/z", "/base/x..y/z"},         {"../a", nullptr},                    {"a/../b", nullptr},
      {"/etc/passwd", nullptr},           {"a\\b", nullptr},                    {"C:/a", nullptr},
      {"c:a", nullptr},                   {"a//b", nullptr},                    {"./a", nullptr},
      {"a/", nullptr},                    {"", nullptr},                        {std::string("a\0b", 3), nullptr},
  };
  for (const auto& [relative, expected] : cases) {
    SCOPED_TRACE(relative);
    const auto joined = modpack::safe_join(base, relative);
    if (expected) {
      ASSERT_TRUE(joined);
      EXPECT_EQ(*joined, fs::path(expected));
    } else {
      EXPECT_FALSE(joined);
    }
  }
  // The suffix is appended and does not replace ".jar".
  EXPECT_EQ(modpack::disabled_path("/m/a.jar"), fs::path("/m/a.jar.disabled"));
}

TEST(ModpackPaths, ReadsTheFabricIdOfJarsOnDiskAndInMemory) {
  TempDir dir;
  // Only a string counts as an id here, so the number 5 gives none, where quick_mod_ids turns it
  // into "5". The lone byte E9 is not valid UTF-8, which also leaves the jar without an id.
  const std::vector<std::pair<std::vector<ZipMember>, std::optional<std::string>>> cases = {
      {{{"fabric.mod.json", R"({"id": "sodium"})"}}, "sodium"},
      {{{"fabric.mod.json", "\xEF\xBB\xBF{\"id\": \"bom\"}"}}, "bom"},
      {{{"fabric.mod.json", R"({"id": 5})"}}, std::nullopt},
      {{{"fabric.mod.json", "{\"id\": \"caf\xe9\"}"}}, std::nullopt},
      {{{"quilt.mod.json", R"({"quilt_loader": {"id": "q"}})"}}, std::nullopt},
      {{{"META-INF/mods.toml", "modId=\"f\""}}, std::nullopt},
      {{{"nested/fabric.mod.json", R"({"id": "n"})"}}, std::nullopt},
  };
  for (const auto& [members, id] : cases) {
    SCOPED_TRACE(members[0].bytes);
    write_zip(dir / "m.jar", members);
    EXPECT_EQ(modpack::jar_mod_id(dir / "m.jar"), id);
    // The string from read_file lives until the end of the full expression, so the view stays
    // valid during the call.
    EXPECT_EQ(modpack::jar_mod_id(std::string_view(read_file(dir / "m.jar"))), id);
  }
  write_file(dir / "plain.jar", "no archive");
  EXPECT_FALSE(modpack::jar_mod_id(dir / "plain.jar"));
  // A bare literal converts to a path as well as to a view; the explicit type selects the bytes in
  // memory.
  EXPECT_FALSE(modpack::jar_mod_id(std::string_view("no archive")));
  // Opened plainly, a pipe without a writer would block the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.jar").c_str(), 0600), 0);
  EXPECT_FALSE(modpack::jar_mod_id(dir / "fifo.jar"));
}

}  // namespace
