/*
 * Keeps the client jars in the profiles' mods folders equal to the cached ones. After a delay at
 * start, ensure_profile_jar() may download the jar of the profile likely to be played next, then
 * refreshes every eligible profile that already has a client jar. ensure_for_profile() serves a
 * single profile and puts the jar in even where there was none. Both end in put_jar(), which works
 * through an open folder descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"

namespace dori_system::game_jars {

namespace fs = std::filesystem;
using dori_core::instance::Instance;

namespace {

constexpr auto kStartDelay = std::chrono::seconds(8);

// The profile of the newest quick-launch entry, else the first profile.
const Instance* likely_next_profile(const dori_core::Env& env, const std::vector<Instance>& profiles) {
  if (profiles.empty()) return nullptr;
  const dori_core::settings::QuickLaunch* newest = nullptr;
  const auto entries = dori_core::settings::QuickLaunch::load(env.data_dir);
  for (const auto& entry : entries) {
    // Entries without a profile are passed over, and on equal times the later one in the list
    // wins.
    if (entry.instance_id && (!newest || entry.last_launched_epoch_millis >= newest->last_launched_epoch_millis)) {
      newest = &entry;
    }
  }
  if (newest) {
    for (const Instance& p : profiles) {
      if (p.id == newest->instance_id) return &p;
    }
  }
  // Also reached when the newest entry names a profile that no longer exists. The pointer leads
  // into the caller's vector and is valid only as long as that is.
  return &profiles.front();
}

void background_download(const dori_core::Env& env, const std::vector<Instance>& profiles) {
  const Instance* profile = likely_next_profile(env, profiles);
  if (!profile || !profile->mc_version) return;
  auto row = dori_core::launch::SupportedVersion::lookup(*profile->mc_version);
  // An unsupported version or an already cached jar ends this quietly, before an update service is
  // created.
  if (!row || dori_core::mods::find_cached_client_jar(env, row->mc_version)) return;
  const auto service = update_service::UpdateService::create(env, {}, nullptr);
  auto done = download_client_jar(*service, *row, {}, {});
  if (!done) {
    log::info("Background download of the Dori jar for " + row->mc_version + " failed - Play tries again: " +
              done.error().full());
  } else if (*done) {
    log::info("Downloaded the Dori jar for Minecraft " + row->mc_version + " in the background");
  }
}

// Makes the opened mods folder's client jars be just {mc}'s jar with
// `wanted`; true when it wrote the jar. The game may have put links there:
// nothing in it is followed.
dori::Result<bool> put_jar(int folder, const fs::path& mods, const std::string& mc, const std::string& wanted) {
  const std::string name = dori_core::mods::client_jar_file_name(mc);
  const std::vector<std::string> jars = dori_core::mods::client_jar_names(folder);
  // Only a folder whose single client jar has the right name can be left untouched. With a second
  // client jar present, the wanted one is written again and the other removed.
  if (jars.size() == 1 && jars.front() == name) {
    // A failed read ends the call with an error instead of overwriting the file.
    auto have = dori_core::folder_io::read_regular(folder, name, dori_core::mods::kMaxJarBytes);
    if (!have) return have.error();
    if (*have == wanted) return false;
  }
  // Written before the old jars are removed, so a failed write leaves the folder with the client
  // jars it had.
  if (auto st = dori_core::folder_io::write_at(folder, name, wanted); !st) return st.error();
  for (const std::string& old : jars) {
    if (old == name) continue;
    // A jar that has vanished since the listing is already what was wanted, so ENOENT passes.
    if (::unlinkat(folder, old.c_str(), 0) != 0 && errno != ENOENT) {
      return dori::Error::from_errno().wrap("removing " + (mods / old).string());
    }
  }
  return true;
}

// Brings one profile's client jar in line with the cached one; true when it
// wrote the jar.
dori::Result<bool> refresh_one(const dori_core::Env& env, const fs::path& mods, const std::string& mc,
                               std::map<std::string, std::string>& cached) {
  auto folder = dori_core::folder_io::open_last_step(mods, false);
  if (!folder) return folder.error();
  // A profile without a client jar stays without one; this pass only updates.
  if (dori_core::mods::client_jar_names(folder->get()).empty()) return false;
  auto known = cached.find(mc);
  // Profiles on the same version share one copy of the bytes: with three on one version, the cache
  // is read for the first and the map serves the other two.
  if (known == cached.end()) {
    auto bytes = dori_core::mods::cached_client_jar(env, mc);
    if (!bytes) return bytes.error();
    // Nothing cached for this version means there is nothing to compare with, so the profile keeps
    // its jar.
    if (!*bytes) return false;
    known = cached.emplace(mc, std::move(**bytes)).first;
  }
  return put_jar(folder->get(), mods, mc, known->second);
}

}  // namespace

void refresh_profile_jars(const dori_core::Env& env) {
  // Jar bytes per Minecraft version, asked for once in this pass.
  std::map<std::string, std::string> cached;
  for (const Instance& profile : dori_core::instance::list(env.data_dir)) {
    if (!profile.id || !profile.mc_version || !dori_core::instance::is_valid_id(*profile.id)) continue;
    const std::string name = profile.name.value_or("null");
    const std::string context = "Couldn't update the Dori jar of profile " + name + " - Play will";
    auto row = dori_core::launch::SupportedVersion::lookup(*profile.mc_version);
    if (!row) {
      JarDownload::warn(context, row.error());
      continue;
    }
    const fs::path mods = dori_core::instance::mods_dir(env.data_dir, *profile.id);
    std::error_code ec;
    // The jars of a running game are left alone, and a profile without a mods folder has nothing
    // to update.
    if (!fs::is_directory(mods, ec) || game::is_running(*profile.id) > 0) continue;
    auto updated = refresh_one(env, mods, row->mc_version, cached);
    // One profile's failure is logged and the pass goes on with the next.
    if (!updated) {
      JarDownload::warn(context, updated.error());
    } else if (*updated) {
      log::info("Updated the Dori jar of profile " + name);
    }
  }
}

// Having no cached jar counts as success here and leaves the folder's client jars as they are.
dori::Status ensure_for_profile(const dori_core::Env& env, const fs::path& mods_dir, const std::string& mc_version) {
  auto folder = dori_core::folder_io::open_last_step(mods_dir, true);
  if (!folder) return folder.error();
  auto bytes = dori_core::mods::cached_client_jar(env, mc_version);
  if (!bytes) return bytes.error();
  if (!*bytes) return dori::ok();
  if (auto put = put_jar(folder->get(), mods_dir, mc_version, **bytes); !put) return put.error();
  return dori::ok();
}

void ensure_profile_jar(const dori_core::Env& env) {
  // Blocks the calling thread for the whole delay, so this belongs on a background thread.
  dori::clock::sleep(kStartDelay);
  if (properties::get("dori.launcherTour")) return;
  // The download comes first so that the refresh after it can already hand out the new jar. In dev
  // mode only the download is left out.
  if (!env.dev) background_download(env, dori_core::instance::list(env.data_dir));
  refresh_profile_jars(env);
}

}  // namespace dori_system::game_jars
