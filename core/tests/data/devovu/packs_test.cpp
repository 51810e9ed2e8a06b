/*
 * Writes a pack file and a set of jars into a temporary install, asks pack_mods for one pack and
 * compares the paths that come back. Each test first fills install_ through packs() and cached(),
 * then calls resolve(), which passes the fixture's folders on and shortens the results. A jar can
 * come from the install's own mod cache or from the import folder under data(), and the optional
 * missing list collects identifiers that have no file yet. Order matters in the comparisons, since
 * the expected lists are vectors.
 */
#include "dori/core/data/devovu/packs.hpp"

#include <gtest/gtest.h>

#include "data/devovu/devovu_fixture.hpp"

namespace dori_core::data::devovu {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using import_test::DevovuInstall;
using import_test::write_jar;
using Names = std::vector<std::string>;

class DevovuPacks : public ::testing::Test {
 protected:
  // This folder lies beside the install in the same temporary directory, so a result starting with
  // "data/" came from the import cache and one starting with "devovu/" from the install.
  fs::path data() const { return dir_ / "data"; }
  // The names of the files the pack gives, and what it reports missing.
  Names resolve(std::string_view pack, const std::optional<std::string>& version, std::string_view loader = "fabric",
                const std::set<std::string>* disabled = nullptr, std::vector<std::string>* missing = nullptr) {
    // The paths are made relative to the temporary directory, whose location differs from run to
    // run. They keep their folders, so a right file name from the wrong place still fails.
    Names out;
    for (const fs::path& p : pack_mods(data(), install_.root(), install_.cache(), pack, version, loader, disabled, missing)) {
      out.push_back(p.lexically_relative(dir_.path()).string());
    }
    return out;
  }
  // Must stay above install_, whose initializer reads dir_: members are built in the order they
  // are declared.
  TempDir dir_;
  DevovuInstall install_{dir_ / "devovu"};
};

// A mod entry of the pack file with one build.
std::string mod(const std::string& id, const std::string& version, const std::string& build,
                const std::string& loader = "fabric") {
  // id and build are pasted in as raw JSON, so a caller quotes a text id itself and can pass a
  // bare 3 for a number. version and loader get their quotes here.
  return R"({"id":)" + id + R"(,"compatibility":{")" + version + R"(":{")" + loader + R"(":)" + build + "}}}";
}

// A and B inherit from each other, so the walk has to end on a cycle. "shared" is in both packs
// and A's jar wins, as A is the pack asked for. B's exclusion also removes a mod that A lists
// itself.
TEST_F(DevovuPacks, ThePackChainOwnModsFirstExclusionsEverywhere) {
  install_.packs(R"({"packs":{
    "A":{"inheritsFrom":"B","mods":[)" +
                 mod(R"("shared")", "1.21.1", R"({"filename":"shared-from-a.jar"})") + "," +
                 mod(R"("only-a")", "1.21.1", R"({"filename":"only-a.jar"})") + "," +
                 mod(R"("excluded-by-b")", "1.21.1", R"({"filename":"excluded.jar"})") + R"(]},
    "B":{"inheritsFrom":"A","excludeMods":["excluded-by-b", 3],"mods":[)" +
                 mod(R"("shared")", "1.21.1", R"({"filename":"shared-from-b.jar"})") + "," +
                 mod(R"("only-b")", "1.21.1", R"({"filename":"only-b.jar"})") + "," +
                 mod("3", "1.21.1", R"({"filename":"three.jar"})") + R"(]}}})");
  // All six jars exist on disk, so one absent from a result was left out by the pack's rules and
  // not for want of a file.
  for (const char* jar : {"shared-from-a.jar", "shared-from-b.jar", "only-a.jar", "only-b.jar", "excluded.jar",
                          "three.jar"}) {
    install_.cached(jar);
  }
  EXPECT_EQ(resolve("A", "1.21.1"), (Names{"devovu/meta/mod_cache/shared-from-a.jar", "devovu/meta/mod_cache/only-a.jar",
                                           "devovu/meta/mod_cache/only-b.jar"}));
  const std::set<std::string> disabled{"only-a"};
  EXPECT_EQ(resolve("A", "1.21.1", "fabric", &disabled),
            (Names{"devovu/meta/mod_cache/shared-from-a.jar", "devovu/meta/mod_cache/only-b.jar"}));
  EXPECT_TRUE(resolve("A", "1.21.1", "forge").empty()) << "no builds for that loader";
  EXPECT_TRUE(resolve("missing", "1.21.1").empty());
}

// The identifiers abcdefg and abcde differ in length: a renamed jar ending in a seven-character
// one is found, while renamed-abcde.jar is not. The "nrc-" prefix drops a mod by exact case, so
// "NRC-kept" stays. Names that climb out of the folder give nothing.
TEST_F(DevovuPacks, FilesByNameByIdentifierAndBySuffix) {
  install_.packs(R"({"packs":{"P":{"mods":[)" +
                 // No build for 1.21.4: every version in file order, the first with a file.
                 mod(R"("any")", "1.20.1", R"({"filename":"not-there.jar"})") + "," +
                 R"({"id":"any2","compatibility":{"1.20.1":{"fabric":{"filename":"absent.jar"}},
                                                 "1.20.4":{"fabric":{"filename":"any-1.20.4.jar"}},
                                                 "1.21.0":{"fabric":{"filename":"any-1.21.jar"}}}},)" +
                 mod(R"("seven")", "1.21.4", R"({"identifier":"abcdefg"})") + "," +
                 mod(R"("sevensfx")", "1.21.4", R"({"identifier":"hijklmn"})") + "," +
                 mod(R"("five")", "1.21.4", R"({"identifier":"abcde"})") + "," +
                 mod(R"("nrc-skipped")", "1.21.4", R"({"filename":"nrc.jar"})") + "," +
                 mod(R"("NRC-kept")", "1.21.4", R"({"filename":"NRC-kept.jar"})") + "," +
                 mod(R"("climber")", "1.21.4", R"({"filename":"../app.db"})") + "," +
                 mod(R"("dots")", "1.21.4", R"({"identifier":"/../../x"})") + "]}}}");
  install_.cached("any-1.20.4.jar");
  // Also on disk, yet 1.20.4 stands earlier in the entry and is taken.
  install_.cached("any-1.21.jar");
  install_.cached("seven-abcdefg.jar");
  // Ends in the same identifier as seven-abcdefg.jar; the exact id-identifier name is preferred to
  // this suffix match.
  install_.cached("seven-other-abcdefg.jar");
  install_.cached("renamed-hijklmn.jar");
  install_.cached("renamed-abcde.jar");
  install_.cached("nrc.jar");
  install_.cached("NRC-kept.jar");
  EXPECT_EQ(resolve("P", "1.21.4"), (Names{"devovu/meta/mod_cache/any-1.20.4.jar", "devovu/meta/mod_cache/seven-abcdefg.jar",
                                           "devovu/meta/mod_cache/renamed-hijklmn.jar",
                                           "devovu/meta/mod_cache/NRC-kept.jar"}));
}

// Of three mods without a jar, one is reported: "local" has another source type, and ".." is not
// accepted as an identifier.
TEST_F(DevovuPacks, CatalogueModsNotDownloadedYetAreReportedMissing) {
  install_.packs(R"({"packs":{"P":{"mods":[
    {"id":"sodium","source":{"type":"modrinth"},"compatibility":{"1.21.4":{"fabric":{"identifier":"AbCdEf12"}}}},
    {"id":"local","source":{"type":"file"},"compatibility":{"1.21.4":{"fabric":{"identifier":"ZyXwVu98"}}}},
    {"id":"odd","source":{"type":"modrinth"},"compatibility":{"1.21.4":{"fabric":{"identifier":".."}}}}]}}})");
  std::vector<std::string> missing;
  EXPECT_TRUE(resolve("P", "1.21.4", "fabric", nullptr, &missing).empty());
  EXPECT_EQ(missing, std::vector<std::string>{"AbCdEf12"});
  missing.clear();
  EXPECT_TRUE(resolve("P", std::nullopt, "fabric", nullptr, &missing).empty());
  EXPECT_TRUE(missing.empty()) << "only for a game version asked for";

  // Once the import fetched it, the pack finds it there.
  write_jar(data() / "cache/devovu-import/AbCdEf12/sodium-0.6.jar");
  missing.clear();
  EXPECT_EQ(resolve("P", "1.21.4", "fabric", nullptr, &missing),
            Names{"data/cache/devovu-import/AbCdEf12/sodium-0.6.jar"});
  EXPECT_TRUE(missing.empty());
}

TEST_F(DevovuPacks, AnUnreadablePackFileGivesNothing) {
  // A jar is in the cache, so the empty results come from the pack file and not from an empty
  // folder.
  install_.cached("x.jar");
  for (const char* json : {"", "[]", R"({"packs":[]})", R"({"packs":{"P":"not a pack"}})", "{broken"}) {
    install_.packs(json);
    EXPECT_TRUE(resolve("P", "1.21.4").empty()) << json;
  }
}

}  // namespace
}  // namespace dori_core::data::devovu
