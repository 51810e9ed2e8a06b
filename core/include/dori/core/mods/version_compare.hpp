#pragma once
// The two version orders of the launcher: the plain order of its own jars
// and release versions, and the order of mod versions with their predicates.

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dori_core::mods {

// Splits both texts at '.', '+' and '-' (empty pieces count) and compares the
// pieces as signed 64-bit decimals, position by position; a missing position,
// and a piece that is empty, not all ASCII digits or too large, count as 0.
// So 1.21 equals 1.21.0 and 1.20-pre1 equals 1.20.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// The leading numbers of a mod version: trimmed, cut before the first '+' or
// '-', split at '.'; each piece gives its leading digits (at most 12); an
// empty piece or one without a leading digit ends the list.
std::vector<std::uint64_t> numeric_parts(std::string_view text);
// What follows the first '-' of the trimmed text cut before its first '+';
// empty when there is none.
std::string_view prerelease_part(std::string_view text);
// Numeric parts first, then pre-release identifiers; the build part never
// counts.
std::strong_ordering compare_mod_versions(std::string_view a, std::string_view b);
// Whether the version satisfies one predicate of a mod's depends / breaks
// entry (terms separated by white space, all of which must hold).
bool version_matches(std::string_view predicate, std::string_view version);

}  // namespace dori_core::mods
