// Still WebP pictures through libwebp; animated ones are refused.

#include <webp/decode.h>

#include <string>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

dori::Result<Pixels> decode_webp(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return dori::Error("bad WebP picture");
  }
  if (features.has_animation) return dori::Error("animated WebP pictures are not read");
  if (features.width <= 0 || features.height <= 0) return dori::Error("bad WebP picture");
  auto out = allocate(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), "WebP");
  if (!out) return out;
  auto* to = reinterpret_cast<std::uint8_t*>(out->argb.data());
  const std::size_t size = out->argb.size() * 4;
  const int stride = static_cast<int>(out->width * 4);
  if (WebPDecodeBGRAInto(bytes.data(), bytes.size(), to, size, stride) == nullptr) {
    return dori::Error("bad WebP picture: the image data does not decode");
  }
  return out;
}

}  // namespace dori_canvas::codec::detail
