/*
 * Exercises the search for a mod version that ends a refusal between two installed mods. The
 * fixture builds a profile in which Sodium refuses Iris and starts a local server that plays the
 * catalogue. A test first registers version lists on that server, then goes through
 * resolve_relations or calls find_fitting_version directly. It then checks the wording, the order
 * of the fixes, the requests the server saw and the downloaded jars in the cache. Context and
 * inventory must agree with the files on disk, so the inventory is taken again for each run
 * through the resolved helper.
 */
#include "dori/doctor/compat/fitting.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "doctor_fixture.hpp"
#include "dori/core/download/download.hpp"
#include "dori/doctor/checks/mod_files.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "log_capture.hpp"

namespace {

namespace action = dori_doctor::action;
namespace compat = dori_doctor::compat;
namespace fs = std::filesystem;
using doctor_test::DoctorTest;
using doctor_test::find_issue;
using doctor_test::Json;
using doctor_test::labels_of;
using doctor_test::meta;
using dori::testsupport::Reply;
using dori_doctor::Action;
using dori_doctor::diagnosis::Issue;

// A loopback catalogue: project versions, files and lookups by hash.
class FittingTest : public DoctorTest {
 protected:
  // Iris 1.7.0 lies inside Sodium's breaks range "<1.8", so a test starts with the issue
  // breaks:sodium:iris. Iris gets its project from installed-mods.json. Sodium isn't listed there
  // and its lookup by hash answers 404, so it has no project to search unless a test adds one.
  FittingTest() {
    add_mod("sodium.jar", meta("sodium", "0.5.0", {{"name", "Sodium"}, {"breaks", {{"iris", "<1.8"}}}}));
    add_mod("iris.jar", meta("iris", "1.7.0", {{"name", "Iris"}}));
    write("installed-mods.json", R"([{"projectId": "IRIS", "filename": "iris.jar"}])");
    server.route("GET", "/v2/version_file/" + sha1_of(mods_dir() / "sodium.jar"), Reply::json("{}", 404));
  }
  static std::string sha1_of(const std::filesystem::path& file) {
    return dori_core::download::sha1_hex(dori::testsupport::read_file(file));
  }

  // A catalogue version whose file is a jar with `jar_meta`, served here.
  Json version(const std::string& id, const std::string& date, const Json& jar_meta, const std::string& filename = "") {
    // The fallback makes id NEW become NEW.jar, the name under which the cached download is looked
    // for later.
    const std::string name = filename.empty() ? id + ".jar" : filename;
    // Each id has its own folder, so jars don't overwrite each other and a test can find one again
    // to hash it.
    const std::filesystem::path jar = dir / "catalogue" / id / "file.jar";
    std::filesystem::create_directories(jar.parent_path());
    dori::testsupport::write_zip(jar, {{"fabric.mod.json", jar_meta.dump()}});
    Reply file = Reply::text(dori::testsupport::read_file(jar));
    file.content_type = "application/java-archive";
    // The served bytes, the sha1 and the size all come from the same jar, so the entry is
    // consistent until a test changes it.
    server.route("GET", "/files/" + id, file);
    return file_version(id, date, server.url("/files/" + id), name, sha1_of(jar),
                        static_cast<std::int64_t>(std::filesystem::file_size(jar)));
  }

  // The version number is just the id, so a label such as "Update Iris to 1.8.1" for version NEW
  // must take its number from the metadata inside the jar.
  static Json file_version(const std::string& id, const std::string& date, const std::string& url,
                           const std::string& filename, const std::string& sha1, std::int64_t size) {
    return {
        {"id", id},
        {"project_id", "P"},
        {"version_number", id},
        {"loaders", {"fabric"}},
        {"date_published", date},
        {"files",
         {{{"url", url}, {"filename", filename}, {"hashes", {{"sha1", sha1}}}, {"primary", true}, {"size", size}}}}};
  }

  // The installed file as a catalogue version of that date.
  Json current(const std::string& file, const std::string& date) {
    // The sha1 is that of the installed jar, which ties this entry to it, and the date then
    // separates newer versions from older ones. The address and the size of 1 are fillers, since
    // the installed version needs no download.
    return file_version("CUR-" + file, date, server.url("/never"), file, sha1_of(mods_dir() / file), 1);
  }

  void versions_of(const std::string& project, const Json& list) {
    server.route("GET", "/v2/project/" + project + "/version", Reply::json(list.dump()));
  }

  // Takes a fresh inventory, lets the mod file check produce the plain issues and passes them to
  // resolve_relations. A missing id is recorded as a failure and gives an empty Issue, so the null
  // pointer is never dereferenced.
  Issue resolved(const std::string& id) {
    const auto inv = take();
    const auto issues = compat::resolve_relations(context, inv, dori_doctor::checks::mod_files(context, inv));
    const Issue* issue = find_issue(issues, id);
    EXPECT_NE(issue, nullptr) << id;
    return issue ? *issue : Issue{};
  }

  // Counts catalogue questions and leaves out jar downloads, which live under /files/. Tests
  // compare the count before and after a run to see whether an answer was remembered.
  std::size_t catalogue_requests() const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path.starts_with("/v2/");
    return n;
  }

  // Must stay above catalogue: members are initialised in declaration order, and catalogue takes
  // its address from this running server.
  dori::testsupport::FixtureServer server;
  doctor_test::CatalogueAt catalogue{server.base_url()};
  dori::testsupport::LogCapture log;
};

// Version 1.8.1 is outside "<1.8", so updating Iris ends the refusal and is offered ahead of
// turning either mod off.
TEST_F(FittingTest, ANewerVersionOfTheOtherModComesFirst) {
  // The newest build is for Quilt and is left out by its loaders.
  Json quilt = version("QUILT", "2025-01-01T00:00:00Z", meta("iris", "9"));
  // Changed after the entry was built, so it keeps the latest date and would be tried first if
  // loaders were ignored.
  quilt["loaders"] = {"quilt"};
  versions_of("IRIS", Json::array({version("NEW", "2024-06-01T00:00:00Z", meta("iris", "1.8.1+mc1.21.4")),
                                   current("iris.jar", "2024-01-01T00:00:00Z"), quilt}));
  const Issue issue = resolved("breaks:sodium:iris");
  EXPECT_EQ(issue.explanation, "Sodium 0.5.0 doesn't accept Iris 1.7.0. Iris 1.8.1 works with Sodium 0.5.0.");
  EXPECT_EQ(labels_of(issue.fixes),
            (std::vector<std::string>{"Update Iris to 1.8.1", "Turn Sodium off", "Turn Iris off"}));
  // The action pins the catalogue id, as "id:NEW", and not the version number shown in the label.
  EXPECT_EQ(issue.fixes[0].actions,
            (std::vector<Action>{action::Update{mods_dir() / "iris.jar", "Iris", "iris", "id:NEW", false}}));
  EXPECT_EQ(issue.title, "Sodium doesn't work with Iris");
  // Downloads are cached under their sha1 and then their file name.
  const std::string sha1 = sha1_of(dir / "catalogue" / "NEW" / "file.jar");
  EXPECT_TRUE(std::filesystem::exists(env.data_dir / "cache" / "doctor-versions" / sha1 / "NEW.jar"));
  // The unchanged profile asks the catalogue nothing more.
  const std::size_t asked = catalogue_requests();
  EXPECT_EQ(resolved("breaks:sodium:iris").fixes, issue.fixes);
  EXPECT_EQ(catalogue_requests(), asked);
}

TEST_F(FittingTest, ADowngradeOfTheRefusingMod) {
  // Replaces the fixture's file so that Sodium has a project too; without it there would be no
  // list to search for a downgrade.
  write("installed-mods.json",
        R"([{"projectId": "IRIS", "filename": "iris.jar"}, {"projectId": "SODIUM", "filename": "sodium.jar"}])");
  versions_of("IRIS", Json::array({current("iris.jar", "2024-01-01T00:00:00Z")}));
  // OLD is dated February, before the installed build of May, so it counts as a downgrade. Its
  // metadata has no breaks table and therefore accepts Iris 1.7.0.
  versions_of("SODIUM", Json::array({current("sodium.jar", "2024-05-01T00:00:00Z"),
                                     version("OLD", "2024-02-01T00:00:00Z", meta("sodium", "0.4.9"))}));
  const Issue issue = resolved("breaks:sodium:iris");
  ASSERT_EQ(issue.fixes[0].label, "Downgrade Sodium to 0.4.9");
  EXPECT_EQ(issue.fixes[0].detail, "No newer Iris works with it yet - Sodium 0.4.9 works with Iris.");
  EXPECT_EQ(issue.explanation,
            "Sodium 0.5.0 doesn't accept Iris 1.7.0. No newer Iris works with it yet - Sodium 0.4.9 works with Iris.");
}

TEST_F(FittingTest, CandidatesThatDoNotFitAreRejected) {
  // Going from newest to oldest, the search meets a jar with another mod id, one that depends on
  // Minecraft 1.20.1 and one whose 1.7.5 is still below 1.8. The fourth candidate fits and is
  // still within the budget.
  versions_of(
      "IRIS",
      Json::array({
          version("WRONG-ID", "2024-09-01T00:00:00Z", meta("not-iris", "2.0")),
          version("WRONG-MC", "2024-08-01T00:00:00Z", meta("iris", "1.9.0", {{"depends", {{"minecraft", "1.20.1"}}}})),
          version("STILL-REFUSED", "2024-07-01T00:00:00Z", meta("iris", "1.7.5")),
          version("FITS", "2024-06-01T00:00:00Z", meta("iris", "1.8.0")),
          current("iris.jar", "2024-01-01T00:00:00Z"),
      }));
  EXPECT_EQ(resolved("breaks:sodium:iris").fixes[0].label, "Update Iris to 1.8.0");
}

TEST_F(FittingTest, UnsafeFilesAreNeverFetchedAndCountAgainstTheBudget) {
  const auto hex = std::string(40, 'a');
  // Each of the first four entries has one defect: a name that climbs out of its folder, a sha1
  // that isn't hex, an address that isn't HTTP, and a name with a separator. Name and sha1 become
  // parts of the cache path, so they have to be checked before a download.
  versions_of("IRIS", Json::array({
                          file_version("U1", "2024-09-05T00:00:00Z", server.url("/files/x"), "../evil.jar", hex, 10),
                          file_version("U2", "2024-09-04T00:00:00Z", server.url("/files/x"), "ok.jar", "../../etc", 10),
                          file_version("U3", "2024-09-03T00:00:00Z", "file:///etc/passwd", "ok.jar", hex, 10),
                          file_version("U4", "2024-09-02T00:00:00Z", server.url("/files/x"), "a/b.jar", hex, 10),
                          version("FITS", "2024-09-01T00:00:00Z", meta("iris", "1.8.0")),
                          current("iris.jar", "2024-01-01T00:00:00Z"),
                      }));
  const Issue issue = resolved("breaks:sodium:iris");
  // With no fitting version confirmed, the update is offered without a number.
  EXPECT_EQ(labels_of(issue.fixes), (std::vector<std::string>{"Update Iris", "Turn Sodium off", "Turn Iris off"}));
  EXPECT_EQ(server.count("GET", "/files/x"), 0u);
  EXPECT_EQ(server.count("GET", "/files/FITS"), 0u);  // the fifth newer candidate is past the budget
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "cache" / "evil.jar"));
}

TEST_F(FittingTest, AFileThatDoesNotMatchItsSha1IsNeverUsed) {
  Json tampered = version("NEW", "2024-06-01T00:00:00Z", meta("iris", "1.8.1"));
  const std::string claimed(40, 'b');
  // Just the claimed hash changes; the server still sends the real jar, so the mismatch shows up
  // after the download.
  tampered["files"][0]["hashes"]["sha1"] = claimed;
  versions_of("IRIS", Json::array({tampered, current("iris.jar", "2024-01-01T00:00:00Z")}));
  // A failed search leaves the plain fix in place and costs one warning, not the whole issue.
  EXPECT_EQ(resolved("breaks:sodium:iris").fixes[0].label, "Update Iris");
  EXPECT_EQ(log.count("[WARN] Doctor: couldn't look for versions of sodium and iris: "), 1u);
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "cache" / "doctor-versions" / claimed / "NEW.jar"));
}

TEST_F(FittingTest, NothingFoundIsRememberedAFailureIsNot) {
  // The installed version is the sole entry, so the search succeeds and finds nothing newer.
  versions_of("IRIS", Json::array({current("iris.jar", "2024-01-01T00:00:00Z")}));
  const Issue unchanged = resolved("breaks:sodium:iris");
  EXPECT_EQ(unchanged.explanation, "Sodium needs Iris 1.8 or newer - you have 1.7.0.");
  const std::size_t asked = catalogue_requests();
  resolved("breaks:sodium:iris");
  EXPECT_EQ(catalogue_requests(), asked);

  // Drops what the context remembers; otherwise the empty answer from above would hide the 500
  // reply.
  reset_context();
  server.route("GET", "/v2/project/IRIS/version", Reply::json("{}", 500));
  EXPECT_EQ(resolved("breaks:sodium:iris").explanation, unchanged.explanation);
  EXPECT_EQ(log.count("[WARN] Doctor: couldn't look for versions of sodium and iris: "), 1u);
  resolved("breaks:sodium:iris");
  // The second warning proves that the search ran again, so the failure was not stored as an
  // answer.
  EXPECT_EQ(log.count("[WARN] Doctor: couldn't look for versions of sodium and iris: "), 2u);
}

TEST_F(FittingTest, VersionsWithoutADateAreAnError) {
  Json undated = current("iris.jar", "x");
  undated.erase("date_published");
  versions_of("IRIS", Json::array({undated}));
  const auto inv = take();
  // Called directly because resolve_relations turns an error into a log line, and this test needs
  // the error text.
  const auto found = compat::find_fitting_version(context, inv, *inv.mods[0], true);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().text(), "a version without a date");
}

TEST_F(FittingTest, OnlyTheProfilesOwnFileIsHashed) {
  versions_of("IRIS", Json::array({version("NEW", "2024-06-01T00:00:00Z", meta("iris", "1.8.1")),
                                   current("iris.jar", "2024-01-01T00:00:00Z")}));
  // The inventory is taken while the jar is still an ordinary file, so each case changes the path
  // after it was recorded.
  const auto inv = take();
  const auto iris = std::find_if(inv.mods.begin(), inv.mods.end(), [](const auto& m) { return m->id == "iris"; });
  ASSERT_NE(iris, inv.mods.end());
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  fs::copy_file(mods_dir() / "iris.jar", outside / "iris.jar");
  const fs::path jar = mods_dir() / "iris.jar";
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to the same jar outside", [&] { fs::create_symlink(outside / "iris.jar", jar); }},
      {"a linked mods folder",
       [&] {
         fs::remove(mods_dir());
         fs::create_symlink(outside, mods_dir());
       }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(jar.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    // Gives each case an empty folder. remove_all deletes a symbolic link itself and not its
    // target, so the copy outside outlives the linked folder case.
    fs::remove_all(mods_dir());
    fs::create_directories(mods_dir());
    c.plant();
    // Opening a FIFO for reading blocks until a writer appears, so the call runs under a helper
    // that keeps the test from hanging.
    const auto found = doctor_test::ends_without_waiting_on(
        jar, [&] { return compat::find_fitting_version(context, inv, **iris, true); });
    EXPECT_FALSE(found.ok()) << c.what;
  }
}

TEST_F(FittingTest, TheRefusingModIsTheOneWhoseTableMatches) {
  versions_of("IRIS", Json::array({version("NEW", "2024-06-01T00:00:00Z", meta("iris", "1.8.1")),
                                   current("iris.jar", "2024-01-01T00:00:00Z")}));
  const auto inv = take();
  // The id puts Iris first, but the matching range is in Sodium's table, so the text names Sodium
  // as the one refusing. The explanation is rewritten while the title stays.
  const auto issues = compat::resolve_relations(context, inv, {Issue::make("conflicts:iris:sodium", "t", "e", {})});
  EXPECT_EQ(issues[0].explanation, "Sodium 0.5.0 doesn't accept Iris 1.7.0. Iris 1.8.1 works with Sodium 0.5.0.");
  EXPECT_EQ(issues[0].title, "t");
}

TEST_F(FittingTest, IssuesThatAreNoRefusalStayAsTheyAre) {
  add_mod("lithium.jar", meta("lithium", "0.14"));
  // Each issue falls out for its own reason: a surplus part in the id, a prefix that is no
  // refusal, two mods that accept each other, a mod paired with itself, and a mod that isn't
  // installed.
  const std::vector<Issue> issues = {
      Issue::make("breaks:iris:sodium:extra", "t", "e", {}), Issue::make("clash:optifabric:sodium", "t", "e", {}),
      Issue::make("breaks:iris:lithium", "t", "e", {}), Issue::make("breaks:iris:iris", "t", "e", {}),
      Issue::make("conflicts:sodium:ghost", "t", "e", {})};
  const auto inv = take();
  EXPECT_EQ(compat::resolve_relations(context, inv, issues), issues);
  EXPECT_EQ(catalogue_requests(), 0u);
}

}  // namespace
