#pragma once
// SHA-256 pins of sample lists, kept one "key digest" a line under the
// world's golden folder; DORI_UPDATE_GOLDEN=1 writes the file anew.

#include <map>
#include <string>
#include <vector>

namespace dori_world::testing {

// The digest of the samples' bits, each float little-endian.
std::string samples_sha256(const std::vector<float>& samples);
// Compares `got` with the pins of `file`, or writes them when updating.
void expect_pins(const std::map<std::string, std::string>& got, const std::string& file);

}  // namespace dori_world::testing
