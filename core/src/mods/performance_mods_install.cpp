// Installing one catalogue mod into a mods folder with a build that fits the
// mods already there, and the folder helpers around it.

#include <algorithm>
#include <system_error>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "performance_mods_detail.hpp"

namespace dori_core::mods {

namespace {

// Upper limits on how many builds of the list are examined, since each one may cost a download.
// The first bounds the search for a build that dependent mods accept, the second the search for
// one to install, counted from where the first search ended.
constexpr std::size_t kStartSearch = 12;
constexpr std::size_t kInstallSearch = 9;

// Catalogue projects whose required dependency a present mod id satisfies;
// an empty id means always satisfied.
struct KnownDependency {
  std::string_view project_id;
  std::string_view mod_id;
};

constexpr KnownDependency kKnownDependencies[] = {
    {"AANobbMI", "sodium"},
    {"EHGtwpJv", "osl"},
    {"QRMV06RW", "argentum"},
    {"Ha28R6CL", "fabric-language-kotlin"},
    {"hYykXjDp", "fzzy_config"},
    {"P7dR8mSH", ""},
    {"eXts2L7r", ""},
};

// Takes a string_view, so the callers' names need no temporary string.
bool has(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Versions listed for the game version and loader; only releases when there
// are any.
std::vector<modrinth::ProjectVersion> candidates(std::vector<modrinth::ProjectVersion> versions,
                                                 std::string_view mc, std::string_view loader) {
  // A build that does not state its game versions or its loaders is dropped like one that lists
  // others. The remaining builds keep their order, which the installer relies on when it takes the
  // first that fits.
  std::erase_if(versions, [&](const modrinth::ProjectVersion& v) {
    return !v.game_versions || !has(*v.game_versions, mc) || !v.loaders || !has(*v.loaders, loader);
  });
  auto is_release = [](const modrinth::ProjectVersion& v) {
    // A build without a version type counts as a release. One release in the list removes all
    // builds of other types; with none, they all stay.
    return !v.version_type || *v.version_type == "release";
  };
  if (std::any_of(versions.begin(), versions.end(), is_release)) {
    std::erase_if(versions, [&](const modrinth::ProjectVersion& v) { return !is_release(v); });
  }
  return versions;
}

// Whether the new jar's own depends and breaks entries accept the versions
// of the switched-on mods in the folder.
bool fits_folder(const modinfo::ModInfo& jar, const std::vector<modinfo::ModInfoPtr>& mods) {
  // This is the opposite direction to version_suits, which asks the folder's mods about the new
  // jar. The installer needs both answers.
  for (const auto& mod : mods) {
    // A mod without an id or a version cannot be judged, and an older copy of the same mod must
    // not rule out its replacement.
    if (!mod->enabled || !mod->id || !mod->version || mod->id == jar.id) continue;
    const std::string& version = *mod->version;
    // Only mods that are present are checked. A dependency missing from the folder passes here and
    // is left to has_unmet_required_dependency.
    if (auto it = jar.depends.find(*mod->id); it != jar.depends.end() && !dependency_accepts(*it, version)) {
      return false;
    }
    if (breaks_version(jar, *mod->id, version)) return false;
  }
  return true;
}

}  // namespace

namespace detail {

// Nothing is returned both for a jar whose metadata cannot be read and for one that states no
// version.
std::optional<std::string> jar_version(const fs::path& jar) {
  const auto info = modinfo::read_fabric_mod_json(jar, true);
  return info ? info->version : std::nullopt;
}

bool has_dependent(const std::vector<modinfo::ModInfoPtr>& mods, std::string_view id, const std::string& except_file) {
  for (const auto& mod : mods) {
    if (!mod->enabled || (!except_file.empty() && mod->path.filename() == except_file)) continue;
    std::vector<Json> predicates;
    // Nested jars are searched as well, so a mod counts as dependent when only a jar inside it
    // names the id. The condition itself does not matter here, only that there is one.
    depends_on(*mod, id, predicates);
    if (!predicates.empty()) return true;
  }
  return false;
}

std::optional<fs::path> mod_path(const fs::path& mods_dir, const std::string& name) {
  // The id check doubles as the file name check: a name that fails it is never joined to the
  // folder.
  if (!instance::is_valid_id(name)) return std::nullopt;
  return mods_dir / name;
}

bool is_jar_in(const fs::path& mods_dir, const std::string& name) {
  if (!instance::is_valid_id(name)) return false;
  auto folder = folder_io::open_last_step(mods_dir, false);
  if (!folder) return false;
  const auto st = folder_io::stat_at(folder->get(), name, false);
  return st && S_ISREG(st->st_mode);
}

}  // namespace detail

// The choice falls before the name is checked: with a primary "a.zip" and a second file "b.jar"
// the result is nothing, not "b.jar".
std::optional<modrinth::VersionFile> jar_file(const std::vector<modrinth::VersionFile>& files) {
  if (files.empty()) return std::nullopt;
  auto primary = std::find_if(files.begin(), files.end(), [](const modrinth::VersionFile& f) { return f.primary; });
  const modrinth::VersionFile& file = primary != files.end() ? *primary : files.front();
  if (!file.filename.ends_with(".jar") || !instance::is_valid_id(file.filename)) return std::nullopt;
  return file;
}

// Three outcomes: an error when the slug is invalid or the download fails, an empty value when the
// build has no usable file, and otherwise the path in the cache. Callers go on to the next build
// on an empty value but stop on an error.
dori::Result<std::optional<fs::path>> cache_version_file(const Env& env, std::string_view slug,
                                                         const std::vector<modrinth::VersionFile>& files) {
  auto file = jar_file(files);
  // Only files the catalogue vouches for with a digest are ever used.
  if (!file || !download::is_web_address(file->url) || !file->hashes || !file->hashes->sha1) {
    return std::optional<fs::path>{};
  }
  // The slug becomes a folder name in the cache path below, so it has to pass the same check as a
  // file name.
  if (!instance::is_valid_id(std::string(slug))) return dori::Error("Not a catalogue slug: " + std::string(slug));
  const fs::path path = env.game_data_dir / "gamedata" / "libraries" / "modrinth" / slug / file->filename;
  if (auto st = download::download_verified(env, file->url, path, file->hashes->sha1,
                                            static_cast<std::int64_t>(file->size));
      !st) {
    return st.error();
  }
  return std::optional<fs::path>(path);
}

// Errs towards unmet: a required project that is not in the table counts as missing even if its
// mod is in the folder. For example, "AANobbMI" is met only when `ids` holds "sodium", while an
// entry with an empty mod id is met by any folder. Dependencies of other types are ignored.
bool has_unmet_required_dependency(const ModIdSet& ids, const std::vector<modrinth::Dependency>& dependencies) {
  for (const auto& dependency : dependencies) {
    if (dependency.dependency_type != "required") continue;
    // Without a project id of the length used in the table there is nothing to look up.
    if (!dependency.project_id || dependency.project_id->size() != 8) return true;
    const auto* known = std::find_if(std::begin(kKnownDependencies), std::end(kKnownDependencies),
                                     [&](const KnownDependency& k) { return k.project_id == *dependency.project_id; });
    if (known == std::end(kKnownDependencies)) return true;
    if (!known->mod_id.empty() && !ids.contains(std::string(known->mod_id))) return true;
  }
  return false;
}

// Creates the mods folder's last step if needed and returns the size of the file as it stands in
// the folder after the copy.
dori::Result<std::uint64_t> copy_into_mods(const fs::path& cached, const fs::path& mods_dir, const std::string& name) {
  // Copied through a new temporary file of the opened mods folder: never
  // half a jar in the folder, never written through what stands there.
  auto mods = folder_io::open_last_step(mods_dir, true);
  if (!mods) return mods.error();
  if (auto st = folder_io::copy_file_at(cached, mods->get(), name); !st) {
    return st.error().wrap("Couldn't copy " + cached.string() + " to " + (mods_dir / name).string());
  }
  const auto st = folder_io::stat_at(mods->get(), name, false);
  if (!st) return dori::Error::from_errno().wrap((mods_dir / name).string());
  return static_cast<std::uint64_t>(st->st_size);
}

dori::Status remove_from_mods(const fs::path& mods_dir, const std::string& name) {
  auto mods = folder_io::open_last_step(mods_dir, false);
  // A missing folder, like a missing file below, already is the wanted state and counts as
  // success. Other errors are passed on.
  if (!mods) return mods.error().code == std::errc::no_such_file_or_directory ? dori::ok() : dori::Status(mods.error());
  auto removed = remove_file_or_link(mods->get(), name);
  if (!removed && removed.error().code != std::errc::no_such_file_or_directory) return removed;
  return dori::ok();
}

// Collects the ids in one pass: `all` from every readable jar, `on` only from names ending in
// ".jar". Ids under "provides" count like the mod's own, so a mod that stands in for another
// satisfies a check for it. Jars that cannot be read are left out, and a folder that cannot be
// opened gives two empty sets.
FolderIds folder_ids(const fs::path& mods_dir) {
  FolderIds out;
  // The game's folder: never read through a link, a FIFO never waited for.
  auto mods = folder_io::open_last_step(mods_dir, false);
  for (const std::string& name : mods ? folder_io::names(mods->get()) : std::vector<std::string>{}) {
    const bool on = name.ends_with(".jar");
    if (!on && !name.ends_with(".jar.disabled")) continue;
    // The jar stays open while its metadata is read through the descriptor's path, so the file
    // read is the one that was checked to be regular.
    const std::optional<ContentFile> jar = open_content_file(mods_dir / name);
    if (!jar) continue;
    auto value = modinfo::read_fabric_mod_value(jar->path());
    if (!value || !value->is_object()) continue;
    const auto add = [&](const Json& id) {
      if (!id.is_string()) return;
      out.all.insert(id.get<std::string>());
      if (on) out.on.insert(id.get<std::string>());
    };
    if (auto id = value->find("id"); id != value->end()) add(*id);
    if (auto provides = value->find("provides"); provides != value->end() && provides->is_array()) {
      for (const auto& p : *provides) add(p);
    }
  }
  return out;
}

ModIdSet mod_ids(const fs::path& mods_dir, bool include_disabled) {
  FolderIds ids = folder_ids(mods_dir);
  return include_disabled ? std::move(ids.all) : std::move(ids.on);
}

void remove_mod_file(const fs::path& mods_dir, const std::string& file_name) {
  // Called for its name check alone. Both forms of the name are then removed, because the recorded
  // jar may have been switched off since.
  if (!detail::mod_path(mods_dir, file_name)) return;
  (void)remove_from_mods(mods_dir, file_name);
  (void)remove_from_mods(mods_dir, file_name + ".disabled");
}

// An empty value means that nothing was installed for an ordinary reason, such as no fitting
// build; errors are for failed look-ups, downloads and copies. On success the file name is
// returned and `id` is added to `ids`, so the caller's set stays current without another scan.
dori::Result<std::optional<std::string>> install_performance_mods(const Env& env, std::string_view slug,
                                                                   std::string_view id,
                                                                   const launch::SupportedVersion& row,
                                                                   const fs::path& mods_dir, ModIdSet& ids) {
  using Installed = std::optional<std::string>;
  const std::string& mc = row.mc_version;
  const std::string loader = row.legacy ? "ornithe" : "fabric";
  auto versions = modrinth::project_versions(slug, mc, "mod", loader);
  if (!versions) return versions.error();
  const auto list = candidates(std::move(*versions), mc, loader);
  if (list.empty()) return Installed{};

  // Both searches below judge against this one scan.
  const auto folder = scan_regular_mods(mods_dir);
  std::size_t start = 0;
  // Mods that already depend on the id narrow the choice, so the first search moves `start` to the
  // first build whose own stated version they accept. Without such mods the search begins at the
  // first build.
  if (detail::has_dependent(folder, id, "")) {
    bool found = false;
    for (; start < list.size() && start < kStartSearch; ++start) {
      auto cached = cache_version_file(env, slug, list[start].files);
      if (!cached) return cached.error();
      // A build without a usable file still uses up one of the tries.
      if (!*cached) continue;
      auto version = detail::jar_version(**cached);
      if (version && version_suits(folder, id, *version)) {
        found = true;
        break;
      }
    }
    if (!found) return Installed{};
  }

  // With `start` at 3 this looks at builds 3 to 11, or fewer if the list ends sooner.
  for (std::size_t i = start; i < list.size() && i < start + kInstallSearch; ++i) {
    const modrinth::ProjectVersion& candidate = list[i];
    auto cached = cache_version_file(env, slug, candidate.files);
    if (!cached) return cached.error();
    if (!*cached) continue;
    const auto jar = modinfo::read_fabric_mod_json(**cached, true);
    // Checked in both directions: the jar must accept the folder's mods, and they must accept the
    // jar. A jar without a version is judged by an empty version text.
    if (!jar || !fits_folder(*jar, folder) || !version_suits(folder, id, jar->version.value_or(""))) continue;

    // Only switched-on mods can meet a dependency, hence the false. An unmet one ends the whole
    // install; later builds in the list are not tried.
    if (has_unmet_required_dependency(mod_ids(mods_dir, false), candidate.dependencies.value_or(
                                                                     std::vector<modrinth::Dependency>{}))) {
      log_info("Skipping " + std::string(slug) + " - it has required dependencies");
      return Installed{};
    }
    auto file = jar_file(candidate.files);
    if (!file) return Installed{};
    auto again = cache_version_file(env, slug, candidate.files);
    if (!again) return again.error();
    if (!*again) return Installed{};
    // The id is recorded only after the copy has succeeded, so a failure leaves `ids` as it was.
    if (auto copied = copy_into_mods(**again, mods_dir, file->filename); !copied) return copied.error();
    ids.insert(std::string(id));
    log_info("Installed performance mod " + file->filename + " for " + mc);
    return Installed{file->filename};
  }
  log_info("Skipping " + std::string(slug) + " - no build of it fits the installed mods");
  return Installed{};
}

}  // namespace dori_core::mods
