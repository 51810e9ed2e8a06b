#pragma once
// The client mod builds of a release, and the repair: the downloaded builds
// cleared, every profile that is not running reset, the builds fetched
// again and, when asked, the launcher installed again.

#include <optional>
#include <string>

#include "dori/result.hpp"
#include "dori/system/update_flow/apply.hpp"

namespace dori_system::update_flow {

// Downloads the release's client mod builds into the jar cache and records
// them; the first failure is returned, the builds before it stay.
dori::Status update_mod_jars(const update_service::UpdateService& us, const update_service::Release& release,
                             const TextFn& status, const update_service::ProgressFn& progress);

struct Repaired {
  // A launcher installer or the restart after an update started: the
  // launcher should let itself be closed.
  bool installer_started = false;
};

dori::Result<Repaired> repair(const update_service::UpdateService& us, bool launcher_too, const TextFn& status,
                              const update_service::ProgressFn& progress);

// This system's installer of a release version, from GitHub's release of
// that tag or the Dori server's copy of the list.
dori::Result<std::optional<update_service::Asset>> repair_installer(const update_service::UpdateService& us,
                                                                   const std::string& version);

}  // namespace dori_system::update_flow
