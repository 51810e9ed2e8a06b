// Shared profile records against a real data folder and a loopback server
// standing in for both the launcher's service and the catalogue: the record
// made of a profile's folders, typed codes, the two service calls and a
// profile built back from a record.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/profile_share.hpp"
#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
namespace share = dori_core::data::profile_share;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_core::instance::ContentKind;
using dori_core::instance::Instance;

TEST(ProfileCode, TypedCodesReduceToTheirLettersAndDigits) {
  // Letters are upper-cased with full Unicode mapping, so the German sharp s becomes SS, and
  // anything but letters and digits goes, the wide space included. A leading DORI is dropped with
  // or without a dash: DORIABCDEF gives ABCDEF. Length is not judged here: DORI12 gives 12, which
  // the look-up refuses later.
  const struct {
    const char* typed;
    const char* code;
  } cases[] = {{"dori-7xk2q9", "7XK2Q9"}, {" 7XK2Q9 ", "7XK2Q9"},    {"DORI 7XK-2Q9", "7XK2Q9"},
               {"7xk2q9", "7XK2Q9"},      {"DORIABCDEF", "ABCDEF"},  {"DORI12", "12"},
               {"DORI-7XK2Q", "7XK2Q"},   {"DORI", ""},              {"DORI-", ""},
               {"\u3000dori-a1b2c3\n", "A1B2C3"}, {"stra\u00dfe", "STRASSE"}};
  for (const auto& c : cases) EXPECT_EQ(share::normalize_code(c.typed), c.code) << c.typed;
}

class ProfileShare : public ::testing::Test {
 protected:
  ProfileShare() {
    // The memory of verified files outlives a test, so it is dropped here and again in the
    // destructor. Otherwise a download in one test could count as already checked in the next.
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.data_dir = home_.data_dir();
    // Only the catalogue address is replaced; the other endpoints keep their values. The change
    // holds for the whole process, which is why the destructor installs the saved set again.
    auto e = saved_;
    e.modrinth_api = server_.base_url();
    dori_core::endpoints::install(e);
    profile_.id = "p1";
    profile_.name = "Ann's Pack";
    profile_.mc_version = "1.21.1";
    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow, so a
    // failed save is reported with EXPECT_TRUE.
    EXPECT_TRUE(Instance::save(env_.data_dir, profile_));
  }
  ~ProfileShare() override {
    dori_core::endpoints::install(saved_);
    dori_core::download::detail::forget_verified_files_for_tests();
  }

  fs::path mods() const { return dori_core::instance::mods_dir(env_.data_dir, "p1"); }
  // Writes the metadata entry only, not the jar, so a test must create the file itself. For
  // project sodium the version id is sodium-v and the title is "sodium title", which the record
  // test compares against.
  void record(ContentKind kind, const std::string& file, const std::string& project) {
    dori_core::instance::InstalledAsset a;
    a.filename = file;
    a.project_id = project;
    a.version_id = project + "-v";
    a.title = project + " title";
    ASSERT_TRUE(dori_core::instance::record_installed_asset(env_.data_dir, "p1", kind, a));
  }
  // A catalogue version `id` of project `project` with one file served at
  // /files/{file}; the project is served unless `project_gone`.
  void serve_version(const std::string& id, const std::string& project, const std::string& file,
                     bool project_gone = false) {
    // The hash and the size below come from this same text, so the download passes its checks. For
    // sodium.jar the body is "jar of sodium.jar", 17 bytes.
    const std::string body = "jar of " + file;
    server_.route("GET", "/files/" + file, Reply::text(body));
    Json v = {{"id", id},
              {"project_id", project},
              {"version_number", "1.0"},
              {"files",
               {{{"url", server_.url("/files/" + file)},
                 {"filename", file},
                 {"hashes", {{"sha1", dori_core::download::sha1_hex(body)}}},
                 {"primary", true},
                 {"size", body.size()}}}}};
    server_.route("GET", "/v2/version/" + id, Reply::json(v.dump()));
    // With project_gone the version and its file are still served, so the download works and only
    // the project look-up fails.
    if (!project_gone) {
      server_.route("GET", "/v2/project/" + project,
                    Reply::json(Json{{"id", project}, {"slug", project}, {"title", "The " + project},
                                     {"description", "About " + project}}
                                    .dump()));
    }
  }

  dori::testsupport::TempHome home_;
  dori_core::Env env_;
  FixtureServer server_;
  Instance profile_;
  // Initialised before the constructor body runs, so it holds the endpoints from before the
  // loopback address is installed.
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
};

TEST_F(ProfileShare, TheRecordListsCatalogueFilesAndCountsTheRest) {
  // Of these six files three are to be listed: sodium.jar, iris.jar.disabled and fabric-api.jar.
  // mymod.jar gets no metadata entry and is counted as skipped. The dado-divovu jar and
  // fabric-api-0.92.jar do get entries, yet they are neither listed nor counted.
  for (const char* f : {"sodium.jar", "mymod.jar", "dado-divovu-1.2.jar", "iris.jar.disabled", "fabric-api-0.92.jar",
                        "fabric-api.jar"}) {
    write_file(mods() / f, "x");
  }
  record(ContentKind::Mod, "sodium.jar", "sodium");
  // The entry is under iris.jar while the file on disk is iris.jar.disabled. The suffix has to be
  // left out when the two are matched, and it is what makes the record say enabled is false.
  record(ContentKind::Mod, "iris.jar", "iris");
  record(ContentKind::Mod, "fabric-api-0.92.jar", "fabric-api");
  record(ContentKind::Mod, "fabric-api.jar", "fapi");
  record(ContentKind::Mod, "dado-divovu-1.2.jar", "own");
  fs::create_directories(mods() / "sodium.jar.d");
  // There is no metadata entry for this pack, so it is the second of the two skipped files, after
  // mymod.jar.
  write_file(dori_core::instance::shaderpacks_dir(env_.data_dir, "p1") / "bsl.zip", "x");
  // The lastServer line stands between two ordinary ones, so the result shows that just this line
  // is cut and its neighbours keep their order and line ends.
  write_file(dori_core::instance::dir(env_.data_dir, "p1") / "options.txt",
             "fov:0.5\nlastServer:play.example.net\nkey_key.jump:key.keyboard.space\n");

  const auto made = share::make_record(env_.data_dir, profile_, true);
  ASSERT_TRUE(made) << made.error().text();
  EXPECT_EQ(made->value("name", ""), "Ann's Pack");
  EXPECT_EQ(made->value("minecraft", ""), "1.21.1");
  // The order of the keys is part of the check: name comes before minecraft, so the JSON type must
  // keep insertion order rather than sort.
  std::vector<std::string> keys;
  for (auto it = made->begin(); it != made->end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "minecraft", "mods", "resourcepacks", "shaders", "skipped",
                                            "options"}));
  std::vector<std::string> projects;
  for (const Json& e : (*made)["mods"]) {
    projects.push_back(e["project"].get<std::string>());
    EXPECT_EQ(e["enabled"].get<bool>(), e["project"] != "iris") << e.dump();
    EXPECT_EQ(e["title"], e["project"].get<std::string>() + " title");
  }
  // The order in which a folder lists its files is not fixed, so the names are sorted before they
  // are compared.
  std::sort(projects.begin(), projects.end());
  EXPECT_EQ(projects, (std::vector<std::string>{"fapi", "iris", "sodium"}));
  EXPECT_EQ((*made)["skipped"], 2) << "mymod.jar and the shader pack; not the own jars or the folder";
  EXPECT_EQ((*made)["options"], "fov:0.5\nkey_key.jump:key.keyboard.space\n") << "no last server";

  const auto without = share::make_record(env_.data_dir, profile_, false);
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->contains("options"));
  Instance no_id = profile_;
  // The id names the profile's folder, so without it the record fails as a whole instead of coming
  // out empty.
  no_id.id.reset();
  EXPECT_EQ(share::make_record(env_.data_dir, no_id, false).error().text(), "This profile has no id");
}

TEST_F(ProfileShare, TheGamesOptionsAndFoldersAreReadOnlyAsTheyStand) {
  dori::testsupport::TempDir outside;
  write_file(outside / "secret.txt", "private key\n");
  write_file(outside / "mods/stolen.jar", "x");
  const fs::path options = dori_core::instance::dir(env_.data_dir, "p1") / "options.txt";
  const struct {
    const char* name;
    // Creates the case's options.txt. An ASSERT inside the lambda leaves only the lambda, so the
    // loop body still goes on after a failed mkfifo.
    std::function<void()> plant;
    const char* error;  // "" for a record without options
  } cases[] = {
      {"no options.txt", [] {}, ""},
      {"a link to a file outside", [&] { fs::create_symlink(outside / "secret.txt", options); },
       "Too many levels of symbolic links"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(options.c_str(), 0600), 0); }, "options.txt is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", options); }, "Too many levels of symbolic links"},
      {"over the record's size", [&] { write_file(options, std::string(share::kMaxOptionsBytes + 1, 'o')); },
       "options.txt is larger than 256 KiB"},
      {"not UTF-8", [&] { write_file(options, "fov:0.5\nname:caf\xE9\n"); },
       "This profile's options.txt isn't valid text"},
  };
  // A missing file just leaves the options key out, while the other cases fail the whole record
  // instead of dropping the options silently. Both link cases give the system's text for ELOOP, so
  // the link is refused without reading its target, which for /dev/zero would never end. The FIFO
  // has no writer, so a plain blocking open would hang here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove deletes a link itself and not its target, and it does nothing when the path is
    // missing, so the first case needs no special handling.
    fs::remove(options);
    c.plant();
    const auto made = share::make_record(env_.data_dir, profile_, true);
    if (*c.error) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().text(), c.error);
    } else {
      ASSERT_TRUE(made) << made.error().text();
      EXPECT_FALSE(made->contains("options"));
    }
  }

  // A linked content folder lists nothing, a linked file in a real one is no entry.
  record(ContentKind::Mod, "stolen.jar", "stolen");
  // The real folder has to go first, because creating a link fails when the path already exists.
  fs::remove_all(mods());
  fs::create_directory_symlink(outside / "mods", mods());
  const fs::path packs = dori_core::instance::resourcepacks_dir(env_.data_dir, "p1");
  fs::create_directories(packs);
  fs::create_symlink(outside / "mods/stolen.jar", packs / "stolen.jar");
  record(ContentKind::ResourcePack, "stolen.jar", "stolen");
  const auto made = share::make_record(env_.data_dir, profile_, false);
  ASSERT_TRUE(made) << made.error().text();
  EXPECT_TRUE((*made)["mods"].empty());
  EXPECT_TRUE((*made)["resourcepacks"].empty());
  // The linked files are not counted as skipped either, unlike an ordinary file without an entry.
  EXPECT_EQ((*made)["skipped"], 0);
}

TEST_F(ProfileShare, SharingNeedsTheServiceAndASession) {
  // Points the service at the loopback server for the length of the test. The catalogue address
  // from the fixture leads to the same server, so requests() shows calls to both.
  ScopedEnv url("DORI_SERVER_URL", server_.base_url());
  {
    // This backend has no token set, which is reported as not being connected. The block ends its
    // life before the next one is installed.
    cosmetics_test::InstalledBackend none;
    EXPECT_EQ(share::share(env_, profile_, true).error().text(),
              "Not connected to the Dori server yet - try again in a moment");
  }
  cosmetics_test::InstalledBackend backend;
  backend->set_token("tok-1");
  server_.route("POST", "/v1/profiles/share", Reply::json(R"({"code":"7XK2Q9"})"));
  write_file(mods() / "mymod.jar", "x");
  const auto shared = share::share(env_, profile_, true);
  ASSERT_TRUE(shared) << shared.error().text();
  EXPECT_EQ(shared->code, "7XK2Q9");
  EXPECT_EQ(shared->skipped, 1u);
  const std::vector<RecordedRequest> sent = server_.requests();
  // One request in total: making the record asks the catalogue nothing, and the skipped mymod.jar
  // is not looked up.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-1");
  const Json body = Json::parse(sent[0].body);
  EXPECT_EQ(body["skipped"], 1);
  EXPECT_FALSE(body.contains("options")) << "no options.txt: no key";

  // A new route for the same path replaces the old answer, so one profile is shared against a
  // series of replies. A success without a code is an error too. A readable sentence such as "Slow
  // down" is passed on as sent, whereas an identifier such as slow_down or not_found is replaced
  // by the launcher's own wording.
  server_.route("POST", "/v1/profiles/share", Reply::json(R"({"id":1})"));
  EXPECT_EQ(share::share(env_, profile_, false).error().text(), "The Dori server sent no code");
  server_.route("POST", "/v1/profiles/share", Reply::json(R"({"error":"Slow down"})", 429));
  EXPECT_EQ(share::share(env_, profile_, false).error().text(), "Slow down");
  server_.route("POST", "/v1/profiles/share", Reply::json(R"({"error":"slow_down"})", 429));
  EXPECT_EQ(share::share(env_, profile_, false).error().text(), "The Dori server is busy - try again in a minute");
  server_.route("POST", "/v1/profiles/share", Reply::json(R"({"error":"not_found"})", 404));
  EXPECT_EQ(share::share(env_, profile_, false).error().text(), "The Dori server turned that down")
      << "only a look-up reads a 404 as a missing code";
  server_.route("POST", "/v1/profiles/share", Reply::text("oops", 500));
  EXPECT_EQ(share::share(env_, profile_, false).error().text(), "The Dori server is unavailable right now");
}

TEST_F(ProfileShare, LookingUpACode) {
  {
    ScopedEnv off("DORI_SERVER_URL", "");
    write_file(env_.data_dir / "config" / "network.json", R"({"serverUrl":""})");
    EXPECT_EQ(share::lookup(env_, "7XK2Q9").error().text(), "The Dori server is turned off in the launcher settings");
    fs::remove(env_.data_dir / "config" / "network.json");
  }
  ScopedEnv url("DORI_SERVER_URL", server_.base_url());
  // The codes are reduced first and then need six characters: DORI-7XK2Q leaves five and DORI12
  // leaves two. The refusal is local, which the request count of zero below confirms for the
  // switched-off server as well.
  for (const char* bad : {"DORI-7XK2Q", "DORI12", ""}) {
    EXPECT_EQ(share::lookup(env_, bad).error().text(), "A profile code looks like DORI-7XK2Q9") << bad;
  }
  EXPECT_EQ(server_.requests().size(), 0u);

  server_.route("GET", "/v1/profiles/shared/7XK2Q9", Reply::json(R"({"name":"Ann","minecraft":"1.21.1","by":"Ann"})"));
  const auto found = share::lookup(env_, "dori-7xk2q9");
  ASSERT_TRUE(found) << found.error().text();
  EXPECT_EQ((*found)["by"], "Ann");
  // Looking up needs no session: no backend is installed in this test, and the request goes out
  // without the header.
  EXPECT_TRUE(server_.requests().back().header("Authorization").empty());

  // An empty body with a success status reads as an empty object and not as an error.
  // create_profile later refuses such a record because it names no Minecraft version.
  server_.route("GET", "/v1/profiles/shared/EMPTY1", Reply::text(""));
  EXPECT_EQ(share::lookup(env_, "EMPTY1").value(), Json::object());
  server_.route("GET", "/v1/profiles/shared/GONE00", Reply::json(R"({"error":"That code has expired"})", 404));
  EXPECT_EQ(share::lookup(env_, "GONE00").error().text(), "That code has expired");
  // The same reply to a share request gives "turned that down"; here the identifier means the code
  // is unknown. As with sharing, a readable sentence like the one for GONE00 wins over the
  // built-in text.
  server_.route("GET", "/v1/profiles/shared/MISS01", Reply::json(R"({"error":"not_found"})", 404));
  EXPECT_EQ(share::lookup(env_, "MISS01").error().text(), "No shared profile has that code");

  Json big = {{"minecraft", "1.21.1"}, {"mods", Json::array()}};
  // Fills the list to exactly the limit, which is accepted. The one entry pushed afterwards makes
  // it 1,001 and the record is refused, so the limit itself is still allowed.
  for (std::size_t i = 0; i < share::kMaxEntries; ++i) big["mods"].push_back({{"version", "v"}});
  server_.route("GET", "/v1/profiles/shared/BIG001", Reply::json(big.dump()));
  EXPECT_TRUE(share::lookup(env_, "BIG001")) << "1,000 entries are fine";
  big["mods"].push_back({{"version", "v"}});
  server_.route("GET", "/v1/profiles/shared/BIG002", Reply::json(big.dump()));
  EXPECT_EQ(share::lookup(env_, "BIG002").error().text(), "That shared profile is too large");
  // One byte over the limit that make_record also applies to options.txt, so options that could be
  // shared are not turned away here for their size.
  const Json wordy = {{"minecraft", "1.21.1"}, {"options", std::string(share::kMaxOptionsBytes + 1, 'o')}};
  server_.route("GET", "/v1/profiles/shared/BIG003", Reply::json(wordy.dump()));
  EXPECT_EQ(share::lookup(env_, "BIG003").error().text(), "That shared profile is too large");
}

TEST_F(ProfileShare, BuildingAProfileFromARecord) {
  serve_version("v-sod", "sodium", "sodium.jar");
  serve_version("v-iris", "iris", "iris.jar");
  serve_version("v-bsl", "bsl", "bsl.zip", true);
  serve_version("v-up", "up", "up.jar");
  serve_version("v-zero", "zero", "zero.jar");
  // The entries cover the forms enabled can take: the text "TRUE", true and a missing key leave a
  // file on, while null and 0 turn it off. Lost Mod has no version, so it cannot be downloaded,
  // but the rest of the record is still built.
  const Json record = Json::parse(R"({"name":"Ann","minecraft":"1.21.1",
    "mods":[{"project":"sodium","version":"v-sod","title":"Sodium","enabled":"TRUE"},
            {"project":"lost","title":"Lost Mod"},
            {"project":"iris","version":"v-iris","title":"Iris","enabled":null}],
    "resourcepacks":[{"project":"up","version":"v-up","enabled":true},{"project":"zero","version":"v-zero","enabled":0}],
    "shaders":[{"project":"bsl","version":"v-bsl"}],
    "options":"fov:0.7\n"})");
  dori::testsupport::LogCapture log;
  std::vector<std::pair<std::string, double>> steps;
  const auto made = share::create_profile(env_, "Friend's", record,
                                          [&](const std::string& t, double f) { steps.emplace_back(t, f); });
  ASSERT_TRUE(made) << made.error().text();
  // The name passed by the caller wins over the record's own name, Ann.
  EXPECT_EQ(made->name, "Friend's");
  EXPECT_EQ(made->mc_version, "1.21.1");
  ASSERT_TRUE(made->icon);
  EXPECT_EQ(made->icon->value, "diamond");
  const std::string id = *made->id;
  const fs::path mods = dori_core::instance::mods_dir(env_.data_dir, id);
  EXPECT_TRUE(fs::is_regular_file(mods / "sodium.jar")) << "\"TRUE\" stays on";
  EXPECT_TRUE(fs::is_regular_file(mods / "iris.jar.disabled")) << "null turns it off";
  EXPECT_FALSE(fs::exists(mods / "iris.jar"));
  const fs::path packs = dori_core::instance::resourcepacks_dir(env_.data_dir, id);
  EXPECT_TRUE(fs::is_regular_file(packs / "up.jar"));
  EXPECT_TRUE(fs::is_regular_file(packs / "zero.jar.disabled")) << "0 turns it off";
  EXPECT_TRUE(fs::is_regular_file(dori_core::instance::shaderpacks_dir(env_.data_dir, id) / "bsl.zip"))
      << "a project that cannot be fetched records nothing but is no failure";
  EXPECT_EQ(read_file(dori_core::instance::dir(env_.data_dir, id) / "options.txt"), "fov:0.7\n");

  const auto assets = dori_core::instance::read_installed_assets(env_.data_dir, id, ContentKind::Mod);
  // Two of the three mods, since Lost Mod leaves no entry behind. The title comes from the project
  // look-up, "The sodium", and not from the record, which says "Sodium".
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0].title, "The sodium");
  EXPECT_EQ(assets[0].project_type, "mod");
  EXPECT_EQ(assets[0].version_number, "1.0");
  EXPECT_TRUE(dori_core::instance::read_installed_assets(env_.data_dir, id, ContentKind::ShaderPack).empty());

  EXPECT_EQ(log.count("[INFO] Shared profile: "), 1u);
  EXPECT_TRUE(log.has("[INFO] Shared profile: Lost Mod failed: no version"));
  // Six entries and a closing step make seven. The fraction is the number of entries already
  // handled, so up, the fourth, reports 3/6, with the failed Lost Mod counted among the three
  // before it. Only the closing step reports 1.0.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0], (std::pair<std::string, double>{"Downloading Sodium...", 0.0}));
  EXPECT_EQ(steps[3].first, "Downloading up...") << "no title: the project";
  EXPECT_DOUBLE_EQ(steps[3].second, 3.0 / 6.0);
  EXPECT_EQ(steps.back(), (std::pair<std::string, double>{"Done - 1 couldn't be downloaded", 1.0}));
  EXPECT_FALSE(fs::exists(dori_core::instance::dir(env_.data_dir, id) / "dori" / "guide-pending"));
}

TEST_F(ProfileShare, RecordsThatBuildNothingOrAreRefused) {
  std::vector<std::string> texts;
  const auto progress = [&](const std::string& t, double) { texts.push_back(t); };
  // The fixture has already saved p1, so the test compares against this count and not against
  // zero.
  const std::size_t before = dori_core::instance::list(env_.data_dir).size();
  // None of these gives a usable version text, whether it is missing, null, a list, or the record
  // itself is no object. The refusal has to come before the profile is created, or a failed
  // attempt would leave an empty profile in the list.
  for (const char* bad : {R"({"name":"x"})", R"({"minecraft":null})", R"({"minecraft":[1]})", "[]", "{}"}) {
    EXPECT_EQ(share::create_profile(env_, "x", Json::parse(bad), progress).error().text(),
              "The shared profile names no Minecraft version")
        << bad;
  }
  EXPECT_EQ(dori_core::instance::list(env_.data_dir).size(), before) << "nothing created";
  // An object in place of the mods list counts as no entries, and the empty name is accepted. With
  // nothing to download, "Done" is the only step and no request is sent.
  const auto empty = share::create_profile(env_, "", Json::parse(R"({"minecraft":"1.21.4","mods":{}})"), progress);
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_EQ(texts, std::vector<std::string>{"Done"});
  EXPECT_EQ(server_.requests().size(), 0u);

  // The file name in this version points one folder up, so used as it stands it would be written
  // outside the mods folder. It is refused before the download, which is why /files/x is never
  // asked for.
  server_.route("GET", "/v2/version/v-bad",
                Reply::json(Json{{"id", "v-bad"},
                                 {"project_id", "bad"},
                                 {"files", {{{"url", server_.url("/files/x")}, {"filename", "../x.jar"}, {"size", 1}}}}}
                                .dump()));
  dori::testsupport::LogCapture log;
  const auto escaping = share::create_profile(
      env_, "y", Json::parse(R"({"minecraft":"1.21.4","mods":[{"title":"Bad","version":"v-bad"},{"title":"Gone","version":"v/../gone"}]})"),
      progress);
  // Both entries fail, yet the profile is made: a failure belongs to its entry and is only logged.
  ASSERT_TRUE(escaping);
  EXPECT_TRUE(log.has("[INFO] Shared profile: Bad failed: bad file name"));
  EXPECT_TRUE(log.has("[INFO] Shared profile: Gone failed: gone from Modrinth"));
  const auto asked = server_.requests();
  // With bare slashes, v/../gone could be resolved to /v2/version/gone, a different version. That
  // path lacks the v this prefix asks for, so it would not pass.
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const RecordedRequest& r) {
    return r.path.rfind("/v2/version/v", 0) == 0 && r.path.ends_with("gone");
  })) << "the id stays one path segment (form-encoded)";
  EXPECT_EQ(server_.count("GET", "/v2/gone"), 0u);
  EXPECT_EQ(server_.count("GET", "/files/x"), 0u);
}

}  // namespace
