// GIF through giflib: the first frame, placed on the logical screen, with
// its transparent colour. Later frames are not read at all.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

namespace {

struct GifInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int on_read(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct Closer {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, Closer>;

dori::Error failure(int code) {
  const char* text = GifErrorString(code);
  return dori::Error(std::string("bad GIF picture: ") + (text ? text : "unreadable"));
}

// The rows of a frame in file order.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

dori::Result<Pixels> decode_gif(std::span<const std::uint8_t> bytes) {
  GifInput source{bytes};
  int error = 0;
  GifFile gif(DGifOpen(&source, on_read, &error));
  if (!gif) return failure(error);

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return failure(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return dori::Error("bad GIF picture: no frame");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return failure(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return failure(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return failure(gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr) return dori::Error("bad GIF picture: no colour table");
    if (frame.Width <= 0 || frame.Height <= 0) return dori::Error("bad GIF picture: empty frame");
    const bool no_screen = gif->SWidth <= 0 || gif->SHeight <= 0;
    auto out = no_screen ? allocate(static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height), "GIF")
                         : allocate(static_cast<std::uint64_t>(gif->SWidth), static_cast<std::uint64_t>(gif->SHeight), "GIF");
    if (!out) return out;
    if (static_cast<std::uint64_t>(frame.Width) > kMaxSide) return dori::Error("GIF frame is too wide");
    const int left = no_screen ? 0 : frame.Left;
    const int top = no_screen ? 0 : frame.Top;

    std::vector<GifByteType> line(static_cast<std::size_t>(frame.Width));
    for (int y : row_order(frame.Height, frame.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return failure(gif->Error);
      const std::int64_t row = std::int64_t{top} + y;
      if (row < 0 || row >= out->height) continue;
      std::uint32_t* to = out->argb.data() + static_cast<std::size_t>(row) * out->width;
      for (int x = 0; x < frame.Width; ++x) {
        const std::int64_t column = std::int64_t{left} + x;
        if (column < 0 || column >= out->width) continue;
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        to[column] = 0xff000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    return out;
  }
}

}  // namespace dori_canvas::codec::detail
