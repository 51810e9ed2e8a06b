// WebP through libwebp: a still picture, or the first frame of an
// animation (through the demuxing animation decoder).

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

namespace {

// Decodes WebP files to BGRA pixels and reads their size from the header. decode_webp() checks the
// header and the bound first, then decodes a still picture straight into the result or sends an
// animation to first_frame(). That one runs libwebp's animation decoder for a single step and
// copies the canvas it yields.
struct AnimDecoderFree {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

dori::Result<Pixels> first_frame(std::span<const std::uint8_t> bytes, const Bound& bound) {
  WebPAnimDecoderOptions options;
  // Fails when the library's ABI does not match the headers; the fields are set after it because
  // it writes the defaults.
  if (!WebPAnimDecoderOptionsInit(&options)) return dori::Error("bad WebP picture");
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  // Only points at the caller's bytes, which have to stay valid as long as the decoder.
  const WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPAnimDecoder, AnimDecoderFree> decoder(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info{};
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return dori::Error("bad WebP animation");
  auto out = allocate(info.canvas_width, info.canvas_height, "WebP", bound);
  if (!out) return out;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) {
    return dori::Error("bad WebP animation: the first frame does not decode");
  }
  // The frame belongs to the decoder and goes with it, so it is copied out. It covers the whole
  // canvas, 4 bytes a pixel, which is the size allocated above.
  std::memcpy(out->argb.data(), frame, out->argb.size() * 4);
  return out;
}

}  // namespace

// Nothing is allocated until the header has been read and its size accepted, so an oversized
// picture is refused cheaply.
dori::Result<Pixels> decode_webp(std::span<const std::uint8_t> bytes, const Bound& bound) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return dori::Error("bad WebP picture");
  }
  if (features.width <= 0 || features.height <= 0) return dori::Error("bad WebP picture");
  // An animation's canvas too is weighed before its decoder takes memory.
  if (auto refused = past_bound(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                                "WebP", bound)) {
    return *refused;
  }
  if (features.has_animation) return first_frame(bytes, bound);
  auto out = allocate(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), "WebP",
                      bound);
  if (!out) return out;
  auto* to = reinterpret_cast<std::uint8_t*>(out->argb.data());
  const std::size_t size = out->argb.size() * 4;
  // In bytes: a width of 100 gives 400. libwebp checks the stride and size against the picture and
  // returns null if it would not fit.
  const int stride = static_cast<int>(out->width * 4);
  if (WebPDecodeBGRAInto(bytes.data(), bytes.size(), to, size, stride) == nullptr) {
    return dori::Error("bad WebP picture: the image data does not decode");
  }
  return out;
}

// Reads the header alone, so a size here does not mean that the image data will decode.
std::optional<Size> webp_size(std::span<const std::uint8_t> bytes) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || width <= 0 || height <= 0) return std::nullopt;
  return Size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace dori_canvas::codec::detail
