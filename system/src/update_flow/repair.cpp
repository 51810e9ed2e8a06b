/*
 * Repairs an installation and holds the mod jar download that the background update shares.
 * repair() empties the jar cache, resets the profiles that aren't running, and downloads the
 * current mod builds; a failure in that download is logged and the work goes on. When asked, it
 * then updates or reinstalls the launcher itself. Code touching the cached jars takes the jar
 * lock, and packages go through the same download and name check as a normal update.
 */
#include "dori/system/update_flow/repair.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/app_update/restart.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/process.hpp"
#include "dori/system/update_service/log.hpp"
#include "update_service/http.hpp"

namespace dori_system::update_flow {

namespace fs = std::filesystem;
namespace us_ns = update_service;
using dori_core::Json;

namespace {

constexpr const char* kWebsite = "https://dori-client.net";
// 4 shifted left by 20 is 4194304, the limit handed over with the GitHub release request.
constexpr std::size_t kReleaseLimit = 4u << 20;

void say(const TextFn& status, const std::string& text) {
  if (status) status(text);
}

// A missing cache folder counts as already cleared. The lock is released on return, so
// update_mod_jars() can take it later in the same repair.
dori::Status clear_jar_cache(const dori_core::Env& env) {
  const fs::path cache = game_jars::cache_dir(env);
  std::error_code ec;
  if (!fs::is_directory(cache, ec)) return dori::ok();
  std::lock_guard lock(game_jars::jar_lock());
  fs::directory_iterator it(cache, ec);
  // The error_code forms keep the iterator from throwing. An error ends the loop and is reported
  // after it, so a listing that broke off isn't taken for an empty cache.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // unlink removes a link itself, not its target, and fails on a directory; the first failure
    // ends the clearing with an error.
    if (::unlink(it->path().c_str()) != 0) return dori::Error::from_errno().wrap("deleting " + it->path().string());
  }
  if (ec) return dori::Error::io(ec, "listing " + cache.string());
  return dori::ok();
}

// Removes the client jars of a profile's mods folder, opened without
// following a link the game may have left in its place.
void remove_client_jars(const us_ns::UpdateService& us, const fs::path& mods_dir, const std::string& name) {
  auto mods = dori_core::folder_io::open_last_step(mods_dir, false);
  if (!mods) {
    // A profile without a mods folder has no jars to remove, so only other errors are logged.
    if (mods.error().code != std::errc::no_such_file_or_directory) {
      us_ns::log(us.env, "Repair: couldn't open the mods folder of " + name + ": " + mods.error().full());
    }
    return;
  }
  for (const std::string& jar : dori_core::mods::client_jar_names(mods->get())) {
    // Deleting relative to the opened folder keeps working on that same folder even if its path is
    // replaced meanwhile. A jar that has vanished in between is as good as removed.
    if (::unlinkat(mods->get(), jar.c_str(), 0) != 0 && errno != ENOENT) {
      const dori::Error failure = dori::Error::from_errno();
      us_ns::log(us.env, "Repair: couldn't remove " + (mods_dir / jar).string() + ": " + failure.text());
    }
  }
}

struct ProfileCounts {
  int repaired = 0;
  int running = 0;
};

// Works through the profiles one by one and logs what can't be cleared, so trouble in one doesn't
// stop the others.
ProfileCounts reset_profiles(const us_ns::UpdateService& us, const std::vector<dori_core::instance::Instance>& profiles,
                             const TextFn& status) {
  const fs::path& root = us.env.data_dir;
  ProfileCounts counts;
  for (const auto& profile : profiles) {
    // The id becomes part of the paths that are deleted from below, so a missing or invalid one is
    // skipped and counted nowhere.
    if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) continue;
    const std::string name = profile.name.value_or("null");
    // Files of a running game must not be pulled away from under it. The count is used to ask the
    // user to close it and repair again.
    if (game::is_running(*profile.id) > 0) {
      ++counts.running;
      us_ns::log(us.env, "Repair: " + name + " is running - left alone");
      continue;
    }
    // Has to come before the files go, so that an instant-play game doesn't hold on to this
    // profile while it is reset.
    if (auto instant = game::InstantPlay::current()) instant->release_for(*profile.id);
    say(status, "Repairing " + name + "...");
    remove_client_jars(us, dori_core::instance::mods_dir(root, *profile.id), name);
    // Opened step by step: a link there goes itself, nothing it points at.
    const fs::path fabric = dori_core::instance::dir(root, *profile.id) / ".fabric";
    if (auto cleared = dori_core::files::remove_tree(fabric, true); !cleared) {
      us_ns::log(us.env, "Repair: couldn't clear " + fabric.string() + ": " + cleared.error().text());
    }
    ++counts.repaired;
  }
  return counts;
}

// The client jars of the profiles' Minecraft versions that the cache lacks.
void fetch_profile_jars(const us_ns::UpdateService& us, const std::vector<dori_core::instance::Instance>& profiles,
                        const TextFn& status, const us_ns::ProgressFn& progress) {
  // Each Minecraft version is kept once, in profile order, so profiles sharing one don't cause a
  // second download.
  std::vector<std::string> versions;
  for (const auto& profile : profiles) {
    if (profile.mc_version && std::find(versions.begin(), versions.end(), *profile.mc_version) == versions.end()) {
      versions.push_back(*profile.mc_version);
    }
  }
  for (const std::string& mc : versions) {
    // Versions without a supported row have no client jar to fetch, and tester builds skip the
    // download altogether.
    auto row = dori_core::launch::SupportedVersion::lookup(mc);
    if (!row || us.env.dev) continue;
    // Jars that update_mod_jars() has just put into the cache are found here and not fetched
    // again.
    if (dori_core::mods::find_cached_client_jar(us.env, mc)) continue;
    say(status, "Downloading Dori Client for Minecraft " + mc + "...");
    if (auto done = game_jars::download_client_jar(us, *row, {}, progress); !done) {
      us_ns::log(us.env, "Repair: Dori jar for " + mc + " not downloaded (Play tries again): " + done.error().full());
    }
  }
}

// Installs the downloaded package again; true when the launcher restarts.
dori::Result<bool> reinstall(const us_ns::UpdateService& us, const fs::path& package) {
  // Without pkexec and apt the package is only opened with the desktop's default program. True is
  // returned then as well, although no restart was asked for here.
  if (!us.system->on_path("pkexec") || !us.system->on_path("apt")) {
    auto opened = us.system->spawn({"xdg-open", package.string()});
    if (!opened) return opened.error();
    return true;
  }
  // The package name is verified before the file is installed with raised rights.
  if (auto st = check_package(us, package); !st) return st.error();
  auto ran = us.system->run({"pkexec", "apt", "install", "-y", "--reinstall", package.string()});
  if (!ran) return ran.error();
  us_ns::log(us.env, "Repair reinstall exited with " + std::to_string(ran->code) + ": " + last_line(ran->output));
  if (ran->code != 0) return dori::Error("The launcher couldn't be reinstalled (was the password prompt cancelled?)");
  // Reached only after apt exited with 0, so the restart comes up in the reinstalled launcher.
  app_update::restart(us);
  return true;
}

std::optional<Json> parsed(const std::string& body) {
  auto value = dori_core::parse_json(body);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace

// Downloads each build to a .part file, renames it into place and records the whole set at the
// end. The first failure returns at once, and the cache properties are not written then.
dori::Status update_mod_jars(const us_ns::UpdateService& us, const us_ns::Release& release, const TextFn& status,
                             const us_ns::ProgressFn& progress) {
  std::string keys;
  for (const auto& build : release.mod_builds) keys += (keys.empty() ? "" : ", ") + build.key;
  us_ns::log(us.env, "Mod update to " + release.version + ": [" + keys + "]");
  const fs::path cache = game_jars::cache_dir(us.env);
  if (auto st = dori_core::files::create_dirs(cache); !st) return st;
  // Held through all downloads, so clearing the cache or another mod update can't interfere
  // halfway. Callers must not already hold it.
  std::lock_guard lock(game_jars::jar_lock());
  std::vector<game_jars::CacheEntry> done;
  const std::size_t n = release.mod_builds.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& build = release.mod_builds[i];
    // The key becomes a file name in the cache, so it has to be a plain name without a path.
    if (auto st = app_update::check_plain_file_name(build.key); !st) return st;
    say(status, "Downloading " + build.asset.name + " (" + std::to_string(i + 1) + "/" + std::to_string(n) + ")");
    fs::path part = cache / (build.key + ".jar.part");
    if (auto st = us_ns::download(us, build.asset, part, progress); !st) return st;
    std::error_code ec;
    // Within one folder a rename replaces the old jar in a single step, so the final name never
    // shows a half-written file.
    fs::rename(part, cache / (build.key + ".jar"), ec);
    if (ec) return dori::Error::io(ec);
    done.push_back(game_jars::CacheEntry{build.key, release.version, build.asset});
  }
  return game_jars::write_cache_properties(us, done, release.version, true);
}

// Finds the installer of exactly the given version, asking GitHub first and the service's release
// list second. An empty optional means the release or a fitting asset wasn't found; an error means
// the list couldn't be read or the asset couldn't be parsed.
dori::Result<std::optional<us_ns::Asset>> repair_installer(const us_ns::UpdateService& us, const std::string& version) {
  const std::string tag = "v" + version;
  auto request = dori_net::http::Request::get(us.github_tag_url + version);
  request.header("Accept", "application/vnd.github+json").header("User-Agent", us_ns::user_agent(us.env));
  auto answer = us_ns::detail::secure_get_text(std::move(request), std::chrono::seconds(15), kReleaseLimit);
  std::optional<Json> release;
  if (!answer) {
    us_ns::log(us.env, "Repair: GitHub unreachable (" + answer.error().full() + ")");
  } else if (answer->status != 200) {
    us_ns::log(us.env, "Repair: GitHub answered " + std::to_string(answer->status) + " for " + tag);
  } else {
    // A body that isn't JSON leaves the release empty, so it leads to the service's list just as a
    // failed request does.
    release = parsed(answer->body);
  }
  if (!release) {
    auto list_body = us_ns::service_release_list(us);
    if (!list_body) return list_body.error();
    auto list = parsed(*list_body);
    if (!list) return dori::Error("the Dori server's release list isn't JSON");
    if (list->is_array()) {
      for (auto it = list->rbegin(); it != list->rend() && !release; ++it) {
        // A missing tag_name yields a null value, which never equals the tag, so such entries are
        // passed over. The search runs from the end and stops at the first match.
        if (it->is_object() && it->value("tag_name", Json()) == tag) release = *it;
      }
    }
    if (!release) {
      us_ns::log(us.env, "Repair: release " + tag + " not found");
      return std::optional<us_ns::Asset>();
    }
  }
  // find is called only on an object; anything else gets the end iterator and is then treated like
  // a release without assets.
  const auto assets = release->is_object() ? release->find("assets") : release->end();
  if (assets == release->end() || !assets->is_array()) return std::optional<us_ns::Asset>();
  for (const Json& entry : *assets) {
    // The contains test must come first, because operator[] on a const Json object requires the
    // key to exist.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
    if (!us_ns::is_installer_asset(us, entry["name"].get<std::string>())) continue;
    auto asset = us_ns::parse_asset(entry, false);
    if (!asset) return asset.error();
    return std::optional<us_ns::Asset>(std::move(*asset));
  }
  return std::optional<us_ns::Asset>();
}

// The result tells whether the launcher was handed over to an update or reinstall. Only the cache
// clearing and the launcher steps can make it fail; trouble with the mod builds is logged.
dori::Result<Repaired> repair(const us_ns::UpdateService& us, bool launcher_too, const TextFn& status,
                              const us_ns::ProgressFn& progress) {
  const std::string& running = us.env.launcher_version;
  us_ns::log(us.env, std::string("Repair started (launcher too: ") + (launcher_too ? "true" : "false") + ", version " +
                         running + ")");
  say(status, "Clearing downloaded mod builds...");
  // The old jars go first, so the downloads below start from an empty cache. If they can't be
  // deleted, the repair stops before touching a profile.
  if (auto st = clear_jar_cache(us.env); !st) return st.error();

  const auto profiles = dori_core::instance::list(us.env.data_dir);
  const ProfileCounts counts = reset_profiles(us, profiles, status);
  us_ns::log(us.env, "Repair: " + std::to_string(counts.repaired) + " profiles reset, " +
                         std::to_string(counts.running) + " running ones skipped");
  say(status, "Fetching the current mod builds...");

  auto release = us_ns::github_releases(us);
  // The release error is carried over, so a failed lookup and a failed download end in the same
  // log line. A release without mod builds counts as success.
  dori::Status mods = release ? dori::ok() : dori::Status(release.error());
  if (release && !release->mod_builds.empty()) mods = update_mod_jars(us, *release, status, progress);
  if (!mods) {
    us_ns::log(us.env, "Repair: release check failed (the mod built into this launcher is used): " + mods.error().text());
  }
  // Runs even after a failure above, filling in the versions the cache still lacks.
  fetch_profile_jars(us, profiles, status, progress);

  if (!launcher_too || !us.installed_exe || us.env.dev) {
    // With 1 profile repaired and 2 running, the text starts "Repaired 1 profile (2 running -
    // close them and repair again)."
    say(status, "Repaired " + std::to_string(counts.repaired) + " profile" + (counts.repaired == 1 ? "" : "s") +
                    (counts.running >= 1 ? " (" + std::to_string(counts.running) + " running - close them and repair again)"
                                         : std::string()) +
                    ". The next game launch installs Dori fresh.");
    return Repaired{false};
  }
  // When a newer installer exists, updating replaces reinstalling, since it brings fresh launcher
  // files anyway.
  if (release && release->newer && release->installer) {
    auto outcome = apply(us, *release, status, progress);
    if (!outcome) return outcome.error();
    return Repaired{outcome->handed_over};
  }
  // Otherwise the version now running is fetched again, so the repair doesn't change the
  // launcher's version.
  auto installer = repair_installer(us, running);
  if (!installer) return installer.error();
  if (!*installer) {
    say(status, "Mods repaired. No launcher installer for this system in release " + running + " - get it from " +
                    kWebsite + ".");
    return Repaired{false};
  }
  // An installer already on disk with the right SHA-256 is used again without a download.
  auto downloaded = download_installer(us, **installer, status, "Downloading the launcher again", progress);
  if (!downloaded) return downloaded.error();
  auto started = reinstall(us, downloaded->first);
  if (!started) return started.error();
  return Repaired{*started};
}

}  // namespace dori_system::update_flow
