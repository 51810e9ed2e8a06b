/*
 * Brings the mods of a source folder into a target mods folder for one game version. resolve_mods
 * first fetches pack jars that are not on disk yet, then hashes the jars and asks Modrinth about
 * all of them in one request. Jars that already fit are copied as they are; the others go into a
 * LookupRun that resolve_worker threads work through, and the results are read once those threads
 * have been joined. The set of mod ids present in the target is checked in the first pass and
 * again for each download, and it grows as jars are copied.
 */
#include "dori/core/data/devovu/resolve_mods.hpp"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "dori/core/data/client_import/copy.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/data/devovu/jar_meta.hpp"
#include "dori/core/data/devovu/lookup.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::devovu {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxWorkers = 6;

std::string lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string name_of(const fs::path& p) { return dori::utf8::lossy(files::file_name_string(p)); }

bool https(std::string_view url) { return lower(std::string(url.substr(0, 8))) == "https://"; }

// DeVovu's pack mods that are not downloaded yet, into
// cache/devovu-import/{version id}: only plain version ids and file names,
// only https with a SHA-1.
void fetch_missing(const Env& env, const std::vector<std::string>& missing,
                   const std::function<void(std::string_view)>& status) {
  for (std::size_t i = 0; i < missing.size(); ++i) {
    const std::string& id = missing[i];
    if (status) {
      status("Fetching DeVovu's mods from Modrinth " + std::to_string(i + 1) + " / " + std::to_string(missing.size()));
    }
    const auto failed = [&](const std::string& why) {
      log_info("DeVovu import: couldn't fetch Modrinth version " + id + ": " + why);
    };
    // The id becomes a folder name below, so it is checked before any path is built from it.
    if (!instance::is_valid_id(id)) {
      failed("not a plain version id");
      continue;
    }
    const auto version = modrinth::get_version(id);
    if (!version) {
      failed("the catalogue gave no version");
      continue;
    }
    const modrinth::VersionFile* file = chosen_file(*version);
    if (!file) continue;
    // The SHA-1 is required because it is what download_verified is given to compare the file
    // with. An entry without one is logged and left out.
    if (!https(file->url) || !file->hashes || !file->hashes->sha1 || file->hashes->sha1->empty()) {
      failed("no https address with a SHA-1");
      continue;
    }
    const fs::path folder = env.data_dir / "cache" / "devovu-import" / id;
    if (auto made = files::create_dirs(folder); !made) {
      failed(made.error().text());
      continue;
    }
    // Keeps only the last path component: mods/a.jar becomes a.jar. A name that is empty, blank or
    // not plain is replaced by the version id with .jar, so the file stays inside the folder made
    // for it.
    std::string name = files::file_name_string(fs::path(file->filename));
    if (name.empty() || name.find_first_not_of(" \t") == std::string::npos) name = id + ".jar";
    if (!files::is_plain_name(name)) name = id + ".jar";
    if (auto st = download::download_verified(env, file->url, folder / name, file->hashes->sha1, -1); !st) {
      failed(st.error().text());
    }
  }
}

// The catalogue's builds for the jars' hashes, for that loader and version.
struct Bulk {
  std::unordered_map<std::string, modrinth::ProjectVersion> versions;  // SHA-1 -> build
  std::unordered_map<std::string, std::string> projects;                // slug -> project id
};

// One request covers all the hashes, and a second one fetches the projects behind the builds
// found. If either fails, the whole lookup counts as failed and no partial tables are returned.
dori::Result<Bulk> bulk_lookup(const std::vector<std::string>& hashes, const std::string& loader,
                               const std::string& mc_version) {
  Json body = Json::object();
  body["hashes"] = hashes;
  body["algorithm"] = "sha1";
  body["loaders"] = Json::array({loader});
  body["game_versions"] = Json::array({mc_version});
  auto reply = modrinth::request(modrinth::base_address() + "/version_files/update", body.dump());
  if (!reply) return reply.error();
  auto versions = modrinth::read_versions_by_digest(*reply);
  if (!versions) return versions.error();
  Bulk out;
  std::vector<std::string> ids;
  for (auto& [hash, version] : *versions) {
    // The reply is checked against the loader once more. The game version is not checked here;
    // resolve_mods looks at it before it copies a jar unchanged.
    if (!modrinth::lists(version.loaders, loader)) continue;
    ids.push_back(version.project_id);
    out.versions.emplace(hash, std::move(version));
  }
  if (!ids.empty()) {
    auto projects = modrinth::get_projects(ids);
    if (!projects) return projects.error();
    for (const auto& p : *projects) out.projects[p.slug] = p.id;
  }
  return out;
}

// Whether the id is one of the loader API's modules: "fabric-", a name of
// [a-z0-9-], then "-v" and a number or "-base". Walked by hand: the id is
// the jar's own text, of any length, and the library's regular expressions
// recurse once per character.
bool fabric_module(std::string_view id) {
  constexpr std::string_view kStart = "fabric-";
  if (!id.starts_with(kStart)) return false;
  const std::string_view rest = id.substr(kStart.size());
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto name_char = [&](char c) { return (c >= 'a' && c <= 'z') || digit(c) || c == '-'; };
  // For fabric-rendering-v1 the rest is rendering-v1, the last dash is at 9 and the ending v1 is
  // accepted. fabric-language-kotlin fails on its ending, and fabric-v1 fails because no dash is
  // left after the prefix.
  if (!std::all_of(rest.begin(), rest.end(), name_char)) return false;
  // The ending holds no '-', so it follows the last one.
  const std::size_t dash = rest.rfind('-');
  if (dash == std::string_view::npos || dash == 0) return false;
  const std::string_view ending = rest.substr(dash + 1);
  if (ending == "base") return true;
  return ending.size() > 1 && ending[0] == 'v' && std::all_of(ending.begin() + 1, ending.end(), digit);
}

bool dependency_library(const fs::path& jar, const std::string& lower_name) {
  // Built once and reused for every jar. The hex class holds lower-case letters only, so the
  // caller passes the name already lowered. An example is zoom-0123456789abcdef.jar, and it counts
  // only inside a folder named dependencies.
  static const std::regex pattern("^.*-[0-9a-f]{15,16}\\.jar$");
  return name_of(jar.parent_path()) == "dependencies" && std::regex_match(lower_name, pattern);
}

}  // namespace

// Expects a lower-cased file name. The first list must match at the start and the second anywhere:
// fabric-api-1.0.jar is left out, my-fabric-api.jar is not.
bool left_out_by_name(std::string_view n) {
  for (const std::string_view start : {"dado-divovu", "veru-rozoze", "fabric-api", "nrc-"}) {
    if (n.starts_with(start)) return true;
  }
  for (const std::string_view part : {"lunar", "feather", "dawn-", "devovu"}) {
    if (n.find(part) != std::string_view::npos) return true;
  }
  return false;
}

bool loader_library(std::string_view id) {
  if (id == "mixinextras" || id == "fabric-api-lookup-api-v1") return true;
  if (fabric_module(id)) return true;
  const std::string low = lower(std::string(id));
  for (const std::string_view start : {"oneconfig", "polyplus", "polydium", "oneclient"}) {
    if (low.starts_with(start)) return true;
  }
  return false;
}

dori::Result<ModCounts> resolve_mods(const Env& env, const std::optional<fs::path>& source_mods,
                                     const fs::path& target_mods, const std::string& mc_version,
                                     const std::function<void(std::string_view)>& status,
                                     const std::function<void(double)>& progress) {
  // The folder is opened once, and the listing and all copies go through this handle.
  auto target = folder_io::open_last_step(target_mods, true);
  if (!target) return target.error();
  const auto say = [&](const std::string& text) {
    if (status) status(text);
  };
  const auto report = [&](double f) {
    if (progress) progress(f);
  };

  if (source_mods) {
    if (const auto root = find_root(*source_mods)) {
      if (const auto profile = profile_for_folder(*source_mods)) {
        // Run before the source is listed, so that jars fetched here are already on disk by then.
        // The returned paths are not needed, only the list of missing version ids.
        std::vector<std::string> missing;
        (void)profile_mods(env.data_dir, *root, *profile, &missing);
        fetch_missing(env, missing, status);
      }
    }
  }
  const std::vector<fs::path> jars = source_mods ? mod_files(env.data_dir, *source_mods) : std::vector<fs::path>{};

  // Ids already in the target win: a source jar with the same id is passed over without being
  // counted.
  std::set<std::string> present;
  for (const std::string& name : folder_io::names(target->get())) {
    if (!name.ends_with(".jar")) continue;
    if (auto id = fabric_mod_id(target_mods / name)) present.insert(*id);
  }

  say("Looking up " + std::to_string(jars.size()) + " mods on Modrinth...");
  report(0.05);
  std::map<fs::path, std::string> hashes;
  std::vector<std::string> digests;
  for (const fs::path& jar : jars) {
    // A jar that cannot be hashed stays in `jars`. It merely has no entry in the tables and is
    // judged by its own metadata.
    if (auto sha = download::sha1_file(jar)) {
      hashes[jar] = *sha;
      digests.push_back(*sha);
    }
  }
  const auto supported = launch::SupportedVersion::lookup(mc_version);
  const std::string loader = supported && supported->legacy ? "ornithe" : "fabric";
  Bulk bulk;
  if (!digests.empty()) {
    if (auto found = bulk_lookup(digests, loader, mc_version)) {
      bulk = std::move(*found);
    } else {
      // A failed bulk lookup does not end the import. `bulk` stays empty, so no jar has a known
      // build and each takes the slower route below.
      log_info("Modrinth bulk lookup failed, looking mods up one by one: " + found.error().text());
    }
  }
  report(0.15);

  ModCounts counts;
  std::uint64_t planned = 0;
  for (const fs::path& jar : jars) {
    std::error_code ec;
    planned += fs::file_size(jar, ec);
  }
  // Decided once from the total size of all source jars, before anything is copied. Without room,
  // each copy attempt fails with the same error and is counted as skipped.
  const bool room = client_import::room_for(target_mods, planned);

  LookupRun run;
  run.mc_version = mc_version;
  run.loader = loader;
  run.progress_text = status;
  run.progress_fraction = progress;
  // Copies the jar in; one that is not is counted, a clash of names apart.
  const auto copy_in = [&](const fs::path& from, const std::string& shown) {
    const std::string name = files::file_name_string(from);
    // The last argument keeps an existing file from being replaced; the resulting file_exists
    // error is what marks a clash of names.
    dori::Status done = room ? folder_io::copy_file_at(from, target->get(), name, false)
                             : dori::Status(dori::Error(std::string(client_import::kNoRoom)));
    if (!done) {
      const bool clash = done.error().code == std::errc::file_exists;
      log_info("Import: couldn't copy " + shown + ": " +
               (clash ? std::string("a file of that name is already there") : done.error().text()));
      ++(clash ? counts.clashed : counts.skipped);
      return false;
    }
    return true;
  };
  // Adds the id to `present` only after the copy succeeded, so a failed copy does not block a
  // later jar with the same mod id.
  const auto copy_jar = [&](const fs::path& jar, const std::optional<std::string>& id) {
    if (!copy_in(jar, name_of(jar))) return;
    if (id) present.insert(*id);
    ++counts.imported;
  };

  // First pass: each jar is dropped, copied at once or queued in run.jars. Jars left out by name,
  // by foreign client classes or by an id already present leave the counts alone, while libraries
  // are counted as skipped.
  for (const fs::path& jar : jars) {
    const std::string low = lower(name_of(jar));
    if (left_out_by_name(low) || modinfo::has_other_client_classes(jar)) continue;
    const std::optional<std::string> id = fabric_mod_id(jar);
    if (id && present.count(*id)) continue;
    if (dependency_library(jar, low) || (id && loader_library(*id))) {
      ++counts.skipped;
      continue;
    }
    // Stored even when the jar has no id, so the pass over the results can read it back without
    // opening the jar again.
    run.fabric_ids[jar] = id;
    if (const auto h = hashes.find(jar); h != hashes.end()) run.tables.hashes[jar] = h->second;
    if (!id) {
      run.jars.push_back(jar);
      continue;
    }
    const auto h = hashes.find(jar);
    // The end iterator stands for both a jar without a hash and a hash the catalogue did not
    // return, so one comparison covers both.
    const auto known = h == hashes.end() ? bulk.versions.end() : bulk.versions.find(h->second);
    if (known != bulk.versions.end()) {
      const modrinth::ProjectVersion& build = known->second;
      // Copied as it is only when the catalogue's build for this version is
      // this very file; otherwise the workers fetch that build.
      const bool same_file = std::any_of(build.files.begin(), build.files.end(), [&](const modrinth::VersionFile& f) {
        return f.hashes && f.hashes->sha1 && lower(*f.hashes->sha1) == h->second;
      });
      // Recorded for every known build, also when the jar is then copied directly, keyed by the
      // hash of the source jar and not of the build.
      run.tables.offered[h->second] = build;
      if (same_file && modrinth::lists(build.game_versions, mc_version)) {
        {
          std::lock_guard lock(run.claimed_mutex);
          run.claimed.insert(build.project_id);
        }
        copy_jar(jar, id);
      } else {
        run.jars.push_back(jar);
      }
      continue;
    }
    // Without a catalogue entry the jar's own metadata decides: it must support the game version
    // and be readable as a Fabric mod, otherwise a worker looks it up.
    if (supports_game_version(jar, mc_version) && modinfo::read_fabric_mod_value(jar)) {
      copy_jar(jar, id);
    } else {
      run.jars.push_back(jar);
    }
  }
  // The tables are filled before the first thread starts.
  run.tables.projects = bulk.projects;

  if (!run.jars.empty()) {
    const std::size_t workers = std::min(run.jars.size(), kMaxWorkers);
    // Leaving this block destroys the jthreads, which joins them. That is why run.results can be
    // read below without a lock. Three queued jars start 3 workers, forty start 6.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back([&env, &run] { resolve_worker(env, run); });
  }
  for (const fs::path& jar : run.jars) {
    const auto it = run.results.find(jar);
    const std::optional<std::string>& id = run.fabric_ids[jar];
    if (it != run.results.end()) {
      if (const auto* got = std::get_if<Downloaded>(&it->second)) {
        // The id is read from the downloaded file, since it can differ from that of the source jar
        // or be the only one known. If that mod is already present, the download is not copied.
        const std::optional<std::string> fetched = fabric_mod_id(got->path);
        if (fetched && present.count(*fetched)) continue;
        if (copy_in(got->path, name_of(jar))) {
          if (fetched) present.insert(*fetched);
          ++counts.imported;
        }
        // Reached after a failed copy too: copy_in has counted it already, and the source jar is
        // not tried in its place.
        continue;
      }
      if (std::holds_alternative<Duplicate>(it->second)) continue;
    }
    // Neither a download nor a duplicate, so the source jar itself is the last resort, provided it
    // has an id and supports the game version.
    if (id && supports_game_version(jar, mc_version)) {
      copy_jar(jar, id);
    } else {
      log_info("Import: no Fabric build of " + name_of(jar) + " for " + mc_version);
      ++counts.skipped;
    }
  }
  download::save_verified_files(env);
  report(1.0);
  return counts;
}

}  // namespace dori_core::data::devovu
