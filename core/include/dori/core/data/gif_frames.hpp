#pragma once
// Animated capes as still RGBA pictures with display times: every GIF frame
// composed onto one canvas as a viewer would, the part of the cape texture
// a cape uses cut out, large textures shrunk to the scale the caller asks
// for. Any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/result.hpp"

namespace dori_core::data::gif_frames {

// 4 bytes per pixel (red, green, blue, alpha), straight alpha, rows from the
// top, each right after the one before.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const RgbaImage&) const = default;
};

struct Frame {
  RgbaImage image;
  std::uint32_t delay_ms = 0;
};

// The canvas, and any one frame's rectangle, may take at most this many
// bytes of RGBA pixels; a larger one is refused before memory is taken.
inline constexpr std::uint64_t kMemoryLimit = 50'000'000;

// While set on a thread, a decode on that thread stops after the first
// frame (for still pictures).
extern thread_local bool first_frame_only;

// The frames of a cape animation. A texture is 64 units wide (a unit is the
// canvas width / 64, at least 1 pixel); each frame is the cape's 22 x 17
// units at the top left, shrunk to 22 x `scale` pixels wide when the unit is
// larger than `scale`. A GIF delay of 0 or 1 hundredth shows for 100 ms.
// Fails with "not a GIF" (no header or screen) or "broken GIF" (a stream
// that breaks or ends before its trailer, a frame that cannot be read, one
// past the memory limit, or more frames than the composing limit allows:
// every frame is composed on the whole canvas, so the frames decoded times
// the canvas's pixels may be at most the drawing layer's animation budget,
// 2^26); all but a frame's pixel data is weighed before any frame is
// decoded. Never half a list.
dori::Result<std::vector<Frame>> decode(std::string_view gif, std::uint32_t scale);
// The same, each frame the whole canvas, shrunk to `max_width` (keeping
// its shape) when wider; for importing a picture. The screen must pass the
// import's bound, or the GIF is refused before any frame is read; at most
// the bound's count of frames are decoded (1: the first alone).
dori::Result<std::vector<Frame>> decode_for_import(std::string_view gif, const dori_canvas::codec::Bound& bound,
                                                   std::uint32_t max_width);

// Shrinks to the width (halving first, so a large texture does not alias);
// a picture not wider than `target_width` comes back as it is.
RgbaImage downscale(const RgbaImage& image, std::uint32_t target_width);
// Bilinear resampling on premultiplied pixels with 8-bit weights.
RgbaImage resize_bilinear(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace dori_core::data::gif_frames
