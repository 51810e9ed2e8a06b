#pragma once
// Reading the X screen (Xlib kept out of the tests: its macros clash).

#include <optional>

namespace dori_ui::testing {

// The screen's colour at a point as 0xRRGGBB, or none without a display.
std::optional<unsigned long> screen_pixel(int x, int y);

}  // namespace dori_ui::testing
