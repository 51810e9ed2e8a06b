#pragma once
// The one place where layout asks how large a text is.

#include <string_view>

#include "dori/ui/style/style.hpp"

namespace dori_ui::layout {

struct TextMetrics {
  double width = 0;
  double height = 0;
  double ascent = 0;        // the first line's baseline below the top
  double line_advance = 0;  // from one line's top to the next, without spacing
};

// The text laid out in the style's font with snapped line metrics; wraps
// at wrap_width when it is above 0.
TextMetrics measure_text(const style::Style& style, std::string_view text, double wrap_width, double line_spacing);

}  // namespace dori_ui::layout
