/*
 * Downloads the client jar for one Minecraft version into the cache, unless it is already there.
 * download_client_jar() gets a release list, picks a candidate from it, fetches the asset and then
 * records it in cache.properties. One process-wide lock covers that whole path, and the release
 * list has its own lock and a ten-minute memory.
 */
#include <chrono>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"
#include "dori/system/update_service/log.hpp"

namespace dori_system::game_jars {

namespace us = update_service;

namespace {

constexpr auto kListReuse = std::chrono::seconds(600);
// Versions below this table index start without the client mod when no
// release carries their jar.
constexpr std::uint64_t kFirstRequiredIndex = 5;

// Asked twice by download_client_jar(), before and after it waits for the lock.
bool nothing_to_do(const dori_core::Env& env, const std::string& mc) {
  return env.dev || dori_core::mods::find_cached_client_jar(env, mc).has_value();
}

// The release list of the service record's cache when fresh, else the Dori server's,
// else the public one.
dori::Result<std::string> release_list(const us::UpdateService& service) {
  auto& cache = service.list_cache();
  // Held during the requests too, so callers arriving together wait for one answer and reuse it
  // instead of each asking the servers.
  std::lock_guard lock(cache.mutex);
  const auto now = dori::clock::steady_now();
  if (cache.fetched && now - *cache.fetched < kListReuse) return cache.text;
  auto list = us::service_release_list(service);
  if (!list) {
    us::log(service.env,
            "Dori server release list unavailable for a game jar (" + list.error().full() + ") - asking GitHub");
    list = us::github_release_list(service);
    if (!list) return list.error();
  }
  // Reached only with a list in hand. A failure leaves the cache as it was, so the next call asks
  // again.
  cache.fetched = dori::clock::steady_now();
  cache.text = *list;
  return list;
}

struct Choice {
  std::optional<us::JarCandidate> candidate;
  // Whether write_cache_properties() also records the launcher's version beside the jar. It stays
  // false when the public list couldn't be consulted.
  bool launcher_mark = false;
};

// The current candidate of the first list, else of a fresh public list, else
// the newer of the two older ones.
Choice choose(const us::UpdateService& service, us::JarCandidates first, const std::string& mc) {
  // A current candidate settles the choice without another request.
  if (first.current) return {std::move(first.current), true};
  dori::Result<us::JarCandidates> second = dori::Error("no list");
  if (auto text = us::github_release_list(service)) {
    second = us::client_jar_candidates(service, *text, mc);
  } else {
    second = text.error();
  }
  if (!second) {
    us::log(service.env, "GitHub release list unavailable for a game jar (" + second.error().full() +
                              ") - taking the newest the Dori server lists");
    return {std::move(first.older), false};
  }
  if (second->current) return {std::move(second->current), true};
  auto& older = first.older;
  // On equal versions the first list's candidate stays. With 1.2 in the first list and 1.3 in the
  // second, the comparison is above zero and 1.3 is taken.
  if (second->older && (!older || dori_core::mods::compare_versions(second->older->version, older->version) > 0)) {
    return {std::move(second->older), true};
  }
  return {std::move(older), true};
}

}  // namespace

std::mutex& jar_lock() {
  static std::mutex m;
  return m;
}

dori::Result<bool> download_client_jar(const us::UpdateService& service, const dori_core::launch::SupportedVersion& row,
                                       const PhaseFn& phase, const us::ProgressFn& progress) {
  const dori_core::Env& env = service.env;
  const std::string& mc = row.mc_version;
  if (nothing_to_do(env, mc)) return false;
  if (phase) phase("Downloading Dori Client for Minecraft " + mc + "...");
  std::lock_guard one_download(jar_lock());
  // Another thread may have finished the same download while this one waited for the lock.
  if (nothing_to_do(env, mc)) return false;

  auto list = release_list(service);
  if (!list) return list.error();
  auto found = us::client_jar_candidates(service, *list, mc);
  if (!found) return found.error();
  Choice choice = choose(service, std::move(*found), mc);
  if (!choice.candidate) {
    // False means that nothing was downloaded, which is no failure for these versions. From index
    // 5 on, a missing jar is an error.
    if (row.index < kFirstRequiredIndex) {
      log::info("No release has a dado-divovu jar for Minecraft " + mc + " - launching without it");
      return false;
    }
    return dori::Error("No Dori Client release has a jar for Minecraft " + mc);
  }
  const us::JarCandidate& jar = *choice.candidate;
  us::log(env, "Game jar for " + mc + ": " + jar.asset.name + " from release " + jar.version + " (" +
                   std::to_string(jar.asset.size) + " bytes)");
  const auto dir = cache_dir(env);
  if (auto st = dori_core::files::create_dirs(dir); !st) return st.error();
  // The jar comes before its record, so a failed download never leaves cache.properties naming a
  // jar that didn't arrive.
  if (auto st = fetch_asset(service, jar.asset, dir / (mc + ".jar"), progress); !st) return st.error();
  if (auto st = write_cache_properties(service, {CacheEntry{mc, jar.version, jar.asset}}, std::nullopt,
                                       choice.launcher_mark);
      !st) {
    return st.error();
  }
  return true;
}

}  // namespace dori_system::game_jars
