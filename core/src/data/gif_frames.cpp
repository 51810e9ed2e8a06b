#include "dori/core/data/gif_frames.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "dori/canvas/codec/gif_reader.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::gif_frames {

thread_local bool first_frame_only = false;

namespace {

namespace codec = dori_canvas::codec;
using codec::detail::FrameReader;
using Step = FrameReader::Step;

// The texture's top-left 22 x 17 units hold the cape.
constexpr std::uint32_t kCapeUnitsWide = 22;
constexpr std::uint32_t kCapeUnitsHigh = 17;
constexpr std::uint32_t kTextureUnits = 64;

dori::Error failure(const char* text, const FrameReader& reader) {
  dori::Error e(text);
  return reader.error() ? e.with_cause(*reader.error()) : e;
}

// The rectangle of the canvas as RGBA bytes.
RgbaImage cut(const codec::Pixels& canvas, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::uint8_t* to = out.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t* row = canvas.argb.data() + std::size_t{y} * canvas.width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      *to++ = static_cast<std::uint8_t>(p >> 16);
      *to++ = static_cast<std::uint8_t>(p >> 8);
      *to++ = static_cast<std::uint8_t>(p);
      *to++ = static_cast<std::uint8_t>(p >> 24);
    }
  }
  return out;
}

std::uint32_t delay_of(int hundredths) {
  return hundredths <= 1 ? 100u : static_cast<std::uint32_t>(hundredths) * 10u;
}

std::span<const std::uint8_t> bytes_of(std::string_view gif) {
  return std::span(reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size());
}

// The bytes of RGBA pixels of a frame's rectangle.
std::uint64_t rect_bytes(const codec::detail::GifRect& rect) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(rect.width, 0)) *
         static_cast<std::uint64_t>(std::max<std::int64_t>(rect.height, 0)) * 4;
}

// Whether the canvas and the frame's rectangle each stay within the memory
// limit.
bool within_memory_limit(const FrameReader& reader) {
  return reader.canvas_pixels() * 4 <= kMemoryLimit && rect_bytes(reader.frame_rect()) <= kMemoryLimit;
}

// Why the frames cannot all be composed, read from their headers alone
// before any frame is decoded: a stream that breaks or ends before its
// trailer, a screen the use's bound does not admit, a canvas or a frame
// past the memory limit, or more frames times the canvas's pixels than the
// animation budget. So a tiny file of many small frames on a huge screen,
// or one whose last frame claims a huge rectangle or whose data breaks
// off, is refused before it costs any composing. Only the frames the decode
// takes (`most`) are weighed. None when they can be composed.
std::optional<dori::Error> refused_by_headers(std::string_view gif, const codec::Bound& bound, std::uint64_t most) {
  FrameReader counter(bytes_of(gif));
  const auto broken = [&counter] { return counter.error() ? *counter.error() : dori::Error("the stream is broken"); };
  std::uint64_t frames = 0;
  for (;;) {
    const Step step = counter.advance();
    if (step == Step::End) return counter.error() ? std::optional(broken()) : std::nullopt;
    if (step != Step::Frame) return broken();
    if (!within_memory_limit(counter)) return dori::Error("the frame is past the decoder's memory limit");
    // The canvas is known once the first frame is (an empty screen takes its size).
    if (frames == 0 && !bound.admits(counter.canvas_width(), counter.canvas_height())) {
      return dori::Error("the screen is past the use's bound");
    }
    if (++frames > 1 && frames * counter.canvas_pixels() > codec::kMaxAnimationPixels) {
      return dori::Error("the animation is past the decoder's composing limit");
    }
    if (frames >= most) return std::nullopt;
    if (counter.skip() != Step::Frame) return broken();
  }
}

// Frames are composed on one canvas; `shape` makes each frame's picture.
// At most the bound's frame count are taken (one while first_frame_only).
template <class Shape>
dori::Result<std::vector<Frame>> decode_frames(std::string_view gif, const codec::Bound& bound, Shape shape) {
  dori::thread::note_blocking("gif_frames::decode");
  FrameReader reader(bytes_of(gif));
  if (!reader.opened()) return failure("not a GIF", reader);
  const std::uint64_t most = first_frame_only ? 1 : std::max<std::uint32_t>(bound.frames, 1);
  if (std::optional<dori::Error> past = refused_by_headers(gif, bound, most)) {
    return dori::Error("broken GIF").with_cause(*past);
  }
  std::vector<Frame> frames;
  codec::Pixels canvas;
  std::optional<codec::Pixels> saved;  // the canvas before a frame that restores it
  int previous_disposal = 0;
  codec::detail::GifRect previous_rect;
  for (;;) {
    const Step step = reader.advance();
    if (step == Step::End) {
      if (reader.error()) return failure("broken GIF", reader);
      break;
    }
    if (step != Step::Frame) return failure("broken GIF", reader);
    const codec::detail::GifRect rect = reader.frame_rect();
    if (!within_memory_limit(reader)) {
      return dori::Error("broken GIF").with_cause(dori::Error("the frame is past the decoder's memory limit"));
    }
    if (!frames.empty()) {
      if (previous_disposal == codec::detail::kDisposePrevious && saved) {
        canvas = *saved;
      } else if (previous_disposal == codec::detail::kDisposeBackground) {
        codec::detail::clear_rect(canvas, previous_rect);
      }
    }
    if (reader.disposal() == codec::detail::kDisposePrevious) saved = canvas;
    if (reader.draw(canvas) != Step::Frame) return failure("broken GIF", reader);
    frames.push_back(Frame{shape(canvas), delay_of(reader.delay_cs())});
    if (frames.size() >= most) break;
    previous_disposal = reader.disposal();
    previous_rect = rect;
  }
  return frames;
}

// Source positions of a resize along one axis: the first index, the
// second, and the 8-bit weight of the second.
struct Tap {
  std::uint32_t first;
  std::uint32_t second;
  std::uint32_t weight;
};

// Wide enough for (2i + 1) * source << 32 of any picture size.
__extension__ typedef __int128 Wide;

std::vector<Tap> taps(std::uint32_t source, std::uint32_t target) {
  std::vector<Tap> out(target);
  for (std::uint32_t i = 0; i < target; ++i) {
    // ((i + 0.5) * source / target - 0.5) with 32 fractional bits.
    const Wide scaled = (static_cast<Wide>(2 * std::uint64_t{i} + 1) * source << 32) / (2 * static_cast<Wide>(target));
    const Wide position = std::max<Wide>(scaled - (static_cast<Wide>(1) << 31), 0);
    const auto whole = static_cast<std::uint64_t>(position >> 32);
    const std::uint32_t first = static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, source - 1));
    out[i] = Tap{first, std::min(first + 1, source - 1), static_cast<std::uint32_t>((position >> 24) & 0xFF)};
  }
  return out;
}

}  // namespace

dori::Result<std::vector<Frame>> decode(std::string_view gif, std::uint32_t scale) {
  return decode_frames(gif, codec::kOwnPicture, [scale](const codec::Pixels& canvas) {
    const std::uint32_t units = canvas.width / kTextureUnits;
    const std::uint32_t unit = std::max(units, 1u);
    RgbaImage cape = cut(canvas, std::min(canvas.width, kCapeUnitsWide * unit), std::min(canvas.height, kCapeUnitsHigh * unit));
    if (units > scale) cape = downscale(cape, kCapeUnitsWide * scale);
    return cape;
  });
}

dori::Result<std::vector<Frame>> decode_for_import(std::string_view gif, const codec::Bound& bound,
                                                   std::uint32_t max_width) {
  return decode_frames(gif, bound, [max_width](const codec::Pixels& canvas) {
    RgbaImage whole = cut(canvas, canvas.width, canvas.height);
    if (canvas.width > max_width) whole = downscale(whole, max_width);
    return whole;
  });
}

RgbaImage downscale(const RgbaImage& image, std::uint32_t target_width) {
  if (target_width >= image.width) return image;
  const float ratio = static_cast<float>(target_width) / static_cast<float>(image.width);
  const auto final_height =
      std::max(static_cast<std::uint32_t>(std::floor(ratio * static_cast<float>(image.height) + 0.5f)), 1u);
  RgbaImage current = image;
  // A width of 0 would halve for ever: a picture stops at one pixel.
  while (current.width > 1 && target_width <= current.width / 2) {
    current = resize_bilinear(current, std::max(current.width / 2, 1u), std::max(current.height / 2, 1u));
  }
  return resize_bilinear(current, std::max(target_width, 1u), final_height);
}

RgbaImage resize_bilinear(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  if (image.width == 0 || image.height == 0 || width == 0 || height == 0) return out;
  std::vector<std::uint32_t> premultiplied(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const std::uint32_t a = image.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) premultiplied[i + c] = (image.pixels[i + c] * a + 127) / 255;
    premultiplied[i + 3] = a;
  }
  const std::vector<Tap> columns = taps(image.width, width);
  const std::vector<Tap> rows = taps(image.height, height);
  const auto at = [&](std::uint32_t x, std::uint32_t y, std::size_t c) {
    return premultiplied[(std::size_t{y} * image.width + x) * 4 + c];
  };
  std::uint8_t* to = out.pixels.data();
  for (const Tap& row : rows) {
    for (const Tap& column : columns) {
      std::uint32_t p[4];
      for (std::size_t c = 0; c < 4; ++c) {
        const std::uint32_t top =
            (at(column.first, row.first, c) * (256 - column.weight) + at(column.second, row.first, c) * column.weight + 128) >> 8;
        const std::uint32_t bottom =
            (at(column.first, row.second, c) * (256 - column.weight) + at(column.second, row.second, c) * column.weight + 128) >> 8;
        p[c] = (top * (256 - row.weight) + bottom * row.weight + 128) >> 8;
      }
      const std::uint32_t a = p[3];
      for (std::size_t c = 0; c < 3; ++c) {
        std::uint32_t v = p[c];
        if (a == 0) {
          v = 0;
        } else if (a < 255) {
          v = v >= a ? 255 : (v * 255 + a / 2) / a;
        }
        *to++ = static_cast<std::uint8_t>(v);
      }
      *to++ = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

}  // namespace dori_core::data::gif_frames
