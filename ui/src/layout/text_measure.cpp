#include "layout/text_measure.hpp"

namespace dori_ui::layout {

// No text layout is linked into the toolkit yet: every text measures empty.
TextMetrics measure_text(const style::Style& /*style*/, std::string_view /*text*/, double /*wrap_width*/,
                         double /*line_spacing*/) {
  return {};
}

}  // namespace dori_ui::layout
