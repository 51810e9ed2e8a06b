// The picked picture of a new cloak: its name, how it is read and what its
// first frame is classified as.

#include "dori/launcher/screens/locker/cape_import/read.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::locker::cape_import {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFFE0302Au;

Picture filled(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
  return Picture::from_pixels(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, argb));
}

// A texture in the standard layout: the cloak's faces (22 x 17 units)
// opaque, everything else transparent.
Picture standard(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint32_t> px(std::size_t{w} * h, 0);
  // The scale comes from the width alone: 128 x 128 has a unit of 2 and opaque faces of 44 x 34,
  // and its lower half stays transparent. A width below 64 would give a unit of 0 and a blank
  // picture.
  const std::uint32_t unit = w / 64;
  for (std::uint32_t y = 0; y < 17 * unit; ++y) {
    for (std::uint32_t x = 0; x < 22 * unit; ++x) px[std::size_t{y} * w + x] = kRed;
  }
  return Picture::from_pixels(w, h, std::move(px));
}

// Every pixel a colour of its own: a photo as far as layouts go.
Picture busy(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint32_t> px(std::size_t{w} * h);
  // A fixed start gives the same picture on every run, so a classification cannot change by
  // chance.
  std::uint32_t seed = 12345;
  for (auto& p : px) {
    seed = seed * 1664525u + 1013904223u;
    // The shift keeps the upper 24 bits, which vary better than the low ones in this kind of
    // generator and fill red, green and blue exactly.
    p = 0xFF000000u | (seed >> 8);
  }
  return Picture::from_pixels(w, h, std::move(px));
}

// `colours` colours spread over the 4 x 4 grid the guess reads of 256 x 256.
Picture palette(std::uint32_t colours) {
  std::vector<std::uint32_t> px(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    // Each 4 x 4 block has one colour, so one pixel from each block is enough to meet them all.
    // With 48 colours, the block at x 200, y 4 has number 50 + 64 = 114, which leaves 18, and its
    // pixel is 0xFF000000 + 18 * 997. The factor keeps the colours distinct.
    for (std::uint32_t x = 0; x < 256; ++x) px[y * 256 + x] = 0xFF000000u | (((x / 4 + (y / 4) * 64) % colours) * 997);
  }
  return Picture::from_pixels(256, 256, std::move(px));
}

TEST(CloakImportClassify, WhatTheFirstFrameIs) {
  const struct {
    const char* what;
    Picture picture;
    Kind kind;
    const char* title;
    const char* message;
  } cases[] = {
      {"tiny", filled(21, 100, kRed), Kind::Picture, "Tiny picture",
       "21 x 100 is too small to be a cloak texture - it will be scaled up."},
      {"classic texture", standard(64, 32), Kind::Standard, "Cloak texture",
       "Classic (64 x 32) cloak in the standard layout - ready to use, elytra included."},
      {"square texture", standard(128, 128), Kind::StandardWithElytra, "Cloak + elytra texture",
       "HD 2x (128 x 64) cloak with its own elytra texture below - ready to use."},
      {"busy 2:1 photo", busy(640, 320), Kind::Picture, "Picture",
       "It has a cloak's 2:1 shape, but its layout isn't a cloak's - pick how it should sit on your cloak."},
      {"OptiFine 46 x 22", filled(46, 22, kRed), Kind::OptiFine, "OptiFine cloak",
       "An OptiFine-style cloak (46 x 22) - it will be fitted into the standard layout."},
      {"OptiFine 460 x 220", filled(460, 220, kRed), Kind::OptiFine, "OptiFine cloak",
       "An OptiFine-style cloak (460 x 220) - it will be fitted into the standard layout."},
      {"461 x 220 is too far off", filled(461, 220, kRed), Kind::Picture, "Picture",
       "Not a cloak texture - pick how it should sit on your cloak."},
      {"cropped 22 x 17", filled(220, 170, kRed), Kind::Cropped, "Cloak texture",
       "A cropped cloak texture (220 x 170) - it will be fitted into the standard layout."},
  };
  // Several rows sit close to a boundary. 460 x 220 is 46 x 22 ten times over, and one more column
  // makes it a plain picture. The busy 640 x 320 has the 2:1 shape of a texture, so only its
  // layout can rule it out. Titles and messages are compared whole, sizes included; the square
  // texture reports 128 x 64, its upper half.
  for (const auto& c : cases) {
    const Classified got = classify(c.picture);
    EXPECT_EQ(got.kind, c.kind) << c.what;
    EXPECT_EQ(got.title, c.title) << c.what;
    EXPECT_EQ(got.message, c.message) << c.what;
  }
  EXPECT_TRUE(classify(filled(21, 100, kRed)).pixel_art) << "a tiny picture is pixel art";
}

TEST(CloakImportClassify, ThePixelArtGuessCountsUpTo48Colours) {
  EXPECT_TRUE(pixel_art_guess(palette(48)));
  EXPECT_FALSE(pixel_art_guess(palette(49)));
  // These pixels have far more than 48 colours, so the size alone decides. One more column and the
  // colour count applies again.
  EXPECT_TRUE(pixel_art_guess(busy(128, 128))) << "128 x 128 and less always";
  EXPECT_FALSE(pixel_art_guess(busy(129, 128)));
}

TEST(CloakImportRead, NamesAndFiles) {
  const struct {
    const char* file;
    const char* name;
  } names[] = {{"cape.png", "cape"}, {".png", ".png"}, {"a.b.png", "a.b"}, {"plain", "plain"}};
  // Only the last extension is dropped, and a name that is nothing but an extension stays whole,
  // so the cloak never starts with an empty name.
  for (const auto& n : names) EXPECT_EQ(initial_name(n.file), n.name) << n.file;
  EXPECT_TRUE(is_gif_name("X.GIF"));
  // Only the end of the name counts, and its case does not.
  EXPECT_FALSE(is_gif_name("x.gif.png"));
  EXPECT_EQ(file_name("/some/where/My Cape.png"), "My Cape.png");

  dori::testsupport::TempHome home;
  const fs::path dir = home.path();
  dori::testsupport::write_file(dir / "x.png", "just some text");
  // Unreadable content and a missing file give the same sentence, with the file's name but not its
  // directory.
  EXPECT_EQ(read_source(dir / "x.png").error().message, "\"x.png\" isn't a PNG, GIF or JPG we can open.");
  EXPECT_EQ(read_source(dir / "missing.png").error().message, "\"missing.png\" isn't a PNG, GIF or JPG we can open.");

  const auto png = dori_canvas::codec::encode_png(64, 32, standard(64, 32).pixels());
  ASSERT_TRUE(png);
  dori::testsupport::write_file(dir / "x.gif.png", std::string(png->begin(), png->end()));
  const auto source = read_source(dir / "x.gif.png");
  ASSERT_TRUE(source) << source.error().message;
  EXPECT_EQ(source->frames.size(), 1u) << "read as a still picture";
  // A still gets one delay for its one frame, so the two lists have equal lengths as they do for
  // an animation.
  EXPECT_EQ(source->delays, std::vector<std::uint32_t>{100});
  EXPECT_FALSE(source->animated);
  EXPECT_EQ(source->kind, Kind::Standard);
  EXPECT_EQ(source->kind_title, "Cloak texture");
  EXPECT_EQ(source->first.width(), 64u);

  // The picture may lie in a profile's screenshots: a link or a FIFO there
  // is refused, never followed or waited for.
  fs::create_symlink(dir / "x.gif.png", dir / "link.png");
  // The link's target was read without trouble just above, so the refusal can only come from the
  // link.
  EXPECT_FALSE(read_source(dir / "link.png"));
  // Asserted, because a FIFO that was never made would also be refused and the next check would
  // pass for the wrong reason. Opening a FIFO without a writer normally blocks, so a reader that
  // waits would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  EXPECT_FALSE(read_source(dir / "pipe.png"));

  // The bytes are the valid PNG from above; only the name has changed.
  dori::testsupport::write_file(dir / "X.GIF", std::string(png->begin(), png->end()));
  EXPECT_FALSE(read_source(dir / "X.GIF")) << "a name ending in .gif is read as a GIF";
}

TEST(CloakImportRead, AGifWiderThanTheImportTakesIsRefused) {
  dori::testsupport::TempHome home;
  for (const std::uint32_t width : {4096u, 4097u}) {
    // Two rows are enough, since only the width is under test, and they keep the picture small.
    const std::vector<std::uint32_t> strip(std::size_t{width} * 2, kRed);
    const dori_canvas::codec::GifFrame frame{strip, 10};
    const auto gif = dori_canvas::codec::encode_gif(width, 2, std::span(&frame, 1));
    ASSERT_TRUE(gif);
    const fs::path file = home.path() / ("strip" + std::to_string(width) + ".gif");
    dori::testsupport::write_file(file, std::string(gif->begin(), gif->end()));
    const auto source = read_source(file);
    // The limit is four times the widest animated texture. The widths lie one pixel apart, so the
    // first must be taken and the second refused.
    EXPECT_EQ(static_cast<bool>(source), width <= 4 * cape_art::kAnimatedMaxWidth) << width;
    if (source) {
      EXPECT_EQ(source->first.width(), kGifMaxWidth) << "shrunk to the width it keeps";
    }
  }
}

TEST(CloakImportChoices, QualityAndTheStartingPlacement) {
  // The index is the power of two in the scale: 1, 2, 4, 8, 16 and 32 give 0 to 5.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(quality_index(std::uint64_t{1} << i), i);
  // The label's size is the scale times 64 x 32. Wrapping it in std::string compares the text, not
  // an address.
  EXPECT_EQ(kQualities[quality_index(4)], std::string("HD 256 x 128"));
  EXPECT_EQ(kQualities[quality_index(16)], std::string("Ultra 1024 x 512"));

  // A tiny picture is pixel art at scale 4; a large photo starts at 16.
  const Picture tiny = filled(21, 100, kRed);
  // The picture is 100 high, yet it gets scale 4: the width is what counts as small.
  EXPECT_EQ(initial_settings(tiny, classify(tiny).pixel_art).scale, 4u);
  EXPECT_EQ(initial_settings(busy(640, 320), false).scale, 16u);
  EXPECT_EQ(initial_settings(filled(100, 100, kRed), true).scale, 16u) << "pixel art wider than 64";

  // One-colour and transparent borders start in Fit, a busy edge in Fill.
  std::vector<std::uint32_t> framed(200 * 100, 0);
  for (std::uint32_t y = 20; y < 80; ++y) {
    // The opaque block stays 40 columns and 20 rows away from the edges, so the border is wholly
    // transparent although the middle is not.
    for (std::uint32_t x = 40; x < 160; ++x) framed[y * 200 + x] = kRed;
  }
  EXPECT_EQ(initial_settings(Picture::from_pixels(200, 100, framed), false).mode, cape_art::Mode::Fit);
  EXPECT_EQ(initial_settings(filled(200, 100, kRed), false).mode, cape_art::Mode::Fit);
  EXPECT_EQ(initial_settings(busy(200, 100), false).mode, cape_art::Mode::Fill);
  const cape_art::PaintSettings start = initial_settings(busy(200, 100), false);
  EXPECT_TRUE(start.elytra);
  EXPECT_FALSE(start.inside);
  EXPECT_EQ(start.zoom, 1.0);
  EXPECT_EQ(start.background, 0u) << "automatic";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::cape_import
