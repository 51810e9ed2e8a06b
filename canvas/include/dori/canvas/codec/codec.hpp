#pragma once
// Decoding PNG, JPEG, GIF (first frame) and WebP (still) pictures, and
// encoding PNG and animated GIF. Colour values are taken as stored: no
// gamma or colour-profile transform.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/image.hpp"
#include "dori/result.hpp"

namespace dori_canvas::codec {

// The last fence: larger pictures are refused before any pixel memory is
// taken, whatever a use allows.
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

// What one use of a picture takes: its largest width and height, for an
// animation its most frames, and its most pixels. Every decode is given the
// bound of its use; a picture whose header passes it is refused before any
// pixel is decoded.
struct Bound {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frames = 1;
  std::uint64_t pixels = kMaxPixels;
  // Whether a picture of that size fits the bound and the fence.
  bool admits(std::uint64_t w, std::uint64_t h) const {
    return w > 0 && h > 0 && w <= width && h <= height && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels &&
           w * h <= pixels;
  }
  friend bool operator==(const Bound&, const Bound&) = default;
};
// For the pictures the program carries or makes itself (its embedded
// pictures, what it encoded, the tests' own): only the fence (sides, pixels
// and an animation's pixel budget), and the only bound a decode on the UI
// thread may have. Any other bound is a picture from outside, whose decode
// is noted as blocking work (dori/guards.hpp).
inline constexpr Bound kOwnPicture{kMaxSide, kMaxSide, std::numeric_limits<std::uint32_t>::max()};

enum class Format { Unknown, Png, Jpeg, Gif, Webp };

// The format named by the first bytes.
Format sniff(std::span<const std::uint8_t> bytes);

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The picture size its header declares (a GIF's logical screen, a WebP's
// canvas, a JPEG's first frame), read without decoding; nothing when the
// header cannot be read.
std::optional<Size> declared_size(std::span<const std::uint8_t> bytes);
// Whether the header declares a size that passes the bound (a header that
// cannot be read passes: the decoder refuses it).
bool declared_past(std::span<const std::uint8_t> bytes, const Bound& bound);

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // width * height words 0xAARRGGBB, straight alpha, rows from the top.
  std::vector<std::uint32_t> argb;
};

// Decodes a still picture; an animated GIF or WebP gives its first frame.
// A picture wider or higher than the bound is refused by its header.
dori::Result<Pixels> decode(std::span<const std::uint8_t> bytes, const Bound& bound);
// The same picture premultiplied, ready to draw.
dori::Result<gfx::Image> decode_image(std::span<const std::uint8_t> bytes, const Bound& bound);

// The frames of a GIF, each composed over the ones before it as their
// disposal methods say, with the delays the file gives (in milliseconds).
// A frame whose data ends early is kept as far as it came; a later frame
// that fails ends the animation. A screen past the bound is refused by the
// header; frames stop at the bound's frame count, and where the frames so
// far, the picture being drawn and a copy to restore would pass
// kMaxAnimationPixels, weighed before any pixel memory is taken; a first
// frame past it is refused.
inline constexpr std::uint64_t kMaxAnimationPixels = kMaxPixels;
struct AnimationFrame {
  Pixels pixels;
  std::uint32_t delay_ms = 0;
};
struct Animation {
  std::vector<AnimationFrame> frames;
  int frame_count = 0;  // image records met, the decoded ones and the failed one
};
dori::Result<Animation> decode_gif_animation(std::span<const std::uint8_t> bytes, const Bound& bound);

// What reading a GIF's frames may take: one frame's rectangle, and the
// canvas the frames are drawn on, at 4 bytes a pixel.
inline constexpr std::uint64_t kGifMemoryLimit = 50'000'000;
struct GifInfo {
  Size screen;  // the logical screen as the header gives it
  std::uint32_t frames = 0;
};
// The logical screen and the number of frames, every frame decoded (onto
// one canvas, not composed) so that a file whose pixel data is broken is
// refused; a frame or a canvas past `memory_limit` bytes is refused before
// its memory is taken.
dori::Result<GifInfo> gif_info(std::span<const std::uint8_t> bytes, std::uint64_t memory_limit = kGifMemoryLimit);

// An animated GIF that repeats for ever, one frame after the other: each
// frame is width * height 0xAARRGGBB words whose alpha is not read (every
// frame is opaque, no transparent index is written), reduced to at most 256
// colours of its own by median cut, shown for `delay_cs` hundredths of a
// second. Frames are written as they are added.
class GifEncoder {
 public:
  GifEncoder(std::uint32_t width, std::uint32_t height);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;
  // A frame of another size than the encoder's is refused.
  dori::Status add(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> argb,
                   std::uint32_t delay_cs);
  dori::Result<std::vector<std::uint8_t>> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
struct GifFrame {
  std::span<const std::uint32_t> argb;
  std::uint32_t delay_cs = 0;
};
// The same for frames at hand, all width x height.
dori::Result<std::vector<std::uint8_t>> encode_gif(std::uint32_t width, std::uint32_t height,
                                                  std::span<const GifFrame> frames);

// A PNG file of width * height 0xAARRGGBB words (straight alpha): 8-bit
// RGBA, every row filter tried, zlib level 6, no text chunks.
dori::Result<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint32_t> argb);
// The same for a premultiplied image.
dori::Result<std::vector<std::uint8_t>> encode_png(const gfx::Image& image);

// A baseline JPEG file of width * height 0xAARRGGBB words, alpha dropped,
// without chroma subsampling; `gray` keeps the green channel alone.
dori::Result<std::vector<std::uint8_t>> encode_jpeg(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint32_t> argb, int quality,
                                                   bool gray = false);
// The same for an opaque image.
dori::Result<std::vector<std::uint8_t>> encode_jpeg(const gfx::Image& image, int quality);

}  // namespace dori_canvas::codec
