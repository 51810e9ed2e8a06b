#pragma once
// Golden images: small PNGs under tests/golden/, compared with a per-channel
// tolerance. Run the tests with DORI_UPDATE_GOLDEN=1 to rewrite them.

#include <gtest/gtest.h>

#include <string>

#include "codec_fixtures.hpp"
#include "dori/canvas/gfx/image.hpp"

namespace dori_canvas::testing {

// Compares with (or, with DORI_UPDATE_GOLDEN=1, writes) golden/{name}.png.
inline void expect_golden(const gfx::Image& image, const std::string& name, int tolerance = 4) {
  ASSERT_TRUE(image);
  EXPECT_TRUE(matches_golden(image, name, tolerance));
}

// The straight-alpha 0xAARRGGBB word at (x, y).
inline std::uint32_t pixel_at(const gfx::Image& image, int x, int y) {
  std::uint32_t p = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(image.pixels()) +
                                                           y * image.stride())[x];
  gfx::unpremultiply(&p, 1);
  return p;
}

}  // namespace dori_canvas::testing
