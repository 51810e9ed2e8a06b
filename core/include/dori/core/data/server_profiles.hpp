#pragma once
// Server profiles: the service's list of multiplayer servers with the
// client mods each recommends and forbids, kept in cache/server-profiles.json
// and in memory, refreshed hourly on the "dori-server-profiles" thread; the
// lookup of a server address, the test of one mod against one rule, and the
// profiles whose warnings the user hid (config/server-warnings-hidden.json).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modinfo/quick_mod_ids.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::server_profiles {

struct ModRule {
  std::string match;  // "modrinth", "id", or anything else for a name test
  std::string value;
  std::string label;  // what the callers show; the value when none is given
  bool operator==(const ModRule&) const = default;
};

struct ServerProfile {
  std::string id;
  std::string name;
  std::vector<std::string> addresses;  // patterns
  std::vector<ModRule> recommend;
  std::vector<ModRule> forbid;
  std::optional<std::string> note;
  bool operator==(const ServerProfile&) const = default;
};

// A refresh is started by a lookup this long after the last one.
inline constexpr std::int64_t kRefreshMillis = 3'600'000;

// The profile whose patterns match the address ("host" or "host:port"), as
// a copy; none for a blank address. The first lookup reads the cache file;
// a lookup an hour after the last refresh starts the next one. It reads
// files (the cache, and the service's address when a refresh is due): workers.
std::optional<ServerProfile> load(const Env& env, std::string_view address);
// Downloads the list, and on success swaps it in and rewrites the cache
// file; failures are logged.
void refresh(const Env& env);
// The profiles of a list (a JSON object with "profiles"); all or nothing.
dori::Result<std::vector<ServerProfile>> parse(std::string_view text);
// Whether the address matches one pattern: "*.{domain}" the domain and
// every name below it; a pattern with a ":" the whole address, else the
// host; letter case ignored.
bool address_matches(std::string_view pattern, std::string_view address);
// Whether the mod meets the rule. `entry` is its installed-content record,
// `ids` what its fabric.mod.json declares.
bool evaluate(const ModRule& rule, const std::filesystem::path& jar,
              const std::optional<instance::InstalledAsset>& entry, const modinfo::QuickModIds& ids);
bool hidden_warnings(const std::filesystem::path& data_dir, std::string_view profile_id);
// Adds the id to the hidden list (even when it is there); failures are logged.
void hide_warning(const std::filesystem::path& data_dir, std::string_view profile_id);
// The recommend rules, in order, that equal none of the satisfied ones.
std::vector<ModRule> missing_recommended(const std::vector<ModRule>& recommend, const std::vector<ModRule>& satisfied);

namespace detail {
// Forgets the cached list and the last refresh time. Tests only.
void forget_cache_for_tests();
}  // namespace detail

}  // namespace dori_core::data::server_profiles
