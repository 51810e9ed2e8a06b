/*
 * Finds out whether an update can be offered, and how the last one ended. The first check in a
 * process reads the pending marker left by the previous start: either the update arrived and its
 * downloads are cleaned up, or a notice explains why it didn't. Then the releases, the update
 * policy and the user's settings are combined into a headline, the release to offer, and whether
 * it may be installed without asking.
 */
#include "dori/system/update_flow/check.hpp"

#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_flow/pending.hpp"
#include "dori/system/update_flow/report.hpp"
#include "dori/system/update_service/log.hpp"

namespace dori_system::update_flow {

namespace fs = std::filesystem;
namespace us_ns = update_service;
using dori_core::mods::compare_versions;

namespace {

// Downloads of the updater that an arrived update leaves behind: the
// package installers and the installer-free packages, whole or partial.
bool is_own_download(std::string name) {
  // ".part" is five characters long. Cutting it off lets a partial download match the same endings
  // as a whole one: "x.deb.part" is tested as "x.deb".
  if (name.ends_with(".part")) name.resize(name.size() - 5);
  return name.ends_with(".deb") ||
         (name.starts_with("dado-divovu-launcher-") && name.ends_with(app_update::native_package_suffix()));
}

// Takes the exit code as text, with "null" for no recorded code. 1602 and 1618 are Windows
// Installer codes; other codes are shown as they are.
std::string reason_of(const std::string& exit) {
  if (exit == "null") return "the installer didn't finish";
  if (exit == "0") return "the installer finished but the old version is still here";
  if (exit == "1602") return "the installation was cancelled (or Windows' permission prompt was declined)";
  if (exit == "1618") return "another installation was running at the same time";
  return "the installer stopped with code " + exit;
}

// Parses plain decimal digits and gives 0 for missing, empty or other text, signs included: "1250"
// gives 1250, "12x" gives 0.
std::int64_t whole_number(const std::optional<std::string>& text) {
  // Eighteen digits reach at most 999999999999999999, which fits a 64-bit integer, so the loop
  // below can't overflow.
  if (!text || text->empty() || text->size() > 18) return 0;
  std::int64_t n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// How the installer run the last start handed over to ended; the notice when
// the update did not arrive.
std::optional<std::string> installer_outcome(const us_ns::UpdateService& us) {
  const fs::path pending = pending_marker_path(us.env);
  std::error_code ec;
  // No marker means no update was under way, so there is nothing to report.
  if (!fs::exists(pending, ec)) return std::nullopt;
  auto text = dori_core::files::read_file(pending);
  if (!text) {
    // An unreadable marker is dropped, or each later start would stumble over it again.
    clear_pending_marker(us.env);
    return std::nullopt;
  }
  const auto marker = properties::parse(*text);
  const std::string target = marker.get("to").value_or("");
  const fs::path updates = us_ns::updates_dir(us.env);
  auto exit_text = dori_core::files::read_file(updates / "installer-exit.txt");
  const std::string exit = exit_text ? std::string(dori_core::files::trim_java(*exit_text)) : "null";
  // Cleared before the outcome is judged, so one update attempt is reported once, whichever way it
  // went.
  clear_pending_marker(us.env);

  const std::string& running = us.env.launcher_version;
  // Running the target or something newer counts as arrived, whatever exit code was recorded. The
  // leftover packages have served their purpose by then and are removed from the updates folder.
  if (compare_versions(running, target) >= 0) {
    us_ns::log(us.env, "Update to " + target + " arrived (installer exit " + exit + ")");
    dori_core::files::DirEntries entries(updates);
    while (auto entry = entries.next()) {
      if (is_own_download(entry->file_name)) fs::remove(entry->path(), ec);
    }
    return std::nullopt;
  }
  const std::int64_t seconds = (dori::clock::now_millis() - whole_number(marker.get("startedAt"))) / 1000;
  us_ns::log(us.env, "Still on " + running + " after trying to update to " + target + " (installer exit " + exit +
                         ", " + std::to_string(seconds) + " s ago)");
  report_failure(us, "Update didn't arrive (still " + running + ", installer exit " + exit + ")", target,
                 std::nullopt);
  return "The update to " + target + " didn't install - " + reason_of(exit) +
         ". Try again from the bell (this time with the normal installer); the details are in " +
         us_ns::update_log_path(us.env).string() + ".";
}

}  // namespace

// A manual check differs only in that it never asks for an automatic install. Failing to reach the
// releases gives a headline, and an installer notice found before that is still returned.
Checked check(const us_ns::UpdateService& us, bool manual) {
  const std::string& running = us.env.launcher_version;
  if (us.env.dev) return Checked{"Tester build " + running + " - updates come through the Testing page", {}, {}, {}, false};
  Checked out;
  // exchange lets just the first check of this UpdateService examine the marker; later ones skip
  // it.
  if (!us.installer_outcome_examined.exchange(true)) out.installer_notice = installer_outcome(us);

  auto release = us_ns::github_releases(us);
  if (!release) {
    log::info("Update check failed: " + release.error().full());
    out.headline = "Couldn't reach GitHub - try again later";
    return out;
  }
  const auto policy = us_ns::update_policy(us);
  const auto settings = dori_core::settings::Settings::load(dori_core::files::data_dir(us.env));
  const bool installable = release->installer || release->native_package;
  const bool has_mods = !release->mod_builds.empty();
  const bool offer = (release->newer && installable) || has_mods;
  // Installing without asking needs all of these: a check the user didn't start, something to
  // offer, the setting switched on, an installed launcher, and a version not below the policy's
  // minimum. Below the minimum the update is returned as required instead.
  out.install_automatically = !manual && offer && settings.auto_update && us.installed_exe &&
                              (!policy.minimum || compare_versions(running, *policy.minimum) >= 0);
  // A newer release with neither a launcher package for this system nor mod builds has nothing to
  // install, so the headline says the launcher is up to date.
  if (release->newer) {
    out.headline = installable || has_mods ? "Version " + release->version + " is available"
                                           : "You're up to date (v" + running + ")";
  } else {
    out.headline = has_mods ? "A newer mod build is available" : "You're up to date (v" + running + ")";
  }
  if (offer) {
    if (policy.minimum && compare_versions(running, *policy.minimum) < 0) out.required_update = policy;
    // The release is moved from here, so it must not be read after this point; the headline and
    // flags above are worked out first.
    out.release = std::move(*release);
  }
  return out;
}

}  // namespace dori_system::update_flow
