/*
 * Builds GIF and animated WebP files in memory, the first through the canvas library's writer, the
 * second through libwebp's animation encoder. Both functions add the frames in order, close the
 * stream and return its bytes; a step that reports failure throws a std::runtime_error naming it.
 */
#include "image/encoders.hpp"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <stdexcept>

#include "dori/canvas/codec/gif_writer.hpp"

namespace dori_ui::testing {

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

Bytes encode_gif(int screen_width, int screen_height, const std::vector<std::uint32_t>& palette,
                 const std::vector<GifFrame>& frames, std::vector<std::size_t>* frame_ends) {
  namespace gif = dori_canvas::codec::gif;
  gif::Writer writer(screen_width, screen_height, palette, false);
  for (const GifFrame& f : frames) {
    gif::Frame frame;
    frame.left = f.left;
    frame.top = f.top;
    frame.width = f.width;
    frame.height = f.height;
    frame.indices = f.indices;
    frame.delay_cs = f.delay_cs;
    frame.disposal = f.disposal;
    frame.transparent = f.transparent;
    require(static_cast<bool>(writer.add(frame)), "frame");
    // Taken after the add, so an entry is also the offset at which the next frame begins.
    if (frame_ends) frame_ends->push_back(writer.size());
  }
  auto out = writer.finish();
  require(static_cast<bool>(out), "close");
  return std::move(*out);
}

Bytes encode_animated_webp(int width, int height, const std::vector<std::vector<std::uint32_t>>& frames) {
  WebPAnimEncoderOptions options;
  require(WebPAnimEncoderOptionsInit(&options), "options");
  std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
      WebPAnimEncoderNew(width, height, &options), WebPAnimEncoderDelete);
  require(encoder != nullptr, "encoder");
  WebPConfig config;
  require(WebPConfigInit(&config), "config");
  config.lossless = 1;
  int timestamp = 0;
  for (const auto& pixels : frames) {
    WebPPicture picture;
    require(WebPPictureInit(&picture), "picture");
    // Has to be set before WebPPictureAlloc, which allocates the ARGB plane or the YUV planes by
    // this flag.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    require(WebPPictureAlloc(&picture), "alloc");
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture.argb[y * picture.argb_stride + x] = pixels[static_cast<std::size_t>(y * width + x)];
    }
    // The result waits in a variable so that the picture is freed before require can throw.
    const bool added = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    WebPPictureFree(&picture);
    require(added, "add");
    timestamp += 100;
  }
  // A null picture ends the animation; its timestamp closes the last frame, so two frames start at
  // 0 and 100 and end at 200.
  require(WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr), "end");
  WebPData data;
  WebPDataInit(&data);
  require(WebPAnimEncoderAssemble(encoder.get(), &data), "assemble");
  // Copied first, as WebPDataClear frees the buffer.
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return out;
}

}  // namespace dori_ui::testing
