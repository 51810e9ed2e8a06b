// Installing catalogue versions into a profile against a loopback catalogue:
// the chosen file, records, backups, retries, refused folders and names, and
// the required dependencies.
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/profile/packs/file_ops.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "start/catalogue_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance::install {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_core::modrinth::Dependency;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::VersionFile;

// Served as the body of the downloads, and also the source of the hashes and sizes listed in the
// versions, so the three agree unless a test changes one of them.
const std::string kJar = "PK jar bytes of a small mod";

using testing::names_in;

// The id and title are pasted into the JSON as they are, so they must hold no quotes or
// backslashes. The id doubles as the slug.
std::string project_json(const std::string& id, const std::string& title) {
  return R"({"id":")" + id + R"(","slug":")" + id + R"(","title":")" + title +
         R"(","description":"Fast","icon_url":"http://127.0.0.1:1/i.png","downloads":5,"followers":1})";
}

// The catalogue with one project "P1" and its files, a profile "survival".
struct Catalogue {
  // Stands in for real waiting: the pauses between attempts are recorded per thread and read back
  // with sleeps_ms, so the retry tests don't take their real time. The order of the members
  // matters, since env comes from world and mods from env.
  dori::testsupport::FakeClock clock;
  testing::StartWorld world;
  dori_core::Env env = world.env();
  fs::path mods = dori_core::instance::mods_dir(env.data_dir, "survival");

  Catalogue() { world.server.route("GET", "/v2/project/P1", Reply::json(project_json("P1", "Sodium"))); }

  // Besides describing a file, this registers a route that serves it. A size of 0 means the true
  // size of kJar; any other value is listed as given while the served bytes stay the same, which
  // lets a test list a wrong size.
  VersionFile file(const std::string& name, bool primary = true, std::uint64_t size = 0) {
    VersionFile f;
    f.url = world.server.url("/files/" + name);
    f.filename = name;
    f.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(kJar), std::nullopt};
    f.primary = primary;
    f.size = size == 0 ? kJar.size() : size;
    world.server.route("GET", "/files/" + name, Reply::text(kJar));
    return f;
  }
  ProjectVersion version(std::vector<VersionFile> files) {
    ProjectVersion v;
    v.id = "V1";
    v.project_id = "P1";
    v.version_number = "0.5.8";
    v.files = std::move(files);
    return v;
  }
  // Calls the install on the test's own thread, without the UI or a worker. That is why the retry
  // tests ask the clock for the waits of this thread.
  dori::Status install(const ProjectVersion& v, const std::optional<std::string>& replaced = std::nullopt,
                       ContentKind kind = ContentKind::Mod, const Progress& progress = {}) {
    const fs::path folder = dori_core::instance::content_dir(kind, env.data_dir, "survival");
    return download_and_record(env, "survival", kind, folder, v, replaced, progress);
  }
  std::vector<std::string> recorded(ContentKind kind = ContentKind::Mod) const {
    std::vector<std::string> out;
    for (const auto& a : dori_core::instance::read_installed_assets(env.data_dir, "survival", kind)) {
      out.push_back(a.filename.value_or(""));
    }
    return out;
  }
  void record(const std::string& name) {
    dori_core::instance::InstalledAsset a;
    // A project id other than the P1 being installed, so the old record can't be taken for an
    // earlier version of the same project and has to go because its file was replaced.
    a.project_id = "OLD";
    a.filename = name;
    ASSERT_TRUE(dori_core::instance::record_installed_asset(env.data_dir, "survival", ContentKind::Mod, a));
  }
};

// The "[WARN] Installing" lines of a run.
std::size_t install_warnings(const std::string& err) {
  // One such line is logged for each failed attempt, so this is also the number of attempts that
  // failed.
  std::size_t n = 0;
  for (std::size_t at = err.find("[WARN] Installing"); at != std::string::npos;
       at = err.find("[WARN] Installing", at + 1)) {
    ++n;
  }
  return n;
}

TEST(ProfileInstall, InstallsTheChosenFileAndRecordsIt) {
  const struct {
    const char* name;
    // In the first case the primary file stands second, so taking the first file would install
    // extra.jar. Without a primary the first one is taken. A version without files is a success
    // that installs and records nothing.
    std::vector<std::pair<const char*, bool>> files;  // name, primary
    std::set<std::string> installed;
  } cases[] = {
      {"primary", {{"extra.jar", false}, {"sodium.jar", true}}, {"sodium.jar"}},
      {"first without a primary", {{"sodium.jar", false}, {"extra.jar", false}}, {"sodium.jar"}},
      {"no files", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogue cat;
    std::vector<VersionFile> files;
    for (const auto& [name, primary] : c.files) files.push_back(cat.file(name, primary));
    ASSERT_TRUE(cat.install(cat.version(files)));
    EXPECT_EQ(names_in(cat.mods), c.installed);
    // Only the chosen file is asked for; the version's other files must not cost a download.
    EXPECT_EQ(cat.world.server.count("GET", "/files/extra.jar"), 0u);
    if (c.installed.empty()) continue;
    const auto assets = dori_core::instance::read_installed_assets(cat.env.data_dir, "survival", ContentKind::Mod);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].project_id, "P1");
    EXPECT_EQ(assets[0].version_id, "V1");
    EXPECT_EQ(assets[0].filename, "sodium.jar");
    // The title, description and icon come from the project's own reply, while the ids and the
    // version number come from the version. The record thus needs the extra request for P1, which
    // the Catalogue constructor answers.
    EXPECT_EQ(assets[0].title, "Sodium");
    EXPECT_EQ(assets[0].description, "Fast");
    EXPECT_EQ(assets[0].icon_url, "http://127.0.0.1:1/i.png");
    EXPECT_EQ(assets[0].version_number, "0.5.8");
    EXPECT_EQ(assets[0].project_type, "mod");
  }
}

TEST(ProfileInstall, ProgressNeverPassesOne) {
  // kJar has 27 bytes, so the listed sizes of 1 and 4 are too small and 54 is twice too large. The
  // install succeeds with all three, so a wrong listed size is not an error; the hash still
  // matches.
  for (const std::uint64_t listed : {std::uint64_t{1}, std::uint64_t{4}, kJar.size() * 2}) {
    Catalogue cat;
    // The lock lets the callback record its values whichever thread the download reports from.
    std::mutex mutex;
    std::vector<double> seen;
    const Progress progress = [&](double f) {
      std::lock_guard lock(mutex);
      seen.push_back(f);
    };
    ASSERT_TRUE(cat.install(cat.version({cat.file("a.jar", true, listed)}), std::nullopt, ContentKind::Mod, progress));
    ASSERT_FALSE(seen.empty()) << listed;
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1.0) << listed;
    // The fraction is bytes received over bytes listed, capped at 1: 27/1 and 27/4 both end at 1,
    // while 27/54 ends at 0.5. The end of the bar therefore says nothing certain about the end of
    // the download.
    EXPECT_DOUBLE_EQ(seen.back(), std::min(1.0, double(kJar.size()) / double(listed))) << listed;
  }
}

TEST(ProfileInstall, ReplacedFileGoesToTheBackupsKeepingAnOlderOne) {
  const struct {
    const char* name;
    // The replaced file is moved to the backups only if it is present under another name. With
    // "new.jar" replacing itself the new bytes simply take its place, so the backups keep just the
    // older old.jar.
    const char* replaced;
    bool present;
    std::set<std::string> mods;
    std::set<std::string> backups;
    std::vector<std::string> records;
  } cases[] = {
      {"moved beside the older backup", "old.jar", true, {"new.jar"}, {"old.jar", "old (2).jar"}, {"new.jar"}},
      {"same name", "new.jar", true, {"new.jar"}, {"old.jar"}, {"new.jar"}},
      {"already gone", "old.jar", false, {"new.jar"}, {"old.jar"}, {"new.jar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogue cat;
    const fs::path backups = cat.env.data_dir / "instances/survival/backups/mods";
    // A backup of that name already exists, so the replaced file has to find a free one, "old
    // (2).jar". The older backup's bytes are compared below to show that it wasn't overwritten.
    write_file(backups / "old.jar", "older backup");
    if (c.present) {
      write_file(cat.mods / c.replaced, "old");
      // Recorded together with the file, so a leftover entry would show up beside new.jar in the
      // records.
      cat.record(c.replaced);
    }
    ASSERT_TRUE(cat.install(cat.version({cat.file("new.jar")}), std::string(c.replaced)));
    EXPECT_EQ(names_in(cat.mods), c.mods);
    EXPECT_EQ(names_in(backups), c.backups);
    EXPECT_EQ(read_file(backups / "old.jar"), "older backup");
    EXPECT_EQ(cat.recorded(), c.records);
  }
}

TEST(ProfileInstall, ReplacedShaderPackCarriesTheChoiceOver) {
  Catalogue cat;
  const fs::path packs = cat.env.data_dir / "instances/survival/shaderpacks";
  write_file(packs / "Old.zip", "old");
  // The old pack is the one in use. Moving it away without changing this file would leave the
  // choice naming a pack that is no longer in the folder.
  write_file(cat.env.data_dir / "instances/survival/config/dori-shaderpack.json", R"({"pack":"Old.zip"})");
  ASSERT_TRUE(cat.install(cat.version({cat.file("New.zip")}), std::string("Old.zip"), ContentKind::ShaderPack));
  EXPECT_EQ(names_in(packs), (std::set<std::string>{"New.zip"}));
  EXPECT_NE(read_file(cat.env.data_dir / "instances/survival/config/dori-shaderpack.json").find("New.zip"),
            std::string::npos);
  EXPECT_EQ(cat.recorded(ContentKind::ShaderPack), (std::vector<std::string>{"New.zip"}));
}

TEST(ProfileInstall, BadFileNamesWriteNothingAndAreNotRetried) {
  const struct {
    const char* file;
    const char* replaced;  // "" for none
  } cases[] = {{"../evil.jar", ""}, {"a/b.jar", ""}, {"..", ""}, {"good.jar", "../evil.jar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Catalogue cat;
    // Made with a good name first, so the link works and the hash is right. The name is then
    // swapped for the bad one, which leaves it as the one possible reason for the refusal.
    VersionFile f = cat.file("good.jar");
    f.filename = c.file;
    const auto done =
        cat.install(cat.version({f}), *c.replaced ? std::optional<std::string>(c.replaced) : std::nullopt);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().text(), "bad file name");
    // Both names, the new file's and the replaced one's, are checked before anything else: no
    // request goes out, not even for the project, no folder is made, and no wait shows up because
    // a bad name would be just as bad on a second attempt.
    EXPECT_TRUE(cat.world.server.requests().empty());
    EXPECT_FALSE(fs::exists(cat.env.data_dir / "instances"));
    EXPECT_TRUE(cat.clock.sleeps_ms(std::this_thread::get_id()).empty());
  }
}

TEST(ProfileInstall, AnOrdinaryFailureIsRetriedOnceAfterAWait) {
  const struct {
    const char* name;
    std::vector<int> statuses;  // the last one repeats
    bool installed;
    // An attempt asks for the file up to twice. With 500, 500, 200 the first attempt uses up both
    // failures and the second succeeds at once, making 3 requests and 1 warning. With 500
    // throughout, two attempts of two requests make 4, with 2 warnings.
    std::size_t requests;  // the download asks twice per attempt itself
    std::size_t warnings;
  } cases[] = {{"a failed attempt, then 200", {500, 500, 200}, true, 3, 1}, {"500 always", {500}, false, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogue cat;
    const VersionFile f = cat.file("a.jar");
    std::vector<Reply> replies;
    for (int status : c.statuses) replies.push_back(Reply::text(status == 200 ? kJar : "busy", status));
    // Takes the place of the plain route that file() has just registered, so it has to come after
    // that call.
    cat.world.server.sequence("GET", "/files/a.jar", replies);
    dori::testsupport::capture_stderr();
    const auto done = cat.install(cat.version({f}));
    dori_core::flush_log();  // the console copies are written
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(bool(done), c.installed);
    EXPECT_EQ(cat.world.server.count("GET", "/files/a.jar"), c.requests);
    EXPECT_EQ(install_warnings(err), c.warnings) << err;
    EXPECT_NE(err.find("[WARN] Installing a.jar into " + cat.mods.string() + " failed (attempt 1): "),
              std::string::npos)
        << err;
    if (c.warnings == 2) {
      EXPECT_NE(err.find("[WARN] Installing a.jar into " + cat.mods.string() + " failed (attempt 2): "),
                std::string::npos)
          << err;
    }
    // Exactly one pause in both cases: it lies between the two attempts. None follows the last
    // attempt, where it would only delay the error, and the download's own second request adds
    // none on this thread.
    EXPECT_EQ(cat.clock.sleeps_ms(std::this_thread::get_id()), std::vector<long long>{1500});
    if (!done) {
      EXPECT_NE(done.error().text().find("500"), std::string::npos) << done.error().text();
    }
  }
}

TEST(ProfileInstall, ARefusedFolderEndsAtOnceWithoutAccess) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Catalogue cat;
  fs::create_directories(cat.mods);
  // Without write permission on the folder no file can be created in it, whatever the download
  // delivers. Root is not bound by this, hence the skip above.
  fs::permissions(cat.mods, fs::perms::owner_read | fs::perms::owner_exec);
  dori::testsupport::capture_stderr();
  const auto done = cat.install(cat.version({cat.file("a.jar")}));
  dori_core::flush_log();  // the console copies are written
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Restored before the checks, so that a failed ASSERT can't return early and leave a folder
  // behind that can't be emptied.
  fs::permissions(cat.mods, fs::perms::owner_all);
  ASSERT_FALSE(done);
  // The message names the folder and leaves out the system's wording. The single warning and the
  // missing pause show that no second attempt was made, since waiting doesn't change permissions.
  EXPECT_EQ(done.error().text(), "Dori isn't allowed to write to " + cat.mods.string() + ".");
  EXPECT_EQ(install_warnings(err), 1u) << err;
  EXPECT_TRUE(cat.clock.sleeps_ms(std::this_thread::get_id()).empty());
  EXPECT_TRUE(names_in(cat.mods).empty());
}

TEST(ProfileInstall, AccessFailuresByErrorKindOrWordsAlongTheChain) {
  const auto io = [](int e) { return dori::Error::from_errno(e); };
  const struct {
    const char* name;
    dori::Error error;
    bool access;
  } cases[] = {
      {"EACCES", io(EACCES), true},
      {"EPERM", io(EPERM), true},
      {"EROFS", io(EROFS), true},
      {"EBUSY is retried instead", io(EBUSY), false},
      {"ENOSPC", io(ENOSPC), false},
      {"words in any case", dori::Error("Write failed: Operation NOT Permitted"), true},
      {"being used", dori::Error("The file is being used by another process"), true},
      {"wrapped", io(EACCES).wrap("Couldn't write").wrap("Download failed"), true},
      {"other words", dori::Error("HTTP 500 from the server"), false},
  };
  // An error counts as an access failure by its kind or by its words, in any letter case, at any
  // of the levels looked at. EBUSY stays out because it may pass, so it goes through the retry.
  // The wrapped case has EACCES beneath two outer texts that say nothing about access.
  for (const auto& c : cases) EXPECT_EQ(is_access_failure(c.error), c.access) << c.name;

  dori::Error deep = io(EACCES);
  // Forty wraps put EACCES beneath forty levels whose text matches nothing, past the 32 that are
  // searched. The bound keeps the walk finite, at the price of missing a cause this deep.
  for (int i = 0; i < 40; ++i) deep = deep.wrap("level");
  EXPECT_FALSE(is_access_failure(deep)) << "only 32 levels are looked at";
}

TEST(ProfileInstall, NewestVersionByPublicationText) {
  const auto v = [](const char* id, const char* date) {
    ProjectVersion out;
    out.id = id;
    // An empty date leaves date_published unset, which is different from a date that is an empty
    // text.
    if (*date) out.date_published = date;
    return out;
  };
  const struct {
    // Dates are compared as text, which gives the right order because they run from year to day
    // with fixed widths. On equal dates the later entry wins, and the same holds when no entry has
    // a date, so the last of the list is returned. An empty list gives nothing.
    const char* name;
    std::vector<ProjectVersion> versions;
    const char* newest;  // "" for none
  } cases[] = {
      {"greatest date", {v("a", "2024-01-02"), v("b", "2024-03-01"), v("c", "2023-12-31")}, "b"},
      {"equal dates: the later", {v("a", "2024-01-02"), v("b", "2024-01-02")}, "b"},
      {"undated ones lose", {v("a", "2024-01-02"), v("b", "")}, "a"},
      {"no dates: the last", {v("a", ""), v("b", "")}, "b"},
      {"none", {}, ""},
  };
  for (const auto& c : cases) {
    const auto newest = newest_version(c.versions);
    EXPECT_EQ(newest ? newest->id : "", c.newest) << c.name;
  }
}

TEST(ProfileInstall, DependencyRowsOfTheRequiredOnes) {
  Catalogue cat;
  auto& server = cat.world.server;
  // The installed dependency has both its file in the folder and its record, as after a real
  // install.
  write_file(cat.mods / "fabric-api.jar", "x");
  dori_core::instance::InstalledAsset installed;
  installed.project_id = "FAPI";
  installed.filename = "fabric-api.jar";
  ASSERT_TRUE(dori_core::instance::record_installed_asset(cat.env.data_dir, "survival", ContentKind::Mod, installed));
  server.route("GET", "/v2/project/FAPI", Reply::json(project_json("FAPI", "Fabric API")));
  server.route("GET", "/v2/project/PIN", Reply::json(project_json("PIN", "Pinned")));
  // The pinned version is fetched by its own id. There is no version list for PIN on this server,
  // so a lookup that ignored the pin would end without a version.
  server.route("GET", "/v2/version/vPIN", Reply::json(R"({"id":"vPIN","project_id":"PIN","files":[]})"));
  server.route("GET", "/v2/project/NEW", Reply::json(project_json("NEW", "Newest")));
  // The newer version, n2, stands second, so taking the first entry of the reply would give n1.
  server.route("GET", "/v2/project/NEW/version",
               Reply::json(R"([{"id":"n1","project_id":"NEW","files":[],"date_published":"2024-05-01"},
                               {"id":"n2","project_id":"NEW","files":[],"date_published":"2024-06-01"}])"));
  // An empty project or version leaves that field unset, so dep("", "required") is a dependency
  // that names no project.
  const auto dep = [](const char* project, const char* type, const char* version = "") {
    Dependency d;
    if (*project) d.project_id = project;
    d.dependency_type = type;
    if (*version) d.version_id = version;
    return d;
  };
  ProjectVersion v;
  // Seven go in and four come out: OPT and EMB are not required, and one required entry names no
  // project, so it could not be looked up. The others keep their order, which the comparison by
  // index below relies on.
  v.dependencies = {dep("FAPI", "required"), dep("OPT", "optional"), dep("PIN", "required", "vPIN"),
                    dep("", "required"),     dep("NEW", "required"), dep("GONE", "required"),
                    dep("EMB", "embedded")};
  const auto required = required_dependencies(v);
  ASSERT_EQ(required.size(), 4u);
  const auto rows = dependency_rows(cat.env, "survival", "1.21.4", required);
  ASSERT_EQ(rows.size(), 4u);
  const struct {
    const char* project;
    const char* title;
    bool installed;
    // GONE has no route on the server. It still gets a row, with its id as the title and no
    // version, so one failed lookup neither drops the dependency nor spoils the other rows.
    const char* version;  // "" for none
  } want[] = {{"FAPI", "Fabric API", true, ""},
              {"PIN", "Pinned", false, "vPIN"},
              {"NEW", "Newest", false, "n2"},
              {"GONE", "GONE", false, ""}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].project_id, want[i].project);
    EXPECT_EQ(rows[i].title, want[i].title);
    EXPECT_EQ(rows[i].installed, want[i].installed) << want[i].project;
    EXPECT_EQ(rows[i].version ? rows[i].version->id : "", want[i].version) << want[i].project;
  }
  EXPECT_EQ(server.count("GET", "/v2/project/FAPI/version"), 0u) << "an installed one is not looked up";
}

TEST(ProfileInstall, InstallPickedTriesMissingDependenciesOfModsOnly) {
  Catalogue cat;
  auto& server = cat.world.server;
  server.route("GET", "/v2/project/DEP", Reply::json(project_json("DEP", "Dep")));
  server.route("GET", "/v2/project/DEP/version",
               Reply::json(R"([{"id":"d1","project_id":"DEP","files":[{"url":")" + server.url("/files/dep.jar") +
                           R"(","filename":"dep.jar","primary":true,"size":1}]}])"));
  server.route("GET", "/files/dep.jar", Reply::text("dep"));
  ProjectVersion v = cat.version({cat.file("main.jar")});
  Dependency d;
  d.project_id = "DEP";
  d.dependency_type = "required";
  v.dependencies = {d};
  // The result is the number of dependencies that were tried, not of files installed: main.jar is
  // installed too but isn't counted.
  EXPECT_EQ(install_picked(cat.env, "survival", "1.21.4", ContentKind::Mod, cat.mods, v, std::nullopt), 1u);
  EXPECT_EQ(names_in(cat.mods), (std::set<std::string>{"dep.jar", "main.jar"}));

  const fs::path packs = dori_core::instance::resourcepacks_dir(cat.env.data_dir, "survival");
  // The files are swapped but the dependency on DEP stays in v, so the 0 below comes from the
  // content kind alone.
  v.files = {cat.file("pack.zip")};
  EXPECT_EQ(install_picked(cat.env, "survival", "1.21.4", ContentKind::ResourcePack, packs, v, std::nullopt), 0u);
  EXPECT_EQ(names_in(packs), (std::set<std::string>{"pack.zip"}));
}

// The UI entry points with the shell built: progress, completion, alert.
struct ShellCatalogue {
  testing::BuiltShell shell{true};
  dori_core::instance::Instance profile = testing::survival_profile();
  fs::path mods = dori_core::instance::mods_dir(shell.data_dir(), "survival");
  // Shared with the callback, which is called from the shell after the install has finished. A
  // test reads it to see how often the end was reported.
  std::shared_ptr<int> done = std::make_shared<int>(0);
  packs::UiAction on_done =
      std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([d = done](dori_ui::ui::Ui&) { ++*d; });

  // The status is what makes a file fail: anything but 200 turns its download into an error. No
  // hashes are listed, and all versions belong to P1, so files with different names from here
  // share one project and must still stay side by side.
  ProjectVersion version(const std::string& name, int status = 200) {
    auto& server = shell.world.server;
    server.route("GET", "/v2/project/P1", Reply::json(project_json("P1", "Sodium")));
    server.route("GET", "/files/" + name, Reply::text(kJar, status));
    ProjectVersion v;
    v.id = "V-" + name;
    v.project_id = "P1";
    VersionFile f;
    f.url = server.url("/files/" + name);
    f.filename = name;
    f.primary = true;
    f.size = kJar.size();
    v.files = {f};
    return v;
  }
};

TEST(ProfileInstall, InstallVersionShowsProgressThenRunsDoneOncePerTask) {
  ShellCatalogue s;
  auto& ui = s.shell.ui();
  const auto bar = ui.progress_bar(0.5);
  // Hidden at the start, so that the next check shows the install itself making the bar visible,
  // already at the call and before any work has settled.
  ui.set_visible(bar, false);
  Picked picked{s.version("a.jar"), {}};
  install_with_dependencies(ui, s.profile, ContentKind::Mod, s.mods, picked, std::nullopt, bar, s.on_done);
  EXPECT_TRUE(ui.node(bar)->visible);
  ASSERT_TRUE(s.shell.world.settle());
  EXPECT_EQ(*s.done, 1);
  EXPECT_FALSE(ui.node(bar)->visible);
  EXPECT_TRUE(fs::exists(s.mods / "a.jar"));

  // Two dependencies, yet the count rises from 1 to 3 and not to 4: the main file reports its end
  // once, and the dependencies once together as a second task.
  picked = Picked{s.version("b.jar"), {s.version("c.jar"), s.version("d.jar")}};
  install_with_dependencies(ui, s.profile, ContentKind::Mod, s.mods, picked, std::nullopt, bar, s.on_done);
  ASSERT_TRUE(s.shell.world.settle());
  EXPECT_EQ(*s.done, 3);
  EXPECT_EQ(names_in(s.mods), (std::set<std::string>{"a.jar", "b.jar", "c.jar", "d.jar"}));

  // Nothing to download means nothing to report. The completion isn't called, so code that waits
  // for it to tidy up must not start such an install.
  install_version(ui, s.profile, ContentKind::Mod, s.mods, ProjectVersion{}, std::nullopt, bar, s.on_done);
  ASSERT_TRUE(s.shell.world.settle());
  EXPECT_EQ(*s.done, 3) << "a version without files does nothing";
}

TEST(ProfileInstall, AFailedInstallShowsItsAlert) {
  ShellCatalogue s;
  auto& ui = s.shell.ui();
  const auto bar = ui.progress_bar(0);
  ::testing::internal::CaptureStderr();
  install_version(ui, s.profile, ContentKind::Mod, s.mods, s.version("a.jar", 404), std::nullopt, bar, s.on_done);
  ASSERT_TRUE(s.shell.world.settle());
  ::testing::internal::GetCapturedStderr();
  // The completion also runs after a failure, so whoever uses it to refresh a list gets the true
  // state either way. It carries no result; the failure is told by the popup alone.
  EXPECT_EQ(*s.done, 1);
  // The popup may open after the work has settled, so the test waits for it, and the further
  // pulses give it time to show its texts.
  ASSERT_TRUE(s.shell.world.pulse_until([&] { return !ui.popups().empty(); }));
  s.shell.world.pulses(2);
  const auto texts = s.shell.texts_under(ui.popups().back().content);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Couldn't install a.jar");
  EXPECT_NE(texts[1].find("404"), std::string::npos) << texts[1];
}

TEST(ProfileInstall, ALinkedContentFolderIsNeverWorkedThrough) {
  const fs::path profile_dir = "instances/survival";
  const struct {
    const char* name;
    ContentKind kind;
    const char* folder;
  } kinds[] = {{"mods", ContentKind::Mod, "mods"},
               {"resource packs", ContentKind::ResourcePack, "resourcepacks"},
               {"shader packs", ContentKind::ShaderPack, "shaderpacks"}};
  enum class Action { Install, Replace, Remove, SwitchOff };
  const struct {
    const char* name;
    Action action;
  } actions[] = {{"install", Action::Install},
                 {"install replacing a file", Action::Replace},
                 {"remove", Action::Remove},
                 {"switch off", Action::SwitchOff}};
  // Three folders times four actions make twelve runs. Each has its own shell, clock and outside
  // folder, so nothing one run leaves behind can hide a failure in the next.
  for (const auto& k : kinds) {
    for (const auto& a : actions) {
      SCOPED_TRACE(std::string(k.name) + ": " + a.name);
      dori::testsupport::FakeClock clock;
      testing::BuiltShell shell{true};
      const dori_core::Env env = shell.world.env();
      auto& server = shell.world.server;
      server.route("GET", "/v2/project/P1", Reply::json(project_json("P1", "Sodium")));
      server.route("GET", "/files/new.jar", Reply::text(kJar));
      dori::testsupport::TempDir outside;
      // The file exists behind the link, so replacing, removing or switching it off would succeed
      // if the link were followed. The refusal can't be mistaken for a missing file.
      write_file(outside / "old.jar", "old");
      const fs::path folder = dori_core::instance::content_dir(k.kind, env.data_dir, "survival");
      // Whatever stands at this path has to go before the link can be made, and the profile folder
      // above it may not exist yet.
      fs::remove_all(folder);
      fs::create_directories(folder.parent_path());
      fs::create_directory_symlink(outside.path(), folder);
      // The sentence names the folder by its last part and is searched for within the failure,
      // since the different actions may put their own words around it.
      const std::string sentence = std::string(k.folder) + " is a symbolic link, which is not followed here";

      ::testing::internal::CaptureStderr();
      std::string failure;
      // The install is called directly and returns its error. Remove and switch run through the
      // shell on a worker, so their failure is read from the popup, where the second text is the
      // explanation.
      if (a.action == Action::Install || a.action == Action::Replace) {
        ProjectVersion v;
        v.id = "V1";
        v.project_id = "P1";
        VersionFile f;
        f.url = server.url("/files/new.jar");
        f.filename = "new.jar";
        f.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(kJar), std::nullopt};
        f.primary = true;
        f.size = kJar.size();
        v.files = {f};
        const auto replaced = a.action == Action::Replace ? std::optional<std::string>("old.jar") : std::nullopt;
        const auto done = download_and_record(env, "survival", k.kind, folder, v, replaced, {});
        ASSERT_FALSE(done);
        failure = done.error().text();
      } else {
        const auto profile = testing::survival_profile();
        if (a.action == Action::Remove) {
          // The refresh may be null for both calls, which suits a caller that has no list to
          // update.
          packs::remove_file(shell.ui(), profile, folder / "old.jar", nullptr);
        } else {
          const auto box = shell.ui().check_box("");
          shell.ui().set_selected(box, false);
          packs::set_file_enabled(shell.ui(), profile, folder / "old.jar", box, nullptr);
        }
        ASSERT_TRUE(shell.world.settle());
        shell.world.pulses(2);
        ASSERT_FALSE(shell.ui().popups().empty());
        const auto texts = shell.texts_under(shell.ui().popups().back().content);
        ASSERT_GE(texts.size(), 2u);
        failure = texts[1];
      }
      ::testing::internal::GetCapturedStderr();
      EXPECT_NE(failure.find(sentence), std::string::npos) << failure;
      // Covers all four actions at once: new.jar was not written through the link, and old.jar was
      // neither moved, deleted nor given the ".disabled" suffix.
      EXPECT_EQ(names_in(outside.path()), (std::set<std::string>{"old.jar"})) << "the link's target unchanged";
      EXPECT_EQ(read_file(outside / "old.jar"), "old");
      // The backups folder must not appear either, so the refusal comes before the first step that
      // changes the disk and not halfway through a replacement.
      EXPECT_FALSE(fs::exists(env.data_dir / profile_dir / "backups"));
      EXPECT_TRUE(fs::is_symlink(folder));
    }
  }
}

TEST(ProfileInstall, AFailedDependencyReportsItselfThroughTheMailbox) {
  ShellCatalogue s;
  auto& ui = s.shell.ui();
  // Results posted to the mailbox from other threads have to wake this shell's loop. Without the
  // waker they could lie there unnoticed while the test pulses.
  dori_ui::app::set_process_wake(ui.waker());
  const auto bar = ui.progress_bar(0);
  Picked picked{s.version("a.jar"), {s.version("dep.jar", 403)}};
  ::testing::internal::CaptureStderr();
  install_with_dependencies(ui, s.profile, ContentKind::Mod, s.mods, picked, std::nullopt, bar, s.on_done);
  // Waits for both signs, the second completion and the popup, because they come separately and
  // either may be first.
  ASSERT_TRUE(s.shell.world.pulse_until([&] { return *s.done == 2 && !ui.popups().empty(); }));
  ::testing::internal::GetCapturedStderr();
  s.shell.world.pulses(2);
  const auto texts = s.shell.texts_under(ui.popups().back().content);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Couldn't install dep.jar");
  // The main file stays although its dependency failed. The two are separate tasks, and a failed
  // dependency is reported without undoing the install that asked for it.
  EXPECT_TRUE(fs::exists(s.mods / "a.jar"));
  EXPECT_FALSE(fs::exists(s.mods / "dep.jar"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::install
