#pragma once
// The system's fonts of characters asked ahead, off the UI thread.

#include <cstddef>
#include <string_view>

#include "dori/canvas/font/font.hpp"

namespace dori_canvas::font {

// Asks the system, on the calling thread (one that may wait), which fonts
// of the style have the text's characters beyond ASCII, so that matching
// them later on any thread finds the answers remembered.
void look_up_characters(std::string_view text, Style style);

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
