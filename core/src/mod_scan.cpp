/*
 * Accepts every mod: mods_accept ignores its arguments and returns true.
 */
#include "dori/core/mod_scan.hpp"

namespace dori_core::mods {

bool mods_accept(const std::filesystem::path&, std::string_view, std::string_view) { return true; }

}  // namespace dori_core::mods
