#pragma once
// Pictures the image tests encode themselves: animated GIFs frame by frame
// and animated lossless WebP files.

#include <cstdint>
#include <vector>

namespace dori_ui::testing {

using Bytes = std::vector<std::uint8_t>;

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height colour indices
  int delay_cs = 0;                   // hundredths of a second
  int disposal = 0;                   // 0 none, 1 keep, 2 background, 3 previous
  int transparent = -1;               // an index, or -1 for none
};

// A GIF of a 4-colour palette of 0xRRGGBB; `frame_ends`, when given,
// receives the byte offset at which each frame's data ends.
Bytes encode_gif(int screen_width, int screen_height, const std::vector<std::uint32_t>& palette,
                 const std::vector<GifFrame>& frames, std::vector<std::size_t>* frame_ends = nullptr);

// A lossless animated WebP of frames of 0xAARRGGBB words, 100 ms each.
Bytes encode_animated_webp(int width, int height, const std::vector<std::vector<std::uint32_t>>& frames);

}  // namespace dori_ui::testing
