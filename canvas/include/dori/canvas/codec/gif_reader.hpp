#pragma once
// The GIF frame reader behind decode_gif_animation, for decoders that
// compose an animation their own way: frames are read one at a time and
// drawn onto one canvas, each frame's size, delay and disposal known before
// any pixel memory is taken.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "dori/canvas/codec/codec.hpp"
#include "dori/result.hpp"

namespace dori_canvas::codec::detail {

struct GifRect {
  std::int64_t left = 0, top = 0, width = 0, height = 0;
};

// Disposal methods of a frame's control block.
inline constexpr int kDisposeBackground = 2;
inline constexpr int kDisposePrevious = 3;

class FrameReader {
 public:
  enum class Step { Frame, Partial, End, Failed };

  explicit FrameReader(std::span<const std::uint8_t> bytes);
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // Whether the header and the logical screen could be read.
  bool opened() const;
  const std::optional<dori::Error>& error() const;

  // Reads up to the next frame's pixel data: Frame when there is one, its
  // control block and rectangle known, nothing allocated. End after the
  // last frame (with error() set when the data ended before the trailer).
  Step advance();
  // The frame advance() found: its disposal method, its delay in
  // hundredths of a second, and where it is drawn on the canvas.
  int disposal() const;
  int delay_cs() const;
  GifRect frame_rect() const;
  // The canvas's width and height: the logical screen, or the first
  // frame's when the screen is empty.
  std::uint64_t canvas_width() const;
  std::uint64_t canvas_height() const;
  std::uint64_t canvas_pixels() const { return canvas_width() * canvas_height(); }

  // Draws the frame advance() found over `canvas` (allocated on the first
  // frame): the frame's opaque pixels replace the canvas's. Partial: the
  // data ended inside the frame; the rows read are drawn.
  Step draw(Pixels& canvas);
  // Passes over the frame advance() found without decoding its pixels, to
  // count the frames before any is drawn; another step than Frame when its
  // data ends early or is broken (error() tells).
  Step skip();
  // Image records met so far.
  int frames_seen() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Sets the canvas's pixels inside the rectangle (clipped) to 0.
void clear_rect(Pixels& canvas, const GifRect& rect);

}  // namespace dori_canvas::codec::detail
