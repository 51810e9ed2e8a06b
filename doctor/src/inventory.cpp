/*
 * Collects what a profile has installed and derives facts from it for the rest of the doctor.
 * inventory scans mods, resource packs and shader packs, then adds the game version's loader,
 * renderer, memory limit and Java version. From the finished Inventory, provided_mods builds a
 * table of mod ids and versions, and fingerprint condenses the state into a short hash. Lists are
 * put in a fixed order while collecting, because the fingerprint depends on it.
 */
#include "dori/doctor/inventory.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/doctor/action.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/context.hpp"
#include "dori/utf8.hpp"
#include "zip_reader.hpp"

namespace dori_doctor {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_core::instance::InstalledAsset;
using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// A pack.mcmeta bigger than this is not a pack's description.
constexpr std::size_t kMostPackMeta = 1 << 20;

// For display, matching of endings and hashing only; replaced characters mean the result may not
// open the file again.
std::string text_name(const fs::path& path) { return dori::utf8::lossy(dori_core::files::file_name_string(path)); }

// The entries of the game's folder sorted by path, the folder opened never
// through a link; nothing when it cannot be opened.
std::vector<fs::path> sorted_entries(const fs::path& folder) {
  std::vector<fs::path> out;
  auto opened = dori_core::folder_io::open_last_step(folder, false);
  if (!opened) return out;
  for (const std::string& name : dori_core::folder_io::names(opened->get())) out.push_back(folder / name);
  // Sorting makes the result independent of the order in which the folder lists its names.
  std::sort(out.begin(), out.end());
  return out;
}

// A zip pack is usable when its pack.mcmeta reads as an object with "pack".
bool zip_pack_usable(int folder, const std::string& name) {
  // A regular file only, never through a link, and a FIFO is never waited on.
  auto archive = dori_core::zip_reader::open_opened(
      dori::UniqueFd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)), name);
  if (!archive) return false;
  // The size cap applies to the entry's content, 1 MiB at most; a pack whose description cannot be
  // read within it counts as unusable.
  const auto bytes = dori_core::zip_reader::read_entry(archive->get(), "pack.mcmeta", kMostPackMeta);
  if (!bytes) return false;
  const auto value = dori_core::modinfo::parse_json_lenient(*bytes);
  return value && value->is_object() && value->contains("pack");
}

// Links and other odd entries are never followed or opened.
bool pack_broken(int folder, const std::string& name) {
  // The entry itself is examined, not what a link points to, so a link named x.zip is neither a
  // folder nor a regular file and ends up as broken below.
  const auto st = dori_core::folder_io::stat_at(folder, name, false);
  if (st && S_ISDIR(st->st_mode)) {
    auto pack = dori_core::folder_io::open_subfolder(folder, name, false);
    // A folder pack just needs an entry called pack.mcmeta; its content is not parsed, unlike that
    // of a zip.
    return !pack || !dori_core::folder_io::stat_at(pack->get(), "pack.mcmeta", false);
  }
  // Loose files such as readme.txt are not packs and so are not called broken. This also covers an
  // entry whose stat failed, unless it is named like a zip.
  if (!name.ends_with(".zip")) return false;
  return !(st && S_ISREG(st->st_mode)) || !zip_pack_usable(folder, name);
}

// Removes each occurrence, not just an ending: "a.disabled.zip.disabled" becomes "a.zip". The
// search restarts at the beginning after each cut, so a marker formed by joining the remains is
// removed as well.
std::string without_disabled(std::string name) {
  constexpr std::string_view kDisabled = ".disabled";
  for (std::size_t at; (at = name.find(kDisabled)) != std::string::npos;) name.erase(at, kDisabled.size());
  return name;
}

std::vector<ResourcePack> resource_packs(const fs::path& folder) {
  std::vector<ResourcePack> out;
  // The game's folder: nothing is read through a link, the folder's own
  // place included.
  auto opened = dori_core::folder_io::open_last_step(folder, false);
  if (!opened) return out;
  std::vector<std::string> entries = dori_core::folder_io::names(opened->get());
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    const std::string name = dori::utf8::lossy(entry);
    // The path keeps the raw entry name, while the shown name is converted to valid UTF-8 and
    // stripped of the marker. Whether a pack is enabled must be read from the name before that
    // stripping.
    ResourcePack pack{folder / entry, without_disabled(name), !name.ends_with(".disabled"), false};
    // Uses the raw entry, since the converted name might not exist on disk. Disabled packs are not
    // examined and keep broken = false.
    if (pack.enabled) pack.broken = pack_broken(opened->get(), entry);
    out.push_back(std::move(pack));
  }
  return out;
}

std::vector<fs::path> shader_packs(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const fs::path& path : sorted_entries(folder)) {
    const std::string name = text_name(path);
    // Text files lying next to the packs are left out, as are disabled packs; nothing else is
    // checked.
    if (!name.ends_with(".disabled") && !name.ends_with(".txt")) out.push_back(path);
  }
  return out;
}

// One record per file name, in first-seen order; a later record replaces the
// content of an earlier one.
std::vector<InstalledAsset> one_per_file(std::vector<InstalledAsset> records) {
  std::vector<InstalledAsset> out;
  for (InstalledAsset& record : records) {
    // installed_for finds records by file name, so one without a name could not be found and is
    // dropped.
    if (!record.filename) continue;
    auto same =
        std::find_if(out.begin(), out.end(), [&](const InstalledAsset& a) { return a.filename == record.filename; });
    if (same == out.end()) {
      out.push_back(std::move(record));
    } else {
      *same = std::move(record);
    }
  }
  return out;
}

// Returns a limit only when it looks like a deliberate choice. A maximum of 4096 with a minimum of
// 4096 or none is taken as the default and gives nullopt; 4096 with a minimum of 2048 gives 4096.
// A negative maximum also counts as not set.
std::optional<std::uint32_t> memory_limit(const dori_core::instance::Instance& profile) {
  if (!profile.ram_max_mb || *profile.ram_max_mb < 0) return std::nullopt;
  const bool default_pair = *profile.ram_max_mb == 4096 && (!profile.ram_min_mb || *profile.ram_min_mb == 4096);
  if (default_pair) return std::nullopt;
  return static_cast<std::uint32_t>(*profile.ram_max_mb);
}

}  // namespace

// Matches on the stripped file name. The pointer reaches into `installed`, so it is valid only
// while the inventory lives and that list is unchanged; nullptr means there is no record.
const InstalledAsset* Inventory::installed_for(const fs::path& file) const {
  const std::string name = stripped_file_name(file);
  for (const InstalledAsset& record : installed)
    if (record.filename == name) return &record;
  return nullptr;
}

std::string Inventory::mc_version() const { return profile.mc_version.value_or("null"); }

std::vector<InstalledAsset> read_installed(const fs::path& data_dir, const std::string& profile_id) {
  return dori_core::instance::read_installed_assets(data_dir, profile_id, dori_core::instance::ContentKind::Mod);
}

dori::Result<Inventory> inventory(const dori_core::Env& env, const dori_core::instance::Instance& profile) {
  // An id that is not one plain folder name never becomes a path.
  if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) return dori::Error("profile without id");
  const std::string& id = *profile.id;
  const fs::path& data = env.data_dir;
  Inventory inv;
  inv.mods = dori_core::mods::scan_regular_mods(dori_core::instance::mods_dir(data, id));
  // Ordered by the raw path, so the same set of files gives the same list and therefore the same
  // fingerprint on each run.
  std::stable_sort(inv.mods.begin(), inv.mods.end(),
                   [](const ModInfoPtr& a, const ModInfoPtr& b) { return a->path.native() < b->path.native(); });
  inv.resource_packs = resource_packs(dori_core::instance::resourcepacks_dir(data, id));
  inv.shader_packs = shader_packs(dori_core::instance::shaderpacks_dir(data, id));
  const std::string mc = profile.mc_version.value_or("null");
  auto row = dori_core::launch::SupportedVersion::lookup(mc);
  // A game version that lookup does not accept fails the whole inventory, and its error is passed
  // on as it is.
  if (!row) return row.error();
  inv.fabric_loader = dori_core::mods::pinned_fabric_loader(data, id, row->loader_version);
  // Reduced to one record per name first, so installed_for finds the latest record and not an
  // outdated one.
  inv.installed = one_per_file(read_installed(data, id));
  inv.renderer =
      dori_core::launch::renderer_choice_offered(mc) ? dori_core::launch::chosen_renderer(env, id, mc) : "opengl";
  inv.ram_max_mb = memory_limit(profile);
  inv.profile = profile;
  // Versions starting with "1." get 21, all others 25: "1.21.4" gives 21 and "26.1" gives 25. A
  // profile without a version has mc = "null" and so also gets 25.
  inv.java_major = mc.size() >= 2 && mc.starts_with("1.") ? 21 : 25;
  return inv;
}

// Enters a mod, its aliases and, by recursion, the mods nested in it. The table keeps one version
// per id, whichever mod brought it.
void add_provided(ProvidedMods& table, const ModInfo& mod, const std::optional<std::string>& fallback) {
  // A mod without its own version takes that of the nearest enclosing mod that has one, passed in
  // as `fallback`, and "0" if there is none.
  const std::string version = mod.version ? *mod.version : fallback ? *fallback : "0";
  if (mod.id) {
    auto [it, added] = table.try_emplace(*mod.id, version);
    if (!added) {
      // "*" stands for an unknown version and wins over any number, in either order. Between two
      // numbers the higher one stays: 1.2.0 followed by 1.3.0 leaves 1.3.0.
      if (it->second == "*" || version == "*") {
        it->second = "*";
      } else if (dori_core::mods::compare_mod_versions(version, it->second) > 0) {
        it->second = version;
      }
    }
  }
  // An alias fills a gap but does not change an entry that is already there, even when this mod's
  // version is higher.
  for (const std::string& provided : mod.provides) table.try_emplace(provided, version);
  const std::optional<std::string> nested_fallback = mod.version ? mod.version : fallback;
  for (const ModInfo& nested : mod.nested) add_provided(table, nested, nested_fallback);
}

// Builds the table in a set order: game, Java and loader first, then the mods nested in the
// loader's jar, then the profile's mods. The order matters because aliases do not replace earlier
// entries.
ProvidedMods provided_mods(const Inventory& inv, const Context& context) {
  ProvidedMods table;
  table.emplace("minecraft", inv.mc_version());
  table.emplace("java", std::to_string(inv.java_major));
  // The loader is entered under both spellings, so a lookup by either id finds it.
  table.emplace("fabricloader", inv.fabric_loader);
  table.emplace("fabric-loader", inv.fabric_loader);
  const fs::path loader_jar = context.env->game_data_dir / "gamedata" / "libraries" / "net" / "fabricmc" /
                              "fabric-loader" / inv.fabric_loader / ("fabric-loader-" + inv.fabric_loader + ".jar");
  struct stat st {};
  ModInfoPtr loader;
  // lstat does not follow a link, so the jar is read only when a regular file lies at that path.
  if (::lstat(loader_jar.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    loader = dori_core::modinfo::read_fabric_mod_json(loader_jar, true);
  }
  if (!loader || loader->kind != MetadataKind::Fabric) {
    // Without a readable loader jar its nested mods are unknown, so this one id is assumed to be
    // there in an unknown version.
    table.try_emplace("mixinextras", "*");
  } else {
    // Only the nested mods are added, as the loader itself is already in the table.
    for (const ModInfo& nested : loader->nested) add_provided(table, nested, std::nullopt);
  }
  for (const ModInfoPtr& mod : inv.mods) {
    if (mod->enabled && mod->kind == MetadataKind::Fabric) add_provided(table, *mod, std::nullopt);
  }
  return table;
}

std::vector<ModInfoPtr> mods_providing(const std::vector<ModInfoPtr>& mods, const std::string& id) {
  std::vector<ModInfoPtr> out;
  for (const ModInfoPtr& mod : mods) {
    // Despite the function's name, enabled mods are passed over: the result holds disabled Fabric
    // mods that would bring the id.
    if (mod->enabled || mod->kind != MetadataKind::Fabric) continue;
    const std::vector<std::string> ids = mod->all_ids();
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) out.push_back(mod);
  }
  return out;
}

// Joins version, renderer, memory limit and file names into one text, such as
// "1.21.4|opengl|null|a.jar:1.0", and hashes it. Pack names are taken from the path, so a
// ".disabled" ending changes the result. Snapshots store this hash, so any change to the format
// makes older ones differ for an unchanged profile.
std::string fingerprint(const Inventory& inv) {
  std::string text = inv.mc_version() + "|" + inv.renderer + "|" +
                     (inv.ram_max_mb ? std::to_string(*inv.ram_max_mb) : std::string("null"));
  for (const ModInfoPtr& mod : inv.mods) text += "|" + text_name(mod->path) + ":" + mod->version.value_or("null");
  for (const ResourcePack& pack : inv.resource_packs) text += "|" + text_name(pack.path);
  for (const fs::path& pack : inv.shader_packs) text += "|" + text_name(pack);
  return short_hash(text);
}

}  // namespace dori_doctor
