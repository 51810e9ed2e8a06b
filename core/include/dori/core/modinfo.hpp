#pragma once
// What a mod jar says about itself, and the lenient JSON reading of
// hand-written metadata files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_core::modinfo {

struct ModInfo {
  // The jar file; for a nested jar, the outer jar that holds it.
  std::filesystem::path path;
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::vector<std::string> provides;
  std::vector<ModInfo> nested;

  // The name for messages: `name` unless blank, else `id`, else the jar's
  // file name.
  std::string display_name() const;
  // `id`, the provided ids, then the nested jars' ids (recursively), each
  // once in first-seen order.
  std::vector<std::string> all_ids() const;
};

// Parses JSON after dropping one leading byte-order mark; when that fails,
// drops comments and trailing commas, escapes raw control characters inside
// strings and parses once more. Nothing when both parses fail.
std::optional<Json> parse_json_lenient(std::string_view text);

// A string as it is, true/false as words, a number as its JSON text;
// nothing for null, arrays and objects.
std::optional<std::string> value_to_text(const Json& value);

}  // namespace dori_core::modinfo
