/*
 * Checks the lookups behind the installed content list: choosing a newer version, naming the
 * author, reading details out of a jar, and matching files on disk with the catalogue by hash. The
 * pure functions run over tables of cases. The rest work on jars in temporary folders and, where
 * the catalogue is asked, on a fixture server whose routes are set before the call. Request counts
 * on that server show which answers are kept between calls, and records written by identify_files
 * are read back from the data folder.
 */
#include "dori/launcher/screens/profile/packs/lookups.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "packs_fixture.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::TeamMember;
using packs_test::CatalogueTest;
using packs_test::jar;
using packs_test::Reply;
using packs_test::version_json;

// The defaults fit game version 1.21.1 and the fabric loader, so a case spells out only what
// differs. A date of nullopt makes the version undated; the dates are written year first, so their
// text order is also their time order.
ProjectVersion version(std::string id, std::optional<std::string> date, std::vector<std::string> games = {"1.21.1"},
                       std::optional<std::vector<std::string>> loaders = std::vector<std::string>{"fabric"}) {
  ProjectVersion v;
  v.id = std::move(id);
  v.project_id = "p";
  v.date_published = std::move(date);
  v.game_versions = std::move(games);
  v.loaders = std::move(loaders);
  return v;
}

// Each row gives the list, the project type, the installed id and the id to offer, nullopt meaning
// no offer. An installed version that is in the list is replaced only by a strictly later date, or
// by a dated version when it has none itself.
TEST(NewerVersion, NewestFittingCandidateAgainstTheInstalledOne) {
  const auto a = version("a", "2024-01-01");
  const auto b = version("b", "2024-03-01");
  // Shares its date with b, so only the place in the list can decide between them: {a, c, b}
  // offers b, while {b, c} with b installed offers nothing.
  const auto c = version("c", "2024-03-01");
  const auto undated = version("u", std::nullopt);
  const auto undated_too = version("w", std::nullopt);
  // Later than a and b, so when a pack row doesn't offer it, the game version must be the reason
  // and not the date.
  const auto other_game = version("o", "2025-01-01", {"1.20.1"});
  // The loaders are present but empty, which is not the same as nullopt. The date is later than
  // a's, so only the comparison of loaders can turn it down.
  const auto no_loaders = version("n", "2025-02-01", {"1.21.1"}, std::vector<std::string>{});
  struct Case {
    const char* what;
    std::vector<ProjectVersion> versions;
    const char* type;
    std::optional<std::string> installed;
    std::optional<std::string> offered;
  } cases[] = {
      {"newest of the list", {a, b}, "mod", "a", "b"},
      {"equal dates: the later in the list", {a, c, b}, "mod", "a", "b"},
      {"installed carries the newest date", {b, c}, "mod", "b", std::nullopt},
      {"installed is the newest", {a, b}, "mod", "b", std::nullopt},
      {"installed not listed: the newest", {a, b}, "mod", "gone", "b"},
      {"no installed id: the newest", {a, b}, "mod", std::nullopt, "b"},
      {"an undated candidate never replaces a dated best", {a, undated}, "mod", std::nullopt, "a"},
      {"a dated candidate replaces an undated best", {undated, a}, "mod", std::nullopt, "a"},
      {"undated newest against a listed installed one", {undated, undated_too}, "mod", "u", std::nullopt},
      {"undated installed loses to a dated newest", {undated, a}, "mod", "u", "a"},
      {"every version counts for a mod", {a, other_game}, "mod", "a", "o"},
      {"a pack for another game version is never offered", {a, other_game}, "resourcepack", "a", std::nullopt},
      {"a pack without loaders fails when the installed one has some", {a, no_loaders}, "shader", "a",
       std::nullopt},
      {"nothing fits", {other_game}, "shader", std::nullopt, std::nullopt},
      {"empty list", {}, "mod", "a", std::nullopt},
  };
  for (const auto& row : cases) {
    const auto offered = newer_version(row.versions, row.type, "1.21.1", row.installed);
    EXPECT_EQ(offered ? std::optional(offered->id) : std::nullopt, row.offered) << row.what;
  }
}

// Up to two names are joined; beyond that the rest become a count. Five names give "A, B +3",
// since 5 - 2 = 3.
TEST(AuthorLine, NamesJoinedOrCutAfterTwo) {
  using Names = std::vector<std::string>;
  const struct {
    Names names;
    std::string line;
  } cases[] = {{{}, ""}, {{"A"}, "A"}, {{"A", "B"}, "A, B"}, {{"A", "B", "C"}, "A, B +1"},
               {{"A", "B", "C", "D", "E"}, "A, B +3"}};
  for (const auto& c : cases) EXPECT_EQ(author_line(c.names), c.line);
}

// Roles are matched without regard to case, so "OWNER" wins over the later "owner". The first
// member stands in only when nobody is an owner: an owner whose name is empty or missing gives the
// empty text, not the next member's name.
TEST(OwnerName, FirstOwnerElseFirstMember) {
  using Members = std::vector<TeamMember>;
  const struct {
    Members members;
    std::string name;
  } cases[] = {
      {{}, ""},
      {{{"Developer", "dev"}, {"OWNER", "boss"}, {"owner", "second"}}, "boss"},
      {{{"Developer", "dev"}, {std::nullopt, "x"}}, "dev"},
      {{{"Owner", ""}, {"Developer", "dev"}}, ""},
      {{{"Owner", std::nullopt}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(owner_name(c.members), c.name);
}

TEST(JarDetails, TrimmedTextsWithoutPlaceholdersAndTheIconEntry) {
  dori::testsupport::TempDir dir;
  const auto full = packs_test::jar(
      dir.path(), "full.jar",
      R"({"name":" Sodium ","description":"Fast","version":"${version}","icon":"assets/s/icon.png"})",
      {{"assets/s/icon.png", "PNG"}});
  auto details = jar_details(full);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->name, "Sodium");
  EXPECT_EQ(details->description, "Fast");
  // An unfilled "${version}" is dropped, so the field is absent instead of showing the raw
  // placeholder.
  EXPECT_FALSE(details->version);
  // The icon holds the bytes of the named entry, not its path.
  EXPECT_EQ(details->icon, "PNG");

  // The ".disabled" ending doesn't stop the read. A name of spaces trims to nothing and counts as
  // absent, and an icon that isn't in the archive leaves only that field unset.
  const auto blank = packs_test::jar(dir.path(), "blank.jar.disabled",
                                        R"({"name":"   ","version":"1.0","icon":"missing.png"})");
  details = jar_details(blank);
  ASSERT_TRUE(details);
  EXPECT_FALSE(details->name);
  EXPECT_EQ(details->version, "1.0");
  EXPECT_FALSE(details->icon);

  dori::testsupport::write_file(dir / "plain.zip", "not a zip");
  EXPECT_FALSE(jar_details(dir / "plain.zip"));

  // The game's folder: a link is not read through, a FIFO not waited for.
  fs::create_symlink(full, dir / "link.jar");
  // The target was read successfully above, so being a link is the only reason for this to fail.
  EXPECT_FALSE(jar_details(dir / "link.jar"));
  // Opening a FIFO for reading normally blocks until a writer appears, so a mistake here would
  // show as a hanging test, not as a failed check.
  ASSERT_EQ(::mkfifo((dir / "fifo.jar").c_str(), 0600), 0);
  EXPECT_FALSE(jar_details(dir / "fifo.jar"));
}

using LookupAuthor = CatalogueTest;

TEST_F(LookupAuthor, JarAuthorsFirstThenTheCataloguesOwnerOncePerProject) {
  const fs::path dir = home.path() / "mods";
  const auto named = jar(dir, "named.jar", R"({"authors":["A",{"name":"B"}]})");
  const auto unnamed = jar(dir, "unnamed.jar", R"({"authors":[]})");
  // Answers are remembered for the rest of the run, so another test in this binary that used the
  // same project ids could get them without a request.
  server.route("GET", "/v2/project/proj-owner/members",
               Reply::json(R"([{"role":"Developer","user":{"username":"dev"}},{"role":"Owner","user":{"username":"boss"}}])"));
  server.route("GET", "/v2/project/proj-down/members", Reply::json("{}", 503));

  // The jar's own authors win even though a project id is given, and both plain strings and
  // objects with a name are understood.
  EXPECT_EQ(lookup_author(named, std::string("proj-owner")), "A, B");
  EXPECT_EQ(lookup_author(unnamed, std::nullopt), "");
  // Neither call needed the catalogue: the first jar names its authors, and the second call has no
  // project to ask about.
  EXPECT_EQ(server.requests().size(), 0u);

  EXPECT_EQ(lookup_author(unnamed, std::string("proj-owner")), "boss");
  EXPECT_EQ(lookup_author(unnamed, std::string("proj-owner")), "boss");
  EXPECT_EQ(server.count("GET", "/v2/project/proj-owner/members"), 1u);

  // A failure is remembered as the empty text for the rest of the run.
  EXPECT_EQ(lookup_author(unnamed, std::string("proj-down")), "");
  EXPECT_EQ(lookup_author(unnamed, std::string("proj-down")), "");
  EXPECT_EQ(server.count("GET", "/v2/project/proj-down/members"), 1u);
}

using IdentifyFiles = CatalogueTest;

// The values are pasted in without escaping, so an id or title must not contain quotes or
// backslashes. Slug, description and icon address are built from them, which lets a test predict
// each recorded field.
std::string project_json(const std::string& id, const std::string& title) {
  return R"({"id":")" + id + R"(","slug":")" + id + R"(","title":")" + title +
         R"(","description":"About )" + title + R"(","icon_url":"http://127.0.0.1:1/)" + id + R"(.png"})";
}

TEST_F(IdentifyFiles, RecordsKnownFilesUnderTheirEnabledNames) {
  const fs::path data = home.data_dir();
  const fs::path mods = data / "instances" / "p1" / "mods";
  const auto first = jar(mods, "a.jar", R"({"id":"same"})");
  const auto twin = jar(mods, "b.jar", R"({"id":"same"})");
  // The copy makes both files byte for byte equal, so they share one SHA-1 whatever jar() wrote
  // into each.
  fs::copy_file(first, twin, fs::copy_options::overwrite_existing);
  const auto off = jar(mods, "x.jar.disabled", R"({"id":"x"})");
  const auto unknown = jar(mods, "u.jar", R"({"id":"u"})");
  const std::string twin_hash = *dori_core::download::sha1_file(twin);
  const std::string off_hash = *dori_core::download::sha1_file(off);
  // The answer is keyed by hash. The hash of u.jar is left out, which is how the catalogue says it
  // doesn't know a file.
  server.route("POST", "/v2/version_files",
               Reply::json("{\"" + twin_hash + "\":" + version_json("v-same", "P1", "1.0") + ",\"" + off_hash +
                           "\":" + version_json("v-x", "P2", "2.0") + "}"));
  server.route("GET", "/v2/projects", Reply::json("[" + project_json("P1", "Same") + "," + project_json("P2", "Ex") + "]"));

  // A link the game put there is never read through.
  const auto outside = jar(home.path() / "outside", "secret.jar", R"({"id":"secret"})");
  fs::create_symlink(outside, mods / "link.jar");
  EXPECT_EQ(identify_files({first, twin, off, unknown, mods / "gone.jar", mods / "link.jar"}, data, "p1",
                           ContentKind::Mod),
            Identified::Some);
  const auto asked = dori_core::Json::parse(server.requests().at(0).body);
  EXPECT_EQ(asked["algorithm"], "sha1");
  // a.jar and b.jar give one hash, x.jar.disabled and u.jar one each, so three. The missing file
  // and the link add none and don't fail the call.
  EXPECT_EQ(asked["hashes"].size(), 3u);  // the twins are asked about once

  const auto records = dori_core::instance::read_installed_assets(data, "p1", ContentKind::Mod);
  ASSERT_EQ(records.size(), 2u);
  // The order of the records isn't relied on; the file name tells which is which.
  const auto& same = records[0].filename == "b.jar" ? records[0] : records[1];
  const auto& ex = records[0].filename == "b.jar" ? records[1] : records[0];
  EXPECT_EQ(same.filename, "b.jar");  // the later of the two identical files
  EXPECT_EQ(same.project_id, "P1");
  EXPECT_EQ(same.version_id, "v-same");
  EXPECT_EQ(same.title, "Same");
  EXPECT_EQ(same.description, "About Same");
  EXPECT_EQ(same.icon_url, "http://127.0.0.1:1/P1.png");
  EXPECT_EQ(same.version_number, "1.0");
  EXPECT_EQ(same.project_type, "mod");
  // Recorded without ".disabled", so the name in the record doesn't depend on whether the file is
  // switched on.
  EXPECT_EQ(ex.filename, "x.jar");
  EXPECT_EQ(ex.project_id, "P2");
}

TEST_F(IdentifyFiles, NothingFoundOrFailedRequests) {
  const fs::path data = home.data_dir();
  const fs::path packs = data / "instances" / "p1" / "resourcepacks";
  const auto file = jar(packs, "pack.zip", R"({})");
  // The first request fails and the second succeeds with no matches. The two must stay distinct
  // results: Failed for the one, NothingFound for the other.
  server.sequence("POST", "/v2/version_files", {Reply::json("{}", 503), Reply::json("{}")});
  EXPECT_EQ(identify_files({file}, data, "p1", ContentKind::ResourcePack), Identified::Failed);
  EXPECT_EQ(identify_files({file}, data, "p1", ContentKind::ResourcePack), Identified::NothingFound);
  // Unlike the author lookup, a failure isn't remembered here: the second call asked again.
  EXPECT_EQ(server.count("POST", "/v2/version_files"), 2u);

  const std::string hash = *dori_core::download::sha1_file(file);
  server.route("POST", "/v2/version_files", Reply::json("{\"" + hash + "\":" + version_json("v", "P9", "1") + "}"));
  // The hash is now known but the project's details can't be fetched, which fails the whole call.
  // With an empty project list below, the match is dropped and the result is NothingFound.
  server.route("GET", "/v2/projects", Reply::json("{}", 500));
  EXPECT_EQ(identify_files({file}, data, "p1", ContentKind::ResourcePack), Identified::Failed);
  server.route("GET", "/v2/projects", Reply::json("[]"));
  EXPECT_EQ(identify_files({file}, data, "p1", ContentKind::ResourcePack), Identified::NothingFound);
  // None of the four calls may leave a half-filled record behind.
  EXPECT_TRUE(dori_core::instance::read_installed_assets(data, "p1", ContentKind::ResourcePack).empty());
}

using FindUpdate = CatalogueTest;

TEST_F(FindUpdate, AsksForTheKindsFabricVersionsOfTheGameVersion) {
  server.route("GET", "/v2/project/P1/version",
               Reply::json("[" + version_json("new", "P1", "1.2", "2024-05-01T00:00:00Z") + "," +
                           version_json("old", "P1", "1.1", "2024-01-01T00:00:00Z") + "]"));
  const auto found = find_update("P1", "1.21.1", std::string("old"), ContentKind::Mod);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "new");
  // Decoded, the query is game_versions=["1.21.1"]&loaders=["fabric"]: JSON arrays,
  // percent-encoded.
  EXPECT_EQ(server.requests().at(0).query, "game_versions=%5B%221.21.1%22%5D&loaders=%5B%22fabric%22%5D");
  EXPECT_FALSE(find_update("P1", "1.21.1", std::string("new"), ContentKind::Mod));
  // No versions route is set for this project, and the caller sees that as no update, not as an
  // error.
  EXPECT_FALSE(find_update("P404", "1.21.1", std::string("old"), ContentKind::Mod));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
