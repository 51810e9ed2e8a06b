/*
 * Checks the picture codecs by encoding small known pictures with the fixture encoders and
 * decoding them again, then by feeding files that are cut short, corrupted or too large. Round
 * trips run as one parameterised test over a table of formats, while the other tests build or
 * patch their own bytes. The size tests look at both the refusal and its message, so that a file
 * turned down for another reason does not pass. The last test measures the memory of an animation
 * in a child process.
 */
#include "dori/canvas/codec/codec.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/testsupport/large_pictures.hpp"

namespace dori_canvas::codec {
namespace {

using testing::Bytes;
using testing::PngKind;

// 7x5 pixels: distinct colours and alphas, so row and column mix-ups show.
std::vector<std::uint32_t> sample(bool opaque, bool grey) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 7; ++x) {
      // The largest alpha is 6 * 40 + 4 * 3 = 252, so the mask cuts nothing. Alpha 0 occurs just
      // at (0, 0), where the colour is 0 as well, so a codec that drops the colour of clear pixels
      // still matches exactly.
      const std::uint32_t a = opaque ? 0xff : (x * 40 + y * 3) & 0xff;
      const std::uint32_t r = (x * 36) & 0xff, g = (y * 60) & 0xff, b = (x * 7 + y * 11) & 0xff;
      // Grey repeats the green value in all three channels. Green depends on y alone, so opaque
      // grey rows are each of one shade.
      out.push_back(grey ? (a << 24) | (g << 16) | (g << 8) | g : (a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return out;
}

// Largest difference of any byte, alpha included: 0xff102030 against 0xff10222f gives 2.
// Comparison stops at the shorter vector, so the caller has to check the sizes first.
int worst_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff)));
    }
  }
  return worst;
}

// One row of the table below. A tolerance of 0 demands identical pixels; the encoder gets 7x5
// pictures, the size the test expects back.
struct RoundTrip {
  std::string name;
  Format format;
  std::vector<std::uint32_t> pixels;
  std::function<Bytes(const std::vector<std::uint32_t>&)> encode;
  int tolerance;
};

// Adds nothing to the base: it is the name that ties the test body to the table of cases.
class CodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, DecodesWhatWasEncoded) {
  const RoundTrip& c = GetParam();
  const Bytes file = c.encode(c.pixels);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(sniff(file), c.format);
  auto decoded = decode(file, kOwnPicture);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width, 7u);
  EXPECT_EQ(decoded->height, 5u);
  // Stops here on a mismatch, because worst_difference() would pass over missing pixels in
  // silence.
  ASSERT_EQ(decoded->argb.size(), c.pixels.size());
  EXPECT_LE(worst_difference(decoded->argb, c.pixels), c.tolerance);
}

std::function<Bytes(const std::vector<std::uint32_t>&)> png(PngKind kind, bool interlaced) {
  // Captures by value, since the encoder runs long after png() has returned and its parameters are
  // gone.
  return [=](const std::vector<std::uint32_t>& p) { return testing::encode_png(7, 5, p, kind, interlaced); };
}

// The GIF's palette is the sample's colours in order; index 0 is transparent.
Bytes gif_of(const std::vector<std::uint32_t>& pixels, bool interlaced) {
  // The leading 0 fills the clear index, so the first opaque pixel gets index 1. Each opaque pixel
  // adds its own entry, at most 35 for this picture, which keeps the indices within a byte.
  std::vector<std::uint32_t> palette{0};
  std::vector<std::uint8_t> indices;
  for (std::uint32_t p : pixels) {
    if (p >> 24 == 0) {
      indices.push_back(0);
      continue;
    }
    indices.push_back(static_cast<std::uint8_t>(palette.size()));
    // Palette entries carry no alpha, so it is masked off; decoding has to bring back 0xff.
    palette.push_back(p & 0xffffff);
  }
  return testing::encode_gif(7, 5, 0, 0, 7, 5, indices, palette, 0, interlaced);
}

std::vector<std::uint32_t> with_holes() {
  // GIF pixels are either opaque or clear, so this starts from the opaque sample. The holes are
  // the first pixel, the second of the second row (8 = 1 * 7 + 1) and the last (34 = 4 * 7 + 6),
  // and a clear pixel is expected back as plain 0.
  std::vector<std::uint32_t> p = sample(true, false);
  p[0] = p[8] = p[34] = 0;
  return p;
}

// Lossless formats have to match exactly. JPEG loses detail even at quality 100, so it gets a
// tolerance, smaller for grey, and opaque samples because it stores no alpha. The names become
// parts of the test names and so have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Formats, CodecRoundTrip,
    ::testing::Values(
        RoundTrip{"PngRgba", Format::Png, sample(false, false), png(PngKind::Rgba8, false), 0},
        RoundTrip{"PngRgbaInterlaced", Format::Png, sample(false, false), png(PngKind::Rgba8, true), 0},
        RoundTrip{"PngRgb", Format::Png, sample(true, false), png(PngKind::Rgb8, false), 0},
        RoundTrip{"PngGrey", Format::Png, sample(true, true), png(PngKind::Gray8, false), 0},
        RoundTrip{"PngPalette", Format::Png, sample(false, false), png(PngKind::Palette, false), 0},
        RoundTrip{"PngSixteenBit", Format::Png, sample(false, false), png(PngKind::Rgba16, false), 0},
        RoundTrip{"Jpeg", Format::Jpeg, sample(true, false),
                  [](const std::vector<std::uint32_t>& p) { return testing::encode_jpeg(7, 5, p, 100); }, 12},
        RoundTrip{"JpegGrey", Format::Jpeg, sample(true, true),
                  [](const std::vector<std::uint32_t>& p) { return testing::encode_jpeg(7, 5, p, 100, true); }, 3},
        RoundTrip{"WebpLossless", Format::Webp, sample(false, false),
                  [](const std::vector<std::uint32_t>& p) { return testing::encode_webp_lossless(7, 5, p); }, 0},
        RoundTrip{"Gif", Format::Gif, with_holes(), [](const std::vector<std::uint32_t>& p) { return gif_of(p, false); },
                  0},
        RoundTrip{"GifInterlaced", Format::Gif, with_holes(),
                  [](const std::vector<std::uint32_t>& p) { return gif_of(p, true); }, 0}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) { return param.param.name; });

TEST(Codec, GifFrameIsPlacedOnItsScreen) {
  // A 2x2 frame at (1, 1) on a 4x3 screen, with no transparent index. The screen around the frame
  // has to come back clear rather than in palette colour 0.
  const Bytes file = testing::encode_gif(4, 3, 1, 1, 2, 2, {1, 2, 2, 1}, {0, 0xff0000, 0x00ff00}, -1, false);
  auto decoded = decode(file, kOwnPicture);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->argb, (std::vector<std::uint32_t>{0, 0, 0, 0,                       //
                                                       0, 0xffff0000, 0xff00ff00, 0,     //
                                                       0, 0xff00ff00, 0xffff0000, 0}));
}

TEST(Codec, DecodedImageIsPremultiplied) {
  const Bytes file = testing::encode_png(1, 1, {0x80ff0000});
  auto image = decode_image(file, kOwnPicture);
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->width(), 1);
  // Red is scaled by alpha: 255 * 128 / 255 = 128, or 0x80.
  EXPECT_EQ(image->pixels()[0], 0x80800000u);
}

// One small valid file per format, as a starting point for damage. The GIF uses the picture with
// holes because its format has no partial alpha.
std::vector<std::pair<std::string, Bytes>> every_format() {
  const auto pixels = sample(false, false);
  return {{"png", testing::encode_png(7, 5, pixels)},
          {"jpeg", testing::encode_jpeg(7, 5, pixels, 90)},
          {"gif", gif_of(with_holes(), false)},
          {"webp", testing::encode_webp_lossless(7, 5, pixels)}};
}

TEST(Codec, TruncatedFilesFail) {
  for (const auto& [name, file] : every_format()) {
    // Covers an empty file, a cut inside the signature, one soon after it, one in the middle and
    // the loss of just the last two bytes. The last one means that a file has to be complete to
    // its end, even if its pixels are already there.
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{12}, file.size() / 2, file.size() - 2}) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_FALSE(decode(cut, kOwnPicture)) << name << " cut to " << keep << " of " << file.size() << " bytes";
    }
  }
}

TEST(Codec, UnknownBytesFail) {
  EXPECT_FALSE(decode(Bytes{}, kOwnPicture));
  EXPECT_FALSE(decode(Bytes{'B', 'M', 0, 0, 0, 0}, kOwnPicture));
  // RIFF is a container shared with WebP, so the first four bytes are not enough to name the
  // format.
  EXPECT_EQ(sniff(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), Format::Unknown);
}

// Corrupted files must fail or decode, never crash or read out of bounds
// (the sanitizer build watches).
TEST(Codec, CorruptedFilesDoNotCrash) {
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated. It has to
  // be nonzero, since the xorshift steps below turn 0 into 0 for ever.
  std::uint32_t seed = 2463534242u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
  };
  for (const auto& [name, file] : every_format()) {
    for (int round = 0; round < 300; ++round) {
      Bytes bad = file;
      // One to four writes; two may hit the same byte or write the value already there, so a round
      // can leave the file valid.
      const int flips = 1 + static_cast<int>(next() % 4);
      for (int i = 0; i < flips; ++i) bad[next() % bad.size()] = static_cast<std::uint8_t>(next());
      auto decoded = decode(bad, kOwnPicture);
      if (decoded) {
        // A damaged header may change the size, so the test asks just that the pixels agree with
        // the size reported.
        EXPECT_EQ(decoded->argb.size(), std::size_t{decoded->width} * decoded->height) << name;
      }
    }
  }
}

// The CRC that PNG chunks carry, worked out bit by bit without a table. When the low bit is set, 0
// - 1 wraps to all ones and lets the polynomial through; otherwise the mask is 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Highest byte first, as PNG stores its numbers: 100000 is written as 00 01 86 a0.
void put_be32(Bytes& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A 1x1 PNG whose header claims another size.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  Bytes file = testing::encode_png(1, 1, {0xffffffff});
  put_be32(file, 16, width);
  put_be32(file, 20, height);
  // The header chunk's type starts at byte 12 and its 13 data bytes at 16, so the checksum covers
  // 17 bytes and sits at 29. It has to be renewed after the patch, or the file could be refused
  // for the checksum instead of the size.
  put_be32(file, 29, crc32(file.data() + 12, 17));
  return file;
}

TEST(Codec, OversizedPicturesAreRefusedBeforeDecoding) {
  EXPECT_FALSE(decode(png_claiming(100000, 100000), kOwnPicture));
  EXPECT_FALSE(decode(png_claiming(16384, 16384), kOwnPicture));  // within each side, too many pixels
  EXPECT_FALSE(decode(png_claiming(0x7fffffff, 1), kOwnPicture));
  // Here the screen is huge while the frame is a single pixel, so weighing the frame alone would
  // not be enough.
  EXPECT_FALSE(decode(testing::encode_gif(65535, 65535, 0, 0, 1, 1, {1}, {0, 0xffffff}, -1, false), kOwnPicture));

  Bytes jpeg = testing::encode_jpeg(8, 8, std::vector<std::uint32_t>(64, 0xff808080), 90);
  // Looks for the frame header, baseline (c0) or progressive (c2), starting after the two-byte
  // start marker. Height follows at offset 5 and width at 7, behind the marker, a two-byte length
  // and the precision. The bound i + 9 keeps the patch inside the file.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      // 0xea60 is 60000, written high byte first.
      jpeg[i + 5] = jpeg[i + 7] = 0xea;  // 60000 x 60000
      jpeg[i + 6] = jpeg[i + 8] = 0x60;
      break;
    }
  }
  auto decoded = decode(jpeg, kOwnPicture);
  ASSERT_FALSE(decoded);
  // The message tells a refusal for size from a failure on the data, which no longer fits the
  // header.
  EXPECT_NE(decoded.error().message.find("too large"), std::string::npos) << decoded.error().message;
}

// Each format's picture within the fence but past the use's bound is
// refused by its header; at the bound it decodes.
TEST(Codec, APicturePastItsUsesBoundIsRefusedByItsHeader) {
  const std::vector<std::uint32_t> px(6 * 4, 0xff336699);
  const std::pair<std::string, Bytes> files[] = {
      {"png", testing::encode_png(6, 4, px)},
      {"jpeg", testing::encode_jpeg(6, 4, px, 90)},
      {"webp", testing::encode_webp_lossless(6, 4, px)},
      {"gif", testing::encode_gif(6, 4, 0, 0, 6, 4, std::vector<std::uint8_t>(24, 1), {0, 0x336699}, -1, false)},
      // An empty screen takes its frame's size, which the bound weighs too.
      {"gif without a screen",
       testing::encode_gif(0, 0, 0, 0, 6, 4, std::vector<std::uint8_t>(24, 1), {0, 0x336699}, -1, false)},
  };
  for (const auto& [name, file] : files) {
    EXPECT_TRUE(decode(file, Bound{6, 4})) << name;
    // One less in width, then one less in height, so that each side is seen to be checked by
    // itself.
    for (const Bound bound : {Bound{5, 4}, Bound{6, 3}}) {
      const auto refused = decode(file, bound);
      ASSERT_FALSE(refused) << name;
      EXPECT_NE(refused.error().message.find("too large"), std::string::npos) << name << ": " << refused.error().message;
      EXPECT_FALSE(decode_image(file, bound)) << name;
    }
  }
  EXPECT_FALSE(declared_past(files[0].second, Bound{6, 4}));
  // Height 4 fits within 5, but width 6 does not: one side past the bound is enough.
  EXPECT_TRUE(declared_past(files[0].second, Bound{5, 5}));
  EXPECT_FALSE(declared_past(files[4].second, Bound{1, 1})) << "no screen to weigh: the decoder weighs the frame";
}

// A small file of a large picture is refused by the bound of its use, not
// by the fence: 8192 x 8192 in a few kilobytes.
TEST(Codec, ASmallFileOfALargePictureIsRefusedByItsBound) {
  const auto bytes_of = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  const Bytes large = bytes_of(dori::testsupport::large_png(8192, 8192));
  // Makes sure the file itself is small, so that its length cannot be the ground for refusal.
  EXPECT_LT(large.size(), 300'000u);
  const auto refused = decode(large, Bound{1024, 1024});
  ASSERT_FALSE(refused);
  // The message has to name the bound given here, which shows that this limit was applied and not
  // the general one.
  EXPECT_NE(refused.error().message.find("past 1024x1024"), std::string::npos) << refused.error().message;
  const auto within = decode(bytes_of(dori::testsupport::large_png(1024, 1024)), Bound{1024, 1024});
  ASSERT_TRUE(within) << within.error().message;
  EXPECT_EQ(within->argb.front(), 0xff000000u);
}

TEST(Codec, DeclaredSizeIsReadFromTheHeaderAlone) {
  const std::vector<std::uint32_t> px(6 * 4, 0xff336699);
  EXPECT_EQ(declared_size(testing::encode_png(6, 4, px)), (Size{6, 4}));
  EXPECT_EQ(declared_size(testing::encode_jpeg(6, 4, px, 90)), (Size{6, 4}));
  EXPECT_EQ(declared_size(testing::encode_webp_lossless(6, 4, px)), (Size{6, 4}));
  // The screen's size is reported, not that of the 1x1 frame inside it.
  EXPECT_EQ(declared_size(testing::encode_gif(640, 480, 0, 0, 1, 1, {1}, {0, 0xffffff}, -1, false)),
            (Size{640, 480}));
  // A header claiming more than its data holds still tells its claim.
  EXPECT_EQ(declared_size(png_claiming(100000, 3)), (Size{100000, 3}));
  EXPECT_EQ(declared_size(Bytes{'n', 'o', 'p', 'e'}), std::nullopt);
  const Bytes png = testing::encode_png(6, 4, px);
  // The first 20 bytes end right after the width; the height would fill bytes 20 to 23, so there
  // is no full size to report.
  EXPECT_EQ(declared_size(std::span(png).first(20)), std::nullopt) << "cut inside IHDR";
}

// A GIF of 204 bytes: a 4096 x 4096 screen and eight 1 x 1 frames, each to
// be restored to the picture before it, so that each needs a copy.
Bytes restoring_frames_gif() {
  // GIF numbers are low byte first, so 0x00, 0x10 is 4096. Screen and palette take 19 bytes, eight
  // frames of 23 take 184 and the end mark 1, which makes the 204 that the memory test asserts.
  Bytes file = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x10, 0x00, 0x10, 0x80, 0, 0,  // screen, 2 colours
                0, 0, 0, 0xff, 0xff, 0xff};
  const Bytes frame = {0x21, 0xf9, 0x04, 3 << 2, 0, 0, 0, 0,        // control: restore to previous
                       0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,            // 1 x 1 at the origin
                       0x02, 0x02, 0x44, 0x01, 0x00};              // clear, index 0, end
  for (int i = 0; i < 8; ++i) file.insert(file.end(), frame.begin(), frame.end());
  file.push_back(0x3b);
  return file;
}

// Resident memory in bytes from /proc/self/status ("VmRSS", "VmHWM").
std::uint64_t resident(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The line reads like "VmRSS: 1234 kB": the offset skips the name and its colon, strtoull()
    // skips the blanks and stops before the unit, and the factor turns kilobytes into bytes.
    // Without such a line the result is 0.
    if (line.starts_with(field + ":")) return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
  }
  return 0;
}

// The animation of a small crafted file holds no more pixels than the
// budget, its working copies included: measured as the growth of the
// resident set of a fresh process (the sanitizer keeps no freed memory).
TEST(Codec, AnAnimationKeepsAtMostTheBoundsFrames) {
  const Bytes file = restoring_frames_gif();
  // The bound's third number limits the frames: two of the eight are kept, and stopping there
  // counts as success, not as an error.
  const auto two = decode_gif_animation(file, Bound{4096, 4096, 2});
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_EQ(two->frames.size(), 2u);
  EXPECT_FALSE(decode_gif_animation(file, Bound{4095, 4096, 8})) << "the screen is past the bound";
}

TEST(CodecDeathTest, AGifAnimationStaysWithinThePictureBudget) {
  const Bytes file = restoring_frames_gif();
  ASSERT_EQ(file.size(), 204u);
  auto animation = decode_gif_animation(file, kOwnPicture);
  ASSERT_TRUE(animation) << animation.error().message;
  // Multiplied in 64 bits: one frame is 16777216 pixels, so 256 of them would already wrap a
  // 32-bit product.
  EXPECT_LE(animation->frames.size() * std::uint64_t{4096} * 4096, kMaxAnimationPixels);

  const char* before = std::getenv("ASAN_OPTIONS");
  // Options already set are kept, and the new one is joined with a colon when there are any. With
  // no quarantine, freed working copies can be reused and do not add to the measured peak.
  const std::string options = before ? before : "";
  ::setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  // This style starts the test binary anew, so the child's sanitizer reads the option set above,
  // which a plain fork would not do. The child runs the earlier lines of this test again, so its
  // memory is read inside the statement and just the growth from there is held against the limit.
  // Exit code 0 stands for a decode that succeeded within it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts anew
        const std::uint64_t start = resident("VmRSS");
        const bool decoded = static_cast<bool>(decode_gif_animation(file, kOwnPicture));
        const std::uint64_t grown = resident("VmHWM") - start;
        std::fprintf(stderr, "peak growth %llu MB\n", static_cast<unsigned long long>(grown >> 20));
        // Four bytes a pixel, and a quarter more for the allocator's own.
        const std::uint64_t limit = kMaxAnimationPixels * 4 * 5 / 4;
        ::_exit(decoded && grown <= limit ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Puts the environment back for later tests; a variable that was not set is removed, not left
  // empty.
  if (before) {
    ::setenv("ASAN_OPTIONS", before, 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
}

}  // namespace
}  // namespace dori_canvas::codec
