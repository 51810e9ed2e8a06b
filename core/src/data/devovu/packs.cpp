/*
 * Finds the jar files that make up a mod pack. The pack's inheritance chain gives an ordered list
 * of mods, and each mod is then matched to a jar in the mod cache by the names listed for the game
 * version and loader. read_chain keeps pointers into the parsed pack document, so pack_mods holds
 * that document until it is done. A Modrinth mod with no jar there is looked for in the import
 * cache, and failing that its version id goes to the caller's missing list. Absent or malformed
 * entries are passed over, not reported.
 */
#include "dori/core/data/devovu/packs.hpp"

#include <unordered_set>
#include <utility>

#include "data/foreign_files.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::devovu {

namespace fs = std::filesystem;
namespace ff = foreign_files;

namespace {

std::optional<std::string> string_member(const Json& object, std::string_view key) {
  const auto it = object.find(std::string(key));
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The pointer leads into `object` and lasts only as long as that document does. Null stands for an
// absent key and for a value that is no object, so callers need one test per step.
const Json* object_member(const Json& object, std::string_view key) {
  const auto it = object.find(std::string(key));
  return it != object.end() && it->is_object() ? &*it : nullptr;
}

// The mods of a pack and the packs it builds on, the first definition of an
// id winning, and the ids any of them excludes.
struct Chain {
  // The pointers lead into the document given to read_chain, which must outlive the Chain.
  std::vector<std::pair<std::string, const Json*>> mods;
  std::set<std::string> excluded;
};

// Walks from the pack up through inheritsFrom, so a pack's own mods come before inherited ones. A
// pack with a and b over a parent with b and c gives a, b, c, where b is the entry of the lower
// pack.
Chain read_chain(const Json& packs, std::string_view pack_id) {
  Chain chain;
  std::set<std::string> ids;
  std::set<std::string> visited;
  std::string current(pack_id);
  for (;;) {
    const auto pack = packs.find(current);
    // visited ends the walk when packs inherit in a circle: from A to B to A, the second insert of
    // A fails. An unknown parent ends it too, and what was gathered so far is kept.
    if (pack == packs.end() || !visited.insert(current).second || !pack->is_object()) break;
    if (const auto excludes = pack->find("excludeMods"); excludes != pack->end() && excludes->is_array()) {
      for (const Json& id : *excludes) {
        if (auto text = modinfo::value_to_text(id)) chain.excluded.insert(std::move(*text));
      }
    }
    if (const auto mods = pack->find("mods"); mods != pack->end() && mods->is_array()) {
      for (const Json& mod : *mods) {
        if (!mod.is_object()) continue;
        const auto id = mod.find("id");
        if (id == mod.end()) continue;
        auto text = modinfo::value_to_text(*id);
        if (text && ids.insert(*text).second) chain.mods.emplace_back(std::move(*text), &mod);
      }
    }
    auto next = string_member(*pack, "inheritsFrom");
    if (!next) break;
    current = std::move(*next);
  }
  return chain;
}

// The mod cache's regular files, listed once when first asked for.
class ModCache {
 public:
  explicit ModCache(fs::path folder) : folder_(std::move(folder)) {}

  std::optional<fs::path> named(const std::string& name) const {
    if (!files::is_plain_name(name) || !ff::plain_file_in(folder_, name)) return std::nullopt;
    return folder_ / name;
  }

  // The first file in listing order whose name ends with `suffix`.
  std::optional<fs::path> ending_with(const std::string& suffix) {
    // Set before the folder is read, so a folder that is absent or empty is not looked at again on
    // later calls.
    if (!listed_) {
      listed_ = true;
      if (ff::is_plain_dir(folder_)) {
        files::DirEntries entries(folder_);
        while (auto entry = entries.next()) {
          if (entry->type == fs::file_type::regular) names_.push_back(entry->file_name);
        }
      }
    }
    for (const std::string& name : names_) {
      if (name.ends_with(suffix)) return folder_ / name;
    }
    return std::nullopt;
  }

 private:
  fs::path folder_;
  bool listed_ = false;
  std::vector<std::string> names_;
};

}  // namespace

std::vector<fs::path> pack_mods(const fs::path& data_dir, const fs::path& root, const fs::path& mod_cache,
                                std::string_view pack_id, const std::optional<std::string>& game_version,
                                std::string_view loader, const std::set<std::string>* disabled,
                                std::vector<std::string>* missing) {
  const auto file = ff::read_json(root / "devovu_modpacks.json", false);
  if (!file || !file->is_object()) return {};
  const Json* packs = object_member(*file, "packs");
  if (!packs || !packs->contains(std::string(pack_id))) return {};
  const Chain chain = read_chain(*packs, pack_id);

  ModCache cache(mod_cache);
  std::vector<fs::path> out;
  for (const auto& [id, mod] : chain.mods) {
    // Exclusions are applied here, after the whole chain is read, because a parent's excludeMods
    // also removes mods that a lower pack lists.
    if (chain.excluded.contains(id) || (disabled && disabled->contains(id)) || id.starts_with("nrc-")) continue;
    const Json* compatibility = object_member(*mod, "compatibility");
    if (!compatibility) continue;
    std::vector<std::string> versions;
    // A listed game version is the only one tried. Without it, every listed version gets a turn
    // until one leads to a jar in the cache.
    if (game_version && compatibility->contains(*game_version)) {
      versions.push_back(*game_version);
    } else {
      for (const auto& [version, entry] : compatibility->items()) versions.push_back(version);
    }
    std::optional<fs::path> found;
    for (const std::string& version : versions) {
      const Json* per_loader = object_member(*compatibility, version);
      const Json* entry = per_loader ? object_member(*per_loader, loader) : nullptr;
      if (!entry) continue;
      const auto identifier = string_member(*entry, "identifier");
      std::optional<std::string> name = string_member(*entry, "filename");
      // Id zoom with identifier 1.4.2-beta gives zoom-1.4.2-beta.jar.
      if (!name && identifier) name = id + "-" + *identifier + ".jar";
      if (!name) continue;
      // Names from the pack file name files in the cache, nothing else.
      if (!files::is_plain_name(*name)) continue;
      if ((found = cache.named(*name))) break;
      // The cache may hold the jar under another leading name, so the identifier alone is matched
      // at the end: 1.4.2-beta finds a name ending in -1.4.2-beta.jar. An identifier of five code
      // points or fewer, such as 1.4.2, is not tried, since so short an ending could fit a
      // different mod.
      if (identifier && dori::utf8::code_points(*identifier) > 5 && files::is_plain_name(*identifier) &&
          (found = cache.ending_with("-" + *identifier + ".jar"))) {
        break;
      }
    }
    // Only the exact game version counts from here on: a jar listed for another version can come
    // from the mod cache above, but is never asked for as a download.
    if (!found && game_version) {
      const Json* per_loader = object_member(*compatibility, *game_version);
      const Json* entry = per_loader ? object_member(*per_loader, loader) : nullptr;
      const auto identifier = entry ? string_member(*entry, "identifier") : std::nullopt;
      const Json* source = object_member(*mod, "source");
      const bool modrinth = source && string_member(*source, "type") == "modrinth";
      if (identifier && modrinth && files::is_plain_name(*identifier)) {
        // fetch_missing stores its downloads in this same folder, named by the version id, so a
        // call made after the fetch finds the jar here.
        const auto jars = list_jars(data_dir / "cache" / "devovu-import" / *identifier);
        if (!jars.empty()) {
          found = jars.front();
        } else if (missing) {
          missing->push_back(*identifier);
        }
      }
    }
    if (found) out.push_back(std::move(*found));
  }
  return out;
}

}  // namespace dori_core::data::devovu
