#pragma once
// What a player reads is a sentence: no error code, address, resolver word
// or path of the launcher's own files.

#include <optional>
#include <string_view>

namespace dori::testsupport {

// The first internal word the shown text holds ("_", "://", "unresolved",
// "config/", "HTTP "); none for a player's sentence.
inline std::optional<std::string_view> internal_word(std::string_view shown) {
  for (const std::string_view word : {"_", "://", "unresolved", "config/", "HTTP "}) {
    if (shown.find(word) != std::string_view::npos) return word;
  }
  return std::nullopt;
}

}  // namespace dori::testsupport
