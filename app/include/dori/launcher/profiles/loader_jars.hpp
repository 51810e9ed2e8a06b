#pragma once
// The jars every profile needs in its mods folder, installed in the
// background whenever a profile gets its game version: the launcher's
// client mod and the loader's support mod (Fabric API, or OSL for the old
// versions).

#include <filesystem>
#include <optional>
#include <string>

#include "dori/core/env.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/result.hpp"

namespace dori_system::update_service {
class UpdateService;
}

namespace dori_launcher::profiles {

// Starts the installation for the profile's version on a background task
// and answers true; answers false and starts nothing when the version is
// not a supported one. A loader support mod that cannot be installed is
// shown as "Couldn't install Fabric API for {name}".
bool install_mod_loader_jars(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// What a player reads when the loader's support mod could not be
// installed: "You're offline." when the failure says the network is down,
// else a sentence without addresses. The whole failure goes to the log.
std::string support_mod_failure(const std::string& profile, const dori::Error& failure);

// The task's work, under the profile's mods-folder lock: the client jar
// (downloaded into the cache first when the cache has none, when `updates`
// is given), then the support mod. A client jar failure is one INFO line
// "Couldn't install the Dori jars: {failure with its causes}"; the support
// mod's failure is the answer, as `support_mod_failure` words it. Blocking.
std::optional<std::string> install_jars(const dori_core::Env& env,
                                        const std::shared_ptr<const dori_system::update_service::UpdateService>& updates,
                                        const std::filesystem::path& mods_dir,
                                        const dori_core::launch::SupportedVersion& row);

}  // namespace dori_launcher::profiles
