#pragma once
// Carrying out one fix action on a profile.

#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/action.hpp"
#include "dori/result.hpp"

namespace dori_doctor {
struct Context;
}

namespace dori_doctor::fix_runner {

// Applies the action to the profile's folder (instances/{id}); Memory also
// changes `profile`. Fails with one text for the player.
dori::Status apply(const Context& context, dori_core::instance::Instance& profile, const Action& action);

// The build equal to `wanted`, else the lowest build at or above it (the
// earliest of equal ones); nothing when every build is below it.
std::optional<std::string> resolve_loader_version(const std::vector<std::string>& builds, const std::string& wanted);

}  // namespace dori_doctor::fix_runner
