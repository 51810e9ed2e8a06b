#include "dori/system/system_health/check_selection.hpp"

#include <algorithm>

namespace dori_system::system_health {

std::vector<Finding> unsilenced_findings(const std::vector<Finding>& findings,
                                         const std::vector<std::string>& silenced) {
  std::vector<Finding> out;
  for (const Finding& finding : findings) {
    if (finding.level == 2 && std::find(silenced.begin(), silenced.end(), finding.title) == silenced.end())
      out.push_back(finding);
  }
  return out;
}

}  // namespace dori_system::system_health
