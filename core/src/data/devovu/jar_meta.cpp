#include "dori/core/data/devovu/jar_meta.hpp"

#include <algorithm>

#include "dori/core/gson.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/regex.hpp"

namespace dori_core::data::devovu {

namespace {

const dori::regex::Pattern& comparison_signs() {
  static const dori::regex::Pattern pattern("^[~^>=<]+");
  return pattern;
}

const dori::regex::Pattern& token_breaks() {
  static const dori::regex::Pattern pattern("[,\\t\\n\\x0B\\f\\r ]+");
  return pattern;
}

std::optional<Json> metadata(const std::filesystem::path& jar) {
  auto value = modinfo::read_fabric_mod_value(jar);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// The text with `what` erased until none is left, even where an erasure
// joins one anew ("..xx" loses both ".x"), in one pass: each character is
// kept, and a kept tail equal to `what` is dropped at once. `what` overlaps
// no copy of itself, so any order of erasures leaves this same text.
void erase_all(std::string& text, std::string_view what) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[kept++] = text[i];
    if (kept >= what.size() && std::string_view(text).substr(kept - what.size(), what.size()) == what) {
      kept -= what.size();
    }
  }
  text.resize(kept);
}

bool token_admits(std::string_view token, std::string_view version) {
  std::string base(token);
  if (const auto signs = comparison_signs().find(base)) base.erase(0, signs->end());
  erase_all(base, ".x");
  if (base.empty()) return false;
  if (base == version) return true;
  if (version.size() > base.size() && version.starts_with(base) && version[base.size()] == '.') return true;
  return token.starts_with('~') && std::string_view(base).starts_with(version);
}

}  // namespace

std::optional<std::string> fabric_mod_id(const std::filesystem::path& jar) {
  const auto value = metadata(jar);
  if (!value) return std::nullopt;
  const auto id = value->find("id");
  if (id == value->end()) return std::nullopt;
  return modinfo::value_to_text(*id);
}

bool supports_game_version(const std::filesystem::path& jar, std::string_view version) {
  const auto value = metadata(jar);
  if (!value) return true;
  const auto depends = value->find("depends");
  if (depends == value->end() || !depends->is_object()) return true;
  const auto minecraft = depends->find("minecraft");
  if (minecraft == depends->end()) return true;
  std::string text = gson::to_json_string(*minecraft);
  std::erase_if(text, [](char c) { return c == '"' || c == '[' || c == ']'; });
  if (text.find('*') != std::string::npos) return true;
  std::size_t start = 0;
  for (;;) {
    const auto gap = token_breaks().find(text, start);
    const std::size_t end = gap ? gap->begin() : text.size();
    if (end > start && token_admits(std::string_view(text).substr(start, end - start), version)) return true;
    if (!gap) return false;
    start = gap->end();
  }
}

}  // namespace dori_core::data::devovu
