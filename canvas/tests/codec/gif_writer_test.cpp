/*
 * Encodes small pictures as GIF and reads them back with gif_info() and decode_gif_animation(), so
 * the writer is checked through the project's own reader and not against stored bytes. ARGB frames
 * go in through encode_gif() or GifEncoder and have to be reduced to a palette, so their colours
 * are compared within a tolerance by colour_difference(). Indexed frames go through gif::write()
 * with palettes of their own and must come back exactly. Results are asserted before they are
 * dereferenced, as a failed one holds an error instead of a value.
 */
#include "dori/canvas/codec/gif_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"

namespace dori_canvas::codec {
namespace {

// A gradient of many more than 256 colours, moved along by `shift`, with
// alpha that the encoder must not read.
std::vector<std::uint32_t> gradient(std::uint32_t w, std::uint32_t h, std::uint32_t shift) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Needs w and h of at least 2, because of the divisions. Red wraps at the mask: with shift
      // 90 the last column gives 255 + 90 = 345, kept as 89.
      const std::uint32_t r = (x * 255 / (w - 1) + shift) & 0xFF, g = y * 255 / (h - 1), b = (x * 3 + y * 5) & 0xFF;
      const std::uint32_t a = (x + y) % 3 == 0 ? 0 : 0x80;
      out.push_back(a << 24 | r << 16 | g << 8 | b);
    }
  }
  return out;
}

// The largest and the mean difference of a colour channel.
struct Difference {
  int worst = 0;
  double mean = 0;
};
Difference colour_difference(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  Difference d;
  std::uint64_t sum = 0, n = 0;
  // Stops at the shorter span, so sizes have to be checked apart. The three shifts leave alpha
  // out.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int e = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      d.worst = std::max(d.worst, e);
      sum += static_cast<std::uint64_t>(e);
      ++n;
    }
  }
  d.mean = n ? static_cast<double>(sum) / static_cast<double>(n) : 0;
  return d;
}

bool has_loop_block(const std::vector<std::uint8_t>& gif) {
  const std::string bytes(gif.begin(), gif.end());
  // The length is given because the text holds zero bytes, at which a plain C string would end. It
  // takes in 11 characters, 4 escapes and the literal's own terminator, which matches the zero
  // that closes the block.
  return bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 16)) != std::string::npos;
}

TEST(EncodeGif, FramesComeBackWithTheirSizesDelaysAndColoursAndTheAnimationLoops) {
  constexpr std::uint32_t w = 48, h = 24;
  const auto first = gradient(w, h, 0), second = gradient(w, h, 90);
  // Four colours only: the quantiser keeps them to its 5-bit precision.
  std::vector<std::uint32_t> few(w * h);
  for (std::size_t i = 0; i < few.size(); ++i) few[i] = std::vector<std::uint32_t>{0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF2040C0}[i % 4];
  const GifFrame frames[] = {{first, 2}, {second, 7}, {few, 250}};
  const auto gif = encode_gif(w, h, frames);
  ASSERT_TRUE(gif) << gif.error().message;
  EXPECT_TRUE(has_loop_block(*gif));
  const auto info = gif_info(*gif);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->screen, (Size{w, h}));
  EXPECT_EQ(info->frames, 3u);

  const auto decoded = decode_gif_animation(*gif, kOwnPicture);
  ASSERT_TRUE(decoded) << decoded.error().message;
  ASSERT_EQ(decoded->frames.size(), 3u);
  // GIF counts delays in hundredths of a second, so 2, 7 and 250 come back as ten times that in
  // milliseconds.
  const std::uint32_t delays[] = {20, 70, 2500};
  const std::vector<std::uint32_t>* sources[] = {&first, &second, &few};
  // Median cut into 256 boxes of 1,152 colours spread over the cube (seen:
  // worst 38 and 40, mean 6.8 and 6.6); four colours keep the quantiser's
  // 5-bit precision.
  const Difference tolerance[] = {{48, 8.0}, {48, 8.0}, {7, 4.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Pixels& p = decoded->frames[i].pixels;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(decoded->frames[i].delay_ms, delays[i]);
    // The gradients went in with alpha 0 or 0x80, so opaque output shows that their alpha was not
    // carried over.
    EXPECT_TRUE(std::all_of(p.argb.begin(), p.argb.end(), [](std::uint32_t px) { return px >> 24 == 0xFF; }))
        << "frame " << i << " has see-through pixels";
    const Difference d = colour_difference(p.argb, *sources[i]);
    EXPECT_LE(d.worst, tolerance[i].worst) << "frame " << i;
    EXPECT_LE(d.mean, tolerance[i].mean) << "frame " << i;
  }
}

TEST(EncodeGif, AFrameOfAnotherSizeOrWithoutPixelsIsRefused) {
  const std::vector<std::uint32_t> pixels(16 * 8, 0xFF102030);
  GifEncoder encoder(16, 8);
  ASSERT_TRUE(encoder.add(16, 8, pixels, 5));
  // 8 x 16 also makes 128 pixels, so only the swapped sides can cause the refusal. The next call
  // has the right sides but 10 pixels of 128.
  EXPECT_FALSE(encoder.add(8, 16, pixels, 5));
  EXPECT_FALSE(encoder.add(16, 8, std::span(pixels).first(10), 5));
  EXPECT_FALSE(encoder.finish()) << "a failed frame spoils the file";
}

TEST(GifInfo, ScreenAndFramesOrWhyNot) {
  const std::vector<std::uint32_t> pixels(64 * 32, 0xFF336699);
  const GifFrame frames[] = {{pixels, 5}, {pixels, 5}};
  const auto good = encode_gif(64, 32, frames);
  ASSERT_TRUE(good);
  std::vector<std::uint8_t> cut(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(good->size() / 2));
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The limit is inclusive and counts four bytes per pixel: 64 * 32 * 4 = 8192 passes, 8191 does
  // not. Two frames pass at 8192, so it covers one canvas and not the sum of the frames.
  const struct {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
    std::uint64_t limit;
    bool ok;
  } cases[] = {
      {"whole", &*good, kGifMemoryLimit, true},
      {"a canvas past the limit", &*good, 64 * 32 * 4 - 1, false},
      {"the canvas at the limit", &*good, 64 * 32 * 4, true},
      {"cut in half", &cut, kGifMemoryLimit, false},
      {"not a GIF", &png, kGifMemoryLimit, false},
  };
  for (const auto& c : cases) {
    const auto info = gif_info(*c.bytes, c.limit);
    EXPECT_EQ(static_cast<bool>(info), c.ok) << c.name;
    if (info) {
      EXPECT_EQ(info->screen, (Size{64, 32})) << c.name;
      EXPECT_EQ(info->frames, 2u) << c.name;
    }
  }
}

TEST(GifWriter, IndexedFramesKeepTheirPlacePaletteAndTransparency) {
  gif::Animation a{8, 4, {0x000000, 0xFF0000}, {}, false};
  a.frames.push_back(gif::solid(0, 0, 8, 4, 1, 3));
  gif::Frame local = gif::solid(2, 1, 2, 2, 1, 4);
  // Both frames use index 1, which is red in the shared palette and green in this one, so the
  // colour tells which palette was applied.
  local.palette = {0x000000, 0x00FF00};
  a.frames.push_back(local);
  const auto gif = gif::write(a);
  ASSERT_TRUE(gif) << gif.error().message;
  EXPECT_FALSE(has_loop_block(*gif));
  const auto decoded = decode_gif_animation(*gif, kOwnPicture);
  ASSERT_TRUE(decoded) << decoded.error().message;
  ASSERT_EQ(decoded->frames.size(), 2u);
  const auto& second = decoded->frames[1].pixels.argb;
  // Decoded frames are whole 8 x 4 canvases: pixel 0 lies outside the 2 x 2 patch at (2, 1), while
  // row 1, column 2 is the patch's first pixel.
  EXPECT_EQ(second[0], 0xFFFF0000u) << "kept from the first frame";
  EXPECT_EQ(second[1 * 8 + 2], 0xFF00FF00u) << "the frame's own palette";
  EXPECT_EQ(decoded->frames[1].delay_ms, 40u);
}

}  // namespace
}  // namespace dori_canvas::codec
