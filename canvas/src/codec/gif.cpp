// GIF through giflib. Frames are placed on the logical screen with their
// transparent colour; an animation's frames are composed one over the
// other as their disposal methods say.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/gif_reader.hpp"
#include "internal.hpp"

namespace dori_canvas::codec::detail {

// The bytes giflib reads, and the open file.
struct GifInput {
  // `at` stays within the size of `bytes`; on_read relies on that when it subtracts the two.
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

namespace {

// Hands out what is left when giflib asks for more: with 10 bytes, `at` at 8 and a length of 5, it
// copies 2 and returns 2. giflib takes the short count as a failed read, which the reader treats
// as the end of the data.
int on_read(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

dori::Error failure(int code) {
  // giflib has no text for codes it does not know and gives null, which must not reach
  // std::string.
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
  // Interlaced rows come in four passes. For a height of 10 the order is 0 8, then 4, then 2 6,
  // then 1 3 5 7 9.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

// What one open GIF needs between calls. giflib keeps the address of `source`, so a State must
// stay where it was built; FrameReader holds it by pointer. `source` is declared before `gif` so
// that it outlives the file's closing.
struct FrameReader::State {
  explicit State(std::span<const std::uint8_t> bytes) : source{bytes} {
    int code = 0;
    gif.reset(DGifOpen(&source, on_read, &code));
    if (!gif) error = failure(code);
  }

  // Running out of bytes counts as End, not Failed, so a caller can keep the frames it has. The
  // error stays set: that is how a cut-off file is told from one that ended with its trailer.
  Step fail() {
    error = failure(gif->Error);
    return gif->Error == D_GIF_ERR_READ_FAILED ? Step::End : Step::Failed;
  }

  Step failed(std::string message) {
    error = dori::Error(std::move(message));
    return Step::Failed;
  }

  bool read_extension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
    // block[0] is the count of data bytes that follow. A graphics control block needs four; a
    // shorter one is passed over.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      DGifExtensionToGCB(block[0], block + 1, &control);
    }
    // The remaining sub-blocks must be read up to the null that ends them, or the next record
    // would be looked for in the middle of this one.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
    }
    return true;
  }

  bool no_screen() const { return gif->SWidth <= 0 || gif->SHeight <= 0; }

  GifInput source;
  GifFile gif;
  std::optional<dori::Error> error;
  GraphicsControlBlock control{};
  int frames_seen = 0;
};

FrameReader::FrameReader(std::span<const std::uint8_t> bytes) : state_(std::make_unique<State>(bytes)) {}

FrameReader::~FrameReader() = default;

bool FrameReader::opened() const { return state_->gif != nullptr; }

const std::optional<dori::Error>& FrameReader::error() const { return state_->error; }

// Walks the records up to the next image descriptor. After Step::Frame the image data is still
// unread, so draw() or skip() must consume it before the next call.
FrameReader::Step FrameReader::advance() {
  State& s = *state_;
  if (!s.gif) return Step::Failed;
  s.control = GraphicsControlBlock{};
  // A control block holds for one frame, so the last one is dropped. A zeroed block would make
  // colour 0 transparent; hence the explicit "none".
  s.control.TransparentColor = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(s.gif.get(), &type) == GIF_ERROR) return s.fail();
    if (type == TERMINATE_RECORD_TYPE) return Step::End;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!s.read_extension()) return s.fail();
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(s.gif.get()) == GIF_ERROR) return s.fail();
    ++s.frames_seen;
    return Step::Frame;
  }
}

int FrameReader::disposal() const { return state_->control.DisposalMode; }

int FrameReader::delay_cs() const { return std::max(state_->control.DelayTime, 0); }

GifRect FrameReader::frame_rect() const {
  const State& s = *state_;
  if (!s.gif) return {};
  const GifImageDesc& frame = s.gif->Image;
  // If either screen side is missing, the frame itself is the canvas and its offset is dropped: a
  // 20 x 10 frame at (5, 5) on a 0 x 0 screen gives a 20 x 10 canvas with the frame at (0, 0).
  const bool no_screen = s.no_screen();
  return GifRect{no_screen ? 0 : frame.Left, no_screen ? 0 : frame.Top, frame.Width, frame.Height};
}

std::uint64_t FrameReader::canvas_width() const {
  const State& s = *state_;
  if (!s.gif) return 0;
  return static_cast<std::uint64_t>(s.no_screen() ? std::max(s.gif->Image.Width, 0) : s.gif->SWidth);
}

std::uint64_t FrameReader::canvas_height() const {
  const State& s = *state_;
  if (!s.gif) return 0;
  return static_cast<std::uint64_t>(s.no_screen() ? std::max(s.gif->Image.Height, 0) : s.gif->SHeight);
}

FrameReader::Step FrameReader::draw(Pixels& canvas) {
  State& s = *state_;
  const GifImageDesc& frame = s.gif->Image;
  // A frame's own colour table goes before the one shared by the file.
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : s.gif->SColorMap;
  if (colours == nullptr) return s.failed("bad GIF picture: no colour table");
  if (frame.Width <= 0 || frame.Height <= 0) return s.failed("bad GIF picture: empty frame");
  if (static_cast<std::uint64_t>(frame.Width) > kMaxSide) return s.failed("GIF frame is too wide");
  // An empty canvas is allocated here; one that already has pixels is painted over, which is how
  // an animation builds on the picture before.
  if (canvas.argb.empty()) {
    auto out = allocate(canvas_width(), canvas_height(), "GIF");
    if (!out) return s.failed(out.error().message);
    canvas = std::move(*out);
  }
  const GifRect placed = frame_rect();
  const int transparent = s.control.TransparentColor;

  std::vector<GifByteType> line(static_cast<std::size_t>(frame.Width));
  for (int y : row_order(frame.Height, frame.Interlace)) {
    if (DGifGetLine(s.gif.get(), line.data(), frame.Width) == GIF_ERROR) {
      s.error = failure(s.gif->Error);
      // When the data runs out, the rows painted so far stay and the caller decides whether a
      // Partial frame is good enough.
      return s.gif->Error == D_GIF_ERR_READ_FAILED ? Step::Partial : Step::Failed;
    }
    const std::int64_t row = placed.top + y;
    // Tested after the line is read: rows off the canvas must still be decoded to reach those
    // after them.
    if (row < 0 || row >= canvas.height) continue;
    std::uint32_t* to = canvas.argb.data() + static_cast<std::size_t>(row) * canvas.width;
    for (int x = 0; x < frame.Width; ++x) {
      const std::int64_t column = placed.left + x;
      if (column < 0 || column >= canvas.width) continue;
      const int index = line[static_cast<std::size_t>(x)];
      // Transparent pixels and indices beyond the table leave what the canvas held.
      if (index == transparent || index >= colours->ColorCount) continue;
      const GifColorType& c = colours->Colors[index];
      to[column] = 0xff000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
    }
  }
  return Step::Frame;
}

// Passes over the compressed blocks of a found frame without decoding them, up to the null block
// that ends them.
FrameReader::Step FrameReader::skip() {
  State& s = *state_;
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(s.gif.get(), &code_size, &block) == GIF_ERROR) return s.fail();
  while (block != nullptr) {
    if (DGifGetCodeNext(s.gif.get(), &block) == GIF_ERROR) return s.fail();
  }
  return Step::Frame;
}

int FrameReader::frames_seen() const { return state_->frames_seen; }

// Clears to transparent the part of the rectangle on the canvas: left -3 and width 5 clear columns
// 0 and 1.
void clear_rect(Pixels& canvas, const GifRect& r) {
  for (std::int64_t y = std::max<std::int64_t>(r.top, 0); y < std::min<std::int64_t>(r.top + r.height, canvas.height); ++y) {
    for (std::int64_t x = std::max<std::int64_t>(r.left, 0); x < std::min<std::int64_t>(r.left + r.width, canvas.width); ++x) {
      canvas.argb[static_cast<std::size_t>(y) * canvas.width + static_cast<std::size_t>(x)] = 0;
    }
  }
}

// The error for a canvas past the bound, known once the first frame is (an
// empty screen takes its size); none when it fits.
std::optional<dori::Error> canvas_past(const FrameReader& reader, const Bound& bound) {
  return past_bound(reader.canvas_width(), reader.canvas_height(), "GIF", bound);
}

// Decodes the first frame alone. Unlike the animation reader, it takes a Partial frame as an
// error.
dori::Result<Pixels> decode_gif(std::span<const std::uint8_t> bytes, const Bound& bound) {
  FrameReader reader(bytes);
  Pixels canvas;
  FrameReader::Step step = reader.advance();
  if (step == FrameReader::Step::Frame) {
    // Must come before draw(), which allocates the canvas without being given this bound.
    if (auto refused = canvas_past(reader, bound)) return *refused;
    step = reader.draw(canvas);
  }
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

// Composes full pictures frame by frame. Trouble before the first frame is stored is returned as
// an error; after that it ends the animation with the frames so far.
dori::Result<Animation> decode_gif_animation(std::span<const std::uint8_t> bytes, const Bound& bound) {
  detail::note_decode(bound, "codec::decode_gif_animation");
  using Step = detail::FrameReader::Step;
  detail::FrameReader reader(bytes);
  Animation out;
  auto reader_error = [&] { return reader.error() ? *reader.error() : dori::Error("bad GIF picture"); };
  Pixels canvas;
  std::optional<Pixels> restore;  // the picture before a frame that restores it
  // The frame before: its disposal and where it was drawn.
  int disposal = DISPOSAL_UNSPECIFIED;
  detail::GifRect placed;
  for (;;) {
    const Step found = reader.advance();
    if (found == Step::End) break;
    if (found == Step::Failed) {
      if (out.frames.empty()) return reader_error();
      break;
    }
    if (out.frames.empty()) {
      if (auto refused = detail::canvas_past(reader, bound)) return *refused;
    }
    // Checked after advance(), so the frame that meets the limit is already counted: with a limit
    // of 1, a GIF of five frames gives one picture and a frame_count of 2.
    if (out.frames.size() >= bound.frames) break;
    // What the next frame needs is weighed before anything is taken: the
    // frames so far, the canvas and the copy to restore.
    const bool restores = reader.disposal() == detail::kDisposePrevious;
    // A third frame that restores weighs four canvases: two stored, its own and the copy.
    const std::uint64_t held = (out.frames.size() + 1 + (restores ? 1 : 0)) * reader.canvas_pixels();
    if (held > kMaxAnimationPixels) {
      if (out.frames.empty()) return dori::Error("GIF animation is too large");
      break;
    }
    // The canvas was moved into the last stored frame, so it is refilled here: from the saved copy
    // if that frame asked for it, else from that frame's pixels, with its rectangle cleared if it
    // disposes to background.
    if (!out.frames.empty()) {
      if (disposal == detail::kDisposePrevious && restore) {
        canvas = std::move(*restore);
      } else {
        canvas = out.frames.back().pixels;
        if (disposal == detail::kDisposeBackground) detail::clear_rect(canvas, placed);
      }
      restore.reset();
    }
    // Must be taken before drawing. For a first frame the copy is an empty canvas, and draw() then
    // allocates a fresh transparent one for the next frame.
    if (restores) restore = canvas;
    const Step step = reader.draw(canvas);
    if (step == Step::Failed) {
      if (out.frames.empty()) return reader_error();
      break;
    }
    // Kept now because the next advance() resets the control block and moves on to another frame's
    // rectangle.
    disposal = reader.disposal();
    placed = reader.frame_rect();
    // Hundredths of a second become milliseconds: 7 gives 70.
    const auto delay = static_cast<std::uint32_t>(reader.delay_cs()) * 10u;
    out.frames.push_back(AnimationFrame{std::move(canvas), delay});
    if (step == Step::Partial) break;
  }
  if (out.frames.empty()) return dori::Error("bad GIF picture: no frame");
  out.frame_count = reader.frames_seen();
  return out;
}

// Counts frames by decoding each one, and is strict: a cut-off file or a partial frame is an
// error. The canvas is reused without applying disposal, since its pixels are not returned.
dori::Result<GifInfo> gif_info(std::span<const std::uint8_t> bytes, std::uint64_t memory_limit) {
  using Step = detail::FrameReader::Step;
  detail::FrameReader reader(bytes);
  if (!reader.opened()) return reader.error() ? *reader.error() : dori::Error("bad GIF picture");
  const auto screen = declared_size(bytes);
  if (!screen) return dori::Error("bad GIF picture: no logical screen");
  auto reader_error = [&] { return reader.error() ? *reader.error() : dori::Error("bad GIF picture"); };
  GifInfo info{*screen, 0};
  Pixels canvas;
  for (;;) {
    const Step found = reader.advance();
    if (found == Step::End) {
      if (reader.error()) return *reader.error();
      break;
    }
    if (found != Step::Frame) return reader_error();
    const detail::GifRect rect = reader.frame_rect();
    // Four bytes a pixel, a negative side counting as 0: 100 x 50 is 20000 bytes. The frame is
    // weighed apart from the canvas because it can be larger than the screen.
    const auto frame_bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(rect.width, 0)) *
                             static_cast<std::uint64_t>(std::max<std::int64_t>(rect.height, 0)) * 4;
    if (reader.canvas_pixels() * 4 > memory_limit || frame_bytes > memory_limit) {
      return dori::Error("GIF frame is past the decoder's memory limit");
    }
    if (reader.draw(canvas) != Step::Frame) return reader_error();
    ++info.frames;
  }
  if (info.frames == 0) return dori::Error("bad GIF picture: no frame");
  return info;
}

}  // namespace dori_canvas::codec
