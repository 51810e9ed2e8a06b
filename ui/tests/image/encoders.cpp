#include "image/encoders.hpp"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <stdexcept>

namespace dori_ui::testing {

namespace {

int on_write(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

Bytes encode_gif(int screen_width, int screen_height, const std::vector<std::uint32_t>& palette,
                 const std::vector<GifFrame>& frames, std::vector<std::size_t>* frame_ends) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, on_write, &error);
  require(gif != nullptr, "EGifOpen");
  std::vector<GifColorType> colours(4);
  for (std::size_t i = 0; i < palette.size() && i < 4; ++i) {
    colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                  static_cast<GifByteType>(palette[i])};
  }
  ColorMapObject* map = GifMakeMapObject(4, colours.data());
  EGifSetGifVersion(gif, true);
  require(EGifPutScreenDesc(gif, screen_width, screen_height, 2, 0, map) == GIF_OK, "screen");
  for (const GifFrame& f : frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = f.disposal;
    control.DelayTime = f.delay_cs;
    control.TransparentColor = f.transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK, "gcb");
    require(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK, "desc");
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) row[static_cast<std::size_t>(x)] = f.indices[static_cast<std::size_t>(y * f.width + x)];
      require(EGifPutLine(gif, row.data(), f.width) == GIF_OK, "line");
    }
    if (frame_ends) frame_ends->push_back(out.size());
  }
  require(EGifCloseFile(gif, &error) == GIF_OK, "close");
  GifFreeMapObject(map);
  return out;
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
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    require(WebPPictureAlloc(&picture), "alloc");
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture.argb[y * picture.argb_stride + x] = pixels[static_cast<std::size_t>(y * width + x)];
    }
    const bool added = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    WebPPictureFree(&picture);
    require(added, "add");
    timestamp += 100;
  }
  require(WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr), "end");
  WebPData data;
  WebPDataInit(&data);
  require(WebPAnimEncoderAssemble(encoder.get(), &data), "assemble");
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return out;
}

}  // namespace dori_ui::testing
