#pragma once
// The plain version order of the launcher's own jars and release versions.

#include <compare>
#include <string_view>

namespace dori_core::mods {

// Splits both texts at '.', '+' and '-' (empty pieces count) and compares the
// pieces as signed 64-bit decimals, position by position; a missing position,
// and a piece that is empty, not all ASCII digits or too large, count as 0.
// So 1.21 equals 1.21.0 and 1.20-pre1 equals 1.20.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

}  // namespace dori_core::mods
