/*
 * Finds, for each jar of a run, the matching Modrinth project and downloads a build for the run's
 * game version and loader. Workers share one LookupRun: an advancing index hands out the jars, and
 * claims and results each have their own mutex. A jar passes from project lookup to claim, choice
 * of build, checks on the file and verified download, and ends as downloaded, duplicate or not
 * found. Failures are logged and recorded for that jar, so the others go on.
 */
#include "dori/core/data/devovu/lookup.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/result.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::devovu {

namespace fs = std::filesystem;

namespace {

// Points into the map, so the result holds only while that entry stays in place.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const typename Map::key_type& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// The last component of the jar's path for messages.
std::string jar_name(const fs::path& jar) { return dori::utf8::lossy(files::file_name_string(jar)); }

// The project the run's tables or the catalogue name for the jar, and the
// version offered for its exact file when there is one.
struct Project {
  std::optional<std::string> id;
  const modrinth::ProjectVersion* offered = nullptr;
};

// Tries the cheap and exact answers first: the file's hash in the run's tables, then the mod ids
// in the jar, and last a catalogue query by hash. An empty id means nothing was found.
Project find_project(const LookupRun& run, const fs::path& jar) {
  const LookupTables& tables = run.tables;
  const std::string* hash = find_in(tables.hashes, jar);
  if (hash) {
    // The pointer refers into run.tables, which must stay unchanged while workers run.
    if (const auto* version = find_in(tables.offered, *hash)) return {version->project_id, version};
    if (const auto* version = find_in(tables.identified, *hash)) return {version->project_id};
  }
  std::optional<std::string> known_id;
  if (const auto* id = find_in(run.fabric_ids, jar)) known_id = *id;
  for (const std::string& id : modinfo::read_other_metadata(jar, known_id)) {
    // A filled table is the only authority: an id it lacks is not asked for online. Only with an
    // empty table does each id cost a request.
    if (!tables.projects.empty()) {
      if (const std::string* project = find_in(tables.projects, id)) return {*project};
    } else if (auto project = modrinth::get_project(id)) {
      return {std::move(project->id)};
    }
  }
  // With a filled table the hash was already looked up above, so asking again is left out.
  if (hash && tables.identified.empty()) {
    if (auto version = modrinth::version_by_hash(*hash)) return {std::move(version->project_id)};
  }
  return {};
}

// True for the first jar of a project only. Test and insert are one step under the lock, so two
// workers cannot both win. A claim is not given back when the download fails.
bool claim(LookupRun& run, const std::string& project) {
  std::lock_guard lock(run.claimed_mutex);
  return run.claimed.insert(project).second;
}

// The catalogue's names become one folder and one file below the download
// folder, and its address is fetched: only plain names, only http(s), and
// only files that come with a SHA-1 to check them against.
bool usable(const std::string& project, const modrinth::VersionFile& file) {
  const std::string& name = file.filename;
  if (!name.ends_with(".jar") || !instance::is_valid_id(name)) return false;
  if (!instance::is_valid_id(project)) return false;
  if (!download::is_web_address(file.url)) return false;
  // resolve reads file->hashes->sha1 without a test of its own and relies on this one.
  return file.hashes && file.hashes->sha1 && !file.hashes->sha1->empty();
}

// A size beyond the signed range becomes -1 instead of wrapping to some other number.
std::int64_t size_of(const modrinth::VersionFile& file) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return file.size > kMax ? -1 : static_cast<std::int64_t>(file.size);
}

Resolved failed(const fs::path& jar, const dori::Error& error) {
  log_info("Modrinth lookup failed for " + jar_name(jar) + ": " + error.text());
  return NotFound{};
}

Resolved resolve(const Env& env, LookupRun& run, const fs::path& jar) {
  const Project project = find_project(run, jar);
  if (!project.id) return NotFound{};
  // Claimed before any build is looked up, so two jars of one project do not write to the same
  // target at once.
  if (!claim(run, *project.id)) return Duplicate{};

  modrinth::ProjectVersion build;
  // The build offered for this exact file is used without a request when it lists the run's game
  // version.
  if (project.offered && modrinth::lists(project.offered->game_versions, run.mc_version)) {
    build = *project.offered;
  } else {
    auto versions = modrinth::project_versions(*project.id, run.mc_version, "mod", run.loader);
    if (!versions) return failed(jar, versions.error());
    // The reply is checked again for version and loader, and the first fitting build in its order
    // is taken.
    const auto fits = std::find_if(versions->begin(), versions->end(), [&](const modrinth::ProjectVersion& v) {
      return modrinth::lists(v.game_versions, run.mc_version) && modrinth::lists(v.loaders, run.loader);
    });
    if (fits == versions->end()) return NotFound{};
    build = std::move(*fits);
  }

  // Points into `build`, which therefore has to live until the download is over.
  const modrinth::VersionFile* file = chosen_file(build);
  if (!file || !usable(*project.id, *file)) return NotFound{};
  const fs::path target = env.game_data_dir / "gamedata" / "libraries" / "modrinth" / *project.id / file->filename;
  if (auto st = download::download_verified(env, file->url, target, file->hashes->sha1, size_of(*file)); !st) {
    return failed(jar, st.error());
  }
  return Downloaded{target};
}

}  // namespace

// The first file marked primary, or else the first of all; null only when the version has no
// files.
const modrinth::VersionFile* chosen_file(const modrinth::ProjectVersion& version) {
  if (version.files.empty()) return nullptr;
  const auto primary = std::find_if(version.files.begin(), version.files.end(),
                                    [](const modrinth::VersionFile& f) { return f.primary; });
  return primary != version.files.end() ? &*primary : &version.files.front();
}

void resolve_worker(const Env& env, LookupRun& run) {
  const std::size_t count = run.jars.size();
  for (;;) {
    // Each index goes to one worker. The counter may run past the end, which just tells the
    // remaining workers to stop.
    const std::size_t i = run.next.fetch_add(1);
    if (i >= count) return;
    const fs::path& jar = run.jars[i];
    Resolved outcome = NotFound{};
    try {
      outcome = resolve(env, run, jar);
    } catch (const std::exception& e) {
      // An exception costs only this jar, which still gets a result and counts as done.
      outcome = failed(jar, dori::Error(e.what()));
    }
    {
      std::lock_guard lock(run.results_mutex);
      run.results.insert_or_assign(jar, std::move(outcome));
    }
    // fetch_add returns the old value, hence the 1. With several workers the progress calls can
    // arrive out of order.
    const std::size_t done = run.done.fetch_add(1) + 1;
    if (run.progress_text) {
      run.progress_text("Mods " + std::to_string(done) + " / " + std::to_string(count) + "  \u00B7  " + jar_name(jar));
    }
    if (run.progress_fraction) {
      // Covers 0.15 to 0.95 of the whole: 10 of 40 jars give 0.15 + 0.8 * 0.25 = 0.35.
      run.progress_fraction(0.15 + 0.8 * static_cast<double>(done) / static_cast<double>(std::max<std::size_t>(count, 1)));
    }
  }
}

}  // namespace dori_core::data::devovu
