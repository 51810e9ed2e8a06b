#pragma once
// The mods the launcher manages in a profile's mods folder on its own:
// recommended performance mods, Distant Horizons, the two experimental mods
// switched in the game, and the clean-up of what older launchers put there.
// Everything here blocks (catalogue and downloads): worker threads only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

namespace fs = std::filesystem;

// Texts in insertion order, each once.
class OrderedSet {
 public:
  OrderedSet() = default;
  OrderedSet(std::initializer_list<std::string> items) {
    for (const auto& item : items) insert(item);
  }
  // False when the text was there already.
  bool insert(const std::string& item);
  bool erase(const std::string& item);
  bool contains(std::string_view item) const;
  const std::vector<std::string>& items() const { return items_; }
  bool operator==(const OrderedSet&) const = default;

 private:
  std::vector<std::string> items_;
};

// Text keys to text values in the order they were first put.
class OrderedMap {
 public:
  using Entry = std::pair<std::string, std::string>;
  // Replaces the value of a present key in place, else appends.
  void put(const std::string& key, std::string value);
  bool erase(const std::string& key);
  const std::string* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

// What the launcher did in one profile's mods folder
// (instances/<id>/dori-performance-mods.json).
struct State {
  bool enabled = true;
  // The game version the jars in `installed` were chosen for.
  std::optional<std::string> game_version;
  // Catalogue slug -> jar file name, in the order they were added.
  OrderedMap installed;
  // Slugs found in the folder at some start; never installed again.
  OrderedSet seen;
  bool distant_horizons = false;
  std::optional<std::string> distant_horizons_file;
  std::optional<std::string> distant_horizons_game_version;
  std::optional<std::string> c2me_file;
  std::optional<std::string> c2me_game_version;
  std::optional<std::string> alternate_current_file;
  std::optional<std::string> alternate_current_game_version;
  // A VulkanMod jar an older launcher put there; only ever cleared.
  std::optional<std::string> vulkan_mod_file;
  std::optional<std::string> vulkan_mod_game_version;
  // Mods an older launcher set aside as "<name>.disabled" for VulkanMod.
  std::vector<std::string> vulkan_parked;

  bool operator==(const State&) const = default;
};

class PerformanceMods {
 public:
  static constexpr const char* kFileName = "dori-performance-mods.json";

  static fs::path path(const fs::path& data_dir, const std::string& profile_id);
  // Never fails: a missing or unusable file (or a profile id that is not a
  // plain folder name) gives the default record; a damaged file is logged.
  static State load(const fs::path& data_dir, const std::string& profile_id);
  // Writes the whole record through a temporary file and a rename, under the
  // file's lock; failures are logged.
  static void save(const fs::path& data_dir, const std::string& profile_id, const State& state);
  // Load, change and save under the file's lock, so that two changes never
  // interleave.
  static void update(const fs::path& data_dir, const std::string& profile_id,
                     const std::function<void(State&)>& change);
};

// The file text of a record, and the record a file text holds (the failure
// text when it does not hold one).
std::string state_text(const State& state);
dori::Result<State> parse_state(std::string_view text);

struct ManagedMod {
  std::string_view slug;
  std::string_view id;
};

// A managed mod (slug) and the id of another mod it concerns.
struct ModRule {
  std::string_view slug;
  std::string_view other_id;
};

inline constexpr std::array<ManagedMod, 18> PERFORMANCE_MODS{{
    {"sodium", "sodium"},
    {"lithium", "lithium"},
    {"ferrite-core", "ferritecore"},
    {"entityculling", "entityculling"},
    {"immediatelyfast", "immediatelyfast"},
    {"modernfix", "modernfix"},
    {"zozidi", "zozidi"},
    {"ixeris", "ixeris"},
    {"cull-fewer-leaves", "cull-fewer-leaves"},
    {"windows-priority-boost", "windows-priority-boost"},
    {"badoptimizations", "badoptimizations"},
    {"better-block-entities", "betterblockentities"},
    {"fabric-language-kotlin", "fabric-language-kotlin"},
    {"fzzy-config", "fzzy_config"},
    {"particle-core", "particle_core"},
    {"krypton", "krypton"},
    {"fast-ip-ping", "fastipping"},
    {"wavey-capes", "waveycapes"},
}};

// Profiles on the Ornithe versions.
inline constexpr std::array<ManagedMod, 7> LEGACY_PERFORMANCE_MODS{{
    {"pylon", "pylon"},
    {"argentum", "argentum"},
    {"argentum-extras", "argentum-extras"},
    {"cera", "cera"},
    {"sarcio", "sarcio"},
    {"exploint", "exploint"},
    {"windows-priority-boost", "windows-priority-boost"},
}};

// Managed mods and the mod they cannot run next to.
inline constexpr std::array<ModRule, 3> CONFLICTING_MODS{{
    {"cull-fewer-leaves", "moreculling"},
    {"sarcio", "zirconium"},
    {"zozidi", "vulkanmod"},
}};

// Managed mods and the mod they need.
inline constexpr std::array<ModRule, 6> REQUIRED_MODS{{
    {"cull-fewer-leaves", "sodium"},
    {"argentum-extras", "argentum"},
    {"cera", "argentum"},
    {"better-block-entities", "sodium"},
    {"fzzy-config", "fabric-language-kotlin"},
    {"particle-core", "fzzy_config"},
}};

// A mod switched on or off inside the game through
// config/dado-divovu/experimental-mods.properties.
struct ExperimentalMod {
  std::string_view key;   // the switch's key
  std::string_view slug;  // catalogue slug
  std::string_view id;    // Fabric mod id
  std::string_view name;  // for messages
};

inline constexpr std::array<ExperimentalMod, 2> EXPERIMENTAL_MODS{{
    {"c2me", "c2me-fabric", "c2me", "C2ME"},
    {"alternate-current", "alternate-current", "alternate-current", "Alternate Current"},
}};

// The Fabric mod ids present in a mods folder.
using ModIdSet = std::unordered_set<std::string>;

// A jar the launcher put into the folder and the game version it was for.
struct RecordedJar {
  std::optional<std::string> file;
  std::optional<std::string> game_version;

  bool operator==(const RecordedJar&) const = default;
};

// Installs a build of the catalogue mod `slug` that fits the game version and
// the mods already in the folder. The jar's file name, nothing when no build
// fits, or a catalogue, download or copy failure. An install adds `id` to
// `ids`.
dori::Result<std::optional<std::string>> install_performance_mods(const Env& env, std::string_view slug,
                                                                   std::string_view id,
                                                                   const launch::SupportedVersion& row,
                                                                   const fs::path& mods_dir, ModIdSet& ids);
// Downloads a version's jar into {game data}/gamedata/libraries/modrinth/<slug>
// and checks it against the catalogue's SHA-1. Nothing when the version has
// no usable jar: no plain ".jar" name, no http(s) address or no SHA-1.
dori::Result<std::optional<fs::path>> cache_version_file(const Env& env, std::string_view slug,
                                                         const std::vector<modrinth::VersionFile>& files);
// The first primary file (else the first file) when its name is a plain
// file name ending in ".jar".
std::optional<modrinth::VersionFile> jar_file(const std::vector<modrinth::VersionFile>& files);
// Whether one of the version's required dependencies is not satisfied by the
// ids (only a few well-known catalogue projects can be).
bool has_unmet_required_dependency(const ModIdSet& ids, const std::vector<modrinth::Dependency>& dependencies);
// Copies the file over `name` in the mods folder (a link there is replaced,
// not followed, and so is none on the way); the number of bytes copied.
dori::Result<std::uint64_t> copy_into_mods(const fs::path& cached, const fs::path& mods_dir, const std::string& name);
// Removes the file or link `name` of the mods folder, never following a
// link; a missing one counts as removed.
dori::Status remove_from_mods(const fs::path& mods_dir, const std::string& name);
// The ids ("id" and "provides") of the folder's ".jar" files and, when asked,
// of its ".jar.disabled" files.
ModIdSet mod_ids(const fs::path& mods_dir, bool include_disabled);
// Both sets from one read of the folder: every jar's ids, switched off ones
// included, and the ".jar" files' alone.
struct FolderIds {
  ModIdSet all;
  ModIdSet on;
};
FolderIds folder_ids(const fs::path& mods_dir);
// Deletes <mods>/<name> and <mods>/<name>.disabled, ignoring failures. A name
// that is not one plain file name deletes nothing.
void remove_mod_file(const fs::path& mods_dir, const std::string& file_name);

// Whether the properties text switches the key on ("<key>=true", any case of
// "true", blanks around both allowed).
bool switched_on(std::string_view properties_text, std::string_view key);
// Removes or installs the experimental mod as its in-game switch says. The
// new recorded jar, or nothing when the record stays as it is.
std::optional<RecordedJar> apply_experimental_mod(const Env& env, const std::string& profile_id,
                                                  const ExperimentalMod& mod, const fs::path& mods_dir,
                                                  const launch::SupportedVersion& row, const RecordedJar& recorded);

// Runs the pass and logs its failure; the launch goes on either way.
void apply_performance_mods(const Env& env, const std::string& profile_id, const fs::path& mods_dir,
                            const launch::SupportedVersion& row);
// Keeps the launcher-managed mods of the profile in order before a start.
dori::Status tidy_profile_mods(const Env& env, const std::string& profile_id, const fs::path& mods_dir,
                               const launch::SupportedVersion& row);
// Renames <name>.disabled back to <name> when that name is free. True when
// the name must stay recorded (the rename failed).
bool put_back_parked(const fs::path& mods_dir, const std::string& file_name);
// Whether a switched-on mod of the folder other than `own_file` depends on
// the mod id.
bool needed_by_other_mod(const fs::path& mods_dir, std::string_view mod_id, const std::string& own_file);

}  // namespace dori_core::mods
