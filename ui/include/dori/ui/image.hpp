#pragma once
// A shared picture of the toolkit: its frames (one for a still picture,
// several with durations for an animated GIF), its size and an id that no
// other picture shares, so that two pictures of the same size still tell
// apart. Copies share the frames and the id; pictures never change and may
// cross threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/image.hpp"

namespace dori_ui::image {

struct Frame {
  dori_canvas::gfx::Image image;  // the whole picture, earlier frames composed in
  std::uint32_t duration_ms = 0;  // 0 for a still picture
};

class Image {
 public:
  // A picture of one frame from 0xAARRGGBB words, row by row; nothing when
  // fewer than width x height words are given or the size is unusable.
  static std::optional<Image> from_argb(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint32_t> pixels);
  // From R, G, B, A bytes (straight alpha), row by row; nothing unless
  // there are exactly width x height x 4 bytes.
  static std::optional<Image> from_rgba(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> bytes);
  // Width and height from the first frame (0 x 0 without frames).
  static Image from_frames(std::vector<Frame> frames);
  // One still frame.
  static Image from_raster(dori_canvas::gfx::Image raster);

  const std::vector<Frame>& frames() const { return *frames_; }
  double width() const { return width_; }
  double height() const { return height_; }
  std::uint64_t id() const { return id_; }
  // The bytes its frames' pixels take: what a cache of pictures weighs.
  std::uint64_t bytes() const;

  // The first frame's pixels as 0xAARRGGBB words (straight alpha), row by
  // row; empty when there are none.
  std::vector<std::uint32_t> to_argb() const;
  // The first frame as a PNG file.
  std::optional<std::vector<std::uint8_t>> encode_png() const;

  // The same picture: copies of one Image share their frames and id.
  friend bool operator==(const Image& a, const Image& b) { return a.id_ == b.id_; }

 private:
  Image() = default;
  std::shared_ptr<const std::vector<Frame>> frames_;
  double width_ = 0;
  double height_ = 0;
  std::uint64_t id_ = 0;
};

// What a use takes of a picture: its largest width and height, and for an
// animated GIF its most frames (1: the first frame alone).
using Bound = dori_canvas::codec::Bound;
// The program's own pictures: only the codec's fence (see codec.hpp).
inline constexpr Bound kOwnPicture = dori_canvas::codec::kOwnPicture;

// Decodes PNG, JPEG, GIF (the frames of an animation, up to the bound's
// count), WebP (the first frame of an animation) and Windows bitmaps
// (through SDL's own loader); nothing for anything
// else, or for a picture whose header says it is wider or higher than the
// bound, refused before any pixel is decoded. For worker threads: a picture
// from outside the program is never decoded on the UI thread.
std::optional<Image> decode(std::span<const std::uint8_t> bytes, const Bound& bound);
// Reads the file and decodes it; nothing when it is missing, a link, a
// FIFO, a device or anything but a regular file (a FIFO is never waited
// for), larger than `largest` bytes, unreadable or no picture within the
// bound. No more than `largest` bytes are ever read. For worker threads.
std::optional<Image> read_file(const std::filesystem::path& path, std::uintmax_t largest, const Bound& bound);

// Each R, G, B triple followed by an opaque alpha byte.
std::vector<std::uint8_t> rgb_to_rgba(std::span<const std::uint8_t> bytes);

}  // namespace dori_ui::image
