/*
 * Finds mods in the Modrinth catalogue and puts them, or another version of an installed one, into
 * a profile. install_mod resolves a project, picks a version for the game version and loader, has
 * install_version_file place it, and then installs the required dependencies, which call
 * install_mod again one level deeper. update_mod starts from a file of the profile instead and
 * learns its project from the installed record or from the file's hash. An empty optional inside a
 * successful Result means that nothing usable was found, which callers treat differently from an
 * error.
 */
#include "dori/doctor/fix_runner/catalogue.hpp"

#include <algorithm>
#include <unordered_map>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/fix_runner/files.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/java.hpp"

namespace dori_doctor::fix_runner {
namespace {

using crash_analyzer::builtin;
using crash_analyzer::Builtin;
using dori_core::instance::Instance;
using dori_core::modrinth::Project;

// The catalogue's Fabric API project: never installed as a dependency.
constexpr std::string_view kFabricApiProject = "P7dR8mSH";
constexpr std::uint64_t kSearchHits = 5;

using Found = dori::Result<std::optional<ProjectVersion>>;

// The version with the greatest publishing date; a version with a date
// beats one without; the first of equals wins.
std::optional<ProjectVersion> newest_by_date(const std::vector<const ProjectVersion*>& candidates) {
  const ProjectVersion* best = nullptr;
  for (const ProjectVersion* v : candidates) {
    // The strict comparison keeps the earlier of two equal dates; with >= the last would win.
    if (best == nullptr || (v->date_published && (!best->date_published || *v->date_published > *best->date_published)))
      best = v;
  }
  // Copied out, because the pointers are good only as long as the caller's list.
  return best == nullptr ? std::nullopt : std::optional(*best);
}

// Collects pointers into the list rather than copies; an empty list or one without a match gives
// nullopt.
template <class Keep>
std::optional<ProjectVersion> newest_where(const std::vector<ProjectVersion>& versions, Keep keep) {
  std::vector<const ProjectVersion*> candidates;
  for (const ProjectVersion& v : versions)
    if (keep(v)) candidates.push_back(&v);
  return newest_by_date(candidates);
}

bool runs_on(const ProjectVersion& v, const std::string& loader) {
  // A version that names no loaders at all fits, while one with an empty list of loaders fits
  // none.
  return !v.loaders || std::find(v.loaders->begin(), v.loaders->end(), loader) != v.loaders->end();
}

// Starts with a digit and holds no blank and none of "<>=~^*".
bool is_bare_version(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  // So "1.2.3+fabric" is bare, while ">=1.2" already failed on its first character and "1.2 - 1.4"
  // fails on the blank.
  return text.find_first_of(" \t\n\v\f\r<>=~^*") == std::string_view::npos;
}

std::string number_of(const ProjectVersion& v) { return v.version_number.value_or(""); }

// Cuts the first match only; text without a match comes back unchanged.
std::string erase_first(const crash_analyzer::Pattern& pattern, std::string text) {
  if (const auto m = pattern.find(text)) text.erase(m->begin(), m->end() - m->begin());
  return text;
}

// The project of the id or slug, else the search's hit for the name.
dori::Result<std::optional<Project>> find_project(const Catalogue& catalogue, const std::string& mapped,
                                                  const std::string& name, const std::string& mc) {
  // An empty answer here leads on to the search instead of ending the lookup.
  if (auto project = catalogue.project(mapped)) return std::optional(std::move(*project));
  auto hits = catalogue.search(name, "mod", mc, "relevance", 0, kSearchHits);
  if (!hits) return hits.error();
  const std::string key = simple_name(name);
  const std::string mapped_key = simple_name(mapped);
  std::optional<Project> project;
  for (const auto& hit : *hits) {
    // One match is enough: the title against the name, or the slug against the mapped id, both
    // without case and punctuation.
    if (simple_name(hit.title) != key && simple_name(hit.slug) != mapped_key) continue;
    // The first matching hit ends the loop even if its project can't be fetched; the check of the
    // top hit below then still gets its turn.
    project = catalogue.project(hit.project_id);
    break;
  }
  // As a last resort the top hit is taken when its title contains the whole name: "Sodium Extra"
  // would do for "Sodium", as "sodiumextra" holds "sodium".
  if (!project && !hits->empty() && simple_name(hits->front().title).find(key) != std::string::npos) {
    project = catalogue.project(hits->front().project_id);
  }
  return project;
}

// Runs after the parent's file was placed, so the inventory already includes it. The first
// dependency that fails ends the run, and those installed before it stay.
dori::Status install_dependencies(const Context& context, const Instance& profile, const ProjectVersion& version,
                                  std::size_t depth) {
  auto inv = inventory(*context.env, profile);
  if (!inv) return inv.error();
  const ProvidedMods provided = provided_mods(*inv, context);
  for (const auto& dependency : version.dependencies.value_or(std::vector<dori_core::modrinth::Dependency>{})) {
    if (dependency.dependency_type != "required") continue;
    if (!dependency.project_id) return dori::Error("a dependency without a project");
    const std::string& id = *dependency.project_id;
    const auto project = context.catalogue->project(id);
    // A dependency the catalogue doesn't know is passed over without an error, unlike one that is
    // known but can't be installed.
    if (!project || provided.contains(project->slug) || id == kFabricApiProject) continue;
    // Read anew in every round, since a dependency installed earlier in this loop may have brought
    // this project along, which the inventory taken above doesn't show.
    const auto installed = read_installed(context.data_dir(), *profile.id);
    if (std::any_of(installed.begin(), installed.end(), [&](const auto& r) { return r.project_id == id; })) continue;
    // Without a range pick_version finds nothing, so install_mod goes on to newest_version.
    if (auto done = install_mod(context, profile, id, project->title, std::nullopt, depth + 1); !done) return done;
  }
  return dori::ok();
}

}  // namespace

// Makes names comparable across spellings: "Cloth Config v11" and "cloth-config_v11" both become
// "clothconfigv11". Characters outside ASCII letters and digits are dropped.
std::string simple_name(std::string_view text) {
  std::string out = java::to_lower(text);
  std::erase_if(out, [](char c) { return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')); });
  return out;
}

// The game version and the loader name are cut before the build part, which runs from the first
// '+' to the end: the last step turns "0.5.3+build" into "0.5.3".
std::string clean_version(std::string_view text) {
  std::string out = erase_first(builtin(Builtin::LeadingGameVersion), std::string(text));
  out = erase_first(builtin(Builtin::TrailingLoaderName), std::move(out));
  // A '+' at the very start is left alone, as cutting there would leave nothing.
  if (const std::size_t plus = out.find('+'); plus != std::string::npos && plus > 0) out.erase(plus);
  return out;
}

// Translates a mod id into the catalogue's slug where the two differ, and several ids may lead to
// one project. Ids without an entry pass through unchanged, so the project ids that
// install_dependencies hands to install_mod come out as they went in.
std::string catalogue_slug(const std::string& mod_id) {
  static const std::unordered_map<std::string, std::string> kSlugs = {
      {"owo", "owo-lib"},
      {"prism", "prism-lib"},
      {"bookshelf", "bookshelf-lib"},
      {"puzzleslib", "puzzles-lib"},
      {"balm-fabric", "balm"},
      {"fzzy_config", "fzzy-config"},
      {"architectury", "architectury-api"},
      {"player-animator", "playeranimator"},
      {"forgeconfigapiport", "forge-config-api-port"},
      {"cardinal-components-base", "cardinal-components-api"},
      {"cardinal-components-entity", "cardinal-components-api"},
      {"yet_another_config_lib_v3", "yacl"},
  };
  if (const auto it = kSlugs.find(mod_id); it != kSlugs.end()) return it->second;
  if (mod_id.starts_with("legacy-fabric-")) return "legacy-fabric-api";
  return mod_id;
}

// Matches either the cleaned number against the wanted text up to its '+', or both texts in full,
// without regard to case. Wanted "5.2.3+a" therefore accepts "5.2.3+b" as long as clean_version
// reduces that to "5.2.3". A wanted text without '+' is used whole, since substr then runs to the
// end.
bool same_version(const std::string& wanted, const ProjectVersion& version) {
  const std::string number = number_of(version);
  const std::string base = wanted.substr(0, wanted.find('+'));
  return java::to_lower(clean_version(number)) == java::to_lower(base) ||
         java::to_lower(number) == java::to_lower(wanted);
}

// Tries three readings of the number, and one that fits is enough: as written, the part after the
// first dash, and the cleaned form. With "mc1.20-0.5.3" the second reading is "0.5.3", which a
// range on the mod's own version can match.
bool version_satisfies(const std::string& range, const ProjectVersion& version) {
  using dori_core::mods::version_matches;
  const std::string number = number_of(version);
  if (version_matches(range, number)) return true;
  if (const std::size_t dash = number.find('-');
      dash != std::string::npos && version_matches(range, std::string_view(number).substr(dash + 1)))
    return true;
  return version_matches(range, clean_version(number));
}

// Lists the project's versions for the game version, then drops those for other loaders. The
// result may be empty without being an error.
dori::Result<std::vector<ProjectVersion>> versions_for(const Catalogue& catalogue, const std::string& project,
                                                       const std::string& mc_version) {
  auto versions = catalogue.versions(project, mc_version, "mod");
  if (!versions) return versions.error();
  const std::string loader = loader_name(mc_version);
  std::erase_if(*versions, [&](const ProjectVersion& v) { return !runs_on(v, loader); });
  return versions;
}

// Reads the wanted text in one of three ways: "id:" names one exact version, a bare number goes
// through same_version, and anything else is taken as a range. An error comes only from listing
// the versions; an id that can't be found, or one for another loader, gives an empty result, so
// install_mod can fall back to the newest version.
Found pick_version(const Catalogue& catalogue, const std::string& project, const std::string& mc_version,
                   const std::optional<std::string>& wanted) {
  if (!wanted) return std::optional<ProjectVersion>();
  if (wanted->starts_with("id:")) {
    // Skips the three characters of the prefix, so "id:abc" looks up "abc". On this path the
    // loader is compared but the game version isn't.
    auto version = catalogue.version(wanted->substr(3));
    if (!version || !runs_on(*version, loader_name(mc_version))) return std::optional<ProjectVersion>();
    return version;
  }
  auto versions = versions_for(catalogue, project, mc_version);
  if (!versions) return versions.error();
  if (is_bare_version(*wanted)) {
    return newest_where(*versions, [&](const ProjectVersion& v) { return same_version(*wanted, v); });
  }
  return newest_where(*versions, [&](const ProjectVersion& v) { return version_satisfies(*wanted, v); });
}

Found newest_version(const Catalogue& catalogue, const std::string& project, const std::string& mc_version) {
  auto versions = versions_for(catalogue, project, mc_version);
  if (!versions) return versions.error();
  // Releases, betas and versions without a type go first whatever their date: an older beta beats
  // a newer alpha, and other types get a chance only when none of these exist.
  auto stable = newest_where(*versions, [](const ProjectVersion& v) {
    return !v.version_type || v.version_type == "release" || v.version_type == "beta";
  });
  if (stable) return stable;
  // Asked once more, as the catalogue may have changed meanwhile.
  auto again = versions_for(catalogue, project, mc_version);
  // A failure of this second listing is reported as nothing found, not as an error.
  if (!again) return std::optional<ProjectVersion>();
  return newest_where(*again, [](const ProjectVersion&) { return true; });
}

// The depth counts dependency levels: a call with 0 installs its dependencies at 1, and these
// install theirs at 2, where the recursion stops. This limit also ends a circle of mods that
// require each other.
dori::Status install_mod(const Context& context, const Instance& profile, const std::string& project_id,
                         const std::string& name, const std::optional<std::string>& range, std::size_t depth) {
  const Catalogue& catalogue = *context.catalogue;
  const std::string mc = profile.mc_version.value_or("null");
  auto project = find_project(catalogue, catalogue_slug(project_id), name, mc);
  if (!project) return project.error();
  if (!*project) return dori::Error(name + " isn't on Modrinth");
  auto version = pick_version(catalogue, (*project)->id, mc, range);
  if (!version) return version.error();
  // A range that no version meets isn't an error; the newest version is installed in its place.
  if (!*version) {
    auto newest = newest_version(catalogue, (*project)->id, mc);
    // If this listing fails, version stays empty and the message below is returned instead of the
    // catalogue's error.
    if (newest) version = std::move(newest);
  }
  if (!*version) return dori::Error(name + " has no version for Minecraft " + mc + " yet");
  if (auto placed = install_version_file(context, profile, **version, std::nullopt); !placed) return placed;
  if (depth > 1) return dori::ok();
  return install_dependencies(context, profile, **version, depth);
}

// Swaps a file of the profile for another version of its project. When the project is unknown or
// there is nothing different to install, the action decides whether the file is turned off or an
// error comes back.
dori::Status update_mod(const Context& context, const Instance& profile, const action::Update& update) {
  const std::string id = profile.id.value_or("null");
  const std::string mc = profile.mc_version.value_or("null");
  const fs::path profile_dir = dori_core::instance::dir(context.data_dir(), id);
  const auto found = locate(profile_dir, update.file);
  if (!found) return dori::Error("the file is gone");
  const auto turn_off = [&](dori::Error otherwise) -> dori::Status {
    if (update.disable_if_none) return set_enabled(profile_dir, *found, false);
    return otherwise;
  };

  std::optional<std::string> project;
  std::optional<std::string> installed_version;
  // Records are looked up by this stripped name, the same key under which install_version_file
  // forgets them.
  const std::string key = stripped_file_name(*found);
  // Points into records, which therefore has to live as long as the pointer is used. If several
  // records share the name, the last one wins.
  const dori_core::instance::InstalledAsset* record = nullptr;
  const auto records = read_installed(context.data_dir(), id);
  for (const auto& r : records)
    if (r.filename == key) record = &r;
  if (record != nullptr) {
    project = record->project_id;
    installed_version = record->version_id;
  } else {
    // Only a file of the profile itself is hashed, never what a link names.
    auto sha1 = sha1_of(profile_dir, *found);
    if (!sha1) return sha1.error();
    // A hash the catalogue doesn't know leaves project empty, which ends in turn_off below.
    if (auto known = context.catalogue->version_by_hash(*sha1)) {
      project = known->project_id;
      installed_version = known->id;
    }
  }
  if (!project) return turn_off(dori::Error(update.name + " isn't on Modrinth"));

  auto candidate = update.version ? pick_version(*context.catalogue, *project, mc, update.version)
                                  : newest_version(*context.catalogue, *project, mc);
  if (!candidate) return candidate.error();
  // An installed version that isn't known never equals the candidate's id, so in that case the
  // candidate is installed.
  if (!*candidate || installed_version == (*candidate)->id) {
    return turn_off(dori::Error("no newer " + update.name + " for Minecraft " + mc));
  }
  // Hands over the path that locate found, which may be the switched-off twin of update.file, so
  // that the file really present is put away.
  return install_version_file(context, profile, **candidate, *found);
}

}  // namespace dori_doctor::fix_runner
