/*
 * Chooses which of a release's jars are worth downloading to replace the ones already at hand.
 * jars_to_download pairs each supported version with the asset carrying its exact name, then drops
 * assets that are recorded, too old or already cached. It needs the build time from built_at only
 * to tell whether an asset of the launcher's own version is newer than the built-in jars. Nothing
 * is downloaded or recorded here.
 */
#include <limits>
#include <set>

#include "dori/ascii.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"

namespace dori_system::game_jars {

namespace us = update_service;

namespace {

// Assets of the launcher's own version updated within this time after the
// built-in jars were made are taken to be those jars.
constexpr std::int64_t kBuiltInGraceMs = 900'000;

// Strict parse: surrounding blanks and one sign are accepted, while an empty text, a lone sign,
// other characters or an overflow give nullopt.
std::optional<std::int64_t> whole_number(std::string_view text) {
  text = dori_core::files::trim_java(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number so that the lowest value fits too.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Division rounds toward zero, which gives the exact bound for negative numbers. With value
    // -922337203685477580, digit 8 passes and reaches kMin, while digit 9 has the bound
    // -922337203685477579 and is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The lowest value has no positive counterpart, so negating it would overflow.
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

bool jar_at_hand(const dori_core::Env& env, const std::string& mc) {
  return dori_core::mods::find_cached_client_jar(env, mc) || dori_core::mods::client_jar_path(env, mc);
}

// The cache already holds these bytes: same digest, or same size when the
// list gives no digest.
bool cache_holds(const dori_core::Env& env, const std::string& mc, const us::Asset& asset) {
  auto bytes = dori_core::mods::cached_client_jar(env, mc);
  if (!bytes || !*bytes) return false;
  if (asset.digest) return dori::ascii::equal_ignoring_case(us::sha256_hex(**bytes), *asset.digest);
  return static_cast<std::int64_t>((*bytes)->size()) == asset.size;
}

}  // namespace

// Gives 0 when the file, the key or a valid number is absent; the deadline then falls 15 minutes
// after the epoch.
std::int64_t built_at(const dori_core::Env& env) {
  auto bytes = dori_core::files::read_file(dori_core::mods::builtin_jars_dir(env) / "build.properties");
  if (!bytes) return 0;
  const auto value = properties::parse(*bytes).get("builtAt");
  return value ? whole_number(*value).value_or(0) : 0;
}

std::vector<CacheEntry> jars_to_download(const us::UpdateService& service, const std::vector<us::Asset>& assets,
                                         std::string_view release_version) {
  std::vector<CacheEntry> chosen;
  const dori_core::Env& env = service.env;
  const auto order = dori_core::mods::compare_versions(release_version, env.launcher_version);
  if (order < 0) return chosen;
  const std::int64_t built = built_at(env);
  // Saturates, because a build time near the maximum would overflow when the grace is added.
  const std::int64_t deadline = built > std::numeric_limits<std::int64_t>::max() - kBuiltInGraceMs
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : built + kBuiltInGraceMs;
  const auto recorded_list = read_cache_properties(env);
  const std::set<std::string> recorded(recorded_list.begin(), recorded_list.end());
  for (const auto& row : dori_core::launch::SupportedVersion::all()) {
    const std::string& mc = row.mc_version;
    if (!jar_at_hand(env, mc)) continue;
    const std::string name = "dado-divovu-" + std::string(release_version) + "+" + mc + ".jar";
    for (const us::Asset& asset : assets) {
      if (asset.name != name) continue;
      if (recorded.contains(asset_record(asset))) continue;
      // Applies only to the launcher's own version. With built 1,000,000 the deadline is
      // 1,900,000: an asset updated at that moment is skipped, one updated a millisecond later
      // goes on.
      if (order == 0 && asset.updated_at <= deadline) continue;
      if (cache_holds(env, mc, asset)) continue;
      // When several assets share the name, the last one that passes replaces the earlier one, so
      // a version is not queued twice in a row.
      if (!chosen.empty() && chosen.back().mc_version == mc) {
        chosen.back().asset = asset;
      } else {
        chosen.push_back(CacheEntry{mc, std::string(release_version), asset});
      }
    }
  }
  return chosen;
}

}  // namespace dori_system::game_jars
