/*
 * Keeps the fixed table of supported Minecraft versions and answers questions about a version
 * string. The lookup needs an exact match and returns a copy of the row, or an error that names
 * the version. The ordering test parses the leading numbers itself and does not consult the table,
 * so it also answers for versions without a row.
 */
#include "dori/core/launch/supported_versions.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace dori_core::launch {

const std::vector<SupportedVersion>& SupportedVersion::all() {
  static const std::vector<SupportedVersion> rows = {
      {"1.8.9", "0.20.1", "0.23.1", 0, true},
      {"1.9.4", "0.20.1", "0.23.1", 1, true},
      {"1.21.1", "0.19.5", "0.116.17+1.21.1", 2, false},
      {"1.21.4", "0.19.5", "0.119.4+1.21.4", 3, false},
      {"1.21.10", "0.19.5", "0.138.4+1.21.10", 4, false},
      {"1.21.11", "0.19.5", "0.141.6+1.21.11", 5, false},
      {"26.1", "0.19.5", "0.145.1+26.1", 6, false},
      {"26.2", "0.19.5", "0.161.0+26.2", 7, false},
      {"26.3", "0.19.5", "0.165.2+26.3", 8, false},
  };
  return rows;
}

dori::Result<SupportedVersion> SupportedVersion::lookup(std::string_view version) {
  const auto& rows = all();
  auto it = std::find_if(rows.begin(), rows.end(), [&](const SupportedVersion& row) { return row.mc_version == version; });
  if (it == rows.end()) return dori::Error("Unsupported Minecraft version: " + std::string(version));
  return *it;
}

namespace {

// An unsigned 32-bit decimal with an optional leading "+"; the whole text.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first non-digit, so the end check turns down text such as 2rc; a
  // number over 32 bits sets ec.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// Only the first two numbers count: 26.2-rc gives 26 and 2 and passes, 1.21.11 gives 1 and 21 and
// fails.
bool is_version_26_2_or_later(std::string_view version) {
  const std::size_t sep = version.find_first_of(".-");
  const auto first = parse_u32(version.substr(0, sep));
  if (!first) return false;
  if (sep == std::string_view::npos) return *first > 26;
  std::string_view rest = version.substr(sep + 1);
  const auto second = parse_u32(rest.substr(0, rest.find_first_of(".-")));
  if (!second) return false;
  return *first > 26 || (*first == 26 && *second >= 2);
}

}  // namespace dori_core::launch
