#pragma once
// What the rasteriser's tests share: a frame drawn by this rasteriser, by
// the reference and by the bands' code for every processor, compared pixel
// for pixel, and drawn in bands with the counts of what it tested, shaded
// and passed over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/raster.hpp"

namespace dori_ui::scene3d::raster {

inline std::vector<std::uint32_t> draw(PreparedFrame frame) { return render_cpu(std::move(frame)).pixels; }

// What the reference rasteriser draws of the frame.
inline std::vector<std::uint32_t> draw_as_reference(const PreparedFrame& frame) {
  use_reference_for_tests(true);
  std::vector<std::uint32_t> pixels = draw(frame);
  use_reference_for_tests(false);
  return pixels;
}

// What the bands' code built for at most these instructions draws of the
// frame, also where one built for more is taken.
inline std::vector<std::uint32_t> draw_with(const PreparedFrame& frame, Instructions most) {
  use_at_most_for_tests(most);
  std::vector<std::uint32_t> pixels = draw(frame);
  use_at_most_for_tests(Instructions::kAvx512);
  return pixels;
}

// The frame drawn by this rasteriser, with each instruction set this
// processor runs, is what the reference draws, pixel for pixel.
inline void expect_as_reference(const PreparedFrame& frame, std::uint64_t width) {
  const std::vector<std::uint32_t> reference = draw_as_reference(frame);
  const struct {
    Instructions instructions;
    const char* name;
  } kinds[] = {{Instructions::kAvx512, "AVX-512"}, {Instructions::kAvx2, "AVX2"}, {Instructions::kSse2, "SSE2"}};
  for (const auto& kind : kinds) {
    if (!runs_here(kind.instructions)) continue;
    SCOPED_TRACE(kind.name);
    const std::vector<std::uint32_t> drawn = draw_with(frame, kind.instructions);
    ASSERT_EQ(drawn.size(), reference.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_EQ(drawn[i], reference[i]) << "pixel (" << i % width << ", " << i / width << ")";
    }
  }
}

// What this rasteriser draws of the frame in bands of so many rows (all in
// one by default), and how many pixels it tests and shades.
struct Counts {
  std::uint64_t tested, shaded, passed_over, one_texel;
  std::vector<std::uint32_t> pixels;
};
inline Counts pixels_counted(const PreparedFrame& frame, std::uint64_t band_rows = 0) {
  const std::size_t width = frame.pixel_width, n = width * frame.pixel_height;
  std::vector<std::uint32_t> samples(n * 4), depth(n * 4), output(n);
  RasterShared shared;
  shared.frame = &frame;
  shared.fill_argb = rgba_to_argb(frame.fill);
  const std::uint64_t rows = band_rows == 0 ? frame.pixel_height : band_rows;
  for (std::uint64_t first = 0; first < frame.pixel_height; first += rows) {
    const std::size_t at = first * width, count = std::min(rows, frame.pixel_height - first) * width;
    shared.bands.push_back({std::span(samples).subspan(at * 4, count * 4), std::span(depth).subspan(at * 4, count * 4),
                            first, std::span(output).subspan(at, count)});
  }
  rasterize(shared);
  return {shared.tested, shared.shaded, shared.passed_over, shared.one_texel, std::move(output)};
}

}  // namespace dori_ui::scene3d::raster
