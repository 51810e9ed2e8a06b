// GIF through giflib. Frames are placed on the logical screen with their
// transparent colour; an animation's frames are composed one over the
// other as their disposal methods say.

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

struct Rect {
  std::int64_t left = 0, top = 0, width = 0, height = 0;
};

// Reads the frames of a GIF one at a time onto one canvas.
class FrameReader {
 public:
  enum class Step { Frame, Partial, End, Failed };

  explicit FrameReader(std::span<const std::uint8_t> bytes) : source_{bytes} {
    int error = 0;
    gif_.reset(DGifOpen(&source_, on_read, &error));
    if (!gif_) error_ = failure(error);
  }

  const std::optional<dori::Error>& error() const { return error_; }
  const GraphicsControlBlock& control() const { return control_; }
  const Rect& rect() const { return rect_; }

  // Reads up to the next frame's pixel data: Frame when there is one, its
  // control block and size known, nothing allocated.
  Step advance() {
    if (!gif_) return Step::Failed;
    control_ = GraphicsControlBlock{};
    control_.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) return fail();
      if (type == TERMINATE_RECORD_TYPE) return Step::End;
      if (type == EXTENSION_RECORD_TYPE) {
        if (!read_extension()) return fail();
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) return fail();
      ++frames_seen_;
      return Step::Frame;
    }
  }

  // The pixels of the canvas: the logical screen, or the first frame when
  // the screen is empty. Known once advance() found a frame.
  std::uint64_t canvas_pixels() const {
    if (!gif_) return 0;
    const bool screen = gif_->SWidth > 0 && gif_->SHeight > 0;
    const int width = screen ? gif_->SWidth : std::max(gif_->Image.Width, 0);
    const int height = screen ? gif_->SHeight : std::max(gif_->Image.Height, 0);
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  }

  // Draws the frame advance() found over `canvas` (allocated on the first
  // frame). Partial: the data ended inside the frame; the rows read are
  // drawn.
  Step draw(Pixels& canvas) {
    const GifImageDesc& frame = gif_->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
    if (colours == nullptr) return failed("bad GIF picture: no colour table");
    if (frame.Width <= 0 || frame.Height <= 0) return failed("bad GIF picture: empty frame");
    if (static_cast<std::uint64_t>(frame.Width) > kMaxSide) return failed("GIF frame is too wide");
    const bool no_screen = gif_->SWidth <= 0 || gif_->SHeight <= 0;
    if (canvas.argb.empty()) {
      auto out = no_screen ? allocate(static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height), "GIF")
                           : allocate(static_cast<std::uint64_t>(gif_->SWidth), static_cast<std::uint64_t>(gif_->SHeight), "GIF");
      if (!out) return failed(out.error().message);
      canvas = std::move(*out);
    }
    rect_ = Rect{no_screen ? 0 : frame.Left, no_screen ? 0 : frame.Top, frame.Width, frame.Height};
    const int transparent = control_.TransparentColor;

    std::vector<GifByteType> line(static_cast<std::size_t>(frame.Width));
    for (int y : row_order(frame.Height, frame.Interlace)) {
      if (DGifGetLine(gif_.get(), line.data(), frame.Width) == GIF_ERROR) {
        error_ = failure(gif_->Error);
        return gif_->Error == D_GIF_ERR_READ_FAILED ? Step::Partial : Step::Failed;
      }
      const std::int64_t row = rect_.top + y;
      if (row < 0 || row >= canvas.height) continue;
      std::uint32_t* to = canvas.argb.data() + static_cast<std::size_t>(row) * canvas.width;
      for (int x = 0; x < frame.Width; ++x) {
        const std::int64_t column = rect_.left + x;
        if (column < 0 || column >= canvas.width) continue;
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        to[column] = 0xff000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    return Step::Frame;
  }

  int frames_seen() const { return frames_seen_; }

 private:
  Step fail() {
    error_ = failure(gif_->Error);
    return gif_->Error == D_GIF_ERR_READ_FAILED ? Step::End : Step::Failed;
  }

  bool read_extension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      DGifExtensionToGCB(block[0], block + 1, &control_);
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) return false;
    }
    return true;
  }

  Step failed(std::string message) {
    error_ = dori::Error(std::move(message));
    return Step::Failed;
  }

  GifInput source_;
  GifFile gif_;
  std::optional<dori::Error> error_;
  GraphicsControlBlock control_{};
  Rect rect_;
  int frames_seen_ = 0;
};

void clear_rect(Pixels& canvas, const Rect& r) {
  for (std::int64_t y = std::max<std::int64_t>(r.top, 0); y < std::min<std::int64_t>(r.top + r.height, canvas.height); ++y) {
    for (std::int64_t x = std::max<std::int64_t>(r.left, 0); x < std::min<std::int64_t>(r.left + r.width, canvas.width); ++x) {
      canvas.argb[static_cast<std::size_t>(y) * canvas.width + static_cast<std::size_t>(x)] = 0;
    }
  }
}

}  // namespace

dori::Result<Pixels> decode_gif(std::span<const std::uint8_t> bytes) {
  FrameReader reader(bytes);
  Pixels canvas;
  FrameReader::Step step = reader.advance();
  if (step == FrameReader::Step::Frame) step = reader.draw(canvas);
  switch (step) {
    case FrameReader::Step::Frame: return canvas;
    case FrameReader::Step::End:
      if (reader.error()) return *reader.error();
      return dori::Error("bad GIF picture: no frame");
    case FrameReader::Step::Partial:
    case FrameReader::Step::Failed: break;
  }
  return reader.error() ? *reader.error() : dori::Error("bad GIF picture");
}

}  // namespace dori_canvas::codec::detail

namespace dori_canvas::codec {

dori::Result<Animation> decode_gif_animation(std::span<const std::uint8_t> bytes) {
  using Step = detail::FrameReader::Step;
  detail::FrameReader reader(bytes);
  Animation out;
  auto reader_error = [&] { return reader.error() ? *reader.error() : dori::Error("bad GIF picture"); };
  Pixels canvas;
  std::optional<Pixels> restore;  // the picture before a frame that restores it
  // The frame before: its disposal and where it was drawn.
  int disposal = DISPOSAL_UNSPECIFIED;
  detail::Rect placed;
  for (;;) {
    const Step found = reader.advance();
    if (found == Step::End) break;
    if (found == Step::Failed) {
      if (out.frames.empty()) return reader_error();
      break;
    }
    // What the next frame needs is weighed before anything is taken: the
    // frames so far, the canvas and the copy to restore.
    const bool restores = reader.control().DisposalMode == DISPOSE_PREVIOUS;
    const std::uint64_t held = (out.frames.size() + 1 + (restores ? 1 : 0)) * reader.canvas_pixels();
    if (held > kMaxAnimationPixels) {
      if (out.frames.empty()) return dori::Error("GIF animation is too large");
      break;
    }
    if (!out.frames.empty()) {
      if (disposal == DISPOSE_PREVIOUS && restore) {
        canvas = std::move(*restore);
      } else {
        canvas = out.frames.back().pixels;
        if (disposal == DISPOSE_BACKGROUND) detail::clear_rect(canvas, placed);
      }
      restore.reset();
    }
    if (restores) restore = canvas;
    const Step step = reader.draw(canvas);
    if (step == Step::Failed) {
      if (out.frames.empty()) return reader_error();
      break;
    }
    disposal = reader.control().DisposalMode;
    placed = reader.rect();
    const auto delay = static_cast<std::uint32_t>(std::max(reader.control().DelayTime, 0)) * 10u;
    out.frames.push_back(AnimationFrame{std::move(canvas), delay});
    if (step == Step::Partial) break;
  }
  if (out.frames.empty()) return dori::Error("bad GIF picture: no frame");
  out.frame_count = reader.frames_seen();
  return out;
}

}  // namespace dori_canvas::codec
