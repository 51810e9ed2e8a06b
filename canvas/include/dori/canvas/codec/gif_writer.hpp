#pragma once
// The GIF writer behind encode_gif, for callers that draw with colour
// indices of their own (the build-time cape generator, tests that make
// unusual files): a global palette or one per frame, frames of colour
// indices with their place, delay, disposal and transparent index, and the
// block that repeats the animation for ever. Frames are written as they
// come, so a long animation is never held whole.

#include <cstdint>
#include <memory>
#include <vector>

#include "dori/result.hpp"

namespace dori_canvas::codec::gif {

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, row by row
  int delay_cs = 0;                   // hundredths of a second
  int disposal = 0;                   // 0 none, 1 keep, 2 background, 3 previous
  int transparent = -1;               // an index, or -1 for none
  bool interlaced = false;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB, at most 256; empty: the global one
};

// A frame of one colour index; 0 is its transparent index.
Frame solid(int left, int top, int width, int height, std::uint8_t index, int delay_cs = 10, int disposal = 1);

struct Animation {
  int screen_width = 0, screen_height = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB, at most 256; empty: no global one
  std::vector<Frame> frames;
  bool loop = true;  // the NETSCAPE2.0 block: repeat for ever
};

class Writer {
 public:
  // Writes the header, the logical screen with `palette` and, with `loop`,
  // the repeat block.
  Writer(int screen_width, int screen_height, const std::vector<std::uint32_t>& palette, bool loop);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Each is refused once a step has failed; the first failure is kept.
  dori::Status add(const Frame& frame);
  // Bytes written so far: after add(), the end of that frame's data.
  std::size_t size() const;
  // The file's bytes after the trailer.
  dori::Result<std::vector<std::uint8_t>> finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The whole file at once.
dori::Result<std::vector<std::uint8_t>> write(const Animation& animation);

}  // namespace dori_canvas::codec::gif
