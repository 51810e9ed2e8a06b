/*
 * Puts the Dori jars and Fabric API into a profile's mods folder. install_mod_loader_jars finds
 * the supported version on the caller's thread and gives the slow part, install_jars, to a worker.
 * Failures of either download are logged, but only Fabric API's comes back as text for a message.
 */
#include "dori/launcher/profiles/loader_jars.hpp"

#include <memory>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/system/game_jars/game_jars.hpp"

namespace dori_launcher::profiles {

std::optional<std::string> install_jars(const dori_core::Env& env,
                                        const std::shared_ptr<const dori_system::update_service::UpdateService>& updates,
                                        const std::filesystem::path& mods_dir,
                                        const dori_core::launch::SupportedVersion& row) {
  // Held until the function returns, so both installs into this folder happen under one lock.
  const dori_core::instance::ModsLock lock(mods_dir);
  dori::Status client = dori::ok();
  // Downloads only when there is an update service and no cached jar for this version. A failed
  // download skips ensure_for_profile below, yet Fabric API is still tried.
  if (updates && !dori_core::mods::find_cached_client_jar(env, row.mc_version)) {
    if (auto fetched = dori_system::game_jars::download_client_jar(*updates, row, {}, {}); !fetched) {
      client = fetched.error();
    }
  }
  if (client) client = dori_system::game_jars::ensure_for_profile(env, mods_dir, row.mc_version);
  if (!client) log_info("Couldn't install the Dori jars: " + client.error().full());
  if (auto api = dori_core::mods::ensure_loader_api(env, mods_dir, row); !api) {
    // Names the profile by the folder above the mods folder: for a path ending in "abc/mods" the
    // log says "abc".
    return support_mod_failure(mods_dir.parent_path().filename().string(), api.error());
  }
  return std::nullopt;
}

std::string support_mod_failure(const std::string& profile, const dori::Error& failure) {
  log_info("Fabric API for " + profile + " didn't download: " + failure.full());
  if (dori_system::connectivity::looks_offline(failure)) return dori_system::connectivity::kOfflineText;
  return "Fabric API couldn't be downloaded.";
}

// Returns false only when the version is not supported, and true as soon as the work is queued. A
// caller can't read true as "installed".
bool install_mod_loader_jars(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile) {
  auto row = dori_core::launch::SupportedVersion::lookup(profile.mc_version.value_or(""));
  if (!row) return false;
  const std::filesystem::path mods = dori_core::instance::mods_dir(app->env().data_dir, profile.id.value_or(""));
  widgets::background(
      ui, [env = app->env(), updates = app->update_context(), mods, row = *row] {
        return install_jars(env, updates, mods, row);
      },
      [name = profile.name.value_or("")](dori_ui::ui::Ui& u, std::optional<std::string> failure) {
        if (!failure) return;
        app::app()->show_message(u, "Couldn't install Fabric API for " + name,
                                 *failure + "\n\nIt will be installed automatically the next time you press Play.");
      });
  return true;
}

}  // namespace dori_launcher::profiles
