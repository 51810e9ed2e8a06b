// GIF writing through giflib into memory, and the animated encoder over
// it: each frame reduced to a colour table of its own by giflib's median
// cut quantiser.

#include "dori/canvas/codec/gif_writer.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "dori/canvas/codec/codec.hpp"

namespace dori_canvas::codec::gif {

namespace {

// Builds GIF files in a byte vector through giflib, and turns ARGB pictures into such files.
// gif::Writer emits the header when constructed, a control block and an image for each add(), and
// the trailer in finish(), so frames have to be added before finish(). GifEncoder sits on top: it
// reduces a picture to at most 256 colours and hands the indices and their palette to its Writer.
// Both layers keep their first error in their State and return it from later calls, so a spoiled
// file is not handed out.
struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapFree>;

// A colour table of the smallest power of two that holds the palette;
// nothing for an empty palette.
ColourMap colour_map(const std::vector<std::uint32_t>& palette, int& bits) {
  bits = 1;
  while ((std::size_t{1} << bits) < palette.size() && bits < 8) ++bits;
  if (palette.empty()) return nullptr;
  std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) {
    const std::uint32_t c = palette[i];
    colours[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                              static_cast<GifByteType>(c)};
  }
  // giflib accepts only power-of-two table sizes and copies the colours, so the local vector may
  // go.
  return ColourMap(GifMakeMapObject(1 << bits, colours.data()));
}

// giflib's output callback: UserData is the address of State::out, which stays put because State
// lives on the heap. Returning less than length would count as a write error.
int on_write(GifFileType* file, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(file->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

dori::Error failure(int code) {
  // The text is null for a code giflib does not know, and a std::string must not be built from
  // null.
  const char* text = GifErrorString(code);
  return dori::Error(std::string("GIF writing failed: ") + (text ? text : "unknown error"));
}

}  // namespace

Frame solid(int left, int top, int width, int height, std::uint8_t index, int delay_cs, int disposal) {
  Frame f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
  f.delay_cs = delay_cs;
  f.disposal = disposal;
  // Index 0 is the transparent colour here, so a frame filled with index 0 leaves what is beneath
  // it visible.
  f.transparent = 0;
  return f;
}

struct Writer::State {
  std::vector<std::uint8_t> out;
  GifFileType* file = nullptr;
  std::optional<dori::Error> error;

  // Keeps the first error, since later ones tend to be its consequences. It returns false so that
  // step() can end a chain of && calls.
  bool fail(int code) {
    if (!error) error = failure(code);
    return false;
  }
  bool step(int result) { return result == GIF_OK || fail(file->Error); }
};

// A constructor has no status to return, so a failure is stored and comes back from the next add()
// or finish().
Writer::Writer(int screen_width, int screen_height, const std::vector<std::uint32_t>& palette, bool loop)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  int code = 0;
  s.file = EGifOpen(&s.out, on_write, &code);
  if (s.file == nullptr) {
    s.fail(code);
    return;
  }
  int bits = 1;
  const ColourMap map = colour_map(palette, bits);
  // The version goes out with the screen descriptor, so it is set before it; the loop and control
  // extensions need GIF89a.
  EGifSetGifVersion(s.file, true);
  // Without a global table the colour resolution is given as 8 bits, and each frame then needs a
  // palette of its own.
  if (!s.step(EGifPutScreenDesc(s.file, screen_width, screen_height, map ? bits : 8, 0, map.get()))) return;
  if (loop) {
    const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType repeat[] = {1, 0, 0};  // sub-block 1: a repeat count of 0, for ever
    (void)(s.step(EGifPutExtensionLeader(s.file, APPLICATION_EXT_FUNC_CODE)) &&
           s.step(EGifPutExtensionBlock(s.file, sizeof name, name)) &&
           s.step(EGifPutExtensionBlock(s.file, sizeof repeat, repeat)) && s.step(EGifPutExtensionTrailer(s.file)));
  }
}

// Closes a file that finish() has not closed, as when a caller stops at a failed add(). The
// trailer written here still goes into State::out, which is alive until this body ends.
Writer::~Writer() {
  if (state_->file != nullptr) {
    int code = 0;
    EGifCloseFile(state_->file, &code);
  }
}

// Writes one frame as a control block, an image descriptor and then its rows. Any failure is kept
// in the state, so every later add() is refused at the top.
dori::Status Writer::add(const Frame& frame) {
  State& s = *state_;
  if (s.error) return *s.error;
  // The rows below are read straight from indices, so a short buffer would be read past its end; a
  // longer one is accepted and its rest ignored.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.indices.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    s.error = dori::Error("GIF writing failed: a frame without its pixels");
    return *s.error;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = frame.disposal;
  control.DelayTime = frame.delay_cs;
  control.TransparentColor = frame.transparent < 0 ? NO_TRANSPARENT_COLOR : frame.transparent;
  GifByteType block[4];
  const std::size_t length = EGifGCBToExtension(&control, block);
  int bits = 1;
  // An empty palette gives a null map, and the frame then uses the global table.
  const ColourMap local = colour_map(frame.palette, bits);
  // The control block applies to the image that follows it, so it has to be written first.
  bool ok = s.step(EGifPutExtension(s.file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block)) &&
            s.step(EGifPutImageDesc(s.file, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                    local.get()));
  // GIF interlacing stores the rows in four passes. For a height of 10 they are 0 8, then 4, then
  // 2 6, then 1 3 5 7 9, which is every row once.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
  for (int pass = 0; ok && pass < (frame.interlaced ? 4 : 1); ++pass) {
    for (int y = frame.interlaced ? kStart[pass] : 0; ok && y < frame.height; y += frame.interlaced ? kStep[pass] : 1) {
      const auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
      line.assign(row, row + frame.width);
      ok = s.step(EGifPutLine(s.file, line.data(), frame.width));
    }
  }
  if (!ok) return *s.error;
  return dori::ok();
}

std::size_t Writer::size() const { return state_->out.size(); }

// Closing writes the trailer, so the bytes are complete only after it. The handle is cleared at
// once, which keeps the destructor from closing it again.
dori::Result<std::vector<std::uint8_t>> Writer::finish() {
  State& s = *state_;
  if (s.file != nullptr) {
    int code = 0;
    const bool closed = EGifCloseFile(s.file, &code) == GIF_OK;
    s.file = nullptr;
    if (!closed) s.fail(code);
  }
  if (s.error) return *s.error;
  return std::move(s.out);
}

dori::Result<std::vector<std::uint8_t>> write(const Animation& animation) {
  Writer writer(animation.screen_width, animation.screen_height, animation.palette, animation.loop);
  for (const Frame& frame : animation.frames) {
    if (auto added = writer.add(frame); !added) return added.error();
  }
  return writer.finish();
}

}  // namespace dori_canvas::codec::gif

namespace dori_canvas::codec {

// The Writer gets no global palette and loops for ever. Refusals made in GifEncoder are held here,
// while errors from giflib's writing stay in the Writer.
struct GifEncoder::State {
  State(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), writer(static_cast<int>(w), static_cast<int>(h), {}, true) {}
  std::uint32_t width;
  std::uint32_t height;
  gif::Writer writer;
  std::optional<dori::Error> error;  // a refused frame spoils the file

  dori::Status refuse(std::string text) {
    if (!error) error = dori::Error(std::move(text));
    return *error;
  }
};

GifEncoder::GifEncoder(std::uint32_t width, std::uint32_t height) : state_(std::make_unique<State>(width, height)) {}

GifEncoder::~GifEncoder() = default;

// Quantises one picture and passes it on as a full-size frame at the origin of the screen. Alpha
// is dropped, and a picture larger than its count of pixels is cut to it.
dori::Status GifEncoder::add(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> argb,
                             std::uint32_t delay_cs) {
  State& s = *state_;
  if (s.error) return *s.error;
  const std::size_t count = std::size_t{width} * height;
  if (width != s.width || height != s.height || width == 0 || height == 0 || width > kMaxSide ||
      height > kMaxSide || argb.size() < count) {
    return s.refuse("GIF writing failed: a frame of another size than the animation");
  }
  // The quantiser takes separate colour planes. They are allocated after the size check, so a
  // refused size costs no memory.
  std::vector<GifByteType> red(count), green(count), blue(count);
  for (std::size_t i = 0; i < count; ++i) {
    red[i] = static_cast<GifByteType>(argb[i] >> 16);
    green[i] = static_cast<GifByteType>(argb[i] >> 8);
    blue[i] = static_cast<GifByteType>(argb[i]);
  }
  gif::Frame frame;
  frame.width = static_cast<int>(width);
  frame.height = static_cast<int>(height);
  // The delay field of a GIF has 16 bits: 70000 becomes 65535 instead of wrapping to 4464.
  frame.delay_cs = static_cast<int>(std::min<std::uint32_t>(delay_cs, 0xFFFF));
  frame.indices.resize(count);
  GifColorType colours[256];
  // Goes in as the most colours allowed and comes back as the number in use, which sets the length
  // of the palette.
  int size = 256;
  if (GifQuantizeBuffer(width, height, &size, red.data(), green.data(), blue.data(), frame.indices.data(), colours) !=
      GIF_OK) {
    return s.refuse("GIF writing failed: the colours could not be reduced");
  }
  frame.palette.reserve(static_cast<std::size_t>(size));
  for (int i = 0; i < size && i < 256; ++i) {
    frame.palette.push_back((std::uint32_t{colours[i].Red} << 16) | (std::uint32_t{colours[i].Green} << 8) |
                            colours[i].Blue);
  }
  return s.writer.add(frame);
}

dori::Result<std::vector<std::uint8_t>> GifEncoder::finish() {
  // The Writer is closed even when a frame was refused, but a refusal recorded here goes before
  // its result.
  auto out = state_->writer.finish();
  if (state_->error) return *state_->error;
  return out;
}

dori::Result<std::vector<std::uint8_t>> encode_gif(std::uint32_t width, std::uint32_t height,
                                                  std::span<const GifFrame> frames) {
  GifEncoder encoder(width, height);
  for (const GifFrame& frame : frames) {
    if (auto added = encoder.add(width, height, frame.argb, frame.delay_cs); !added) return added.error();
  }
  return encoder.finish();
}

}  // namespace dori_canvas::codec
