#pragma once
// Decoding PNG, JPEG, GIF (first frame) and WebP (still) pictures. Colour
// values are taken as stored: no gamma or colour-profile transform.

#include <cstdint>
#include <span>
#include <vector>

#include "dori/canvas/gfx/image.hpp"
#include "dori/result.hpp"

namespace dori_canvas::codec {

// Larger pictures are refused before any pixel memory is taken.
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

enum class Format { Unknown, Png, Jpeg, Gif, Webp };

// The format named by the first bytes.
Format sniff(std::span<const std::uint8_t> bytes);

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // width * height words 0xAARRGGBB, straight alpha, rows from the top.
  std::vector<std::uint32_t> argb;
};

dori::Result<Pixels> decode(std::span<const std::uint8_t> bytes);
// The same picture premultiplied, ready to draw.
dori::Result<gfx::Image> decode_image(std::span<const std::uint8_t> bytes);

}  // namespace dori_canvas::codec
