#pragma once
// The system's fonts of characters asked ahead, off the UI thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dori/canvas/font/font.hpp"

namespace dori_canvas::font {

// Asks the system, on the calling thread (one that may wait), which fonts
// of the style have the text's characters beyond ASCII, so that matching
// them later on any thread finds the answers remembered.
void look_up_characters(std::string_view text, Style style);

// A font file of the system: its path and the face's index in it.
struct FontFile {
  std::string path;
  int index = 0;
};

// The system's font of the style that has the character, none when it has
// none: asked on the calling thread (one that may wait) and remembered as
// look_up_characters remembers it.
std::optional<FontFile> look_up_character(char32_t character, Style style);
// That answer when it is remembered, without asking the system: none when
// the character and style were not asked yet. Any thread.
std::optional<std::optional<FontFile>> remembered_character(char32_t character, Style style);
// Whether every character of the text beyond ASCII has its answer
// remembered: the UI thread draws one without it missing (Font's fallback
// runs use the regular style).
bool characters_known(std::string_view text, Style style);
// The typeface of an answer, opened on the calling thread without asking
// the system: the system's font when it has the character, else the face
// the launcher ships when that has it; none when neither has it.
std::optional<Typeface> open_character_font(const std::optional<FontFile>& file, char32_t character, Style style);

// Reads the system's font configuration and its caches on the calling
// thread (one that may wait): fontconfig does it at its first match, which
// would otherwise be a page's frame on the UI thread. The interface's system
// family is matched there too, so a thread resolving it later finds the
// answer remembered.
void warm_system_fonts();

// How many character matches and family matches the process has asked the
// system for so far (answers remembered not counted).
std::size_t character_matches();
std::size_t family_matches();

}  // namespace dori_canvas::font
