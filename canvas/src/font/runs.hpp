#pragma once
// Font::runs into a vector the caller keeps, so drawing a text reuses its
// memory from call to call.

#include <string_view>
#include <vector>

#include "dori/canvas/font/font.hpp"

namespace dori_canvas::font::detail {

// The runs of `utf8` in `font` into `out` (cleared first).
void runs_into(const Font& font, std::string_view utf8, std::vector<Run>& out);

}  // namespace dori_canvas::font::detail
