#pragma once
// The system's font files through fontconfig.

#include <optional>
#include <string>
#include <string_view>

#include "dori/canvas/font/look_up.hpp"

namespace dori_canvas::font::detail {

// The file of that family and weight. fontconfig always answers with some
// font, so the answer counts only when its family is the one asked for, or
// when the name is a generic one ("sans-serif", "monospace", ...). Answers
// are remembered for the process (misses too), as those of characters are.
std::optional<FontFile> system_family(const std::string& family, int weight, bool italic = false);
// A file of that weight, upright, that has the character. Answers are
// remembered for the process (misses too), so that a character met again on
// any thread costs no fontconfig match. Asking the system on the UI thread
// is reported as a blocking call.
std::optional<FontFile> system_font_for(char32_t character, int weight = 400);
// The remembered answer of system_font_for, never asking the system: none
// when the character and weight were not asked yet.
std::optional<std::optional<FontFile>> remembered_font_for(char32_t character, int weight);

}  // namespace dori_canvas::font::detail
