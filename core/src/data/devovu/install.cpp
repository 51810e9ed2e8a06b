/*
 * Finds the mod jars that belong to a folder or profile of a DeVovu installation. find_root climbs
 * from the given folder to the installation root, and from there the profiles, disabled mods and
 * chosen mods are read from tables in meta/app.db. A pseudo folder, named by a prefix plus a
 * profile id, is answered through that profile's row; a real mods folder through its files, one
 * fixed pack and the jar names found in the raw database bytes. An unreadable database is not an
 * error to callers: its sources simply add nothing.
 */
#include "dori/core/data/devovu/install.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/foreign_files.hpp"
#include "dori/core/data/devovu/packs.hpp"
#include "dori/core/data/sqlite_reader.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/ascii.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::data::devovu {

namespace fs = std::filesystem;
namespace ff = foreign_files;
namespace sql = sqlite_reader;

namespace {

// Counts parents, so find_root looks at six folders at most: the one given and five above it.
constexpr int kRootLevelsUp = 5;
constexpr std::string_view kProdPack = "devovu-prod";

bool is_pseudo(const fs::path& folder) { return ff::name_of(folder).starts_with(kPseudoPrefix); }

// The id a pseudo folder names: the rest of a name of at least 13 bytes.
std::optional<std::string> pseudo_id(const fs::path& folder) {
  const std::string name = ff::name_of(folder);
  if (name.size() < kPseudoPrefix.size() || !name.starts_with(kPseudoPrefix)) return std::nullopt;
  return name.substr(kPseudoPrefix.size());
}

fs::path mod_cache_of(const fs::path& root) { return root / "meta" / "mod_cache"; }

// meta is checked first, so that a database is opened only below a folder is_plain_dir accepts.
dori::Result<sql::Db> open_app_db(const fs::path& root) {
  if (!ff::is_plain_dir(root / "meta")) return dori::Error("meta is not a folder");
  return sql::Db::open(root / "meta" / "app.db");
}

// A text column that is not blank, taken untrimmed.
std::optional<std::string> filled_text(const sql::Row& row, std::string_view column) {
  const std::string* text = row.text(column);
  if (!text || unicode_space::is_blank(*text)) return std::nullopt;
  return *text;
}

// Gives a mod id one text form whatever the column holds: the integer 7 becomes "7", and a null or
// missing value becomes "null".
std::string text_of(const sql::Value* value) {
  if (!value) return "null";
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(value)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(value)) return gson::double_text(*real);
  return "null";
}

void drop_nrc(std::vector<fs::path>& paths) {
  std::erase_if(paths, [](const fs::path& p) { return ff::lower_name(p).starts_with("nrc-"); });
}

// Turns rows into profiles and skips a row with no id, no path or no acceptable folder. The
// optional columns stay empty when blank.
std::vector<Profile> profiles_from(const fs::path& root, const std::vector<sql::Row>& rows) {
  std::vector<Profile> out;
  for (const sql::Row& row : rows) {
    auto id = filled_text(row, "id");
    const auto path = filled_text(row, "path");
    if (!id || !path) continue;
    // The path comes from the database, so it is normalised before the test. "../../x" ends up
    // beside the root, and an absolute path replaces the root when joined; both are then refused
    // as not within it.
    const fs::path folder = ff::normalise(root / "profiles" / *path);
    if (!ff::within(folder, root) || !ff::plain_below(root, folder.lexically_relative(root), fs::file_type::directory)) {
      continue;
    }
    out.push_back({std::move(*id), folder, filled_text(row, "name"), filled_text(row, "game_version"),
                   filled_text(row, "loader"), filled_text(row, "selected_devovu_pack_id")});
  }
  return out;
}

constexpr std::string_view kJar = ".jar";
// Stem lengths in bytes, without the last ".jar": "ab.jar" is dropped as noise, "abc.jar" is kept.
constexpr std::size_t kMinJarStem = 3;
constexpr std::size_t kMaxJarStem = 200;

// ASCII only and no space, so in "my mod.jar" the name found is "mod.jar".
bool jar_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' ||
         c == '-';
}

// The jar names a database file's bytes held when its size and time were
// these, by path.
struct NamesSeen {
  // Device and inode are compared along with size and time, so another file put at the same path
  // is noticed even when its size and time agree.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::vector<std::string> names;
};

struct NamesCache {
  std::mutex mutex;
  std::unordered_map<std::string, NamesSeen> files;
};

NamesCache& names_cache() {
  static NamesCache cache;
  return cache;
}

// The jar names in the regular file at `path` (a link or anything else is
// refused), read again only when its size or time changed.
std::vector<std::string> jar_names_in_file(const fs::path& path) {
  // Size and time come from the opened file, and the bytes are read from that same descriptor, so
  // both describe one file even if the path is replaced meanwhile.
  auto file = folder_io::open_regular_in_last_step(path);
  if (!file) return {};
  const struct stat& st = file->st;
  const NamesSeen now{st.st_dev, st.st_ino, st.st_size,
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, {}};
  const auto same = [&](const NamesSeen& seen) {
    return seen.device == now.device && seen.inode == now.inode && seen.size == now.size && seen.modified == now.modified;
  };
  NamesCache& cache = names_cache();
  {
    // Released before the read, so a large database does not hold up other callers. Two of them
    // may read the same file, and the later result replaces the earlier.
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.files.find(path.string()); it != cache.files.end() && same(it->second)) {
      return it->second.names;
    }
  }
  // Below the reader's size limit.
  auto bytes = folder_io::read_opened(std::move(file->fd), path.filename().string(), sql::kMaxFileBytes - 1);
  // A failed read is not cached, so the next call tries again.
  if (!bytes) return {};
  // Carries the size and time taken before the read. If the file grows during the read, the entry
  // no longer matches and the next call reads again.
  NamesSeen seen = now;
  seen.names = jar_names_in(*bytes);
  const std::lock_guard lock(cache.mutex);
  return cache.files.insert_or_assign(path.string(), std::move(seen)).first->second.names;
}

// Cached jars that the database's raw bytes name, in order of first
// appearance in the file and then its log.
std::vector<fs::path> jars_named_in_database(const fs::path& root) {
  std::vector<fs::path> out;
  if (!ff::is_plain_dir(root / "meta")) return out;
  const fs::path cache = mod_cache_of(root);
  std::unordered_set<std::string> seen;
  // SQLite keeps recent changes in the -wal file until a checkpoint, so a newly added jar may be
  // named only there.
  for (const char* file : {"app.db", "app.db-wal"}) {
    for (std::string& name : jar_names_in_file(root / "meta" / file)) {
      // `seen` spans both files, so a name found in the database is not listed again from the log.
      if (!seen.insert(name).second || dori::ascii::lower(name).starts_with("nrc-")) continue;
      // The bytes may hold leftovers of deleted rows, so a name counts only when such a file is in
      // the cache.
      if (ff::plain_file_in(cache, name)) out.push_back(cache / name);
    }
  }
  return out;
}

}  // namespace

// Scans for ".jar", walks back to the start of the name and then forward over further ".jar"
// endings. "sodium.jar.jar" is one name, while "sodium.jar,lithium.jar" gives two because the
// comma is no name byte. Repeats are kept; the caller removes them.
std::vector<std::string> jar_names_in(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;  // where the next name may start
  for (std::size_t jar = text.find(kJar, from); jar != std::string_view::npos; jar = text.find(kJar, jar + 1)) {
    // The earliest start: back over name bytes, at most 200 and not into
    // the name before.
    const std::size_t limit = std::max(from, jar > kMaxJarStem ? jar - kMaxJarStem : 0);
    std::size_t start = jar;
    while (start > limit && jar_name_byte(text[start - 1])) --start;
    // `from` stays where it is, so the short piece can still open a longer name: in "a.jarbcd.jar"
    // the first stem has 1 byte and is passed over, then the walk back from the second ".jar"
    // takes the whole text.
    if (jar - start < kMinJarStem) continue;
    // From there the name runs to the last ".jar" that name bytes reach
    // within 200 bytes of its start.
    std::size_t last = jar;
    for (std::size_t next = text.find(kJar, last + kJar.size()); next != std::string_view::npos && next - start <= kMaxJarStem;
         next = text.find(kJar, last + kJar.size())) {
      const std::string_view between = text.substr(last + kJar.size(), next - last - kJar.size());
      if (!std::all_of(between.begin(), between.end(), jar_name_byte)) break;
      last = next;
    }
    from = last + kJar.size();
    out.emplace_back(text.substr(start, from - start));
    // Resumes the search behind the endings already taken into this name.
    jar = last;
  }
  return out;
}

// Appends in the order of `more` and compares paths, not contents or file names, so the same jar
// name in two folders stays twice. Repeats already in `list` are left alone.
void extend_unique(std::vector<fs::path>& list, const std::vector<fs::path>& more) {
  std::set<fs::path> have(list.begin(), list.end());
  for (const fs::path& path : more) {
    if (have.insert(path).second) list.push_back(path);
  }
}

// Returns the nearest folder that has both the mod cache and the modpacks file. From
// root/profiles/p/mods it takes three steps up.
std::optional<fs::path> find_root(const fs::path& folder) {
  fs::path at = ff::absolute_normal(folder);
  for (int up = 0; up <= kRootLevelsUp; ++up) {
    if (ff::plain_below(at, "meta/mod_cache", fs::file_type::directory) &&
        ff::plain_below(at, "devovu_modpacks.json", fs::file_type::regular)) {
      return at;
    }
    // The top of the file system is its own parent, so climbing further would test it again.
    if (!at.has_relative_path()) break;
    at = at.parent_path();
  }
  return std::nullopt;
}

// A failure is logged and gives an empty list, which callers cannot tell from a database without
// profiles.
std::vector<Profile> read_profiles(const fs::path& root) {
  const fs::path base = ff::absolute_normal(root);
  auto db = open_app_db(base);
  auto rows = db ? db->scan_table("profiles") : dori::Result<std::vector<sql::Row>>(db.error());
  if (!rows) {
    log_info("DeVovu app.db unreadable (" + rows.error().text() + ") - importing by folder");
    return {};
  }
  return profiles_from(base, *rows);
}

std::optional<Profile> profile_for_folder(const fs::path& pseudo) {
  const auto root = find_root(pseudo);
  const auto id = pseudo_id(pseudo);
  if (!root || !id) return std::nullopt;
  for (Profile& profile : read_profiles(*root)) {
    // A folder name that is only the prefix gives an empty id, which matches nothing because
    // profiles_from skips blank ids.
    if (profile.id == *id) return std::move(profile);
  }
  return std::nullopt;
}

std::vector<fs::path> list_jars(const fs::path& folder) {
  if (!ff::is_plain_dir(folder)) return {};
  return jars_in(folder);
}

std::vector<fs::path> jars_in(const fs::path& folder) {
  std::vector<fs::path> out;
  files::DirEntries entries(folder);
  while (auto entry = entries.next()) {
    // The ending is compared in lower case, so "Mod.JAR" counts too.
    if (entry->type == fs::file_type::regular && dori::ascii::lower(entry->file_name).ends_with(".jar")) {
      out.push_back(entry->path());
    }
  }
  // Directory order is not fixed; sorting makes the result the same from run to run.
  ff::sort_paths(out);
  return out;
}

std::vector<fs::path> mod_files(const fs::path& data_dir, const fs::path& mods) {
  // Tested before is_dir, because a pseudo folder stands for a profile and need not exist on disk.
  if (is_pseudo(mods)) return folder_mods(data_dir, mods);
  // A linked mods folder is read through; a file is no mods.
  if (!ff::is_dir(mods)) return {};
  std::vector<fs::path> out = jars_in(mods);
  const std::vector<fs::path> dependencies = list_jars(mods / "dependencies");
  out.insert(out.end(), dependencies.begin(), dependencies.end());
  // folder_mods scans the subfolders of mods as well and can meet the dependencies again;
  // extend_unique drops those repeats.
  extend_unique(out, folder_mods(data_dir, mods));
  return out;
}

// Gathers the jars that lie outside the top level of `mods`. For a real folder, the jars directly
// in it are left to mod_files.
std::vector<fs::path> folder_mods(const fs::path& data_dir, const fs::path& mods) {
  const auto root = find_root(mods);
  if (!root) return {};
  std::vector<fs::path> out;
  if (is_pseudo(mods)) {
    const auto id = pseudo_id(mods);
    for (const Profile& profile : read_profiles(*root)) {
      // The id decides alone, and without a matching profile the result is empty.
      if (id && profile.id == *id) return profile_mods(data_dir, *root, profile, nullptr);
    }
    return out;
  }
  const fs::path folder = ff::absolute_normal(mods);
  if (!folder.has_relative_path()) return out;
  const fs::path profile = folder.parent_path();
  extend_unique(out, list_jars(profile / "custom_mods"));
  if (ff::is_plain_dir(folder)) {
    files::DirEntries entries(folder);
    while (auto entry = entries.next()) {
      if (entry->type == fs::file_type::directory) extend_unique(out, list_jars(entry->path()));
    }
  }
  // No profile row is known here, so the version comes from the options file beside the mods
  // folder, the loader is fixed, and no disabled mods are passed.
  extend_unique(out, pack_mods(data_dir, *root, mod_cache_of(*root), kProdPack, last_launched_version(profile),
                               "fabric", nullptr, nullptr));
  extend_unique(out, jars_named_in_database(*root));
  drop_nrc(out);
  return out;
}

std::vector<fs::path> profile_mods(const fs::path& data_dir, const fs::path& root, const Profile& profile,
                                   std::vector<std::string>* missing) {
  std::set<std::string> disabled;
  // Stays empty when the tables cannot be read; the pack and the profile's own folders then still
  // supply their jars.
  std::optional<std::vector<sql::Row>> chosen;
  if (auto db = open_app_db(root)) {
    if (auto rows = db->scan_table("profile_disabled_devovu_mods")) {
      for (const sql::Row& row : *rows) {
        if (row.text("profile_id") == nullptr || *row.text("profile_id") != profile.id) continue;
        // With a selected pack, only rows disabled for that pack count; without one, the pack
        // column is not looked at.
        if (profile.selected_devovu_pack_id) {
          const std::string* pack = row.text("pack_id");
          if (!pack || *pack != *profile.selected_devovu_pack_id) continue;
        }
        const sql::Value* version = row.find("game_version");
        // A row without a game version disables the mod for every version, while one with "1.21.1"
        // affects only a profile of exactly that version.
        const bool any = !version || std::holds_alternative<sql::Null>(*version);
        const std::string* text = version ? std::get_if<std::string>(version) : nullptr;
        const bool matches = any || (text ? profile.game_version && *text == *profile.game_version : !profile.game_version);
        if (matches) disabled.insert(text_of(row.find("mod_id")));
      }
      if (auto mods = db->scan_table("profile_mods")) chosen = std::move(*mods);
    }
  }

  std::vector<fs::path> out;
  if (profile.selected_devovu_pack_id) {
    out = pack_mods(data_dir, root, mod_cache_of(root), *profile.selected_devovu_pack_id, profile.game_version,
                    profile.loader.value_or("fabric"), &disabled, missing);
  }
  // Searched in this order and the first hit ends the search, so a cached jar wins over one of the
  // same name in the profile.
  const fs::path folders[] = {mod_cache_of(root), profile.folder / "custom_mods", profile.folder / "mods"};
  const bool cache_plain = ff::is_plain_dir(root / "meta");
  for (const sql::Row& row : chosen.value_or(std::vector<sql::Row>{})) {
    if (row.text("profile_id") == nullptr || *row.text("profile_id") != profile.id) continue;
    const sql::Value* enabled = row.find("enabled");
    // Only the integer 0 switches a mod off; a missing or null column counts as enabled.
    if (enabled && std::holds_alternative<std::int64_t>(*enabled) && std::get<std::int64_t>(*enabled) == 0) continue;
    auto name = filled_text(row, "file_name_override");
    // A blank override counts as none, so the ordinary file name is used.
    if (!name) name = filled_text(row, "file_name");
    // A name from the database names a file in one of the folders, nothing else.
    if (!name || !files::is_plain_name(*name)) continue;
    for (std::size_t i = 0; i < std::size(folders); ++i) {
      if (i == 0 && !cache_plain) continue;
      if (ff::plain_file_in(folders[i], *name)) {
        extend_unique(out, {folders[i] / *name});
        break;
      }
    }
  }
  extend_unique(out, list_jars(profile.folder / "custom_mods"));
  extend_unique(out, list_jars(profile.folder / "mods"));
  // Runs last so that it covers the pack, the chosen mods and both folders.
  drop_nrc(out);
  return out;
}

// Any missing step, from the file to the key inside "_meta", gives nullopt rather than an error.
std::optional<std::string> last_launched_version(const fs::path& folder) {
  const auto value = ff::read_json(folder / "optionsNRC.json", false);
  if (!value || !value->is_object()) return std::nullopt;
  const auto meta = value->find("_meta");
  if (meta == value->end() || !meta->is_object()) return std::nullopt;
  const auto version = meta->find("lastLaunchedVersion");
  if (version == meta->end()) return std::nullopt;
  return modinfo::value_to_text(*version);
}

}  // namespace dori_core::data::devovu
