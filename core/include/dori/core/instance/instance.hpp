#pragma once
// The profile record stored in instances/{id}/instance.json, its reader,
// writer and the profile list.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::instance {

// A profile's picture: kind "BUILTIN" with a built-in icon's name as value,
// or "CUSTOM" for the profile's icon.png.
struct Icon {
  std::optional<std::string> kind;
  std::optional<std::string> value;
  // Unknown keys of the icon object, in file order.
  Json extra = Json::object();

  static Icon builtin(std::string name);
  bool operator==(const Icon&) const = default;
};

struct Instance {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> mc_version;
  std::optional<Icon> icon;
  std::int64_t created_at_epoch_millis = 0;
  std::optional<std::int32_t> ram_min_mb;
  std::optional<std::int32_t> ram_max_mb;
  std::optional<std::string> extra_jvm_args;
  // Every other top-level key of the file, in file order (lowMemory,
  // sandbox, reserveMemory live here).
  Json extra = Json::object();

  bool operator==(const Instance&) const = default;

  // Writes {data}/instances/{id}/instance.json through trusted_files. Fails
  // with no_usable_id() when the id is absent or not a plain folder
  // name.
  static dori::Status write(const std::filesystem::path& data_dir, const Instance& profile);
  // Creates the profile's folders, then writes the record.
  static dori::Status save(const std::filesystem::path& data_dir, const Instance& profile);
  // A new profile with a random version-4 UUID as id, stored with its
  // folders, the first-run guide marker and the client mod's active saved
  // profile (dori/active-profile.json). Blocking.
  static dori::Result<Instance> create(const std::filesystem::path& data_dir, const std::string& name,
                                       const std::string& mc_version, std::optional<Icon> icon);
};

// A fresh profile id: a random version-4 UUID, hyphenated, lower-case.
dori::Result<std::string> new_profile_id();

// Releases the profile's waiting game, then removes its folder tree,
// skipping what cannot be removed. Fails with no_usable_id() unless
// the id is one plain folder name; a missing folder counts as deleted.
dori::Status delete_profile(const std::filesystem::path& data_dir, const Instance& profile);

// Removes the profile's first-run guide marker; failures are ignored.
void clear_guide_pending(const std::filesystem::path& data_dir, const std::string& id);

// Every readable profile of the data folder, oldest first (a stable sort, so
// equal times keep the listing order). A folder whose record is unreadable is
// left out; a record is listed with its stored id, whatever the folder's
// name. Never fails.
std::vector<Instance> list(const std::filesystem::path& data_dir);
// Makes sure the instances folder exists, then lists.
std::vector<Instance> load_all(const std::filesystem::path& data_dir);

// True only when the extra map's `sandbox` holds JSON true.
bool sandbox_enabled(const Json& extra);
// A copy of the profile with `reserveMemory` set, or removed for nothing.
Instance with_reserve_memory(const Instance& profile, std::optional<bool> choice);
// Removes a key from an extra map: the map's last key takes the removed
// key's place, the others stay where they are.
void remove_extra(Json& extra, const std::string& key);

}  // namespace dori_core::instance
