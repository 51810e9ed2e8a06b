#pragma once
// Writes animated GIF files with giflib: a global palette, frames of colour
// indices with their place, delay, disposal and transparent index. For the
// build-time generators and for tests that make their own GIF files.

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dori_tools::gif {

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, row by row
  int delay_cs = 0;                   // hundredths of a second
  int disposal = 0;                   // 0 none, 1 keep, 2 background, 3 previous
  int transparent = -1;               // an index, or -1 for none
  bool interlaced = false;
};

// A frame of one colour index; 0 is its transparent index.
inline Frame solid(int left, int top, int width, int height, std::uint8_t index, int delay_cs = 10, int disposal = 1) {
  Frame f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.indices.assign(static_cast<std::size_t>(width) * height, index);
  f.delay_cs = delay_cs;
  f.disposal = disposal;
  f.transparent = 0;
  return f;
}

struct Animation {
  int screen_width = 0, screen_height = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB, at most 256
  std::vector<Frame> frames;
  bool loop = true;  // the NETSCAPE2.0 extension: repeat for ever
};

// The file's bytes; empty when giflib refuses the input.
inline std::string write(const Animation& animation) {
  std::string out;
  auto sink = [](GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
  };
  int error = 0;
  GifFileType* file = EGifOpen(&out, sink, &error);
  if (file == nullptr) return {};
  int bits = 1;
  while ((1u << bits) < animation.palette.size()) ++bits;
  std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < animation.palette.size() && i < colours.size(); ++i) {
    const std::uint32_t c = animation.palette[i];
    colours[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                              static_cast<GifByteType>(c)};
  }
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  bool ok = map != nullptr;
  EGifSetGifVersion(file, true);
  ok = ok && EGifPutScreenDesc(file, animation.screen_width, animation.screen_height, bits, 0, map) == GIF_OK;
  if (ok && animation.loop) {
    const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType repeat[] = {1, 0, 0};
    ok = EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(file, sizeof name, name) == GIF_OK &&
         EGifPutExtensionBlock(file, sizeof repeat, repeat) == GIF_OK && EGifPutExtensionTrailer(file) == GIF_OK;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (const Frame& frame : animation.frames) {
    if (!ok) break;
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.DelayTime = frame.delay_cs;
    control.TransparentColor = frame.transparent < 0 ? NO_TRANSPARENT_COLOR : frame.transparent;
    GifByteType block[4];
    const std::size_t length = EGifGCBToExtension(&control, block);
    ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK &&
         EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr) == GIF_OK;
    for (int pass = 0; ok && pass < (frame.interlaced ? 4 : 1); ++pass) {
      for (int y = frame.interlaced ? kStart[pass] : 0; ok && y < frame.height; y += frame.interlaced ? kStep[pass] : 1) {
        std::vector<GifPixelType> line(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                                       frame.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * frame.width);
        ok = EGifPutLine(file, line.data(), frame.width) == GIF_OK;
      }
    }
  }
  ok = EGifCloseFile(file, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok ? out : std::string();
}

}  // namespace dori_tools::gif
