#pragma once
// Preparing a release without asking: the client mod builds the profiles
// use, then the next launcher build (installer-free when it can be, else the
// installer), ready for the next start.

#include <string>
#include <vector>

#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::update_flow {

// What the background work achieved, the most useful first.
enum class Background {
  LauncherReady,    // the next start runs the new build
  ModBuildsUpdated, // only client mod builds were downloaded
  Nothing,          // nothing needed, another run in progress, or it failed
};

// The release's mod builds for the Minecraft versions in `versions`, in the
// release's order.
std::vector<update_service::ModBuild> builds_for(const update_service::Release& release,
                                                 const std::vector<std::string>& versions);

// Prepares the release; one at a time per process (a second call meanwhile
// gives Nothing at once). Failures are logged and give Nothing. Blocking.
Background prepare_in_background(const update_service::UpdateService& us, const update_service::Release& release,
                                 const update_service::ProgressFn& progress);

}  // namespace dori_system::update_flow
