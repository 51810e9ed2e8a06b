/*
 * Gets an update ready while the launcher keeps running, without restarting or installing
 * anything. One run at a time is let through; it first updates the mod jars for the Minecraft
 * versions the profiles use, then prepares the launcher, preferably unpacked and otherwise as a
 * downloaded installer. A later apply() finds that work done and skips the download. Failures are
 * written to the logs and end in a result value, not in an error to the caller.
 */
#include "dori/system/update_flow/background.hpp"

#include <algorithm>
#include <atomic>
#include <optional>

#include "dori/core/instance/instance.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/log.hpp"
#include "dori/system/update_flow/apply.hpp"
#include "dori/system/update_flow/repair.hpp"
#include "dori/system/update_flow/report.hpp"
#include "dori/system/update_service/log.hpp"

namespace dori_system::update_flow {

namespace us_ns = update_service;

namespace {

// Shared by the whole process; set and cleared only by RunGuard.
std::atomic<bool> g_running{false};

// Holds the process-wide one-at-a-time mark for its life.
class RunGuard {
 public:
  // exchange sets the mark and returns the old value in one step, so of two threads arriving
  // together exactly one sees false and takes it.
  RunGuard() : taken_(!g_running.exchange(true)) {}
  ~RunGuard() {
    // Only the guard that took the mark may clear it. A refused guard clearing it too would let a
    // third run start beside the first.
    if (taken_) g_running.exchange(false);
  }
  // A copy would clear the mark a second time, possibly while another run holds it.
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  bool taken() const { return taken_; }

 private:
  bool taken_;
};

std::string joined(const std::vector<us_ns::ModBuild>& builds) {
  std::string out;
  for (const auto& build : builds) out += (out.empty() ? "" : ", ") + build.key;
  return out;
}

// Profiles without a Minecraft version are left out. Duplicates may stay, since builds_for() only
// asks whether a version is present.
std::vector<std::string> profile_versions(const dori_core::Env& env) {
  std::vector<std::string> versions;
  for (const auto& profile : dori_core::instance::list(env.data_dir)) {
    if (profile.mc_version) versions.push_back(*profile.mc_version);
  }
  return versions;
}

void didnt_finish(const us_ns::UpdateService& us, const dori::Error& error) {
  const std::string text = error.full();
  log::info("Background update didn't finish: " + text);
  us_ns::log(us.env, "[prepare] background update didn't finish: " + text);
}

// The launcher steps: none when the release carries no launcher build;
// Nothing when it could not be prepared.
std::optional<Background> prepare_launcher(const us_ns::UpdateService& us, const us_ns::Release& release,
                                           const us_ns::ProgressFn& progress) {
  // No value means there is nothing to say about the launcher, and the caller then reports on the
  // mod builds instead. That differs from Background::Nothing, which ends the run with that
  // result.
  if (!release.newer || !(release.installer || release.native_package)) return std::nullopt;
  const std::string& version = release.version;
  us_ns::log(us.env, "==== background launcher update " + us.env.launcher_version + " -> " + version + " (" +
                         describe_system(us) + ")");
  // Repeated background runs end here once the version is unpacked, without downloading it again.
  if (app_update::is_prepared(us, version)) {
    us_ns::log(us.env, "[prepare] " + version + " is already unpacked and next in line");
    return Background::LauncherReady;
  }
  if (release.native_package && us_ns::installer_free_allowed(us.installed_exe)) {
    // The empty progress text function keeps this quiet; only the byte progress is passed on.
    const auto st = app_update::download_native(us, *release.native_package, version, {}, progress);
    if (st) {
      us_ns::log(us.env, "[prepare] ready - a restart starts " + version);
      return Background::LauncherReady;
    }
    us_ns::log(us.env, "[prepare] installer-free update failed: " + st.error().full());
    report_failure(us, "Installer-free update failed (background)", version, st.error());
  } else {
    us_ns::log(us.env, std::string("[prepare] installer-free update not usable here (packaged ") +
                           (us.installed_exe ? "true" : "false") + ", app zip " +
                           (release.native_package ? release.native_package->name : "missing") + ")");
  }
  us_ns::log(us.env, "[prepare] falling back to the installer");
  // Tester builds don't run release installers, so fetching one would be of no use.
  if (us.env.dev || !release.installer) return std::nullopt;
  const us_ns::Asset& installer = *release.installer;
  // Tested only for the log line: download_installer() makes the same check itself and returns at
  // once when the file is already complete.
  if (!us_ns::file_has_sha256(us_ns::updates_dir(us.env) / installer.name, installer)) {
    us_ns::log(us.env, "Background download of launcher " + version + " (" + installer.name + ")");
  }
  auto downloaded = download_installer(us, installer, {}, "", progress);
  if (!downloaded) {
    didnt_finish(us, downloaded.error());
    return Background::Nothing;
  }
  return Background::LauncherReady;
}

}  // namespace

// Keeps the release's order and takes each build at most once, even when several profiles share a
// version. With builds for A, B and C and versions C, A, A the result is A, C.
std::vector<us_ns::ModBuild> builds_for(const us_ns::Release& release, const std::vector<std::string>& versions) {
  std::vector<us_ns::ModBuild> kept;
  for (const auto& build : release.mod_builds) {
    if (std::find(versions.begin(), versions.end(), build.key) != versions.end()) kept.push_back(build);
  }
  return kept;
}

Background prepare_in_background(const us_ns::UpdateService& us, const us_ns::Release& release,
                                 const us_ns::ProgressFn& progress) {
  // Must live until the function returns, since its destructor gives the mark back on every path.
  const RunGuard guard;
  if (!guard.taken()) return Background::Nothing;
  // A copy, so the list can be narrowed to the versions in use while the caller's release stays as
  // it was.
  us_ns::Release mods = release;
  mods.mod_builds = builds_for(release, profile_versions(us.env));
  if (!mods.mod_builds.empty()) {
    // A failed mod update ends the run before the launcher step.
    if (const auto st = update_mod_jars(us, mods, {}, progress); !st) {
      didnt_finish(us, st.error());
      return Background::Nothing;
    }
    log::info("Background update: mod build " + release.version + " for [" + joined(mods.mod_builds) + "]");
  }
  if (auto launcher = prepare_launcher(us, release, progress)) return *launcher;
  return mods.mod_builds.empty() ? Background::Nothing : Background::ModBuildsUpdated;
}

}  // namespace dori_system::update_flow
