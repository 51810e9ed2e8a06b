/*
 * Searches the loaded instance list for the first entry whose id is set and equal to the given
 * one, and moves it out; nullopt means no match.
 */
#include "dori/launcher/app/find_profile.hpp"

#include <algorithm>
#include <vector>

namespace dori_launcher::app {

std::optional<dori_core::instance::Instance> find_profile(const std::filesystem::path& data_root, std::string_view id) {
  std::vector<dori_core::instance::Instance> all = dori_core::instance::load_all(data_root);
  const auto found = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.id && *p.id == id; });
  if (found == all.end()) return std::nullopt;
  return std::move(*found);
}

}  // namespace dori_launcher::app
