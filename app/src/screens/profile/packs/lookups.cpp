/*
 * Finds out what a content file is, who made it and whether a newer version exists, from the jar's
 * own metadata and from Modrinth. Identification goes from file digests to versions to projects,
 * and records the matches for the profile. Author lookups prefer the jar and cache catalogue
 * answers in a process-wide map behind a mutex. The lookups read files or wait for replies, so
 * they belong on a worker, not on the UI thread.
 */
#include "dori/launcher/screens/profile/packs/lookups.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

namespace fs = std::filesystem;
namespace modrinth = dori_core::modrinth;
using dori_core::instance::ContentKind;

constexpr std::string_view kDisabled = ".disabled";

// The match is case-sensitive: "a.jar.DISABLED" counts as switched on.
bool is_switched_off_name(std::string_view name) { return name.ends_with(kDisabled); }

// The file's name (invalid UTF-8 replaced) without a trailing ".disabled".
std::string name_without_disabled(const fs::path& path) {
  std::string name = dori::utf8::lossy(path.filename().native());
  if (is_switched_off_name(name)) name.resize(name.size() - kDisabled.size());
  return name;
}

// The text trimmed, unless it is blank or an unfilled build placeholder.
std::optional<std::string> jar_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = dori::unicode_space::trim(*text);
  if (trimmed.empty() || trimmed.find("${") != std::string_view::npos) return std::nullopt;
  return std::string(trimmed);
}

// Project id -> author text, for the whole process.
struct AuthorCache {
  std::mutex mutex;
  std::map<std::string, std::string> texts;
};

AuthorCache& author_cache() {
  static AuthorCache cache;
  return cache;
}

// The jar's record, read as it stands in its folder; none for what is not a
// regular file there.
dori_core::modinfo::ModInfoPtr read_content_jar(const fs::path& jar,
                                                const std::optional<dori_core::mods::ContentFile>& opened) {
  if (!opened) return nullptr;
  return dori_core::modinfo::read_regular_jar_at(opened->folder.get(), opened->name, jar,
                                                 !is_switched_off_name(opened->name));
}

std::string catalogue_author(const std::string& project_id) {
  {
    // The lock covers only the lookup and the copy of the hit; it is released before the request,
    // so a slow answer doesn't hold up rows of other projects.
    std::lock_guard lock(author_cache().mutex);
    if (auto hit = author_cache().texts.find(project_id); hit != author_cache().texts.end()) return hit->second;
  }
  // Unlocked while asking: two rows of one project may both ask.
  auto members = modrinth::project_members(project_id);
  std::string text = members ? owner_name(*members) : std::string();
  std::lock_guard lock(author_cache().mutex);
  // When two rows have asked, the later one simply overwrites the earlier one's text.
  author_cache().texts.insert_or_assign(project_id, text);
  return text;
}

}  // namespace

std::string_view project_type(ContentKind kind) {
  switch (kind) {
    case ContentKind::ResourcePack:
      return "resourcepack";
    case ContentKind::ShaderPack:
      return "shader";
    case ContentKind::Mod:
      break;
  }
  return "mod";
}

// Hashes the files, asks for all versions in one call and then for their projects in another.
// Failed means that one of these calls failed; files that can't be opened, or that the catalogue
// doesn't know, are skipped.
Identified identify_files(const std::vector<fs::path>& paths, const fs::path& data_dir, const std::string& profile_id,
                          ContentKind kind) {
  std::vector<std::pair<std::string, fs::path>> files;  // digest, path: the last path of each content
  for (const fs::path& path : paths) {
    auto opened = dori_core::mods::open_content_file(path);
    if (!opened) continue;
    auto digest = dori_core::download::sha1_opened(std::move(opened->file));
    if (!digest) continue;
    auto same = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == *digest; });
    // If a.jar and b.jar hold the same bytes, listed in that order, one entry remains and only
    // b.jar is recorded.
    if (same != files.end()) {
      same->second = path;
    } else {
      files.emplace_back(std::move(*digest), path);
    }
  }
  std::vector<std::string> digests;
  for (const auto& file : files) digests.push_back(file.first);
  auto versions = modrinth::versions_by_hashes(digests);
  if (!versions) return Identified::Failed;

  std::vector<std::string> project_ids;
  for (const auto& [digest, version] : *versions) {
    // Several files can belong to one project; each id is asked for once.
    if (std::find(project_ids.begin(), project_ids.end(), version.project_id) == project_ids.end()) {
      project_ids.push_back(version.project_id);
    }
  }
  auto projects = modrinth::get_projects(project_ids);
  if (!projects) return Identified::Failed;

  bool recorded = false;
  for (const auto& [digest, path] : files) {
    const auto version = versions->find(digest);
    if (version == versions->end()) continue;
    const auto project = std::find_if(projects->begin(), projects->end(),
                                      [&](const modrinth::Project& p) { return p.id == version->second.project_id; });
    if (project == projects->end()) continue;
    dori_core::instance::InstalledAsset record;
    record.project_id = project->id;
    record.version_id = version->second.id;
    // Recorded under the switched-on name, "a.jar" for "a.jar.disabled", so the record's name is
    // the same in both states.
    record.filename = name_without_disabled(path);
    record.title = project->title;
    record.description = project->description;
    record.icon_url = project->icon_url;
    record.version_number = version->second.version_number;
    record.project_type = std::string(project_type(kind));
    // A record that can't be written leaves the file unknown; nothing to tell.
    (void)dori_core::instance::record_installed_asset(data_dir, profile_id, kind, std::move(record));
    recorded = true;
  }
  return recorded ? Identified::Some : Identified::NothingFound;
}

std::optional<JarDetails> jar_details(const fs::path& jar) {
  const std::optional<dori_core::mods::ContentFile> opened = dori_core::mods::open_content_file(jar);
  const auto mod = read_content_jar(jar, opened);
  // Past this check opened surely holds a value, since read_content_jar returns null without one;
  // the icon read below depends on that.
  if (!mod || mod->kind != dori_core::modinfo::MetadataKind::Fabric) return std::nullopt;
  JarDetails details{jar_text(mod->name), jar_text(mod->description), jar_text(mod->version), std::nullopt};
  if (const auto entry = jar_text(mod->icon)) {
    // The icon from the file opened above, whatever is renamed meanwhile.
    details.icon = dori_core::modinfo::read_jar_entry(opened->path(), *entry, kIconBytes);
  }
  return details;
}

// Up to two names are joined by a comma; from three on the rest is counted: A, B, C, D gives "A, B
// +2".
std::string author_line(const std::vector<std::string>& names) {
  if (names.size() >= 3) return names[0] + ", " + names[1] + " +" + std::to_string(names.size() - 2);
  std::string line;
  for (const std::string& name : names) line += (line.empty() ? "" : ", ") + name;
  return line;
}

std::string owner_name(const std::vector<modrinth::TeamMember>& members) {
  if (members.empty()) return {};
  const auto is_owner = [](const modrinth::TeamMember& m) {
    return m.role && dori::ascii::equal_ignoring_case(*m.role, "owner");
  };
  auto owner = std::find_if(members.begin(), members.end(), is_owner);
  // No member is marked as owner, so the first one stands in; the list isn't empty here.
  if (owner == members.end()) owner = members.begin();
  return owner->username.value_or("");
}

// The jar's own authors come first; the catalogue is asked only when they are empty and a project
// id is known.
std::string lookup_author(const fs::path& jar, const std::optional<std::string>& project_id) {
  const auto mod = read_content_jar(jar, dori_core::mods::open_content_file(jar));
  std::string text = mod ? author_line(mod->authors) : std::string();
  if (!text.empty() || !project_id) return text;
  return catalogue_author(*project_id);
}

// Picks the newest fitting version and returns it only if it is an update. Without an installed
// id, or with one that isn't in the list, there is no date to compare with, so the newest is
// returned as it is.
std::optional<modrinth::ProjectVersion> newer_version(const std::vector<modrinth::ProjectVersion>& versions,
                                                      std::string_view type, std::string_view game_version,
                                                      const std::optional<std::string>& installed_id) {
  std::optional<modrinth::ProjectVersion> installed;
  if (installed_id) {
    auto found = std::find_if(versions.begin(), versions.end(),
                              [&](const modrinth::ProjectVersion& v) { return v.id == *installed_id; });
    if (found != versions.end()) installed = *found;
  }
  const modrinth::ProjectVersion* newest = nullptr;
  for (const modrinth::ProjectVersion& candidate : versions) {
    if (!modrinth::version_fits(type, game_version, installed, candidate)) continue;
    // A dated candidate beats an undated or older one, and on equal dates the later in the list
    // wins: days 1, 5, 5 give the third. An undated candidate never replaces a dated one.
    const bool replaces = newest == nullptr || !newest->date_published ||
                          (candidate.date_published && !(*newest->date_published > *candidate.date_published));
    if (replaces) newest = &candidate;
  }
  if (newest == nullptr || (installed_id && newest->id == *installed_id)) return std::nullopt;
  // The installed version is in the list, so the newest must be dated and strictly later; if only
  // the installed one lacks a date, the newest still counts as an update.
  if (installed) {
    if (!newest->date_published) return std::nullopt;
    if (installed->date_published && !(*installed->date_published < *newest->date_published)) return std::nullopt;
  }
  return *newest;
}

std::optional<modrinth::ProjectVersion> find_update(const std::string& project_id, const std::string& game_version,
                                                    const std::optional<std::string>& installed_id, ContentKind kind) {
  auto versions = modrinth::project_versions(project_id, game_version, project_type(kind), "fabric");
  // A failed request becomes an empty list, so it gives no update, just as a project without
  // fitting versions does.
  return newer_version(versions ? *versions : std::vector<modrinth::ProjectVersion>{}, project_type(kind),
                       game_version, installed_id);
}

}  // namespace dori_launcher::screens::instance::packs
