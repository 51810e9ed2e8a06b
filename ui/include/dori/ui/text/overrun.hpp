#pragma once

#include <cstdint>

namespace dori_ui::text {

// How a text that does not fit is cut. The three word forms of the style
// sheets are one member.
enum class OverrunStyle : std::uint8_t {
  Ellipsis = 0,
  Clip = 1,
  CenterEllipsis = 2,
  LeadingEllipsis = 3,
  WordEllipsis = 4,
};

}  // namespace dori_ui::text
