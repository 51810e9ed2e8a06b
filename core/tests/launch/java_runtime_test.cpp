/*
 * Runs download_java_runtime against a loopback server and inspects the folder it leaves behind.
 * An install reads the runtime list, picks the linux entry for the component, fetches its manifest
 * by checksum, then fetches the files, makes the links and writes a marker holding the version
 * name. The fixture builds these JSON layers from the inside out: file() routes a body and
 * describes it, serve() hashes the manifest and publishes the list. Tests break one layer at a
 * time and check the error, the requests made and whether the marker exists. That marker, together
 * with the java binary, lets a later call finish without the network.
 */
#include "dori/core/launch/java_runtime.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/launch/java_choice.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "game_files_fixture.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::launch;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_core::download::sha1_hex;

constexpr const char* kDelta = "java-runtime-delta";

// Each callback takes the lock, so reports from several threads can't damage the vectors. The
// tests read the fields without it, which is sound only after the install call has returned.
class RecordingJavaListener final : public Listener {
 public:
  void phase(std::string_view text) override {
    std::lock_guard lock(mutex_);
    phases.emplace_back(text);
  }
  void progress(double fraction) override {
    std::lock_guard lock(mutex_);
    // Keeps the highest value, so reports that arrive out of order don't lower the result.
    max_fraction = std::max(max_fraction, fraction);
  }
  void bytes(std::uint64_t done, std::uint64_t total) override {
    std::lock_guard lock(mutex_);
    max_done = std::max(max_done, done);
    // Every total is kept, not just the last, so a test can show that it stayed the same
    // throughout the download.
    totals.push_back(total);
  }

  std::vector<std::string> phases;
  double max_fraction = 0;
  std::uint64_t max_done = 0;
  std::vector<std::uint64_t> totals;

 private:
  std::mutex mutex_;
};

// Looks at the path itself without following it, so a link whose target is missing is still found.
// fs::exists would say false for such a link. The error code keeps a missing path from throwing.
bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Follows links and returns only the permission bits. If stat fails, the check is recorded as
// failed and the zeroed struct gives mode 0.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Mojang's runtime list and one manifest for java-runtime-delta, served from
// the loopback server.
class JavaRuntimeTest : public dori::testsupport::GameFilesTest {
 protected:
  void SetUp() override {
    // The base class owns server_ and env_, so its setup has to come before the lines that use
    // them.
    GameFilesTest::SetUp();
    // Differs from the 21 that install() asks for, so the two majors can be told apart in the log
    // line.
    env_.java_major = 17;
    // Starts from the current endpoints and replaces only the runtime list address, leaving the
    // others as they were.
    dori_core::endpoints::Endpoints e = dori_core::endpoints::current();
    e.java_runtimes = server_.url("/meta");
    dori_core::endpoints::install(e);
  }

  // Serves `body` as /files/{name}; gives the manifest entry naming it.
  Json file(const std::string& name, const std::string& body, bool executable = false) {
    // The route, checksum and size all come from the same body, so an entry is consistent as
    // built. A test that needs a mismatch edits the returned JSON afterwards.
    server_.route("GET", "/files/" + name, Reply::text(body));
    Json entry = {{"type", "file"},
                  {"downloads", {{"raw", {{"url", server_.url("/files/" + name)}, {"sha1", sha1_hex(body)},
                                          {"size", body.size()}}}}}};
    if (executable) entry["executable"] = true;
    return entry;
  }
  static Json folder() { return {{"type", "directory"}}; }
  static Json link(const std::string& target) { return {{"type", "link"}, {"target", target}}; }

  // A small runtime: java, a library, a release file and two links.
  Json runtime_files() {
    // The RELEASE link climbs two folders from legal/java.base and ends at the release file in the
    // root, so its ".." steps are legal. No entry declares the legal folder, so the install has to
    // create it. The three file bodies are 17, 9 and 21 bytes long, 47 together.
    return Json{{"bin", folder()},
                {"bin/java", file("java", "#!/bin/sh\nexit 0\n", true)},
                {"lib", folder()},
                {"lib/libjvm.so", file("libjvm", "jvm bytes")},
                {"release", file("release", "JAVA_VERSION=\"21.0.7\"")},
                {"lib/libjli.so", link("libjvm.so")},
                {"legal/java.base/RELEASE", link("../../release")}};
  }

  // Serves the manifest with these files (none: no `files` object) and the
  // list that names it; `edit` may change the list's build entry.
  void serve(const Json& files, const std::function<void(Json& build)>& edit = {}) {
    // The manifest is turned into text once, and the same text is served and hashed. Changing the
    // files after this call has no effect on what the server sends.
    const std::string manifest = (files.is_null() ? Json::object() : Json{{"files", files}}).dump();
    server_.route("GET", "/manifests/delta.json", Reply::json(manifest));
    Json build = {{"manifest", {{"url", server_.url("/manifests/delta.json")}, {"sha1", sha1_hex(manifest)},
                                {"size", manifest.size()}}},
                  {"version", {{"name", "21.0.7"}}}};
    // Runs on the finished entry, just before the list is published, so an edit can replace or
    // erase any part of it.
    if (edit) edit(build);
    serve_list(Json{{"mac-os", {{kDelta, Json::array()}}}, {"linux", {{kDelta, {build}}}}});
  }
  void serve_list(const Json& list) {
    server_.route("GET", "/meta" + std::string(kRuntimeListPath), Reply::json(list.dump()));
  }

  dori::Result<JavaChoice> install(const std::string& component = kDelta) {
    return download_java_runtime(env_, component, 21, listener_);
  }

  fs::path root() const { return dir_ / "game" / "runtimes" / kDelta; }
  fs::path marker() const { return root() / std::string(kRuntimeCompleteMarker); }

  // Counts only the requests for runtime files; fetching the list or the manifest doesn't add to
  // it.
  std::size_t file_requests() const {
    std::size_t n = 0;
    for (const auto& r : server_.requests()) n += r.path.starts_with("/files/");
    return n;
  }

  RecordingJavaListener listener_;
};

TEST_F(JavaRuntimeTest, InstallsOnceAndThenUsesTheCompleteRuntimeOffline) {
  LogCapture log;
  serve(runtime_files());
  // Puts a regular file where the manifest wants a link. The install must replace it, as the link
  // check further down shows.
  write_file(root() / "lib" / "libjli.so", "a file where a link belongs");

  auto choice = install();
  ASSERT_TRUE(choice) << choice.error().full();
  EXPECT_EQ(choice->path, root() / "bin" / "java");
  EXPECT_EQ(choice->major, 21u);
  EXPECT_FALSE(choice->own);

  EXPECT_EQ(read_file(root() / "lib" / "libjvm.so"), "jvm bytes");
  EXPECT_EQ(mode_of(root() / "bin" / "java"), 0755u);
  // Only the entry marked executable may carry execute bits; the library and the release file must
  // have none.
  EXPECT_EQ(mode_of(root() / "lib" / "libjvm.so") & 0111, 0u);
  EXPECT_EQ(mode_of(root() / "release") & 0111, 0u);
  ASSERT_TRUE(is_link(root() / "lib" / "libjli.so"));
  EXPECT_EQ(fs::read_symlink(root() / "lib" / "libjli.so"), "libjvm.so");
  // Reads through the link, which proves that its relative target resolves to the release file in
  // the root.
  EXPECT_EQ(read_file(root() / "legal" / "java.base" / "RELEASE"), "JAVA_VERSION=\"21.0.7\"");
  EXPECT_EQ(read_file(marker()), "21.0.7");

  // 17 + 9 + 21 = 47 bytes. Links and folders add nothing to the total.
  const std::uint64_t total = std::string("#!/bin/sh\nexit 0\n").size() + 9 + 21;
  EXPECT_EQ(listener_.phases, std::vector<std::string>{"Downloading Java 21..."});
  EXPECT_DOUBLE_EQ(listener_.max_fraction, 1.0);
  EXPECT_EQ(listener_.max_done, total);
  for (auto t : listener_.totals) EXPECT_EQ(t, total);
  EXPECT_TRUE(log.has("[INFO] Using Mojang's java-runtime-delta (Java 21, the launcher has Java 17)"));

  // Clears the first run's requests and phases, so the checks below see only the second call. The
  // captured log isn't cleared, which is why its line is expected twice.
  server_.clear_log();
  listener_.phases.clear();
  auto again = install();
  ASSERT_TRUE(again) << again.error().full();
  EXPECT_EQ(again->path, choice->path);
  // An empty request list means that not even the runtime list was asked for.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(listener_.phases.empty());
  EXPECT_EQ(log.count("[INFO] Using Mojang's java-runtime-delta"), 2u);
}

TEST_F(JavaRuntimeTest, MarkerWithoutJavaRunsAgainAndKeepsIntactFiles) {
  serve(runtime_files());
  ASSERT_TRUE(install());
  // The marker stays behind while java is gone. A marker alone must not end the call early, or it
  // would return a path to a missing binary.
  fs::remove(root() / "bin" / "java");
  server_.clear_log();

  auto choice = install();
  ASSERT_TRUE(choice) << choice.error().full();
  EXPECT_EQ(server_.count("GET", "/files/java"), 1u);
  // One request in total: the library and the release file already on disk were kept, and just
  // java was fetched again.
  EXPECT_EQ(file_requests(), 1u);
  EXPECT_EQ(mode_of(root() / "bin" / "java"), 0755u);
  EXPECT_EQ(read_file(marker()), "21.0.7");
}

// Bad member names don't fail the install. They are passed over and the rest of the runtime still
// arrives.
TEST_F(JavaRuntimeTest, MembersOutsideTheRuntimeFolderAreSkipped) {
  const fs::path absolute = dir_ / "absolute.txt";
  Json files = runtime_files();
  files["../escape.txt"] = file("escape", "out");
  files[absolute.string()] = file("absolute", "out");
  // This path would stay inside the folder, yet a leading "./" is enough to skip it. The same goes
  // for a backslash or a drive prefix below, though both are ordinary file name characters on
  // Linux.
  files["./dot.txt"] = file("dot", "out");
  files["lib/../../up.txt"] = file("up", "out");
  files["lib\\back.txt"] = file("back", "out");
  files["C:drive.txt"] = file("drive", "out");
  files["../outside"] = folder();
  files["../escape-link"] = link("bin/java");
  serve(files);

  auto choice = install();
  ASSERT_TRUE(choice) << choice.error().full();
  for (const char* name : {"escape", "absolute", "dot", "up", "back", "drive"}) {
    // Zero requests show that the name is judged before anything is downloaded.
    EXPECT_EQ(server_.count("GET", std::string("/files/") + name), 0u) << name;
  }
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(root().parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(root().parent_path() / "outside"));
  // Checked with is_link because the target bin/java doesn't exist next to the runtime folder.
  // fs::exists would say false even if the link had been made.
  EXPECT_FALSE(is_link(root().parent_path() / "escape-link"));
  EXPECT_FALSE(fs::exists(root() / "dot.txt"));
  EXPECT_FALSE(fs::exists(root() / "lib\\back.txt"));
  // The runtime folder is the single entry in its parent, which also rules out up.txt and
  // leftovers under other names.
  EXPECT_EQ(std::distance(fs::directory_iterator(root().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(JavaRuntimeTest, LinksThatLeadOutOfTheFolderAreRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> links;  // path, target
    std::string refused;                                      // the path that must not become a link
  };
  // From lib, "../../outside" leaves the root with its second step. For p/q/L the text
  // p/q/a/../../../outside reduces to outside within the root, but a really leads to bin, so the
  // three steps go to the root, its parent and one folder further up. With p pointing at the root,
  // p/L would be created as L there, which is why "L" is the path checked.
  const std::vector<Case> cases = {
      {{{"lib/out", "../../outside"}}, "lib/out"},
      {{{"lib/abs", (dir_ / "outside").string()}}, "lib/abs"},
      {{{"lib/mid", "a/../../../outside"}}, "lib/mid"},
      {{{"lib/back", "..\\..\\outside"}}, "lib/back"},
      // Inside as text, but "a" is a link, so its ".." steps climb from bin.
      {{{"p/q/a", "../../bin"}, {"p/q/L", "a/../../../outside"}}, "p/q/L"},
      // "p" is the runtime folder itself, so p/L's ".." would climb out.
      {{{"p", "."}, {"p/L", "../outside"}}, "L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    // Removes the folder and the memory of verified files, so no case leans on what the previous
    // one installed.
    fs::remove_all(root());
    dori_core::download::detail::forget_verified_files_for_tests();
    Json files = runtime_files();
    for (const auto& [path, target] : c.links) files[path] = link(target);
    serve(files);

    auto choice = install();
    ASSERT_FALSE(choice);
    EXPECT_NE(choice.error().full().find("runtime link"), std::string::npos) << choice.error().full();
    EXPECT_FALSE(is_link(root() / c.refused));
    // Without the marker the next call can't take the folder for a complete runtime.
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(is_link(root() / "lib" / "libjli.so"));  // the sound links are still made
  }
}

TEST_F(JavaRuntimeTest, OneBadFileFailsTheCallButTheOthersArrive) {
  Json files = runtime_files();
  // The server still sends the original library bytes, so what arrives doesn't match the sum in
  // the manifest.
  files["lib/libjvm.so"]["downloads"]["raw"]["sha1"] = sha1_hex("other bytes");
  serve(files);

  auto choice = install();
  ASSERT_FALSE(choice);
  EXPECT_EQ(choice.error().text(), "Checksum mismatch downloading " + server_.url("/files/libjvm") + " (expected " +
                                       sha1_hex("other bytes") + ")");
  EXPECT_TRUE(fs::exists(root() / "bin" / "java"));
  EXPECT_TRUE(fs::exists(root() / "release"));
  EXPECT_FALSE(fs::exists(root() / "lib" / "libjvm.so"));
  // A failed file stops the link step altogether, unlike a refused link, which leaves the other
  // links in place.
  EXPECT_FALSE(is_link(root() / "lib" / "libjli.so"));
  EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(JavaRuntimeTest, UncheckedOrPlainHttpDownloadsFail) {
  using Edit = std::function<void(Json&)>;
  struct Case {
    const char* name;
    Edit edit_build;  // the list's entry
    Edit edit_files;  // the manifest's files
    std::string message;  // the start of the failure
    // False where the list entry is at fault: the call ends before any file is requested or the
    // folder created. True where one file entry is bad, since the other files are still fetched.
    bool files_fetched;
  };
  const std::string manifest_url = server_.url("/manifests/delta.json");
  const std::vector<Case> cases = {
      {"wrong manifest checksum", [](Json& build) { build["manifest"]["sha1"] = sha1_hex("another manifest"); }, {},
       "Checksum mismatch downloading " + manifest_url + " (expected " + sha1_hex("another manifest") + ")", false},
      {"manifest without checksum", [](Json& build) { build["manifest"].erase("sha1"); }, {},
       "The runtime list gives no checksum for " + manifest_url, false},
      {"manifest over plain http",
       [](Json& build) { build["manifest"]["url"] = "http://example.invalid/manifest.json"; }, {},
       "Refusing to download http://example.invalid/manifest.json", false},
      {"file without checksum", {}, [](Json& files) { files["release"]["downloads"]["raw"].erase("sha1"); },
       "The runtime manifest gives no checksum for ", true},
      {"file over plain http", {},
       [](Json& files) { files["release"]["downloads"]["raw"]["url"] = "http://example.invalid/release"; },
       "Refusing to download http://example.invalid/release", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root());
    server_.clear_log();
    Json files = runtime_files();
    // The edit comes before serve(), so the manifest's checksum covers the changed entry.
    // Otherwise the manifest itself would be rejected and the file entry never looked at.
    if (c.edit_files) c.edit_files(files);
    serve(files, c.edit_build);

    auto choice = install();
    ASSERT_FALSE(choice);
    EXPECT_TRUE(choice.error().full().starts_with(c.message)) << choice.error().full();
    EXPECT_EQ(file_requests() > 0, c.files_fetched);
    EXPECT_EQ(fs::exists(root()), c.files_fetched);
    EXPECT_FALSE(fs::exists(marker()));
  }
}

TEST_F(JavaRuntimeTest, MissingRuntimesAndBadListsFail) {
  const std::string no_delta =
      "Mojang has no java-runtime-delta Java runtime for linux. Install Java java-runtime-delta yourself and start "
      "the launcher with it.";
  struct Case {
    const char* name;
    Reply list;
    std::string component;
    std::string message;
  };
  // A usable entry, so the platform and array cases can fail only because of where it stands in
  // the list. Its manifest address has no route, as none of these cases gets far enough to fetch
  // it.
  const Json build = {{"manifest", {{"url", server_.url("/m.json")}, {"sha1", sha1_hex("{}")}}}};
  // {build} makes a one-element array, while a bare build is an object and counts as no runtime.
  // An entry without a manifest address has its own message, and a failed list request passes on
  // the HTTP status.
  const std::vector<Case> cases = {
      {"only other platforms",
       Reply::json(Json{{"mac-os", {{kDelta, {build}}}}, {"windows-x64", {{kDelta, {build}}}}}.dump()), kDelta,
       no_delta},
      {"empty array", Reply::json(Json{{"linux", {{kDelta, Json::array()}}}}.dump()), kDelta, no_delta},
      {"not an array", Reply::json(Json{{"linux", {{kDelta, build}}}}.dump()), kDelta, no_delta},
      {"no manifest url", Reply::json(Json{{"linux", {{kDelta, {{{"version", {{"name", "1"}}}}}}}}}.dump()), kDelta,
       "no runtime manifest"},
      {"list missing", Reply::text("gone", 404), kDelta,
       "HTTP 404 fetching " + server_.url("/meta" + std::string(kRuntimeListPath))},
      {"component that is a path", Reply::json("{}"), "../escape",
       "Mojang has no ../escape Java runtime for linux. Install Java ../escape yourself and start the launcher with "
       "it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("GET", "/meta" + std::string(kRuntimeListPath), c.list);
    auto choice = install(c.component);
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error().full(), c.message);
    // None of these failures may leave even the empty runtimes folder behind.
    EXPECT_FALSE(fs::exists(dir_ / "game" / "runtimes"));
  }
}

TEST_F(JavaRuntimeTest, DeeplyNestedManifestIsNoJson) {
  const std::string manifest = dori::testsupport::deep_member("files", dori::testsupport::kDeepLevels);
  server_.route("GET", "/manifests/delta.json", Reply::json(manifest));
  // The checksum matches the nested text, so the manifest passes that test and the parser is what
  // turns it down. The size is left out, and the entry is still accepted.
  const Json build = {{"manifest", {{"url", server_.url("/manifests/delta.json")}, {"sha1", sha1_hex(manifest)}}},
                      {"version", {{"name", "21.0.7"}}}};
  serve_list(Json{{"linux", {{kDelta, {build}}}}});
  dori::testsupport::run_on_worker([&] {
    auto choice = install();
    // Inside the lambda a failed ASSERT returns from the lambda alone, which still keeps the next
    // line from reading an error that isn't there.
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error().full(), "The runtime manifest " + server_.url("/manifests/delta.json") + " is not JSON");
  });
}

TEST_F(JavaRuntimeTest, ManifestWithoutFilesWritesTheMarkerButFindsNoJava) {
  // A null value makes serve() publish an empty object as the manifest, with no files member.
  serve(Json());
  auto choice = install();
  ASSERT_FALSE(choice);
  EXPECT_EQ(choice.error().text(),
            "Downloaded Java 21 but no java binary was found in " + root().string());
  // The marker is written before the java binary is looked for, so it exists although the call
  // fails. As there is no java beside it, a later call runs the install again.
  EXPECT_EQ(read_file(marker()), "21.0.7");
  EXPECT_EQ(file_requests(), 0u);
  EXPECT_TRUE(listener_.totals.empty());
}

TEST_F(JavaRuntimeTest, UnknownSizesReachTheWholeBarAtOnce) {
  Json files = runtime_files();
  for (auto& [name, entry] : files.items()) {
    // Folders and links have no downloads member, and indexing it on them would insert one, so
    // only file entries are touched.
    if (entry["type"] == "file") entry["downloads"]["raw"].erase("size");
  }
  files["release"]["downloads"]["raw"]["size"] = 1.5;  // fractional: unknown too
  serve(files);

  ASSERT_TRUE(install());
  EXPECT_DOUBLE_EQ(listener_.max_fraction, 1.0);
  EXPECT_EQ(listener_.max_done, std::string("#!/bin/sh\nexit 0\n").size() + 9 + 21);
  ASSERT_FALSE(listener_.totals.empty());
  // A total of 0 stands for an unknown size. The done count still reaches the 47 bytes received,
  // and the fraction still ends at 1.0.
  for (auto t : listener_.totals) EXPECT_EQ(t, 0u);
}

}  // namespace
