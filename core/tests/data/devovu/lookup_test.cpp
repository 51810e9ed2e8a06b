/*
 * Checks the workers that replace another launcher's jars with builds from the Modrinth catalogue,
 * against a local test server. A test adds jars and fills the lookup tables in run_, run() lets
 * one or more workers share that state, and the outcomes are read once they have been joined. For
 * each jar the project is taken from the tables or, failing them, from requests by mod id and then
 * by hash; a fitting version is then picked and its file downloaded. The server's request log
 * matters as much as the outcomes, since the tables exist to save requests. Only the first jar of
 * a project may download it.
 */
#include "dori/core/data/devovu/lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "modrinth/fixture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace devovu = dori_core::data::devovu;
using devovu::Downloaded;
using devovu::Duplicate;
using devovu::NotFound;
using devovu::Resolved;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_zip;
using dori_core::Json;
using modrinth_test::Reply;

constexpr const char* kMc = "1.21.4";

// Outcomes are compared as text so that a failed check prints the kind and the path.
std::string describe(const Resolved& r) {
  if (const auto* d = std::get_if<Downloaded>(&r)) return "Downloaded(" + d->path.string() + ")";
  return std::holds_alternative<NotFound>(r) ? "NotFound" : "Duplicate";
}

// A test fills run_ before calling run(). A second run() on the same fixture continues with the
// old state, so the test must reset next, and done and results where they matter.
class ImportLookup : public modrinth_test::CatalogueTest {
 protected:
  ImportLookup() {
    // Called before and after each test, so that no file remembered as verified by one test can
    // spare another its download.
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.data_dir = dir_ / "data";
    env_.game_data_dir = dir_ / "game";
  }
  ~ImportLookup() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  // A Fabric jar of another launcher with `id`; its SHA-1 goes into the
  // hashes table.
  fs::path jar(const std::string& name, const std::string& id, bool hashed = true) {
    const fs::path path = dir_ / "source" / name;
    fs::create_directories(path.parent_path());
    // The content depends on the id and not on the file name. Jars that need separate entries in
    // the tables keyed by hash must therefore be given different ids.
    write_zip(path, {{"fabric.mod.json", Json{{"id", id}, {"version", "1.0"}}.dump()}});
    run_.jars.push_back(path);
    run_.fabric_ids[path] = id;
    // A jar left out of this table can be found only by its mod id.
    if (hashed) run_.tables.hashes[path] = hash_of(path);
    return path;
  }
  static std::string hash_of(const fs::path& path) { return *dori_core::download::sha1_file(path); }

  // A file the server hands out; its catalogue entry.
  Json served_file(const std::string& filename, const std::string& bytes, bool primary = true) {
    // The numbered route keeps files with equal names apart, and its "/files/" prefix is what
    // separates downloads from catalogue requests in the counts below.
    const std::string route = "/files/" + std::to_string(served_++) + ".jar";
    server.route("GET", route, Reply::text(bytes));
    // The SHA-1 and the size belong to the bytes served. The SHA-512 matches nothing, and the
    // downloads in these tests succeed regardless. Tests that need a faulty entry change a copy of
    // this one.
    return {{"url", server.url(route)},
            {"filename", filename},
            {"hashes", {{"sha1", dori_core::download::sha1_hex(bytes)}, {"sha512", "00"}}},
            {"primary", primary},
            {"size", bytes.size()}};
  }
  static Json version(const std::string& id, const std::string& project, Json game_versions, Json loaders,
                      Json files) {
    Json v{{"id", id}, {"project_id", project}, {"files", std::move(files)}};
    // Null leaves the key out altogether, which is how a test makes a version that states no games
    // or no loaders.
    if (!game_versions.is_null()) v["game_versions"] = std::move(game_versions);
    if (!loaders.is_null()) v["loaders"] = std::move(loaders);
    return v;
  }
  static dori_core::modrinth::ProjectVersion record(const Json& v) {
    // The entry goes through the same parser as a catalogue answer. The result is dereferenced
    // unchecked, so the JSON must be a version the parser accepts.
    return *dori_core::modrinth::read_version(v.dump());
  }
  // A build list of the project with one Fabric version holding `files`.
  void serve_builds(const std::string& project, Json files, Json game_versions = Json::array({kMc})) {
    const Json list = Json::array({version("v", project, std::move(game_versions), {"fabric"}, std::move(files))});
    server.route("GET", "/v2/project/" + project + "/version", Reply::json(list.dump()));
  }
  fs::path target(const std::string& project, const std::string& file) const {
    return env_.game_data_dir / "gamedata" / "libraries" / "modrinth" / project / file;
  }
  // The paths of every request but the file downloads, in order.
  std::vector<std::string> catalogue_requests() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (!r.path.starts_with("/files/")) out.push_back(r.path);
    return out;
  }
  std::size_t file_requests() const {
    const auto all = server.requests();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [](const auto& r) { return r.path.starts_with("/files/"); }));
  }

  void run(unsigned threads = 1) {
    // The default of one worker takes the jars in the order they were added. Tests that compare
    // the order of requests, or that say which of two jars comes first, depend on it.
    run_.mc_version = kMc;
    // Both callbacks are called from the worker threads, so they take progress_mutex_ before
    // touching the lists. After the join the tests read them without it.
    run_.progress_text = [this](std::string_view text) {
      std::lock_guard lock(progress_mutex_);
      texts_.emplace_back(text);
    };
    run_.progress_fraction = [this](double f) {
      std::lock_guard lock(progress_mutex_);
      fractions_.push_back(f);
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { devovu::resolve_worker(env_, run_); });
    for (auto& t : workers) t.join();
  }
  std::string outcome(const fs::path& jar) const {
    const auto it = run_.results.find(jar);
    // "(none)" marks a jar that no worker reported on, as distinct from one that was looked up and
    // not found.
    return it == run_.results.end() ? "(none)" : describe(it->second);
  }

  TempDir dir_;
  dori_core::Env env_;
  devovu::LookupRun run_;
  std::mutex progress_mutex_;
  std::vector<std::string> texts_;
  std::vector<double> fractions_;
  int served_ = 0;
};

TEST_F(ImportLookup, OfferedVersionForTheTargetIsDownloadedWithoutCatalogueRequests) {
  const fs::path a = jar("sodium-old.jar", "sodium");
  // Its loaders do not matter when it is offered for the file itself.
  const Json offered = version("v1", "AANobbMI", {"1.21.3", kMc}, {"quilt"},
                               Json::array({served_file("sodium-0.6.jar", "new sodium")}));
  // The table is keyed by the old jar's hash and holds the version offered in its place.
  run_.tables.offered[run_.tables.hashes[a]] = record(offered);

  run();
  EXPECT_EQ(outcome(a), describe(Downloaded{target("AANobbMI", "sodium-0.6.jar")}));
  EXPECT_EQ(read_file(target("AANobbMI", "sodium-0.6.jar")), "new sodium");
  EXPECT_TRUE(catalogue_requests().empty());
  // The text names the jar being replaced, not the file downloaded for it.
  EXPECT_EQ(texts_, std::vector<std::string>{"Mods 1 / 1  \xC2\xB7  sodium-old.jar"});
  ASSERT_EQ(fractions_.size(), 1u);
  // The share of finished jars is mapped onto 0.15 to 0.95: 0.15 + 0.8 * 1/1 = 0.95.
  EXPECT_DOUBLE_EQ(fractions_[0], 0.95);
}

TEST_F(ImportLookup, OfferedVersionForAnotherGameVersionLeadsToOneBuildList) {
  const fs::path a = jar("lith.jar", "lithium");
  // The version is for 1.20.1 and so is not used, but it names the project, which saves the
  // requests by id and by hash.
  run_.tables.offered[run_.tables.hashes[a]] =
      record(version("old", "gvQqBUqZ", {"1.20.1"}, {"fabric"}, Json::array({served_file("old.jar", "old")})));
  const Json chosen_file = served_file("lithium-new.jar", "lithium for 1.21.4");
  // The first version that states both the exact game version and "fabric" wins. Missing lists do
  // not count as a match, and neither do "1.21.41", "Fabric" or "fabric " with its space. "fits"
  // passes because one matching entry in each list is enough, and "later" is never reached.
  const Json list = Json::array({
      version("quilt-only", "gvQqBUqZ", {kMc}, {"quilt"}, Json::array({served_file("q.jar", "q")})),
      version("other-game", "gvQqBUqZ", {"1.21.3"}, {"fabric"}, Json::array({served_file("o.jar", "o")})),
      version("no-loaders", "gvQqBUqZ", {kMc}, nullptr, Json::array({served_file("n.jar", "n")})),
      version("no-games", "gvQqBUqZ", nullptr, {"fabric"}, Json::array({served_file("g.jar", "g")})),
      version("similar", "gvQqBUqZ", {"1.21.4-rc1", "1.21.41"}, {"Fabric", "fabric "},
              Json::array({served_file("s.jar", "s")})),
      // Not the primary file first: the primary one is taken.
      version("fits", "gvQqBUqZ", {"1.21.3", kMc}, {"quilt", "fabric"},
              Json::array({served_file("lithium-sources.jar", "sources", false), chosen_file})),
      version("later", "gvQqBUqZ", {kMc}, {"fabric"}, Json::array({served_file("l.jar", "l")})),
  });
  server.route("GET", "/v2/project/gvQqBUqZ/version", Reply::json(list.dump()));

  run();
  EXPECT_EQ(outcome(a), describe(Downloaded{target("gvQqBUqZ", "lithium-new.jar")}));
  EXPECT_EQ(read_file(target("gvQqBUqZ", "lithium-new.jar")), "lithium for 1.21.4");
  EXPECT_EQ(catalogue_requests(), std::vector<std::string>{"/v2/project/gvQqBUqZ/version"});
  // One download in all: neither the old file nor the sources jar was fetched.
  EXPECT_EQ(file_requests(), 1u);
}

TEST_F(ImportLookup, WithoutTablesTheCandidateIdsAreAskedThenTheHash) {
  const fs::path a = jar("extra.jar", "sodium_extra");
  const std::string hash = run_.tables.hashes[a];

  run();  // nothing known anywhere
  EXPECT_EQ(outcome(a), "NotFound");
  // The id is tried as written and then with its underscore turned into a hyphen. The hash is the
  // last resort.
  EXPECT_EQ(catalogue_requests(), (std::vector<std::string>{"/v2/project/sodium_extra", "/v2/project/sodium-extra",
                                                            "/v2/version_file/" + hash}));

  // The second id finds the project: no per-hash request.
  server.clear_log();
  // run_ is used again, so its counters and results are cleared by hand. The first run found no
  // project, so no claim stands in the way of this one.
  run_.next = 0;
  run_.done = 0;
  run_.results.clear();
  Json project = Json::parse(modrinth_test::kProjectJson);
  // The build list has to be asked for under the id in the answer, PtjYWJkn, and not under the
  // name that found the project.
  project["id"] = "PtjYWJkn";
  server.route("GET", "/v2/project/sodium-extra", Reply::json(project.dump()));
  serve_builds("PtjYWJkn", Json::array({served_file("sodium-extra.jar", "extra")}));
  run();
  EXPECT_EQ(outcome(a), describe(Downloaded{target("PtjYWJkn", "sodium-extra.jar")}));
  EXPECT_EQ(catalogue_requests(), (std::vector<std::string>{"/v2/project/sodium_extra", "/v2/project/sodium-extra",
                                                            "/v2/project/PtjYWJkn/version"}));
}

TEST_F(ImportLookup, PerHashRequestNamesTheProjectWhenTheIdsDoNot) {
  const fs::path a = jar("x.jar", "unknown");
  const std::string hash = run_.tables.hashes[a];
  // The answer is for 1.20 and has no files. Only its project id is of use, and the build list
  // supplies the file.
  server.route("GET", "/v2/version_file/" + hash,
               Reply::json(version("h", "HASHPROJ", {"1.20"}, {"fabric"}, Json::array()).dump()));
  serve_builds("HASHPROJ", Json::array({served_file("x-new.jar", "x")}));
  run();
  EXPECT_EQ(outcome(a), describe(Downloaded{target("HASHPROJ", "x-new.jar")}));
  EXPECT_EQ(catalogue_requests(), (std::vector<std::string>{"/v2/project/unknown", "/v2/version_file/" + hash,
                                                            "/v2/project/HASHPROJ/version"}));
}

TEST_F(ImportLookup, FilledTablesSwitchOffTheirRequests) {
  const fs::path by_identified = jar("a.jar", "alpha");
  const fs::path by_projects = jar("b.jar", "beta");
  const fs::path unhashed = jar("c.jar", "gamma", false);
  const fs::path unknown = jar("d.jar", "delta");
  // An identified version serves only to name the project. This one is for Forge and 1.19 without
  // files, and the jar is still replaced from PROJ_A's build list.
  run_.tables.identified[run_.tables.hashes[by_identified]] =
      record(version("i", "PROJ_A", {"1.19"}, {"forge"}, Json::array()));
  run_.tables.projects = {{"beta", "PROJ_B"}, {"gamma", "PROJ_C"}};
  for (const char* project : {"PROJ_A", "PROJ_B", "PROJ_C"}) {
    serve_builds(project, Json::array({served_file(std::string(project) + ".jar", project)}));
  }
  run();
  EXPECT_EQ(outcome(by_identified), describe(Downloaded{target("PROJ_A", "PROJ_A.jar")}));
  EXPECT_EQ(outcome(by_projects), describe(Downloaded{target("PROJ_B", "PROJ_B.jar")}));
  EXPECT_EQ(outcome(unhashed), describe(Downloaded{target("PROJ_C", "PROJ_C.jar")}));
  // delta is in neither table. With the tables filled that settles the matter, and no request is
  // made for it.
  EXPECT_EQ(outcome(unknown), "NotFound");
  // No project or per-hash look-ups: only the three build lists.
  auto asked = catalogue_requests();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/v2/project/PROJ_A/version", "/v2/project/PROJ_B/version",
                                             "/v2/project/PROJ_C/version"}));
}

TEST_F(ImportLookup, OneDownloadPerProjectAndClaimsAreNeverGivenBack) {
  const fs::path first = jar("sodium-1.jar", "sodium");
  const fs::path second = jar("sodium-2.jar", "sodium");
  const fs::path lonely = jar("lonely-1.jar", "lonely");
  const fs::path lonely_again = jar("lonely-2.jar", "lonely");
  run_.tables.projects = {{"sodium", "AANobbMI"}, {"lonely", "LONELY"}};
  serve_builds("AANobbMI", Json::array({served_file("sodium.jar", "sodium")}));
  // The only build is for 1.8.9, so the project is claimed without anything to download.
  serve_builds("LONELY", Json::array(), Json::array({"1.8.9"}));
  run();
  EXPECT_EQ(outcome(first), describe(Downloaded{target("AANobbMI", "sodium.jar")}));
  EXPECT_EQ(outcome(second), "Duplicate");
  EXPECT_EQ(outcome(lonely), "NotFound");
  // The first lonely jar failed, yet its claim stands. The second is a duplicate and does not ask
  // for the build list again.
  EXPECT_EQ(outcome(lonely_again), "Duplicate");
  EXPECT_EQ(server.count("GET", "/v2/project/AANobbMI/version"), 1u);
  EXPECT_EQ(server.count("GET", "/v2/project/LONELY/version"), 1u);
  EXPECT_EQ(file_requests(), 1u);
}

TEST_F(ImportLookup, UnusableFilesGiveNotFoundSilently) {
  LogCapture log;
  struct Case {
    const char* name;
    Json file;
    std::string project = {};  // empty: a project of its own
  };
  const Json good = served_file("mod.jar", "bytes");
  // Each case differs from a valid entry in one key, so that key alone must cause the refusal.
  auto with = [&](const char* key, Json value) {
    Json f = good;
    f[key] = std::move(value);
    return f;
  };
  Json no_sha1 = good;
  no_sha1["hashes"].erase("sha1");
  Json no_hashes = good;
  no_hashes.erase("hashes");
  // A file name must be a plain name ending in lower-case ".jar", the URL must have a web scheme,
  // a SHA-1 must be present, and the project id must be a single folder name. The name with a NUL
  // is given its length of 7, since the literal alone would end at "a".
  const Case cases[] = {
      {"folder part", with("filename", "mods/mod.jar")},
      {"climbs out", with("filename", "../../mod.jar")},
      {"backslash", with("filename", "a\\mod.jar")},
      {"not a jar", with("filename", "mod.zip")},
      {"upper-case suffix", with("filename", "mod.JAR")},
      {"too short", with("filename", "jar")},
      {"empty name", with("filename", "")},
      {"NUL inside", with("filename", std::string("a\0b.jar", 7))},
      {"file scheme", with("url", "file:///etc/passwd")},
      {"no scheme", with("url", "mod.jar")},
      {"no SHA-1", no_sha1},
      {"no hashes", no_hashes},
      {"project id climbs out", good, ".."},
      {"project id with a folder", good, "a/b"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case has its own mod id and with it its own hash, or the offered entries would
    // overwrite one another. Separate projects keep a later case from ending as Duplicate instead
    // of NotFound.
    const std::string id = "mod" + std::to_string(n++);
    const fs::path p = jar(id + ".jar", id);
    const std::string project = c.project.empty() ? "PROJ" + id : c.project;
    run_.tables.offered[run_.tables.hashes[p]] = record(version("v", project, {kMc}, {"fabric"}, Json::array({c.file})));
  }
  // A version without files gives nothing to download either.
  const fs::path empty = jar("empty.jar", "empty");
  run_.tables.offered[run_.tables.hashes[empty]] = record(version("v", "EMPTY", {kMc}, {"fabric"}, Json::array()));

  run(3);
  n = 0;
  // jars keeps the order of insertion, so the index leads back to the case whatever worker handled
  // it.
  for (const auto& c : cases) EXPECT_EQ(outcome(run_.jars[n++]), "NotFound") << c.name;
  EXPECT_EQ(outcome(empty), "NotFound");
  // The entries are refused before anything is requested, and not after a failed download.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(log.count("[INFO] Modrinth lookup failed"), 0u);
  // Joined to its project folder, "../../mod.jar" would have ended up in gamedata/libraries, so
  // the absence of the whole game folder covers that case too.
  EXPECT_FALSE(fs::exists(env_.game_data_dir));
  EXPECT_FALSE(fs::exists(dir_ / "mod.jar"));
}

TEST_F(ImportLookup, FailedBuildListsAndDownloadsAreLogged) {
  LogCapture log;
  const fs::path listless = jar("listless.jar", "listless");
  const fs::path missing = jar("missing.jar", "missing");
  const fs::path corrupt = jar("corrupt.jar", "corrupt");
  run_.tables.projects = {{"listless", "P1"}, {"missing", "P2"}, {"corrupt", "P3"}};
  // The three jars fail at different stages: the build list answers 500, the file answers 404, and
  // the last file arrives with bytes that do not match its SHA-1.
  server.route("GET", "/v2/project/P1/version", Reply::text("down", 500));
  Json gone = served_file("gone.jar", "x");
  gone["url"] = server.url("/files/gone.jar");  // answered 404
  Json bad = served_file("bad.jar", "real bytes");
  bad["hashes"]["sha1"] = dori_core::download::sha1_hex("other bytes");
  serve_builds("P2", Json::array({gone}));
  serve_builds("P3", Json::array({bad}));

  run();
  for (const fs::path& p : {listless, missing, corrupt}) EXPECT_EQ(outcome(p), "NotFound") << p;
  for (const char* name : {"listless.jar", "missing.jar", "corrupt.jar"}) {
    // Failures of the network or of the content are logged once per jar, unlike the unusable
    // entries, which are passed over in silence.
    EXPECT_EQ(log.count(std::string("[INFO] Modrinth lookup failed for ") + name + ": "), 1u) << name;
  }
  // The mismatching file was received but must not be left under its final name, where it could be
  // taken for a good one.
  EXPECT_FALSE(fs::exists(target("P3", "bad.jar")));
  EXPECT_FALSE(fs::exists(target("P2", "gone.jar")));
}

TEST_F(ImportLookup, ProgressCountsEveryJarAndAnEmptyListReportsNothing) {
  run();
  EXPECT_TRUE(texts_.empty());
  EXPECT_TRUE(fractions_.empty());
  EXPECT_TRUE(run_.results.empty());

  // next must be back at 0, or a worker could start beyond the first of the jars added now.
  run_.next = 0;  // a new run
  for (const char* name : {"a.jar", "b.jar", "c.jar"}) jar(name, name, false);
  run_.tables.projects = {{"unused", "X"}};  // no requests: every jar is NotFound
  run(2);
  ASSERT_EQ(fractions_.size(), 3u);
  // With two workers the reports may arrive in any order, so the values are sorted before they are
  // compared. They are 0.15 + 0.8 * n/3 for n = 1, 2 and 3, about 0.417, 0.683 and 0.95.
  std::sort(fractions_.begin(), fractions_.end());
  EXPECT_DOUBLE_EQ(fractions_[0], 0.15 + 0.8 / 3);
  EXPECT_DOUBLE_EQ(fractions_[1], 0.15 + 1.6 / 3);
  EXPECT_DOUBLE_EQ(fractions_[2], 0.95);
  std::vector<std::string> counts;
  // Which jar gets which number depends on the workers, so the text is cut before the jar's name.
  for (const auto& t : texts_) counts.push_back(t.substr(0, t.find("  \xC2\xB7")));
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{"Mods 1 / 3", "Mods 2 / 3", "Mods 3 / 3"}));
  EXPECT_EQ(run_.results.size(), 3u);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ImportLookup, ParallelWorkersDownloadEachProjectOnce) {
  constexpr int kProjects = 4;
  constexpr int kCopies = 3;
  for (int p = 0; p < kProjects; ++p) {
    const std::string project = "PROJ" + std::to_string(p);
    // The copies of a project share one file entry and so one URL, which makes a second download
    // visible in the request count.
    const Json file = served_file(project + ".jar", "content of " + project);
    for (int c = 0; c < kCopies; ++c) {
      // Different bytes per copy, the same project behind each hash.
      const fs::path path = jar(project + "-" + std::to_string(c) + ".jar", project + "_" + std::to_string(c));
      run_.tables.offered[run_.tables.hashes[path]] = record(version("v", project, {kMc}, {"fabric"}, Json::array({file})));
    }
  }
  run(6);
  EXPECT_EQ(run_.done.load(), static_cast<std::size_t>(kProjects * kCopies));
  EXPECT_EQ(run_.results.size(), static_cast<std::size_t>(kProjects * kCopies));
  std::map<std::string, int> downloads;
  int duplicates = 0;
  for (const auto& [path, outcome] : run_.results) {
    if (const auto* d = std::get_if<Downloaded>(&outcome)) {
      // The folder holding the file is named after the project, so this counts the downloads per
      // project.
      ++downloads[d->path.parent_path().filename().string()];
      EXPECT_EQ(read_file(d->path), "content of " + d->path.stem().string());
    }
    duplicates += std::holds_alternative<Duplicate>(outcome);
  }
  EXPECT_EQ(downloads, (std::map<std::string, int>{{"PROJ0", 1}, {"PROJ1", 1}, {"PROJ2", 1}, {"PROJ3", 1}}));
  // Of 12 jars, 4 are downloaded and the other 4 * (3 - 1) = 8 are duplicates, whichever copy gets
  // to claim the project.
  EXPECT_EQ(duplicates, kProjects * (kCopies - 1));
  EXPECT_EQ(file_requests(), static_cast<std::size_t>(kProjects));
  ASSERT_EQ(fractions_.size(), static_cast<std::size_t>(kProjects * kCopies));
  // The last value in the list need not be the largest, since the workers report side by side. The
  // one for 12 of 12 must be among them.
  EXPECT_DOUBLE_EQ(*std::max_element(fractions_.begin(), fractions_.end()), 0.95);
}

}  // namespace
