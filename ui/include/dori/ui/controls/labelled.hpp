#pragma once
// What the layout of a Label (also a button, check box or radio button)
// decided about its text; kept in the label's attached data and read by
// the painter.

#include <string>

#include "dori/ui/text/layout.hpp"

namespace dori_ui::controls {

struct LabelledLayout {
  std::string display_text;  // after overrun handling, one final line feed removed
  text::TextLayoutPtr text_layout;
  double text_x = 0;  // top-left corner of the text box, node-local
  double text_y = 0;
  double text_width = 0;
  double text_height = 0;
  // The area the text was fitted into; negative when a graphic and the
  // gap take more than the content box.
  double available_width = 0;
  double available_height = 0;
  bool clipped = false;  // the text is larger than the area: the painter clips it
};

}  // namespace dori_ui::controls
