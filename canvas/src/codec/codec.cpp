#include "dori/canvas/codec/codec.hpp"

#include <bit>
#include <cstring>
#include <string>

#include "dori/canvas/image/pixels.hpp"
#include "internal.hpp"

static_assert(std::endian::native == std::endian::little, "the decoders write BGRA bytes as 0xAARRGGBB words");

namespace dori_canvas::codec {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

}  // namespace

Format sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) return Format::Png;
  if (starts_with(bytes, 0, "\xff\xd8\xff")) return Format::Jpeg;
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return Format::Gif;
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return Format::Webp;
  return Format::Unknown;
}

dori::Result<Pixels> decode(std::span<const std::uint8_t> bytes) {
  switch (sniff(bytes)) {
    case Format::Png: return detail::decode_png(bytes);
    case Format::Jpeg: return detail::decode_jpeg(bytes);
    case Format::Gif: return detail::decode_gif(bytes);
    case Format::Webp: return detail::decode_webp(bytes);
    case Format::Unknown: break;
  }
  return dori::Error("not a PNG, JPEG, GIF or WebP picture");
}

dori::Result<gfx::Image> decode_image(std::span<const std::uint8_t> bytes) {
  auto pixels = decode(bytes);
  if (!pixels) return pixels.error();
  gfx::Image image = image::to_gfx_image(pixels->width, pixels->height, pixels->argb);
  if (!image) return dori::Error("no memory for the picture");
  return image;
}

namespace detail {

dori::Result<Pixels> allocate(std::uint64_t width, std::uint64_t height, const char* format) {
  if (width == 0 || height == 0) return dori::Error(std::string(format) + " picture has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    return dori::Error(std::string(format) + " picture is too large: " + std::to_string(width) + "x" +
                       std::to_string(height));
  }
  Pixels out;
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  out.argb.assign(static_cast<std::size_t>(width * height), 0u);
  return out;
}

}  // namespace detail

}  // namespace dori_canvas::codec
