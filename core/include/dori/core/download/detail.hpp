#pragma once
// Test seams of the verified downloads.

#include <string>
#include <string_view>
#include <unordered_map>

namespace dori_core::download::detail {

// The entries of a verified-files.tsv text: path -> fingerprint.
std::unordered_map<std::string, std::string> parse_verified_files(std::string_view text);

// Forgets the loaded table, so that the next cache call loads it again from
// the environment it is given. Tests only.
void forget_verified_files_for_tests();

}  // namespace dori_core::download::detail
