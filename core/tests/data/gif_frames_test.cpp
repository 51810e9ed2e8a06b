/*
 * Builds small palette GIFs in memory, decodes them and checks the size, delay and single pixels
 * of the frames that come back. The plain decode cuts the cape out of the canvas and shrinks it to
 * a scale, while the import decode keeps the whole canvas and limits its width. Failures are
 * compared by message and, for the size limits, by the cause beneath it. The resize tests at the
 * end call the scaling functions directly on hand-made pictures. Tests that set the first-frame
 * flag must clear it again, since it outlives the call.
 */
#include "dori/core/data/gif_frames.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/canvas/codec/gif_writer.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "memory_peak.hpp"

namespace {

namespace gif_frames = dori_core::data::gif_frames;
namespace gif = dori_canvas::codec::gif;
using gif_frames::RgbaImage;
using dori_canvas::codec::kOwnPicture;

// Palette: 0 transparent black, 1 red, 2 green, 3 blue.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};

using gif::solid;

// Frames hold palette indices, not colours. If the writer refuses the animation the result is an
// empty string, which decode answers with "not a GIF", so a failed write shows up as a failed
// decode.
std::string animation(int width, int height, std::vector<gif::Frame> frames) {
  const auto bytes = gif::write(gif::Animation{width, height, kPalette, std::move(frames)});
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The RGBA of one pixel as 0xRRGGBBAA.
std::uint32_t pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  // Rows lie one after another with four bytes a pixel, and the caller keeps x and y inside the
  // picture. In a 22 x 17 picture, (21, 16) starts at byte (16 * 22 + 21) * 4 = 1492, the last
  // pixel of 1496 bytes.
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TEST(GifFrames, DelaysOfZeroAndOneHundredthShowFor100Ms) {
  const auto frames = gif_frames::decode(
      animation(64, 32, {solid(0, 0, 64, 32, 1, 0), solid(0, 0, 64, 32, 2, 1), solid(0, 0, 64, 32, 3, 5)}), 16);
  ASSERT_TRUE(frames) << frames.error().full();
  ASSERT_EQ(frames->size(), 3u);
  // GIF delays count hundredths of a second, so the third frame's 5 becomes 50 ms, while 0 and 1
  // are both raised to 100 ms.
  const std::uint32_t delays[] = {100, 100, 50};
  const std::uint32_t colours[] = {0xff0000ff, 0x00ff00ff, 0x0000ffff};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*frames)[i].delay_ms, delays[i]);
    EXPECT_EQ((*frames)[i].image.width, 22u);
    EXPECT_EQ((*frames)[i].image.height, 17u);
    EXPECT_EQ(pixel((*frames)[i].image, 21, 16), colours[i]);
  }
}

struct SizeCase {
  int width, height;
  std::uint32_t scale;
  std::uint32_t expected_width, expected_height;
};

TEST(GifFrames, TheCapeIsCutOutAndShrunkToTheScale) {
  // The unit is the width divided by 64, at least 1, and the cut is 22 x 17 units, clipped to the
  // picture. The cut then shrinks to 22 times the scale in width: 1024 wide at scale 8 is 352 cut
  // down to 176. Scale 64 would ask for 1408, but nothing is enlarged.
  const SizeCase cases[] = {
      {1024, 512, 8, 176, 136},   // unit 16: cut 352 x 272, one halving
      {1024, 512, 16, 352, 272},  // no shrinking at the texture's own scale
      {1024, 512, 64, 352, 272},
      {40, 20, 1, 22, 17},        // unit 1 (40 / 64 is 0): no shrinking
      {16, 8, 1, 16, 8},          // smaller than a cape
      {128, 64, 1, 22, 17},       // unit 2 at scale 1
  };
  for (const SizeCase& c : cases) {
    const auto frames = gif_frames::decode(animation(c.width, c.height, {solid(0, 0, c.width, c.height, 1)}), c.scale);
    ASSERT_TRUE(frames) << c.width;
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_EQ(frames->front().image.width, c.expected_width) << c.width << " at " << c.scale;
    EXPECT_EQ(frames->front().image.height, c.expected_height) << c.width << " at " << c.scale;
    EXPECT_EQ(pixel(frames->front().image, 0, 0), 0xff0000ffu);
  }
}

TEST(GifFrames, DisposalToBackgroundClearsTheFramesRectangle) {
  // A red frame over the left half, cleared after it; then a small green one.
  const auto frames = gif_frames::decode(
      animation(64, 32, {solid(0, 0, 32, 32, 1, 10, 2), solid(20, 0, 2, 2, 2)}), 1);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 2u);
  // The first picture still shows red because disposal acts after a frame has been shown. It is
  // the next frame that starts from the cleared rectangle.
  EXPECT_EQ(pixel((*frames)[0].image, 5, 5), 0xff0000ffu);
  EXPECT_EQ(pixel((*frames)[1].image, 5, 5), 0x00000000u) << "transparent, not the background colour";
  EXPECT_EQ(pixel((*frames)[1].image, 20, 0), 0x00ff00ffu);
}

TEST(GifFrames, DisposalToPreviousRestoresTheCanvas) {
  const auto frames = gif_frames::decode(
      animation(64, 32, {solid(0, 0, 64, 32, 1), solid(0, 0, 8, 8, 3, 10, 3), solid(10, 10, 2, 2, 2)}), 1);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 3u);
  // Frame two draws blue over red and asks for disposal 3, so its own picture has the blue, but
  // frame three is composed on the canvas as it was before the blue.
  EXPECT_EQ(pixel((*frames)[1].image, 1, 1), 0x0000ffffu);
  EXPECT_EQ(pixel((*frames)[2].image, 1, 1), 0xff0000ffu) << "the blue square is undone";
  EXPECT_EQ(pixel((*frames)[2].image, 10, 10), 0x00ff00ffu);
}

TEST(GifFrames, TransparentPixelsLeaveTheCanvas) {
  gif::Frame holes = solid(0, 0, 64, 32, 2);
  // Index 0 is the transparent entry. The width of 64 is even, so clearing every second index
  // empties the even columns in each row: x = 0 shows the red below and x = 1 the green.
  for (std::size_t i = 0; i < holes.indices.size(); i += 2) holes.indices[i] = 0;
  const auto frames = gif_frames::decode(animation(64, 32, {solid(0, 0, 64, 32, 1), holes}), 1);
  ASSERT_TRUE(frames);
  EXPECT_EQ(pixel((*frames)[1].image, 0, 0), 0xff0000ffu);
  EXPECT_EQ(pixel((*frames)[1].image, 1, 0), 0x00ff00ffu);
}

TEST(GifFrames, FailuresAreNotAGifOrBrokenGif) {
  const std::string good = animation(64, 32, {solid(0, 0, 64, 32, 1), solid(0, 0, 64, 32, 2)});
  // Cut inside the second frame's pixel data.
  const std::string cut = good.substr(0, good.size() - 6);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {{"text", "this is not a picture", "not a GIF"},
               {"nothing", "", "not a GIF"},
               {"a header alone", "GIF89a", "not a GIF"},
               {"a cut second frame", cut, "broken GIF"}};
  for (const auto& c : cases) {
    // The cut file has one complete frame, yet decode returns an error and not the frames read so
    // far.
    const auto frames = gif_frames::decode(c.bytes, 1);
    ASSERT_FALSE(frames) << c.name;
    EXPECT_EQ(frames.error().message, c.message) << c.name;
  }
}

TEST(GifFrames, AScreenPastTheMemoryLimitFailsBeforeAnyPixelIsTaken) {
  // 60,000 x 60,000 and 4,000 x 4,000 (64 MB, within the drawing layer's
  // own picture limit) both pass 50,000,000 bytes.
  for (int side : {60000, 4000}) {
    // The frame is a mere 2 x 2, so the refusal comes from the screen size. At side 60,000 the
    // canvas needs 14,400,000,000 bytes, a number that does not fit in 32 bits, so the size must
    // be worked out in a wider type.
    const auto frames = gif_frames::decode(animation(side, side, {solid(0, 0, 2, 2, 1)}), 1);
    ASSERT_FALSE(frames) << side;
    EXPECT_EQ(frames.error().message, "broken GIF");
    ASSERT_TRUE(frames.error().cause);
    EXPECT_EQ(frames.error().cause->message, "the frame is past the decoder's memory limit");
  }
  // 3500 * 3500 * 4 is 49,000,000 bytes, just under the limit, which shows that large screens as
  // such are not refused.
  const auto within = gif_frames::decode(animation(3500, 3500, {solid(0, 0, 2, 2, 1)}), 1);
  EXPECT_TRUE(within) << "49 MB";
}

// Every frame is weighed by its header before the first is decoded: a late
// frame past the limit costs no composing of the ones before it.
TEST(GifFrames, ALateFramePastTheMemoryLimitIsRefusedBeforeAnyFrameIsDecoded) {
  const std::string bytes = dori::testsupport::late_huge_frame_gif();
  // The input is built before the measuring starts, and the measuring stops before the checks, so
  // the peak covers the decode call.
  dori_bench::PeakAbove peak;
  peak.start();
  const auto frames = gif_frames::decode_for_import(bytes, kOwnPicture, 1024);
  peak.stop();
  ASSERT_FALSE(frames);
  EXPECT_EQ(frames.error().message, "broken GIF");
  ASSERT_TRUE(frames.error().cause);
  EXPECT_EQ(frames.error().cause->message, "the frame is past the decoder's memory limit");
  EXPECT_LT(peak.kib(), 16 * 1024) << "KiB held: no 49 MB canvas was drawn";
}

TEST(GifFrames, FramesTimesTheScreenAreBoundedBeforeAnyFrameIsComposed) {
  // 2^26 pixels: 64 frames of a 1024 x 1024 screen, 5 of 4000 x 3000.
  const auto dots = [](int count) {
    std::vector<gif::Frame> frames;
    // One-pixel frames keep the files small while each still costs a whole screen to compose. The
    // remainders keep x inside the screen and the palette index in 1 to 3, clear of the
    // transparent 0.
    for (int i = 0; i < count; ++i) frames.push_back(solid(i % 32, 0, 1, 1, static_cast<std::uint8_t>(1 + i % 3)));
    return frames;
  };
  // 64 * 1024 * 1024 is exactly 2^26 and passes; one more frame does not. The 4000 x 3000 screen
  // takes 48,000,000 bytes, under the limit for a single canvas, so its refusal must come from the
  // frame count.
  const struct {
    const char* name;
    int width, height, frames;
    bool decodes;
  } cases[] = {
      {"64 frames of a mebipixel", 1024, 1024, 64, true},
      {"65 frames of a mebipixel", 1024, 1024, 65, false},
      {"200 dots on 4000 x 3000 (4.6 KB)", 4000, 3000, 200, false},
  };
  for (const auto& c : cases) {
    const std::string bytes = animation(c.width, c.height, dots(c.frames));
    const auto started = std::chrono::steady_clock::now();
    const auto frames = gif_frames::decode(bytes, 16);
    const auto took = std::chrono::steady_clock::now() - started;
    if (c.decodes) {
      ASSERT_TRUE(frames) << c.name << ": " << frames.error().full();
      EXPECT_EQ(frames->size(), static_cast<std::size_t>(c.frames)) << c.name;
      continue;
    }
    ASSERT_FALSE(frames) << c.name;
    EXPECT_EQ(frames.error().message, "broken GIF") << c.name;
    ASSERT_TRUE(frames.error().cause) << c.name;
    EXPECT_EQ(frames.error().cause->message, "the animation is past the decoder's composing limit") << c.name;
    // The time bound backs up the message: composing 200 frames of 12,000,000 pixels first would
    // be the slow way to the same error.
    EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
    EXPECT_FALSE(gif_frames::decode_for_import(bytes, kOwnPicture, 1024)) << c.name;
  }
  // A still picture takes one frame of the long animation.
  gif_frames::first_frame_only = true;
  const auto still = gif_frames::decode(animation(4000, 3000, dots(200)), 16);
  // Cleared before the assertion, because a failed ASSERT leaves the test at once and the flag
  // would stay set for the tests that run after it.
  gif_frames::first_frame_only = false;
  ASSERT_TRUE(still) << still.error().full();
  EXPECT_EQ(still->size(), 1u);
}

TEST(GifFrames, FirstFrameOnlyStopsAfterOneFrameOnThisThread) {
  std::vector<gif::Frame> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back(solid(0, 0, 64, 32, static_cast<std::uint8_t>(1 + i % 3)));
  const std::string bytes = animation(64, 32, thirty);
  gif_frames::first_frame_only = true;
  const auto still = gif_frames::decode(bytes, 1);
  gif_frames::first_frame_only = false;
  ASSERT_TRUE(still);
  EXPECT_EQ(still->size(), 1u);
  // The same bytes give all 30 frames once the flag is cleared, so the single frame above was due
  // to the flag and not to the file.
  EXPECT_EQ(gif_frames::decode(bytes, 1)->size(), 30u);
}

TEST(GifFrames, ImportKeepsTheWholeCanvasWithinTheWidth) {
  const std::string wide = animation(2048, 1024, {solid(0, 0, 2048, 1024, 3)});
  // The whole 2:1 canvas survives, 2048 x 1024 becoming 1024 x 512. The plain decode would have
  // cut out the 22 x 17 unit cape.
  const auto shrunk = gif_frames::decode_for_import(wide, kOwnPicture, 1024);
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(shrunk->front().image.width, 1024u);
  EXPECT_EQ(shrunk->front().image.height, 512u);
  // The largest 32-bit width serves as "no limit"; arithmetic on it must not wrap round to a small
  // width.
  const auto kept = gif_frames::decode_for_import(animation(100, 60, {solid(0, 0, 100, 60, 3)}), kOwnPicture, 4294967295u);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->front().image.width, 100u) << "never enlarged";
  EXPECT_EQ(kept->front().image.height, 60u);
  EXPECT_EQ(gif_frames::decode_for_import("GIF87", kOwnPicture, 1024).error().message, "not a GIF");
}

RgbaImage filled(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
  RgbaImage image{width, height, {}};
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // The highest byte goes first, which gives the order red, green, blue, alpha that pixel()
    // reads back.
    for (int shift : {24, 16, 8, 0}) image.pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
  }
  return image;
}

TEST(GifFramesResize, SameSizeIsTheSamePicture) {
  RgbaImage image = filled(3, 2, 0x112233ff);
  image.pixels[4] = 200;  // the second pixel has another red
  image.pixels[11] = 0;   // the third is transparent
  const RgbaImage same = gif_frames::resize_bilinear(image, 3, 2);
  // A transparent pixel loses its colour; opaque ones come back exactly.
  RgbaImage expected = image;
  expected.pixels[8] = expected.pixels[9] = expected.pixels[10] = 0;
  EXPECT_EQ(same, expected);
}

TEST(GifFramesResize, ColoursMixWithoutTheDarkOfTransparentPixels) {
  // Red half transparent next to a fully transparent pixel.
  RgbaImage image{2, 1, {255, 0, 0, 128, 0, 0, 0, 0}};
  const RgbaImage one = gif_frames::resize_bilinear(image, 1, 1);
  // Alpha is the mean of 128 and 0, so 64 or 0x40. Colour is weighted by alpha, so the empty pixel
  // adds no black and red stays 255; a plain mean would have halved it.
  EXPECT_EQ(pixel(one, 0, 0), 0xff000040u);
  const RgbaImage opaque = gif_frames::resize_bilinear(filled(4, 4, 0x336699ff), 2, 2);
  EXPECT_EQ(opaque, filled(2, 2, 0x336699ff));
}

TEST(GifFramesResize, DownscaleHalvesFirstThenMeetsTheWidth) {
  const RgbaImage big = filled(352, 272, 0x102030ff);
  const RgbaImage small = gif_frames::downscale(big, 176);
  EXPECT_EQ(small.width, 176u);
  EXPECT_EQ(small.height, 136u);
  EXPECT_EQ(gif_frames::downscale(big, 400), big);
  // 2 rows * 7 / 300 is less than one, so the height has to be held at 1 or the picture would be
  // empty.
  const RgbaImage thin = gif_frames::downscale(filled(300, 2, 0x102030ff), 7);
  EXPECT_EQ(thin.width, 7u);
  EXPECT_EQ(thin.height, 1u) << "at least one row";
  EXPECT_EQ(gif_frames::downscale(big, 0).width, 1u) << "ends";
  // A scale of 0 asks for a width of 0 through the decode path too, and gets one pixel.
  const auto at_zero = gif_frames::decode(animation(128, 64, {solid(0, 0, 128, 64, 1)}), 0);
  ASSERT_TRUE(at_zero);
  EXPECT_EQ(at_zero->front().image.width, 1u);
}

}  // namespace
