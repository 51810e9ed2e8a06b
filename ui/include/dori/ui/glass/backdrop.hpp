#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dori_ui::glass::backdrop {

// A box blur of 19 pixels along every line of 0xAARRGGBB pixels, written
// opaque into `dst` (the same layout as `src`). Lines start `line_step`
// pixels apart and neighbours on a line are `pixel_step` apart; positions
// outside a line count as its first or last pixel. Does nothing when a
// line is empty or the buffers are too small for the layout.
void box_blur_pass(std::span<const std::uint32_t> src, std::span<std::uint32_t> dst, std::size_t lines,
                   std::size_t length, std::size_t line_step, std::size_t pixel_step);

}  // namespace dori_ui::glass::backdrop
