/*
 * Carries out a launcher update the user asked for. It first tries to switch without an installer,
 * by restarting into a build that is already prepared or freshly downloaded; otherwise it
 * downloads the installer package and runs it through pkexec, with a graphical package installer
 * as the last resort. A pending marker is written before each hand-over, so that the next start
 * can tell whether the update arrived. The download, package check and output helpers also serve
 * the background and repair flows.
 */
#include "dori/system/update_flow/apply.hpp"

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/app_update/restart.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/process.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_flow/pending.hpp"
#include "dori/system/update_flow/report.hpp"
#include "dori/system/update_service/log.hpp"

namespace dori_system::update_flow {

namespace fs = std::filesystem;
namespace us_ns = update_service;

namespace {

constexpr int kPromptDismissed = 126;
constexpr const char* kUpdated = "Updated - Dori Client starts again";
constexpr const char* kOpenedThere = "Opened the update in your package installer - install it there, then start Dori again";

void report(const TextFn& progress, std::string_view text) {
  if (progress) progress(text);
}

// The marker has to be on disk before the restart, because the update check of the next start
// reads it to judge the outcome.
Outcome restart_into(const us_ns::UpdateService& us, const std::string& target, const TextFn& progress) {
  report(progress, kUpdated);
  write_pending_marker(us, target);
  app_update::restart(us);
  return Outcome{true};
}

// The installer-free switch; true when it took over.
bool installer_free(const us_ns::UpdateService& us, const us_ns::Release& release, const TextFn& progress,
                    const us_ns::ProgressFn& listener) {
  const std::string& running = us.env.launcher_version;
  // A build prepared earlier needs no download, so this comes before the checks on the release's
  // own package.
  if (app_update::is_prepared(us, release.version)) {
    us_ns::log(us.env, "[restart] " + release.version + " was prepared in the background - restarting into it");
    return restart_into(us, release.version, progress).handed_over;
  }
  if (!release.native_package || !us_ns::installer_free_allowed(us.installed_exe)) {
    us_ns::log(us.env, std::string("Installer-free update not usable (packaged ") + (us.installed_exe ? "true" : "false") +
                           ", app zip " + (release.native_package ? "present" : "missing") + ")");
    return false;
  }
  us_ns::log(us.env, "Launcher update " + running + " -> " + release.version + " without installer (" +
                         release.native_package->name + ")");
  // A failed download isn't fatal: it is logged and reported, and the false below sends apply() on
  // to the installer.
  auto st = app_update::download_native(us, *release.native_package, release.version, progress, listener);
  if (st) return restart_into(us, release.version, progress).handed_over;
  us_ns::log(us.env, "Installer-free update didn't work - using the installer: " + shorten(st.error()));
  report_failure(us, "Installer-free update failed", release.version, st.error());
  return false;
}

// Returns true in the outcome only when the package manager exited with 0. False means a graphical
// installer was opened and the user has to finish there; an error means nothing was installed by
// this call.
dori::Result<Outcome> install_package(const us_ns::UpdateService& us, const fs::path& package, const TextFn& progress) {
  report(progress, "Installing - confirm the password prompt");
  const bool apt = us.system->on_path("apt");
  const bool pkexec = us.system->on_path("pkexec");
  const bool dpkg = us.system->on_path("dpkg");
  // Installing needs pkexec for the rights plus one of apt or dpkg. With pkexec but neither tool,
  // or a tool without pkexec, only the graphical way is left.
  if (!pkexec || (!apt && !dpkg)) {
    if (open_in_package_installer(us, package)) {
      report(progress, kOpenedThere);
      return Outcome{false};
    }
    return dori::Error("No package installer found. Install the update by hand: " + package.string());
  }
  // The package name is checked before anything runs with raised rights. No install was attempted
  // on failure, so the marker goes too; otherwise the next start would report an update that
  // didn't arrive.
  if (auto st = check_package(us, package); !st) {
    clear_pending_marker(us.env);
    return st.error();
  }
  // apt is preferred because it also resolves dependencies, which dpkg -i doesn't. With
  // --reinstall it goes ahead even when the same version is already installed.
  const process::Command command =
      apt ? process::Command{"pkexec", "apt", "install", "-y", "--reinstall", package.string()}
          : process::Command{"pkexec", "dpkg", "-i", package.string()};
  auto ran = us.system->run(command);
  if (!ran) return ran.error();
  us_ns::log(us.env, "Package install exited with " + std::to_string(ran->code) + ": " + last_line(ran->output));
  if (ran->code == 0) return Outcome{true};
  clear_pending_marker(us.env);
  // pkexec exits with 126 when the authentication dialog is dismissed. That was the user's choice,
  // so no other installer is opened and the message invites another try.
  if (ran->code == kPromptDismissed) {
    return dori::Error("The password prompt was closed - click Restart to update to try again");
  }
  if (open_in_package_installer(us, package)) {
    report(progress, kOpenedThere);
    return Outcome{false};
  }
  return dori::Error("The update couldn't be installed. Install it by hand: " + package.string());
}

}  // namespace

// A false outcome is no failure: it covers tester builds, releases without an installer, and
// updates left to the graphical package installer.
dori::Result<Outcome> apply(const us_ns::UpdateService& us, const us_ns::Release& release, const TextFn& progress,
                            const us_ns::ProgressFn& listener) {
  const std::string& running = us.env.launcher_version;
  if (us.env.dev) {
    us_ns::log(us.env, "Tester build: release installers are never run");
    return Outcome{false};
  }
  us_ns::log(us.env, "==== update requested " + running + " -> " + release.version + " (" + describe_system(us) + ")");
  // The installer-free way is taken only for a newer release; a false result falls through to the
  // installer below.
  if (release.newer && installer_free(us, release, progress, listener)) return Outcome{true};

  if (!release.installer) return Outcome{false};
  const us_ns::Asset& installer = *release.installer;
  us_ns::log(us.env, "Launcher update " + running + " -> " + release.version + " (" + installer.name + ", " +
                         std::to_string(installer.size) + " bytes)");
  auto downloaded = download_installer(us, installer, progress, "Downloading the new launcher", listener);
  if (!downloaded) return downloaded.error();
  if (!downloaded->second) us_ns::log(us.env, "Installer already downloaded and verified");
  // Written only once the installer is on disk, so a failed download leaves no marker behind.
  // install_package() clears it again when the check or the install fails.
  write_pending_marker(us, release.version);
  return install_package(us, downloaded->first, progress);
}

std::string describe_system(const us_ns::UpdateService& us) {
  return std::string(platform::kOsName) + " " + platform::os_version() + " " + platform::machine() + ", native, app " +
         (us.installed_exe ? us.installed_exe->string() : "null") + ", hop " +
         (us.installed_exe && us.hop_version ? *us.hop_version : "null");
}

// The flag in the result is true for a fresh download and false when a file already there has the
// expected SHA-256. The name is checked before it is joined to the updates folder, so that the
// path stays inside it.
dori::Result<std::pair<fs::path, bool>> download_installer(const us_ns::UpdateService& us, const us_ns::Asset& installer,
                                                          const TextFn& progress, std::string_view text,
                                                          const us_ns::ProgressFn& listener) {
  const fs::path updates = us_ns::updates_dir(us.env);
  if (auto st = dori_core::files::create_dirs(updates); !st) return st.error();
  if (auto st = app_update::check_plain_file_name(installer.name); !st) return st.error();
  const fs::path path = updates / installer.name;
  if (us_ns::file_has_sha256(path, installer)) return std::pair{path, false};
  report(progress, text);
  if (auto st = game_jars::fetch_asset(us, installer, path, listener); !st) return st.error();
  return std::pair{path, true};
}

// Tries the programs in order and stops at the first that starts. Success means only that the
// program was spawned, not that the package was installed; a failed spawn is logged and the next
// one gets its turn.
bool open_in_package_installer(const us_ns::UpdateService& us, const fs::path& package) {
  for (const char* program : {"gdebi-gtk", "mintinstall", "xdg-open"}) {
    if (!us.system->on_path(program)) continue;
    if (auto child = us.system->spawn({program, package.string()}); child) {
      us_ns::log(us.env, std::string("Opened the update with ") + program);
      us.opened_in_package_installer = true;
      return true;
    } else {
      us_ns::log(us.env, std::string("Couldn't open the update with ") + program + ": " + child.error().full());
    }
  }
  return false;
}

// Compares the Package field of the downloaded file with the name of the package this launcher was
// installed from. A launcher without such a package is refused.
dori::Status check_package(const us_ns::UpdateService& us, const fs::path& package) {
  const auto expected = us_ns::installed_package(us);
  if (!expected) return dori::Error("This launcher wasn't installed from a package, so the update can't be installed here");
  auto field = us.system->run({"dpkg-deb", "-f", package.string(), "Package"});
  if (!field) return field.error();
  // dpkg-deb ends its output with a newline, which would make the comparison with the expected
  // name fail.
  const std::string name(dori_core::files::trim_java(field->output));
  if (field->code != 0 || name != *expected) {
    return dori::Error("The downloaded update isn't the " + *expected + " package (" + last_line(field->output) + ")");
  }
  return dori::ok();
}

// Trimming comes first, so a final newline doesn't yield an empty line: "a\nb\n" gives "b". Text
// without a newline is returned whole, and empty output gives an empty string.
std::string last_line(std::string_view output) {
  const std::string_view text = dori_core::files::trim_java(output);
  const std::size_t newline = text.rfind('\n');
  std::string_view line = newline == std::string_view::npos ? text : text.substr(newline + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace dori_system::update_flow
