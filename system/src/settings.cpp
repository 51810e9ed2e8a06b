#include "dori/system/settings.hpp"

#include <algorithm>

#include "dori/core/settings/settings.hpp"

namespace dori_system::settings {

dori::Status silence_checks(const std::filesystem::path& data_dir, const std::vector<std::string>& ids) {
  return dori_core::settings::Settings::modify(data_dir, [&](dori_core::settings::Settings& s) {
    for (const std::string& id : ids) {
      auto& silenced = s.silenced_checks;
      if (std::find(silenced.begin(), silenced.end(), id) == silenced.end()) silenced.push_back(id);
    }
  });
}

}  // namespace dori_system::settings
