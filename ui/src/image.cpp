/*
 * Turns encoded bytes or raw pixels into an Image, which holds shared, constant frames and an id.
 * decode looks at the leading bytes: bitmaps go through SDL, GIFs are first tried as animations,
 * and the rest goes to the codec as a still. These routes, like the raw pixel constructors, end in
 * from_frames, which sets the size and the id. Failures come back as an empty optional, without a
 * reason.
 */
#include "dori/ui/image.hpp"

#include <SDL.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_ui::image {

namespace {

namespace codec = dori_canvas::codec;

// Relaxed order is enough, since the counter has to give distinct numbers and guards no other
// data. Ids start at 1.
std::atomic<std::uint64_t> next_id{1};

// Frames shorter than this are shown this long.
constexpr std::uint32_t kShortestFrameMs = 20;

// An empty result means "not shown as an animation", not "unreadable": decode then tries the same
// bytes as a still. That covers a bound below two frames, a GIF of one frame and a failed decode.
std::optional<Image> animation(std::span<const std::uint8_t> bytes, const Bound& bound) {
  if (bound.frames < 2 || bytes.size() < 4 || std::memcmp(bytes.data(), "GIF8", 4) != 0) return std::nullopt;
  auto decoded = codec::decode_gif_animation(bytes, bound);
  if (!decoded || decoded->frame_count <= 1) return std::nullopt;
  std::vector<Frame> frames;
  frames.reserve(decoded->frames.size());
  for (codec::AnimationFrame& f : decoded->frames) {
    dori_canvas::gfx::Image raster = dori_canvas::image::to_gfx_image(f.pixels.width, f.pixels.height, f.pixels.argb);
    std::vector<std::uint32_t>().swap(f.pixels.argb);  // each decoded frame freed once drawn
    // One frame that cannot be turned into a raster gives up the whole animation, so no frame goes
    // missing from the middle.
    if (!raster) return std::nullopt;
    frames.push_back(Frame{std::move(raster), std::max(f.delay_ms, kShortestFrameMs)});
  }
  return Image::from_frames(std::move(frames));
}

// The width and height a Windows bitmap's header gives (a negative height is
// a top-down picture); nothing for a header too short to tell.
std::optional<codec::Size> bmp_size(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 4) return std::nullopt;
  // Built byte by byte, low byte first, so neither the alignment of the data nor the byte order of
  // the machine matters.
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  const auto i32 = [&](std::size_t at) {
    // The bytes F0 FF FF FF become 0xFFFFFFF0 and so -16, a top-down height.
    return static_cast<std::int32_t>(u16(at) | u16(at + 2) << 16);
  };
  const std::uint32_t info = static_cast<std::uint32_t>(i32(kFileHeader));
  if (info == 12) {  // the old core header: 16-bit sides
    if (bytes.size() < kFileHeader + 8) return std::nullopt;
    return codec::Size{u16(kFileHeader + 4), u16(kFileHeader + 6)};
  }
  // Width sits at byte 18 and height at byte 22, four bytes each, so 26 bytes are needed.
  if (bytes.size() < kFileHeader + 12) return std::nullopt;
  // Held in 64 bits because the absolute value of the lowest 32-bit number, 2147483648, does not
  // fit in an int32_t.
  const std::int64_t width = i32(kFileHeader + 4);
  const std::int64_t height = i32(kFileHeader + 8);
  return codec::Size{static_cast<std::uint32_t>(std::min<std::int64_t>(std::abs(width), UINT32_MAX)),
                     static_cast<std::uint32_t>(std::min<std::int64_t>(std::abs(height), UINT32_MAX))};
}

// A Windows bitmap read by SDL's own loader, after its header passed the
// bound; the surface is turned into 0xAARRGGBB words.
std::optional<Image> decode_bmp(std::span<const std::uint8_t> bytes, const Bound& bound) {
  const std::optional<codec::Size> size = bmp_size(bytes);
  // Checked on the header alone, so a picture beyond the bound is refused before SDL allocates its
  // surface.
  if (!size || !bound.admits(size->width, size->height)) return std::nullopt;
  // SDL takes the length as an int, hence the cap at INT32_MAX.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)));
  if (!stream) return std::nullopt;
  // The 1 makes SDL close the stream, also when loading fails, so it must not be closed here
  // again.
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(SDL_LoadBMP_RW(stream, 1), SDL_FreeSurface);
  if (!loaded) return std::nullopt;
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> argb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  // The bound is applied again to the size SDL really produced, before the pixel vector is
  // allocated from it.
  if (!argb || argb->w <= 0 || argb->h <= 0 || !bound.admits(static_cast<std::uint64_t>(argb->w),
                                                             static_cast<std::uint64_t>(argb->h))) {
    return std::nullopt;
  }
  const auto width = static_cast<std::size_t>(argb->w);
  std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(argb->h));
  const auto* rows = static_cast<const std::uint8_t*>(argb->pixels);
  // Copied row by row because a surface's pitch may be larger than width * 4; one copy of the
  // whole block would carry the padding into the picture.
  for (int y = 0; y < argb->h; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, rows + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                width * sizeof(std::uint32_t));
  }
  return Image::from_argb(static_cast<std::uint32_t>(argb->w), static_cast<std::uint32_t>(argb->h), pixels);
}

}  // namespace

// The first frame gives the size of the whole image. With no frames, or an empty first raster, the
// size keeps its default, but the image still gets an id.
Image Image::from_frames(std::vector<Frame> frames) {
  Image image;
  if (!frames.empty() && frames.front().image) {
    image.width_ = frames.front().image.width();
    image.height_ = frames.front().image.height();
  }
  image.frames_ = std::make_shared<const std::vector<Frame>>(std::move(frames));
  image.id_ = next_id.fetch_add(1, std::memory_order_relaxed);
  return image;
}

Image Image::from_raster(dori_canvas::gfx::Image raster) {
  std::vector<Frame> frames;
  // A still has a delay of 0; the 20 ms minimum is applied in animation.
  frames.push_back(Frame{std::move(raster), 0});
  return from_frames(std::move(frames));
}

std::optional<Image> Image::from_argb(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> pixels) {
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32. Too few pixels are refused, while
  // extra ones are left out by first(count).
  const std::uint64_t count = std::uint64_t{width} * height;
  if (count == 0 || pixels.size() < count) return std::nullopt;
  dori_canvas::gfx::Image raster = dori_canvas::image::to_gfx_image(width, height, pixels.first(count));
  if (!raster) return std::nullopt;
  return from_raster(std::move(raster));
}

std::optional<Image> Image::from_rgba(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bytes) {
  const std::uint64_t count = std::uint64_t{width} * height;
  // The length must match exactly, unlike in from_argb. A zero side with no bytes passes here and
  // is refused there.
  if (bytes.size() != count * 4) return std::nullopt;
  std::vector<std::uint32_t> argb(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + 4 * i;
    // The bytes 11 22 33 FF become 0xFF112233. Widening to 32 bits before the shift keeps a high
    // alpha out of the sign bit of an int.
    argb[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  return from_argb(width, height, argb);
}

// Sums the rasters of all frames by stride, so row padding counts too. An image without frames
// gives 0.
std::uint64_t Image::bytes() const {
  std::uint64_t total = 0;
  if (!frames_) return total;
  for (const Frame& frame : *frames_) {
    if (!frame.image) continue;
    total += static_cast<std::uint64_t>(frame.image.stride()) * static_cast<std::uint64_t>(frame.image.height());
  }
  return total;
}

std::vector<std::uint32_t> Image::to_argb() const {
  if (!frames_ || frames_->empty() || !frames_->front().image) return {};
  const dori_canvas::gfx::Image& raster = frames_->front().image;
  const auto width = static_cast<std::size_t>(raster.width());
  const auto height = static_cast<std::size_t>(raster.height());
  // The stride is in bytes, but pixels() steps in 32-bit words, hence the division by 4.
  const auto stride = static_cast<std::size_t>(raster.stride()) / 4;
  std::vector<std::uint32_t> out(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    std::copy_n(raster.pixels() + y * stride, width, out.data() + y * width);
  }
  // Works on the copy, so the shared raster keeps its premultiplied colours while the caller gets
  // straight ones.
  dori_canvas::gfx::unpremultiply(out.data(), out.size());
  return out;
}

// Writes the first frame, so an animation is saved as a still.
std::optional<std::vector<std::uint8_t>> Image::encode_png() const {
  if (!frames_ || frames_->empty() || !frames_->front().image) return std::nullopt;
  auto png = codec::encode_png(frames_->front().image);
  if (!png) return std::nullopt;
  return std::move(*png);
}

std::optional<Image> decode(std::span<const std::uint8_t> bytes, const Bound& bound) {
  // Bytes that start with "BM" are settled here: if the bitmap cannot be read, the codec is not
  // tried.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decode_bmp(bytes, bound);
  if (auto animated = animation(bytes, bound)) return animated;
  auto still = codec::decode_image(bytes, bound);
  if (!still) return std::nullopt;
  return Image::from_raster(std::move(*still));
}

std::optional<Image> read_file(const std::filesystem::path& path, std::uintmax_t largest, const Bound& bound) {
  const std::size_t limit = static_cast<std::size_t>(std::min<std::uintmax_t>(largest, SIZE_MAX));
  // AT_FDCWD makes a relative path start at the process's current directory.
  const dori::Result<std::string> bytes = dori_core::folder_io::read_regular(AT_FDCWD, path, limit);
  if (!bytes) return std::nullopt;
  return image::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), bound);
}

std::vector<std::uint8_t> rgb_to_rgba(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() / 3 * 4);
  // One or two bytes left over at the end are dropped: 7 bytes give two pixels, 8 bytes of output.
  for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(i + 3));
    out.push_back(0xff);
  }
  return out;
}

}  // namespace dori_ui::image
