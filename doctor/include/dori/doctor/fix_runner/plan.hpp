#pragma once
// The fix-all plan: at most one fix per issue, no two chosen actions pulling
// one target different ways, and fixes for the follow-up issues the chosen
// ones would cause, found on a simulated copy of the profile.

#include <set>
#include <string>
#include <vector>

#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor {
struct Context;
}

namespace dori_doctor::fix_runner {

struct Plan {
  // In the order chosen; no two with the same fix key, and each action
  // (the same action on the same target) in one fix only.
  std::vector<diagnosis::Fix> fixes;
  // Issues no fix could be chosen for, in the order first met; ids unique.
  std::vector<diagnosis::Issue> unsolved;
};

inline constexpr int kMostPlanPasses = 6;

// Plans for the issues (Tip issues are skipped), never choosing a fix whose
// key is in `excluded`. Changes nothing on disk.
Plan run(const Context& context, const Inventory& inventory, const std::vector<diagnosis::Issue>& issues,
         const std::set<std::string>& excluded);

// The inventory as it would be after the fixes' actions: files turned on,
// off, removed or updated (version "*", no requirements), planned installs
// added, renderer, memory and loader changed.
Inventory simulate(const Inventory& inventory, const std::vector<diagnosis::Fix>& fixes);

}  // namespace dori_doctor::fix_runner
