/*
 * Stores, reads and judges the Fabric loader version a profile is pinned to, kept as a small text
 * file in the profile's folder. Setting a pin writes or removes that file, and reading it back
 * falls back to the default version whenever the content is unusable. Both the lowest accepted pin
 * and other version checks rest on compare_loader_versions, which looks at the dotted numbers
 * only.
 */
#include "dori/core/launch/loader.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"
#include "dori/core/trusted_files.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPinFile = "fabric-loader.txt";
// A pin is one short line; anything larger is not one.
constexpr std::size_t kMaxPinBytes = 4096;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The value of one dotted part: its leading digits, 0 when none or too large.
std::int64_t part_value(std::string_view part) {
  std::int64_t value = 0;
  for (char c : part) {
    if (!is_ascii_digit(c)) break;
    const int digit = c - '0';
    // Tests before multiplying, because signed overflow is undefined behaviour. A part that does
    // not fit counts as 0.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Cuts at the first "-" or "+", so "0.16.10+build.3" gives 0, 16, 10. Empty text still gives one
// part, 0.
std::vector<std::int64_t> version_parts(std::string_view text) {
  text = text.substr(0, text.find_first_of("-+"));
  std::vector<std::int64_t> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    parts.push_back(part_value(text.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

fs::path fabric_loader_file(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / kPinFile;
}

bool has_fabric_loader_pin(const fs::path& data_dir, const std::string& profile_id) {
  auto text = trusted_files::read(instance::dir(data_dir, profile_id), kPinFile, kMaxPinBytes);
  // A file that exists but cannot be read counts as a pin; only a missing or empty one does not.
  // The content is not judged here, so true does not mean that pinned_fabric_loader will use it.
  return text ? !text->empty() : text.error().code != std::errc::no_such_file_or_directory;
}

// Compares numerically and fills the shorter version with zeros: "0.9.3" is below "0.16.0", and
// "0.16" equals "0.16.0". Since suffixes are cut off, "1.0-beta" equals "1.0", so equal does not
// mean the same text.
std::strong_ordering compare_loader_versions(std::string_view a, std::string_view b) {
  const auto pa = version_parts(a);
  const auto pb = version_parts(b);
  const std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x = i < pa.size() ? pa[i] : 0;
    const std::int64_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

dori::Status set_fabric_loader_pin(const fs::path& data_dir, const std::string& profile_id,
                                   const std::string& default_version, const std::optional<std::string>& chosen) {
  // The id becomes part of a path, so it is checked before the path is built.
  if (!instance::is_valid_id(profile_id)) return dori::Error("\"" + profile_id + "\" is not a usable profile id");
  const fs::path profile = instance::dir(data_dir, profile_id);
  // Choosing the current default removes the pin instead of storing it, so the profile follows the
  // default when that changes later.
  if (!chosen || *chosen == default_version) {
    if (auto removed = trusted_files::remove(profile, kPinFile); !removed)
      return removed.error().wrap(fabric_loader_file(data_dir, profile_id).string());
    return dori::ok();
  }
  return trusted_files::write(profile, kPinFile, *chosen);
}

}  // namespace dori_core::launch

namespace dori_core::mods {

namespace {

bool pin_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
         c == '-';
}

}  // namespace

// Requires a leading digit, a small ASCII alphabet without spaces or slashes, and at least the
// lowest pinned version. The digit check alone would let "0" through; the comparison stops
// versions that are too low.
bool usable_loader_pin(std::string_view pin) {
  if (pin.empty() || pin.front() < '0' || pin.front() > '9') return false;
  if (!std::all_of(pin.begin(), pin.end(), pin_char)) return false;
  return launch::compare_loader_versions(pin, launch::kLowestPinnedLoader) >= 0;
}

std::string pinned_fabric_loader(const std::filesystem::path& data_dir, const std::string& profile_id,
                                 const std::string& default_version) {
  if (!instance::is_valid_id(profile_id)) return default_version;
  auto text = trusted_files::read(instance::dir(data_dir, profile_id), launch::kPinFile, launch::kMaxPinBytes);
  if (!text || !dori::utf8::valid(*text)) return default_version;
  // The view points into text, so the result has to be copied into a string before this function
  // returns. Trimming comes before the check because a line break at the end of the file would
  // fail pin_char.
  const std::string_view pin = unicode_space::trim(*text);
  if (!usable_loader_pin(pin)) return default_version;
  return std::string(pin);
}

}  // namespace dori_core::mods
