/*
 * Reports success for every call without doing any work.
 */
#include "dori/core/mods.hpp"

namespace dori_core::mods {

dori::Status ensure_loader_api(const Env&, const fs::path&, const launch::SupportedVersion&) { return dori::ok(); }

}  // namespace dori_core::mods
