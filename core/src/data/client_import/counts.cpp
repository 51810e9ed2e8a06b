/*
 * Counts the mods, packs and worlds of a source and remembers each result by kind and folder. The
 * public counters build a key and pass their work to cached, which runs it only for a key it does
 * not know. A later change in a folder therefore goes unnoticed until forget_counts empties the
 * cache. source_folder decides which folder a source's worlds are taken from.
 */
#include "dori/core/data/client_import/counts.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include "data/foreign_files.hpp"
#include "dori/ascii.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/files/dir_entries.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;
namespace ff = foreign_files;

namespace {

// Counts by "{kind}:{folder}", kept until the process ends.
struct CountCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::size_t> counts;
};

CountCache& count_cache() {
  static CountCache cache;
  return cache;
}

// The kind keeps different counts of one folder apart, as in "mods:/a" and "packs:/a"; a missing
// folder has the key "mods:null".
std::string key(std::string_view kind, const std::optional<fs::path>& folder) {
  return std::string(kind) + ":" + (folder ? folder->string() : "null");
}

// The count under `key`, computed with no lock held when it is not known.
template <class Count>
std::size_t cached(const std::string& key, Count count) {
  CountCache& cache = count_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (const auto it = cache.counts.find(key); it != cache.counts.end()) return it->second;
  }
  // Reading folders can take long, so other threads are not held up meanwhile. Two threads may
  // then count the same folder at once, and the later result is kept.
  const std::size_t n = count();
  std::lock_guard lock(cache.mutex);
  cache.counts.insert_or_assign(key, n);
  return n;
}

std::size_t devovu_mods(const fs::path& pseudo, const fs::path& data_dir) {
  const auto root = devovu::find_root(pseudo);
  const auto profile = root ? devovu::profile_for_folder(pseudo) : std::nullopt;
  // Without a root or a profile for this folder, the mods are counted by folder_mods instead.
  if (!profile) return devovu::folder_mods(data_dir, pseudo).size();
  std::vector<std::string> missing;
  return devovu::profile_mods(data_dir, *root, *profile, &missing).size() + missing.size();
}

}  // namespace

std::size_t count_mods(const Source& source, const fs::path& data_dir) {
  return cached(key("mods", source.mods_dir), [&]() -> std::size_t {
    if (!source.mods_dir) return 0;
    const std::string name = ff::name_of(*source.mods_dir);
    // A folder name with this prefix stands for a devovu profile and is counted through
    // devovu_mods; other folders have their mod files listed.
    if (name.size() >= devovu::kPseudoPrefix.size() && name.starts_with(devovu::kPseudoPrefix)) {
      return devovu_mods(*source.mods_dir, data_dir);
    }
    return devovu::mod_files(data_dir, *source.mods_dir).size();
  });
}

std::size_t count_resource_packs(const Source& source) {
  return cached(key("packs", source.resourcepacks_dir),
                [&] { return count_packs_in(source.resourcepacks_dir, "pack.mcmeta"); });
}

std::size_t count_shader_packs(const Source& source) {
  return cached(key("shaders", source.shaderpacks_dir), [&] { return count_packs_in(source.shaderpacks_dir, "shaders"); });
}

std::size_t count_worlds(const Source& source) {
  return cached(key("worlds", source.game_dir), [&]() -> std::size_t {
    const auto saves = source_folder(source, "saves");
    if (!saves || !ff::is_plain_dir(*saves)) return 0;
    std::size_t n = 0;
    files::DirEntries entries(*saves);
    while (auto entry = entries.next()) {
      // Adds 1 for a folder that holds a level.dat and 0 for anything else.
      n += entry->type == fs::file_type::directory && ff::is_plain_file(entry->path() / "level.dat");
    }
    return n;
  });
}

std::optional<fs::path> source_folder(const Source& source, std::string_view name) {
  if (!source.game_dir) return std::nullopt;
  const fs::path direct = *source.game_dir / name;
  // An empty folder does not count as found, so the shared one gets its chance below.
  if (is_nonempty_dir(direct)) return direct;
  // Climbs from the game folder to the root. For "/a/.lunarclient/x" and "saves", the second round
  // meets .lunarclient and tries "/a/.minecraft/saves".
  for (fs::path at = *source.game_dir;; at = at.parent_path()) {
    if (ff::name_of(at) == ".lunarclient" && at.has_relative_path()) {
      const fs::path shared = at.parent_path() / ".minecraft" / name;
      if (is_nonempty_dir(shared)) return shared;
    }
    // The parent of the root is the root itself, so without this check the loop would not end.
    if (!at.has_relative_path()) break;
  }
  // The direct path is returned even if it is empty or does not exist; count_worlds checks it for
  // that reason.
  return direct;
}

bool is_nonempty_dir(const fs::path& path) {
  if (!ff::is_plain_dir(path)) return false;
  files::DirEntries entries(path);
  // One entry is enough, so the folder is not read to its end.
  return entries.next().has_value();
}

std::size_t count_packs_in(const std::optional<fs::path>& folder, std::string_view marker) {
  if (!folder || !ff::is_plain_dir(*folder)) return 0;
  std::size_t n = 0;
  files::DirEntries entries(*folder);
  while (auto entry = entries.next()) {
    if (entry->type == fs::file_type::symlink) continue;
    // The name is tested before the type, so a folder called "x.zip" counts without the marker.
    if (dori::ascii::lower(entry->file_name).ends_with(".zip")) {
      ++n;
    } else if (entry->type == fs::file_type::directory && ff::exists_here(entry->path() / marker)) {
      ++n;
    }
  }
  return n;
}

namespace detail {
void forget_counts() {
  CountCache& cache = count_cache();
  std::lock_guard lock(cache.mutex);
  cache.counts.clear();
}
}  // namespace detail

}  // namespace dori_core::data::client_import
