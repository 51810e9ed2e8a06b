#pragma once
// The update check: is there anything to update, and what is the user told.
// The first check of a process also finds out whether the update the last
// run handed to an installer arrived.

#include <optional>
#include <string>

#include "dori/system/update_service/update_service.hpp"

namespace dori_system::update_flow {

struct Checked {
  std::string headline;
  // About an update that did not install; at most once per process.
  std::optional<std::string> installer_notice;
  // Present when it is newer and has an installer or an installer-free
  // package, or when it has client mod builds.
  std::optional<update_service::Release> release;
  // Present when the policy's minimum is above the running version and a
  // release is offered.
  std::optional<update_service::UpdatePolicy> required_update;
  bool install_automatically = false;
};

// Never fails; blocks on the network. `manual` for the Settings page's check.
Checked check(const update_service::UpdateService& us, bool manual);

}  // namespace dori_system::update_flow
