#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dori_ui::ui {

// On: appends the name unless present. Off: removes every equal entry.
// Whether the list changed.
inline bool switch_name(std::vector<std::string>& names, std::string_view name, bool on) {
  if (!on) return std::erase(names, name) > 0;
  if (std::find(names.begin(), names.end(), name) != names.end()) return false;
  names.emplace_back(name);
  return true;
}

}  // namespace dori_ui::ui
