/*
 * Checks how image::decode turns GIF, WebP, BMP and PNG bytes into frames, how pixels survive the
 * way through RGBA, ARGB and PNG, and which files image::read_file refuses. The tests make their
 * own input: encode_gif and encode_animated_webp give the animations, bitmap writes Windows
 * bitmaps field by field, and Image::encode_png gives small PNGs. Broken input is a cut or
 * overwritten copy of such a file, or a few literal bytes. Results are compared as 0xAARRGGBB
 * words, row by row from the top left.
 */
#include "dori/ui/image.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "image/encoders.hpp"
#include "memory_peak.hpp"

namespace dori_ui::image {
namespace {

using testing::Bytes;
using testing::GifFrame;

// Palette: 0 transparent slot, 1 red, 2 green, 3 blue.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};
// The palette's colours as decoding returns them, with full alpha in the top byte; a transparent
// pixel is zero in all four bytes.
constexpr std::uint32_t kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kClear = 0;

// Covers the whole 2 by 2 screen with one palette index. Index 0 is marked transparent, so a
// visible frame needs 1, 2 or 3.
GifFrame full(std::uint8_t index, int delay_cs, int disposal = 1) {
  return GifFrame{0, 0, 2, 2, std::vector<std::uint8_t>(4, index), delay_cs, disposal, 0};
}

// Image::to_argb reads the first frame, so a later frame is wrapped in an image of its own to get
// at its pixels.
std::vector<std::uint32_t> pixels_of(const Frame& frame) {
  return Image::from_raster(frame.image).to_argb();
}

TEST(ImageDecode, AnimatedGifFramesAreComposedWithTheirDurations) {
  // Frame 2 covers the top-right pixel only; frame 3 clears it again
  // (frame 2 is disposed to the background) and draws the bottom row.
  const Bytes file = testing::encode_gif(
      2, 2, kPalette,
      {full(1, 0), GifFrame{1, 0, 1, 1, {2}, 1, 2, 0}, GifFrame{0, 1, 2, 1, {3, 0}, 10, 1, 0}});
  // The variable does not hide the namespace of the same name: lookup before :: considers
  // namespaces, types and templates, not variables.
  const auto image = image::decode(file, kOwnPicture);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames().size(), 3u);
  EXPECT_EQ(image->width(), 2.0);
  // Delays of 0 and 1 hundredths both come out as 20 ms, while 10 hundredths give their plain 100
  // ms, so very short delays are raised.
  EXPECT_EQ(image->frames()[0].duration_ms, 20u);
  EXPECT_EQ(image->frames()[1].duration_ms, 20u);
  EXPECT_EQ(image->frames()[2].duration_ms, 100u);
  EXPECT_EQ(pixels_of(image->frames()[0]), (std::vector<std::uint32_t>{kRed, kRed, kRed, kRed}));
  EXPECT_EQ(pixels_of(image->frames()[1]), (std::vector<std::uint32_t>{kRed, kGreen, kRed, kRed}));
  // The top right is clear, not red, because disposal to the background wipes the pixel without
  // restoring what lay under it. The bottom right stays red because index 0 in the new row is
  // transparent.
  EXPECT_EQ(pixels_of(image->frames()[2]), (std::vector<std::uint32_t>{kRed, kClear, kBlue, kRed}));
  EXPECT_EQ(image->to_argb(), pixels_of(image->frames()[0]));  // read-back uses the first frame
}

TEST(ImageDecode, RestoreToPreviousGoesBackToTheFrameBefore) {
  const Bytes file = testing::encode_gif(
      2, 2, kPalette, {full(1, 5), GifFrame{0, 0, 1, 1, {3}, 5, 3, 0}, GifFrame{1, 1, 1, 1, {2}, 5, 1, 0}});
  const auto image = image::decode(file, kOwnPicture);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames().size(), 3u);
  EXPECT_EQ(pixels_of(image->frames()[1]), (std::vector<std::uint32_t>{kBlue, kRed, kRed, kRed}));
  // The top left is red again: disposal 3 puts back what the blue pixel covered, where disposal 2
  // would have left it clear.
  EXPECT_EQ(pixels_of(image->frames()[2]), (std::vector<std::uint32_t>{kRed, kRed, kRed, kGreen}));
}

TEST(ImageDecode, SingleFrameGifIsStill) {
  const auto image = image::decode(testing::encode_gif(2, 2, kPalette, {full(2, 50)}), kOwnPicture);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames().size(), 1u);
  // The file gives a delay of 50 hundredths, but a lone frame has nothing to change to and reports
  // no duration.
  EXPECT_EQ(image->frames()[0].duration_ms, 0u);
  EXPECT_EQ(image->to_argb(), (std::vector<std::uint32_t>{kGreen, kGreen, kGreen, kGreen}));
}

TEST(ImageDecode, BrokenAndTruncatedAnimations) {
  std::vector<std::size_t> ends;
  const Bytes file = testing::encode_gif(2, 2, kPalette, {full(1, 5), full(2, 5), full(3, 5)}, &ends);
  ASSERT_EQ(ends.size(), 3u);

  // The third frame's compressed data is damaged: the first two remain.
  Bytes damaged = file;
  // The third frame starts where the second ends. The sum holds only while a frame brings no
  // colour table of its own, which would stand between descriptor and code size.
  const std::size_t data = ends[1] + 8 + 10 + 1;  // control extension, descriptor, code size
  // The byte at `data` is the length of the first data block and stays as it is, so the damage
  // lies in the compressed codes and not in the block's size.
  for (std::size_t i = data + 1; i < ends[2]; ++i) damaged[i] = 0xff;
  const auto two = image::decode(damaged, kOwnPicture);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->frames().size(), 2u);

  // The file ends inside the second frame: it stays, as far as it came.
  const Bytes truncated(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(ends[1] - 2));
  const auto partial = image::decode(truncated, kOwnPicture);
  ASSERT_TRUE(partial);
  // Two, not one: a frame with damaged codes is dropped, as above, while a frame whose data merely
  // stops is kept.
  EXPECT_EQ(partial->frames().size(), 2u);

  EXPECT_FALSE(image::decode(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 2, 3}, kOwnPicture));
  // Eleven bytes, one short of the complete "WEBP" tag.
  EXPECT_FALSE(image::decode(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'}, kOwnPicture));
  EXPECT_FALSE(image::decode(Bytes{}, kOwnPicture));
}

TEST(ImageDecode, AnimatedWebpGivesItsFirstFrame) {
  const std::vector<std::uint32_t> first = {kRed, kGreen, kBlue, 0x80ffffff};
  const std::vector<std::uint32_t> second = {kBlue, kBlue, kBlue, kBlue};
  const auto image = image::decode(testing::encode_animated_webp(2, 2, {first, second}), kOwnPicture);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames().size(), 1u);
  const std::vector<std::uint32_t> argb = image->to_argb();
  ASSERT_EQ(argb.size(), 4u);
  // Red tells the first frame from the second, which is blue throughout; argb[2] would be blue in
  // either.
  EXPECT_EQ(argb[0], kRed);
  EXPECT_EQ(argb[2], kBlue);
  EXPECT_EQ(argb[3] >> 24, 0x80u);
}

// A Windows bitmap: the file header, an info header of `info_size` bytes
// (40, or 108 with the colour masks of a 32-bit picture) and the rows as
// given, each padded to 4 bytes. A negative height stores the rows top-down.
Bytes bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, const std::vector<std::uint32_t>& pixels,
             std::uint32_t info_size = 40) {
  // Appends the lowest `bytes` bytes of the value, least significant first. A 24-bit pixel
  // 0x102030 becomes 30 20 10, the blue, green, red order of the format.
  const auto put = [](Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::uint32_t rows = static_cast<std::uint32_t>(std::abs(height));
  // Rounds a row up to a multiple of 4 bytes: three pixels of 24 bits take 9 bytes and get a
  // stride of (9 + 3) / 4 * 4 = 12.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bits / 8 + 3) / 4 * 4;
  Bytes out = {'B', 'M'};
  put(out, 14 + info_size + stride * rows, 4);
  put(out, 0, 4);
  put(out, 14 + info_size, 4);
  put(out, info_size, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  // The cast keeps the two's complement bits, so -2 is stored as FE FF FF FF and read back as
  // negative.
  put(out, static_cast<std::uint32_t>(height), 4);
  put(out, 1, 2);
  put(out, bits, 2);
  put(out, info_size == 108 ? 3 : 0, 4);  // the masks below, or plain RGB
  put(out, stride * rows, 4);
  put(out, 2835, 4);
  put(out, 2835, 4);
  put(out, 0, 8);
  if (info_size == 108) {
    for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) put(out, mask, 4);
    put(out, 0x73524742, 4);  // sRGB
    // The fields so far take 40 + 16 + 4 = 60 bytes of the 108; zeros fill the other 48, so the
    // pixels start at the offset given above.
    out.resize(14 + info_size, 0);
  }
  // Without pixels the file ends after its header, although the header still announces the rows.
  for (std::uint32_t r = 0; r < rows && !pixels.empty(); ++r) {
    const std::size_t start = out.size();
    for (std::int32_t c = 0; c < width; ++c) put(out, pixels[r * static_cast<std::uint32_t>(width) + c], bits / 8);
    out.resize(start + stride, 0);
  }
  return out;
}

TEST(ImageDecode, WindowsBitmapsThroughTheSystemLoader) {
  // 24 bits, bottom-up: the file's first row is the picture's last.
  const Bytes rgb = bitmap(3, 2, 24, {0x0000FF, 0x00FF00, 0xFF0000, 0x102030, 0x405060, 0x708090});
  const auto still = image::decode(rgb, kOwnPicture);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width(), 3.0);
  EXPECT_EQ(still->height(), 2.0);
  EXPECT_EQ(still->to_argb(), (std::vector<std::uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, kBlue, kGreen, kRed}));

  // 32 bits with an alpha mask, top-down.
  const auto alpha = image::decode(bitmap(2, -2, 32, {kRed, 0x00000000, 0xFF123456, kBlue}, 108), kOwnPicture);
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->to_argb(), (std::vector<std::uint32_t>{kRed, kClear, 0xFF123456, kBlue}));

  Bytes cut = rgb;
  // The last row is 9 bytes of colour and 3 of padding, so cutting 4 takes a byte of the last
  // pixel too; cutting the padding alone would not touch the picture.
  cut.resize(cut.size() - 4);
  EXPECT_FALSE(image::decode(cut, kOwnPicture)) << "pixel rows that end early";
  // The 14 bytes of the file header and 6 of the info header.
  EXPECT_FALSE(image::decode(Bytes(rgb.begin(), rgb.begin() + 20), kOwnPicture)) << "a header that ends early";
  EXPECT_FALSE(image::decode(bitmap(70000, 1, 24, {}), kOwnPicture)) << "refused by its header alone";
  // The picture is 3 by 2, so its height fits and the width alone breaks the bound.
  EXPECT_FALSE(image::decode(rgb, Bound{2, 2, 1})) << "wider than the use takes";
}

TEST(ImagePixels, RgbaArgbAndPngRoundTrips) {
  // One byte short of the 2 * 2 * 4 = 16 the size asks for; a buffer of the wrong length gives no
  // image.
  EXPECT_FALSE(Image::from_rgba(2, 2, std::vector<std::uint8_t>(15)));
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 0};
  const auto image = Image::from_rgba(2, 2, rgba);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2.0);
  EXPECT_EQ(image->height(), 2.0);
  // The last pixel went in as 10, 20, 30 with alpha 0 and comes back as zero: colour under zero
  // alpha is not kept.
  EXPECT_EQ(image->to_argb(), (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kClear}));

  const auto png = image->encode_png();
  ASSERT_TRUE(png);
  const auto back = image::decode(*png, kOwnPicture);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frames().size(), 1u);
  EXPECT_EQ(back->to_argb(), image->to_argb());

  EXPECT_FALSE(Image::from_argb(2, 2, std::vector<std::uint32_t>(3)));
  EXPECT_EQ(rgb_to_rgba(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}),
            (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(ImageFile, ReadsAPictureUpToItsLargestSize) {
  dori::testsupport::TempDir dir;
  const std::optional<std::vector<std::uint8_t>> png =
      Image::from_argb(2, 1, std::vector<std::uint32_t>{kRed, kBlue})->encode_png();
  dori::testsupport::write_file(dir / "pic.png", std::string(png->begin(), png->end()));
  dori::testsupport::write_file(dir / "junk.png", "no picture");
  // The limit counts the file's bytes and is inclusive. The junk and missing files get 1 MiB, so
  // their size cannot be what refuses them.
  const struct {
    const char* file;
    std::uintmax_t largest;
    bool read;
  } cases[] = {
      {"pic.png", png->size(), true},       // exactly the largest size
      {"pic.png", png->size() - 1, false},  // one byte too many
      {"junk.png", 1u << 20, false},
      {"missing.png", 1u << 20, false},
  };
  for (const auto& c : cases) {
    const std::optional<Image> picture = image::read_file(dir / c.file, c.largest, kOwnPicture);
    EXPECT_EQ(picture.has_value(), c.read) << c.file << " " << c.largest;
    if (picture) {
      EXPECT_EQ(picture->to_argb(), (std::vector<std::uint32_t>{kRed, kBlue}));
    }
  }
}

// What the one picture reader of the program's files (an own backdrop, a
// screen's picture, a cached thumbnail or catalogue file) takes: a regular
// file within the use's bytes and pixels, never through a link in its
// place, never waiting on a FIFO or reading a device on.
TEST(ImageFile, EachFileThatIsNoPictureWithinItsBoundIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  using dori::testsupport::write_file;
  dori::testsupport::TempDir dir;
  const std::optional<std::vector<std::uint8_t>> png =
      Image::from_argb(2, 1, std::vector<std::uint32_t>{kRed, kBlue})->encode_png();
  write_file(dir / "real.png", std::string(png->begin(), png->end()));
  constexpr std::uintmax_t kLargest = 16u << 20;
  constexpr Bound kUse{4096, 4096, 1};
  const struct {
    const char* name;
    // Called in the loop just before the read, so the work of making a file stays outside the
    // measured span.
    std::function<fs::path()> make;
    bool read;
  } cases[] = {
      {"a picture", [&] { return dir / "real.png"; }, true},
      {"a device that never ends", [] { return fs::path("/dev/zero"); }, false},
      {"a FIFO nobody writes to",
       [&] {
         // Opening a FIFO for reading normally blocks until a writer comes, so a reader that waits
         // would hang the test here and not fail it.
         EXPECT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
         return dir / "pipe.png";
       },
       false},
      {"a link planted in the picture's place",
       [&] {
         // The target is the valid picture of the first case, so the link itself is the one reason
         // to refuse it.
         fs::create_symlink(dir / "real.png", dir / "home.png");
         return dir / "home.png";
       },
       false},
      {"a link to a device",
       [&] {
         fs::create_symlink("/dev/zero", dir / "zero.png");
         return dir / "zero.png";
       },
       false},
      {"300 MB on disk",
       [&] {
         write_file(dir / "huge.png", std::string(png->begin(), png->end()));
         // Growing the file adds zeros behind a complete PNG. Its start would still decode, so the
         // size has to refuse it.
         fs::resize_file(dir / "huge.png", std::uintmax_t{300} << 20);
         return dir / "huge.png";
       },
       false},
      {"a header past the use's pixels",
       [&] {
         write_file(dir / "wide.png", dori::testsupport::large_png(8192, 8192));
         return dir / "wide.png";
       },
       false},
  };
  dori_bench::PeakAbove peak;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.make();
    peak.start();
    const std::optional<Image> picture = image::read_file(file, kLargest, kUse);
    peak.stop();
    EXPECT_EQ(picture.has_value(), c.read);
    if (picture) {
      EXPECT_EQ(picture->to_argb(), (std::vector<std::uint32_t>{kRed, kBlue}));
    }
  }
  // Nothing read past the cap, no device read on, no 256 MiB of pixels.
  EXPECT_LT(peak.kib(), 8 * 1024) << "KiB held above what was resident";
}

TEST(ImageIdentity, EveryConstructionHasItsOwnId) {
  const Bytes file = testing::encode_gif(2, 2, kPalette, {full(1, 0)});
  const auto a = image::decode(file, kOwnPicture);
  const auto b = image::decode(file, kOwnPicture);
  ASSERT_TRUE(a && b);
  // The id marks the construction and not the content: the same bytes decoded twice give two ids.
  EXPECT_NE(a->id(), b->id());
  const Image copy = *a;
  EXPECT_EQ(copy.id(), a->id());
  // The same address, so a copy shares the frames with its source instead of duplicating them.
  EXPECT_EQ(&copy.frames(), &a->frames());
  // An image without frames is allowed: it has no width and no pixels, and encoding it fails with
  // an empty result.
  const Image empty = Image::from_frames({});
  EXPECT_EQ(empty.width(), 0.0);
  EXPECT_TRUE(empty.to_argb().empty());
  EXPECT_FALSE(empty.encode_png());
}

}  // namespace
}  // namespace dori_ui::image
