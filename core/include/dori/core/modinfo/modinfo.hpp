#pragma once
// What a mod jar says about itself, and the lenient JSON reading of
// hand-written metadata files.

#include <filesystem>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_core::modinfo {

// What metadata a jar carries. Only a Fabric record has more than its path,
// `enabled` and `kind` filled.
enum class MetadataKind { Fabric, Unreadable, Forge, NeoForge, Quilt, NoMetadata };

struct ModInfo {
  // The jar file; for a nested jar, the outer jar that holds it.
  std::filesystem::path path;
  // `depends`, `breaks` and `conflicts` of fabric.mod.json as written: mod id
  // to predicate (a string or an array of strings); empty objects when absent.
  Json depends = Json::object();
  Json breaks = Json::object();
  Json conflicts = Json::object();
  std::vector<std::string> provides;
  std::vector<std::string> mixins;
  // The readable nested jars that have an id, in the order of "jars".
  std::vector<ModInfo> nested;
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> environment;
  // "description" and "icon" (an entry path) when they are texts.
  std::optional<std::string> description;
  std::optional<std::string> icon;
  // The names in "authors": a text element as written, an object's text
  // "name"; other elements are skipped.
  std::vector<std::string> authors;
  // Package prefixes (up to three folders) of the jar's classes; only for a
  // Fabric jar read from disk.
  std::set<std::string> packages;
  // True for "*.jar", false for "*.jar.disabled"; nested jars inherit it.
  bool enabled = true;
  MetadataKind kind = MetadataKind::NoMetadata;

  // A record with only these three set.
  static ModInfo empty(std::filesystem::path path, bool enabled, MetadataKind kind);

  // The name for messages: `name` unless blank, else `id`, else the jar's
  // file name.
  std::string display_name() const;
  // `id`, the provided ids, then the nested jars' ids (recursively), each
  // once in first-seen order.
  std::vector<std::string> all_ids() const;
};

using ModInfoPtr = std::shared_ptr<const ModInfo>;

// Reads a jar on disk. Never fails: problems show as Unreadable or
// NoMetadata. Records are cached per path and reused while the file's size
// and modification time stay the same. Only regular files are opened;
// metadata files over 4 MiB and nested jars over 64 MiB count as unreadable.
ModInfoPtr read_fabric_mod_json(const std::filesystem::path& path, bool enabled);
// The same for `name` in the opened folder `dir` (`path` names it in the
// record), opened beneath it: nothing when it is not a regular file, a link
// included.
ModInfoPtr read_regular_jar_at(int dir, const std::string& name, const std::filesystem::path& path, bool enabled);
// Reads a jar held in memory (a jar inside a jar) at depth 1 to 3; its own
// nested jars are followed only below depth 3. Not cached.
ModInfo read_nested_jar(const std::filesystem::path& outer, bool enabled, std::string_view bytes, int depth);
// The whole fabric.mod.json of a jar; nothing when the file, the archive,
// the entry or its UTF-8 cannot be read, or it does not parse.
std::optional<Json> read_fabric_mod_value(const std::filesystem::path& path);
// The same for a jar of a game's folder (mods/x.jar): nothing when the jar
// or its folder is a link, or the jar no regular file.
std::optional<Json> read_fabric_mod_value_in_last_step(const std::filesystem::path& jar);
// The bytes of the jar's entry named exactly `entry`; nothing when the jar
// or the entry can't be read or the entry holds more than `limit` bytes.
std::optional<std::string> read_jar_entry(const std::filesystem::path& path, std::string_view entry,
                                          std::size_t limit);
// Up to four candidate mod ids: the known id, the modId values of the
// NeoForge and Forge tomls, the Quilt id, then "_" -> "-" variants.
std::vector<std::string> read_other_metadata(const std::filesystem::path& path,
                                             const std::optional<std::string>& known_id);
// Whether the jar holds classes of another game client.
bool has_other_client_classes(const std::filesystem::path& path);

// Parses JSON after dropping one leading byte-order mark; when that fails,
// drops comments and trailing commas, escapes raw control characters inside
// strings and parses once more. Nothing when both parses fail, or when
// arrays and objects nest more than 128 levels deep.
std::optional<Json> parse_json_lenient(std::string_view text);

// A string as it is, true/false as words, a number as its JSON text;
// nothing for null, arrays and objects.
std::optional<std::string> value_to_text(const Json& value);

}  // namespace dori_core::modinfo
