#pragma once
// The Minecraft versions the launcher can start, each with its default
// Fabric Loader, the loader API mod it installs and whether it is one of the
// old versions served by Ornithe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::launch {

struct SupportedVersion {
  std::string mc_version;
  std::string loader_version;  // used when the profile pins none
  std::string api_version;     // the loader API mod installed with it
  std::uint64_t index = 0;     // position in the table, from 0
  bool legacy = false;         // Ornithe metadata, loader profile and libraries

  // Every row, oldest first; the last row is the newest version.
  static const std::vector<SupportedVersion>& all();
  // The row whose `mc_version` is exactly `version` (no trimming, case
  // sensitive), or "Unsupported Minecraft version: {version}".
  static dori::Result<SupportedVersion> lookup(std::string_view version);
};

// True when the first number is above 26, or is 26 with a second number of
// 2 or more. Numbers end at "." or "-" and are unsigned 32-bit decimals with
// an optional "+"; anything unparsable is false.
bool is_version_26_2_or_later(std::string_view version);

}  // namespace dori_core::launch
