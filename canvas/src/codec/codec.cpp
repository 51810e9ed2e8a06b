/*
 * Tells a picture's format from its leading bytes, reads the size its header declares and hands
 * the bytes to that format's decoder. decode() refuses a declared size past the caller's bound
 * before a decoder starts; decode_image() then turns the decoded words into a premultiplied
 * drawing image. The detail helpers word the refusals and take zeroed pixel memory. A header whose
 * size cannot be read is not refused here but left to its decoder.
 */
#include "dori/canvas/codec/codec.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "dori/canvas/image/pixels.hpp"
#include "dori/guards.hpp"
#include "internal.hpp"

static_assert(std::endian::native == std::endian::little, "the decoders write BGRA bytes as 0xAARRGGBB words");

namespace dori_canvas::codec {

namespace {

// The length is checked before the compare, so input that ends early is no match.
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// No length check here: the caller must know that both bytes are there.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 8 | b[at + 1];
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

// GIF stores the low byte first: 0x2c 0x01 is 300.
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at + 1]) << 8 | b[at];
}

// The size of the first start-of-frame segment: markers are walked by their
// lengths up to it.
std::optional<Size> jpeg_size(std::span<const std::uint8_t> b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    // Fill bytes of 0xff may stand before a marker code; stepping one byte at a time finds the
    // last of them.
    if (marker == 0xff) {
      ++at;
      continue;
    }
    // These markers stand alone with no length after them, so the walk steps over just their two
    // bytes.
    if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::uint32_t length = be16(b, at + 2);
    if (length < 2) return std::nullopt;
    // 0xc4, 0xc8 and 0xcc lie in the frame range but are no frame headers: Huffman tables, a
    // reserved code and arithmetic coding settings.
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      // After the marker, the length and one precision byte comes the height, then the width.
      return Size{be16(b, at + 7), be16(b, at + 5)};
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Size> declared_size(std::span<const std::uint8_t> bytes) {
  switch (sniff(bytes)) {
    case Format::Png:
      if (bytes.size() < 24 || !starts_with(bytes, 12, "IHDR")) return std::nullopt;
      return Size{be32(bytes, 16), be32(bytes, 20)};
    case Format::Gif:
      if (bytes.size() < 10) return std::nullopt;
      return Size{le16(bytes, 6), le16(bytes, 8)};
    case Format::Webp: return detail::webp_size(bytes);
    case Format::Jpeg: return jpeg_size(bytes);
    case Format::Unknown: break;
  }
  return std::nullopt;
}

bool declared_past(std::span<const std::uint8_t> bytes, const Bound& bound) {
  const std::optional<Size> size = declared_size(bytes);
  if (!size) return false;
  // A GIF's empty screen takes its first frame's size, which the decoder weighs.
  if (sniff(bytes) == Format::Gif && (size->width == 0 || size->height == 0)) return false;
  return !bound.admits(size->width, size->height);
}

Format sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) return Format::Png;
  if (starts_with(bytes, 0, "\xff\xd8\xff")) return Format::Jpeg;
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return Format::Gif;
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return Format::Webp;
  return Format::Unknown;
}

dori::Result<Pixels> decode(std::span<const std::uint8_t> bytes, const Bound& bound) {
  detail::note_decode(bound, "codec::decode");
  // The header's size first, before any decoder is made; each decoder weighs
  // the size it reads again before it takes pixel memory.
  if (const std::optional<Size> size = declared_size(bytes); size && declared_past(bytes, bound)) {
    if (auto refused = detail::past_bound(size->width, size->height, "the", bound)) return *refused;
  }
  switch (sniff(bytes)) {
    case Format::Png: return detail::decode_png(bytes, bound);
    case Format::Jpeg: return detail::decode_jpeg(bytes, bound);
    case Format::Gif: return detail::decode_gif(bytes, bound);
    case Format::Webp: return detail::decode_webp(bytes, bound);
    case Format::Unknown: break;
  }
  return dori::Error("not a PNG, JPEG, GIF or WebP picture");
}

dori::Result<gfx::Image> decode_image(std::span<const std::uint8_t> bytes, const Bound& bound) {
  auto pixels = decode(bytes, bound);
  if (!pixels) return pixels.error();
  gfx::Image image = image::to_gfx_image(pixels->width, pixels->height, pixels->argb);
  if (!image) return dori::Error("no memory for the picture");
  return image;
}

namespace detail {

void note_decode(const Bound& bound, const char* what) {
  if (bound != kOwnPicture) dori::thread::note_blocking(what);
}

std::optional<dori::Error> past_bound(std::uint64_t width, std::uint64_t height, const char* format,
                                      const Bound& bound) {
  if (width == 0 || height == 0) return dori::Error(std::string(format) + " picture has no pixels");
  if (bound.admits(width, height)) return std::nullopt;
  // Names the limit that was broken. If both sides fit, it must be the pixel count; otherwise it
  // is the box of sides. With a bound of 64 by 64, a 100 x 10 picture reads "100x10 past 64x64".
  const std::string past = width <= bound.width && height <= bound.height && width <= kMaxSide && height <= kMaxSide
                               ? std::to_string(std::min(bound.pixels, kMaxPixels)) + " pixels"
                               : std::to_string(std::min(bound.width, kMaxSide)) + "x" +
                                     std::to_string(std::min(bound.height, kMaxSide));
  return dori::Error(std::string(format) + " picture is too large: " + std::to_string(width) + "x" +
                     std::to_string(height) + " past " + past);
}

dori::Result<Pixels> allocate(std::uint64_t width, std::uint64_t height, const char* format, const Bound& bound) {
  if (auto refused = past_bound(width, height, format, bound)) return *refused;
  Pixels out;
  // Narrowing the sides to 32 bits relies on the check above having admitted them. The words start
  // at 0, transparent black, which is what the GIF reader leaves where a frame paints nothing.
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  out.argb.assign(static_cast<std::size_t>(width * height), 0u);
  return out;
}

}  // namespace detail

}  // namespace dori_canvas::codec
