#pragma once
// The system-check findings that still need the player before a start.

#include <string>
#include <vector>

#include "dori/system/system_health/system_health.hpp"

namespace dori_system::system_health {

// Copies of the level-2 findings whose check name is not silenced, in order.
std::vector<Finding> unsilenced_findings(const std::vector<Finding>& findings,
                                         const std::vector<std::string>& silenced);

}  // namespace dori_system::system_health
