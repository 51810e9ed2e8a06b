/*
 * Runs text::layout_text and copies out its width, height, ascent and line advance, letting go of
 * the layout on return.
 */
#include "layout/text_measure.hpp"

#include "dori/ui/text/layout.hpp"

namespace dori_ui::layout {

TextMetrics measure_text(const style::Style& style, std::string_view text, double wrap_width, double line_spacing) {
  const text::TextLayoutPtr laid = text::layout_text(style.font(), text, true, wrap_width, line_spacing);
  return {laid->width, laid->height, laid->ascent, laid->line_advance};
}

}  // namespace dori_ui::layout
