/*
 * Swaps the fixes of a "breaks" or "conflicts" issue for ones that name a tested catalogue
 * version. resolve_relations reads the pair from the issue id, settles which mod refuses the
 * other, and asks compute_fixes for up to three searches by find_fitting_version. Each search
 * downloads a few candidates into the data folder and keeps the first that passes fits against the
 * whole inventory. Results are shared through the context's VersionFixCache, keyed by the
 * inventory's fingerprint and the two mod ids in refusing order. A failed search leaves the issue
 * as it came and is not cached.
 */
#include "dori/doctor/compat/fitting.hpp"

#include <algorithm>

#include "catalogue_file.hpp"
#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/doctor/compat/requirements.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/fix_runner/files.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor::compat {

namespace fs = std::filesystem;
namespace modrinth = dori_core::modrinth;
using diagnosis::Fix;
using diagnosis::Issue;
using dori_core::Json;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// Limits on how many candidates one search may look at, and so on its downloads. A candidate that
// is skipped as unusable still uses up one.
constexpr int kNewerBudget = 4;
constexpr int kOlderBudget = 6;

// Splits at colons and drops empty parts from the end, but keeps empty ones in the middle:
// "breaks:a:b:" gives three parts, "breaks::b" also three, and an empty id none.
std::vector<std::string> split_id(const std::string& id) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = id.find(':', start);
    parts.push_back(id.substr(start, colon == std::string::npos ? colon : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

// The first file marked primary, else the first file.
// A candidate file only lands as cache/doctor-versions/{40 hex}/{plain name},
// fetched from a web address.
bool safe_to_fetch(const modrinth::VersionFile& file, const std::string& sha1) {
  // The hash becomes a folder name, so requiring exactly 40 hex digits also rules out separators
  // and dots in it.
  const bool hex = sha1.size() == 40 && std::all_of(sha1.begin(), sha1.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                   });
  return hex && dori_core::files::is_plain_name(file.filename) && dori_core::download::is_web_address(file.url);
}

// The result points into mod.depends and lives no longer than the mod. Null means the mod asks
// nothing about that id, which accepts takes as a yes.
const Json* depends_entry(const ModInfo& mod, const std::string& id) {
  if (!mod.depends.is_object()) return nullptr;
  const auto it = mod.depends.find(id);
  return it == mod.depends.end() ? nullptr : &*it;
}

// The candidate works with the profile's game version and every other
// active mod, both ways round.
bool fits(const Inventory& inv, const ModInfo& installed, const ModInfo& candidate) {
  // A candidate without a "minecraft" entry passes here, since accepts agrees when there is no
  // requirement.
  if (!accepts(depends_entry(candidate, "minecraft"), inv.profile.mc_version)) return false;
  for (const ModInfoPtr& other : inv.mods) {
    // The candidate would take the installed mod's place, so that one is left out. The test
    // compares addresses: installed must be the object the inventory holds, because a copy would
    // be checked against its own replacement.
    if (!crash_analyzer::is_active(*other) || !other->id || other.get() == &installed) continue;
    if (refuses(candidate, *other) || refuses(*other, candidate)) return false;
    // Reads candidate.id without a test, so the caller must pass a candidate that has one;
    // find_fitting_version checks this before it calls.
    if (!accepts(depends_entry(*other, *candidate.id), candidate.version)) return false;
    if (!accepts(depends_entry(candidate, *other->id), other->version)) return false;
  }
  return true;
}

std::string or_null(const std::optional<std::string>& text) { return text ? *text : "null"; }

std::string works_with(const ModInfo& a, const std::string& a_version, const ModInfo& b) {
  return a.display_name() + " " + a_version + " works with " + b.display_name();
}

// The fixes for one refusing pair, or the first search failure.
dori::Result<std::vector<Fix>> compute_fixes(const Context& context, const Inventory& inv, const ModInfo& refusing,
                                             const ModInfo& other) {
  std::vector<Fix> fixes;
  // The mod being refused is tried first, so its update heads the list and supplies the
  // explanation in rewrite. Any failed search ends the whole computation, so a partial list is not
  // mistaken for a full answer.
  auto other_newer = find_fitting_version(context, inv, other, true);
  if (!other_newer) return other_newer.error();
  if (*other_newer) {
    const std::string found = version_text((*other_newer)->mod->version);
    fixes.push_back(version_fix("Update " + other.display_name() + " to " + found, other, (*other_newer)->version_id,
                                works_with(other, found, refusing) + " " + version_text(refusing.version) + "."));
  }
  auto refusing_newer = find_fitting_version(context, inv, refusing, true);
  if (!refusing_newer) return refusing_newer.error();
  if (*refusing_newer) {
    const std::string found = version_text((*refusing_newer)->mod->version);
    fixes.push_back(version_fix("Update " + refusing.display_name() + " to " + found, refusing,
                                (*refusing_newer)->version_id,
                                works_with(refusing, found, other) + " " + version_text(other.version) + "."));
    // With an update for the refusing mod in hand, the downgrade search and its downloads are
    // skipped.
    return fixes;
  }
  auto refusing_older = find_fitting_version(context, inv, refusing, false);
  if (!refusing_older) return refusing_older.error();
  if (*refusing_older) {
    const std::string found = version_text((*refusing_older)->mod->version);
    // The lead is added only when the first search came back empty; otherwise the list already
    // holds an update for the other mod and the sentence would contradict it.
    const std::string lead = *other_newer ? "" : "No newer " + other.display_name() + " works with it yet - ";
    fixes.push_back(version_fix("Downgrade " + refusing.display_name() + " to " + found, refusing,
                                (*refusing_older)->version_id, lead + works_with(refusing, found, other) + "."));
  }
  return fixes;
}

// True as soon as one action of the fix updates either mod, even if the fix has other actions as
// well.
bool updates_either(const Fix& fix, const ModInfo& a, const ModInfo& b) {
  return std::any_of(fix.actions.begin(), fix.actions.end(), [&](const Action& action) {
    const auto* update = std::get_if<action::Update>(&action);
    return update != nullptr && (update->id == a.id || update->id == b.id);
  });
}

// Needs at least one fix, because the first one's detail closes the explanation. resolve_relations
// calls it only for a list that isn't empty.
void rewrite(Issue& issue, const ModInfo& refusing, const ModInfo& other, std::vector<Fix> fixes) {
  issue.explanation = refusing.display_name() + " " + version_text(refusing.version) + " doesn't accept " +
                      other.display_name() + " " + version_text(other.version) + ". " +
                      fixes.front().detail.value_or("null");
  // Earlier fixes that update either mod give way to the new ones. The rest, such as a fix without
  // an update action, keep their order behind them.
  for (Fix& old : issue.fixes) {
    if (!updates_either(old, refusing, other)) fixes.push_back(std::move(old));
  }
  issue.fixes = std::move(fixes);
}

}  // namespace

// Hands out a copy, so the caller can change or move it after the lock is released. No value means
// the pair has not been searched, while an empty list means a search ended without a fitting
// version.
std::optional<std::vector<Fix>> VersionFixCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

// The lock covers only the insertion, not the search before it. Two threads may therefore work out
// the same key, and the later result replaces the earlier.
void VersionFixCache::store(const std::string& key, std::vector<Fix> fixes) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(key, std::move(fixes));
}

// Takes the issues by value and returns them in the same order and number; only the explanation
// and fixes of matching ones change.
std::vector<Issue> resolve_relations(const Context& context, const Inventory& inv, std::vector<Issue> issues) {
  // Computed at the first pair that needs it and then reused, so a list without such a pair costs
  // no fingerprint.
  std::optional<std::string> print;
  for (Issue& issue : issues) {
    const std::vector<std::string> parts = split_id(issue.id);
    // Only ids such as "breaks:a:b" or "conflicts:a:b" go on. An id with a fourth part that isn't
    // empty is passed over.
    if (parts.size() != 3 || (parts[0] != "breaks" && parts[0] != "conflicts")) continue;
    const ModInfoPtr first = crash_analyzer::active_answering(inv.mods, parts[1]);
    const ModInfoPtr second = crash_analyzer::active_answering(inv.mods, parts[2]);
    // Two ids can be answered by the same mod, and a mod can't be set against itself.
    if (!first || !second || first == second) continue;
    ModInfoPtr refusing = first;
    ModInfoPtr other = second;
    // The order in the id doesn't decide who refuses whom, the mods' metadata does. If neither
    // refuses the other now, the issue stays as it is.
    if (!refuses(*first, *second)) {
      if (!refuses(*second, *first)) continue;
      std::swap(refusing, other);
    }
    if (!print) print = fingerprint(inv);
    // The refusing mod comes first, so a refusing b and b refusing a are separate entries:
    // "print|a|b" and "print|b|a".
    const std::string key = *print + "|" + or_null(refusing->id) + "|" + or_null(other->id);
    auto fixes = context.version_cache->find(key);
    if (!fixes) {
      auto computed = compute_fixes(context, inv, *refusing, *other);
      if (!computed) {
        dori_core::log_warn("Doctor: couldn't look for versions of " + or_null(refusing->id) + " and " +
                            or_null(other->id) + ": " + computed.error().full());
        // Nothing is stored on failure, so a later call searches again, and the issue keeps the
        // fixes it had.
        continue;
      }
      // An empty list is stored too, which spares later calls the same fruitless search.
      context.version_cache->store(key, *computed);
      fixes = std::move(*computed);
    }
    if (!fixes->empty()) rewrite(issue, *refusing, *other, std::move(*fixes));
  }
  return issues;
}

// An error means the search could not be carried out; an empty optional means it ended without a
// fitting version. Otherwise the result is the newest fitting candidate among those tried on the
// chosen side of the installed version.
dori::Result<std::optional<FittingVersion>> find_fitting_version(const Context& context, const Inventory& inv,
                                                                 const ModInfo& mod, bool newer) {
  // The profile's own file, never what a link there names.
  const fs::path profile_dir = dori_core::instance::dir(context.data_dir(), inv.profile.id.value_or("null"));
  auto sha1 = fix_runner::sha1_of(profile_dir, mod.path);
  if (!sha1) return sha1.error();
  std::string project;
  // An install record takes precedence over a lookup by hash. A record without a project id ends
  // the search, with no attempt to identify the file by its hash.
  if (const auto* record = inv.installed_for(mod.path)) {
    if (!record->project_id) return std::optional<FittingVersion>();
    project = *record->project_id;
  } else {
    const auto known = context.catalogue->version_by_hash(*sha1);
    if (!known) return std::optional<FittingVersion>();
    project = known->project_id;
  }
  auto listed = context.catalogue->versions(project, inv.mc_version(), "mod");
  if (!listed) return listed.error();

  const auto row = dori_core::launch::SupportedVersion::lookup(inv.mc_version());
  const std::string loader = row && row->legacy ? "ornithe" : "fabric";
  std::vector<modrinth::ProjectVersion> versions;
  for (modrinth::ProjectVersion& v : *listed) {
    // A version that lists no loaders is kept. This test comes before the date check, so an
    // undated version for another loader doesn't fail the search.
    if (v.loaders && std::find(v.loaders->begin(), v.loaders->end(), loader) == v.loaders->end()) continue;
    if (!v.date_published) return dori::Error("a version without a date");
    versions.push_back(std::move(v));
  }
  // Newest first, which the budget below relies on. Versions with equal dates keep the catalogue's
  // order.
  std::stable_sort(versions.begin(), versions.end(),
                   [](const auto& a, const auto& b) { return *a.date_published > *b.date_published; });

  std::optional<std::string> current;
  for (const modrinth::ProjectVersion& v : versions) {
    const auto hash = file_sha1(main_file(v));
    if (hash && dori::ascii::equal_ignoring_case(*hash, *sha1)) {
      current = v.date_published;
      break;
    }
  }
  // The installed file may be absent from the listing, for instance when it was published for
  // another game version. Its date then comes from a lookup by hash, and without a date there is
  // no telling newer from older.
  if (!current) {
    const auto known = context.catalogue->version_by_hash(*sha1);
    if (!known || !known->date_published) return std::optional<FittingVersion>();
    current = known->date_published;
  }

  int budget = newer ? kNewerBudget : kOlderBudget;
  // Walking from the newest down means an upgrade search with seven newer versions tries the
  // latest four and leaves out the three closest to the installed one. A downgrade search starts
  // right below the installed version and tries the next six.
  for (const modrinth::ProjectVersion& v : versions) {
    if (budget == 0) break;
    // Both comparisons are strict, so the installed version and any other with the same date are
    // left out in either direction.
    const bool candidate = newer ? *v.date_published > *current : *v.date_published < *current;
    if (!candidate) continue;
    --budget;
    const modrinth::VersionFile* file = main_file(v);
    const auto hash = file_sha1(file);
    if (!hash || !safe_to_fetch(*file, *hash)) continue;
    const fs::path relative = fs::path("cache") / "doctor-versions" / *hash;
    const fs::path folder = context.data_dir() / relative;
    // Each hash has its own folder, so a scan of it isn't mixed with other candidates. The handle
    // opened here is the one the download writes through.
    auto opened = dori_core::folder_io::open_folder_beneath(context.data_dir(), relative, true);
    if (!opened) return opened.error();
    const dori_core::download::Checksum expected{dori_core::download::Checksum::Kind::Sha1, *hash};
    auto fetched = context.catalogue->download(*context.env, file->url, opened->get(), file->filename, expected,
                                               static_cast<std::int64_t>(file->size));
    // A failed download ends the search instead of moving on to the next candidate, so the outcome
    // counts as a failure and isn't cached as "nothing fits".
    if (!fetched) return fetched.error();
    const auto records = dori_core::mods::scan_regular_mods(folder);
    // Exactly one record of the Fabric kind is expected, because only then is it clear which
    // metadata belongs to this candidate.
    if (records.size() != 1 || records.front()->kind != MetadataKind::Fabric) continue;
    const ModInfoPtr& found = records.front();
    if (!found->id) return dori::Error("a version without a mod id");
    // A project may publish files with a different mod id, and such a file would not replace the
    // installed mod. Passing this line also gives fits the id it needs.
    if (!mod.id || *found->id != *mod.id) continue;
    if (fits(inv, mod, *found)) return std::optional<FittingVersion>(FittingVersion{v.id, found});
  }
  return std::optional<FittingVersion>();
}

}  // namespace dori_doctor::compat
