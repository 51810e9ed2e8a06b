/*
 * Provides the profile tidying step as a no-op that ignores its arguments and reports success.
 */
#include "dori/core/performance_mods.hpp"

namespace dori_core::mods {

dori::Status tidy_profile_mods(const Env&, const std::string&, const std::filesystem::path&,
                               const launch::SupportedVersion&) {
  return dori::ok();
}

}  // namespace dori_core::mods
