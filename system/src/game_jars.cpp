/*
 * Locates the game jar cache and reads which release assets its cache.properties records. A
 * missing, unreadable or non-UTF-8 file counts as an empty record, not as an error.
 */
#include "dori/system/game_jars.hpp"

#include <algorithm>
#include <string_view>

#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/system/properties.hpp"
#include "dori/utf8.hpp"

namespace dori_system::game_jars {
namespace {

// Text made up of nothing but white space gives an empty view. The result points into the
// argument's text, so it mustn't outlive it.
std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::filesystem::path cache_dir(const dori_core::Env& env) {
  return dori_core::files::data_dir(env) / "updates" / "gamejars";
}

std::vector<std::string> read_cache_properties(const dori_core::Env& env) {
  std::vector<std::string> names;
  auto bytes = dori_core::files::read_file(cache_dir(env) / "cache.properties");
  if (!bytes.ok() || !dori::utf8::valid(*bytes)) return names;
  const std::string assets = properties::parse(*bytes).get("assets").value_or("");
  std::string_view rest = assets;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = trim(rest.substr(0, comma));
    // Blank items and repeats are dropped and first-seen order is kept: "a, b,,a" gives a and b.
    if (!item.empty() && std::find(names.begin(), names.end(), item) == names.end()) names.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace dori_system::game_jars
