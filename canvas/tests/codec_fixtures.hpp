#pragma once
// Pictures the tests encode themselves, and golden-image comparison.
//
// Golden files live in canvas/tests/golden/. Run the tests with
// DORI_UPDATE_GOLDEN=1 to write them anew from the current output.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dori/canvas/gfx/image.hpp"

namespace dori_canvas::testing {

using Bytes = std::vector<std::uint8_t>;

enum class PngKind { Rgba8, Rgb8, Gray8, Palette, Rgba16 };

// Each takes width * height straight-alpha 0xAARRGGBB words.
Bytes encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb,
                 PngKind kind = PngKind::Rgba8, bool interlaced = false);
Bytes encode_jpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb, int quality,
                  bool gray = false);
Bytes encode_webp_lossless(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb);
// Colour indices with a palette of 0xRRGGBB; `transparent` < 0 for none.
Bytes encode_gif(int screen_width, int screen_height, int left, int top, int width, int height,
                 const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                 int transparent, bool interlaced);

// Every channel of every premultiplied pixel within `tolerance` of the
// golden file's.
::testing::AssertionResult matches_golden(const gfx::Image& image, const std::string& name, int tolerance);

}  // namespace dori_canvas::testing
