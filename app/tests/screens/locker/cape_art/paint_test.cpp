/*
 * Checks how a picture becomes a cape texture, from the whole texture of paint() through a single
 * face of place() down to one rectangle of resample(), mostly against pixels worked out by
 * formula. Separate tests cover the settings' setters and the quality labels. The last test draws
 * a sheet of every mode at two scales and compares it with a stored image, which catches changes
 * the formulas do not describe.
 */
#include "dori/launcher/screens/locker/cape_art/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "paint/paint_fixture.hpp"
#include "screens/locker/cape_art/picture_fixtures.hpp"

namespace dori_launcher::screens::locker::cape_art {
namespace {

using testing::filled;

// Opaque, every pixel different.
Picture gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Red runs from 0 to 255 across and green from 0 to 255 down; the max() keeps a picture one
      // pixel wide or high from dividing by zero.
      pixels.push_back(0xFF000000u | ((x * 255 / std::max(w - 1, 1u)) << 16) | ((y * 255 / std::max(h - 1, 1u)) << 8) |
                       ((x * 7 + y * 13) & 0xFF));
    }
  }
  return Picture::from_pixels(w, h, std::move(pixels));
}

// A landscape inside a white frame: sky, a sun and hills.
Picture landscape() {
  constexpr std::uint32_t w = 120, h = 80, frame = 8;
  // Starts all white; the loops leave out the outer 8 pixels, and that is the frame.
  std::vector<std::uint32_t> pixels(w * h, 0xFFFFFFFFu);
  for (std::uint32_t y = frame; y < h - frame; ++y) {
    for (std::uint32_t x = frame; x < w - frame; ++x) {
      const double dx = x - 84.0, dy = y - 26.0;
      const double hill = 52 + 8 * std::sin(x / 11.0);
      // Inside the frame y is at most 71, so red reaches 101 and green 232, and neither spills
      // into the channel above it.
      std::uint32_t p = 0xFF000000u | (30 + y) << 16 | (90 + y * 2) << 8 | 230u;
      // The sun is centred on (84, 26) with a radius of about 10.5 pixels; it ends above the
      // hills, whose edge moves between rows 44 and 60.
      if (dx * dx + dy * dy < 110) p = 0xFFFFD23Cu;
      if (y > hill) p = 0xFF000000u | 40u << 16 | (120 + (x * 3 + y) % 40) << 8 | 50u;
      pixels[y * w + x] = p;
    }
  }
  return Picture::from_pixels(w, h, std::move(pixels));
}

// A face in layout units, of which a texture is 64 x 32 whatever its scale.
struct Rect {
  std::uint64_t x, y, w, h;
};

// The texture's layout in units, at scale s.
bool inside(const Rect& r, std::uint64_t s, std::uint64_t x, std::uint64_t y) {
  // The far edges are excluded, so neighbouring faces never claim the same pixel: {1, 1, 10, 16}
  // at scale 2 covers columns 2 to 21 and rows 2 to 33.
  return x >= r.x * s && x < (r.x + r.w) * s && y >= r.y * s && y < (r.y + r.h) * s;
}

TEST(Paint, ATransparentPictureGivesTheDefaultColoursOnEveryFace) {
  const Picture blank = filled(40, 40, 0u);
  const struct {
    // The first six rectangles are the cloak, the last six the elytra; none overlap, so their
    // order does not matter.
    Rect rect;
    std::uint32_t colour;
  } faces[] = {
      {{1, 1, 10, 16}, 0xFF1B1B22u},  {{0, 1, 1, 16}, 0xFF15151Bu},   {{11, 1, 1, 16}, 0xFF15151Bu},
      {{1, 0, 10, 1}, 0xFF15151Bu},   {{11, 0, 10, 1}, 0xFF15151Bu},  {{12, 1, 10, 16}, 0xFF101014u},
      {{36, 2, 10, 20}, 0xFF1B1B22u}, {{24, 2, 10, 20}, 0xFF121217u}, {{22, 2, 2, 20}, 0xFF141419u},
      {{34, 2, 2, 20}, 0xFF141419u},  {{24, 0, 10, 2}, 0xFF141419u},  {{34, 0, 10, 2}, 0xFF141419u},
  };
  for (const std::uint64_t s : {1u, 2u}) {
    for (const bool elytra : {true, false}) {
      PaintSettings settings;
      settings.scale = s;
      settings.elytra = elytra;
      const Picture texture = paint(blank, settings);
      ASSERT_EQ(texture.width(), 64 * s);
      ASSERT_EQ(texture.height(), 32 * s);
      for (std::uint32_t y = 0; y < texture.height(); ++y) {
        for (std::uint32_t x = 0; x < texture.width(); ++x) {
          std::uint32_t expected = 0;
          for (const auto& f : faces) {
            // Elytra faces start at unit 22. With the elytra off that area has to stay fully
            // transparent, like the parts no face covers.
            if (inside(f.rect, s, x, y) && (elytra || f.rect.x < 22)) expected = f.colour;
          }
          ASSERT_EQ(texture.at(x, y), expected) << "scale " << s << " elytra " << elytra << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(Paint, InsideOnMirrorsTheOuterFaceShaded) {
  PaintSettings settings;
  settings.scale = 2;
  settings.inside = true;
  settings.elytra = true;
  // At scale 2 the cloak's outer face starts at pixel (2, 2) and is 20 x 32; its inner face starts
  // at column 24.
  const Picture texture = paint(gradient(30, 50), settings);
  for (std::uint32_t y = 2; y < 34; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      // Mirrored left to right: the inner face's first column, 24, takes the outer face's last,
      // 21.
      ASSERT_EQ(texture.at(24 + x, y), shade(texture.at(2 + 19 - x, y), 0.45)) << x << ", " << y;
    }
  }
  // The elytra's inner face mirrors its outer face at 0.7, its edges repeat it at 0.75.
  for (std::uint32_t y = 4; y < 44; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      // The elytra's outer face starts at column 72 and its inner one at 48, so column 48 takes
      // column 91.
      ASSERT_EQ(texture.at(48 + x, y), shade(texture.at(72 + 19 - x, y), 0.7)) << x << ", " << y;
    }
    // The edge strips are not mirrored: the one at 44 takes the outer face's first column, the one
    // at 68 its last.
    EXPECT_EQ(texture.at(44, y), shade(texture.at(72, y), 0.75));
    EXPECT_EQ(texture.at(68, y), shade(texture.at(91, y), 0.75));
  }
  // The cloak's edges: its first and last column and row at 0.8.
  EXPECT_EQ(texture.at(0, 10), shade(texture.at(2, 10), 0.8));
  EXPECT_EQ(texture.at(22, 10), shade(texture.at(21, 10), 0.8));
  EXPECT_EQ(texture.at(5, 0), shade(texture.at(5, 2), 0.8));
  // The second strip along the top starts at column 22, so column 25 is 3 along it and takes face
  // column 2 + 3 = 5, from the last row, 33.
  EXPECT_EQ(texture.at(25, 1), shade(texture.at(5, 33), 0.8));
}

TEST(Paint, ScaleIsHeldBetween1And32AndAChosenBackgroundIsOpaque) {
  const struct {
    std::uint64_t scale;
    std::uint32_t width;
  } cases[] = {{0, 64}, {1, 64}, {8, 512}, {32, 2048}, {40, 2048}};
  // A scale of 0 is raised to 1 and 40 is lowered to 32; neither is refused.
  for (const auto& c : cases) {
    PaintSettings settings;
    settings.scale = c.scale;
    EXPECT_EQ(paint(filled(4, 4, 0xFF808080u), settings).width(), c.width) << c.scale;
  }
  PaintSettings settings;
  // Given with an alpha of 0; the painted colour keeps the red, green and blue and gets an alpha
  // of FF.
  settings.background = 0x00336699u;
  EXPECT_EQ(paint(filled(4, 4, 0u), settings).at(3, 3), 0xFF336699u);
}

TEST(Place, FitFramesTheContentWithAnEightPercentMargin) {
  // A 50 x 50 red square in a transparent 200 x 200 picture, on a 54 x 100 face:
  // 1.08 x 50 = 54, so the square fills all but 2 columns on each side.
  std::vector<std::uint32_t> pixels(200 * 200, 0u);
  for (std::uint32_t y = 75; y < 125; ++y) {
    for (std::uint32_t x = 75; x < 125; ++x) pixels[y * 200 + x] = 0xFFFF0000u;
  }
  PaintSettings settings;
  // Fit frames the visible content, not the whole picture: the transparent surround does not
  // count, or the 200 columns would have to shrink into 54.
  settings.mode = Mode::Fit;
  const Picture face = place(Picture::from_pixels(200, 200, pixels), 54, 100, settings, 0xFF000000u);
  for (std::uint32_t y = 0; y < 100; ++y) {
    for (std::uint32_t x = 0; x < 54; ++x) {
      // One source pixel becomes one face pixel, and the 50 rows are centred in 100, which leaves
      // 25 above and below.
      const bool red = x >= 2 && x < 52 && y >= 25 && y < 75;
      ASSERT_EQ(face.at(x, y), red ? 0xFFFF0000u : 0xFF000000u) << x << ", " << y;
    }
  }
}

TEST(Place, OffsetsOfOneMeetThePicturesEdges) {
  const Picture picture = gradient(20, 10);
  for (const Mode mode : {Mode::Fill, Mode::Stretch}) {
    for (const double offset : {1.0, -1.0}) {
      PaintSettings settings;
      settings.mode = mode;
      // The picture and the face are both twice as wide as high, so Fill and Stretch choose the
      // same 10 x 5 source area and share one expected result.
      settings.zoom = 2;
      settings.offset_x = offset;
      settings.offset_y = offset;
      // Half the picture, at one source pixel an output pixel.
      const Picture face = place(picture, 10, 5, settings, 0xFF000000u);
      // An offset of 1 starts the area at (10, 5), so that it ends on the picture's far edges; -1
      // starts it at (0, 0).
      const std::uint32_t x0 = offset > 0 ? 10 : 0, y0 = offset > 0 ? 5 : 0;
      for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 10; ++x) {
          ASSERT_EQ(face.at(x, y), picture.at(x0 + x, y0 + y))
              << static_cast<int>(mode) << " offset " << offset << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(Place, StretchAtZoomOneOfAFaceSizedPictureIsUnchanged) {
  const Picture picture = gradient(30, 48);
  PaintSettings settings;
  settings.mode = Mode::Stretch;
  const Picture face = place(picture, 30, 48, settings, 0xFF000000u);
  // Source and output pixels line up one to one, so the smoothing must not alter any of them.
  for (std::uint32_t i = 0; i < 30 * 48; ++i) ASSERT_EQ(face.pixels()[i], picture.pixels()[i]) << i;
}

TEST(Place, PixelArtNeverBlendsAtAnyZoom) {
  // A checkerboard of two colours, shrunk and enlarged.
  std::vector<std::uint32_t> pixels(64 * 64);
  for (std::uint32_t y = 0; y < 64; ++y) {
    // The squares are 3 pixels wide, which 64 does not divide into evenly.
    for (std::uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = (x / 3 + y / 3) % 2 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  const Picture board = Picture::from_pixels(64, 64, pixels);
  for (const double zoom : {1.0, 1.7, 4.0}) {
    // The faces are 10 x 16, smaller than the board, and 160 x 256, larger than it.
    for (const std::uint32_t side : {10u, 160u}) {
      PaintSettings settings;
      settings.pixel_art = true;
      settings.zoom = zoom;
      settings.offset_x = 0.3;
      const Picture face = place(board, side, side * 8 / 5, settings, 0xFF000000u);
      for (const std::uint32_t p : face.pixels()) {
        ASSERT_TRUE(p == 0xFFFF0000u || p == 0xFF0000FFu) << std::hex << p << " at zoom " << zoom;
      }
      // The same placing with smoothing has to produce mixed colours; without this the check above
      // could pass on a case where nothing would blend anyway.
      settings.pixel_art = false;
      const Picture smooth = place(board, side, side * 8 / 5, settings, 0xFF000000u);
      EXPECT_TRUE(std::any_of(smooth.pixels().begin(), smooth.pixels().end(),
                              [](std::uint32_t p) { return p != 0xFFFF0000u && p != 0xFF0000FFu; }))
          << "smoothing mixes the squares at zoom " << zoom << ", side " << side;
    }
  }
}

TEST(Resample, CoverageMixesTheBackgroundAndNotANumberShowsIt) {
  // Half-transparent white over black: half way.
  const Picture half = filled(4, 4, 0x80FFFFFFu);
  // An alpha of 0x80 is 128 / 255, and that share of white over black gives 128, or 0x80, in each
  // channel. The result is opaque.
  EXPECT_EQ(resample(half, 2, 2, {0, 0, 4, 4}, false, 0xFF000000u).at(0, 0), 0xFF808080u);
  // A source rectangle outside the picture, or not a number, shows only the background.
  const double nan = std::nan("");
  for (const SourceRect rect : {SourceRect{100, 100, 4, 4}, SourceRect{nan, 0, 4, 4}, SourceRect{0, 0, nan, nan}}) {
    const Picture out = resample(half, 3, 3, rect, false, 0x11223344u);
    // The background's own alpha, 0x11, is replaced by FF.
    for (const std::uint32_t p : out.pixels()) ASSERT_EQ(p, 0xFF223344u);
  }
  PaintSettings settings;
  settings.zoom = nan;
  settings.offset_x = nan;
  // Only the size is checked: a zoom and offset that are not numbers must still give a face of the
  // requested size.
  EXPECT_EQ(place(filled(8, 8, 0xFF00FF00u), 4, 4, settings, 0xFF000000u).width(), 4u);
}

// Each control's setter writes its one field over settings that differ from
// the defaults everywhere; writing the value a field holds changes nothing.
TEST(PaintSettingsSetters, EachWritesExactlyItsField) {
  // The values in the set_same functions below repeat these, so a change here has to be made there
  // too.
  PaintSettings start;
  start.zoom = 2.5;
  start.offset_x = -0.25;
  start.offset_y = 0.75;
  start.scale = 4;
  start.background = 0xFF102030u;
  start.mode = Mode::Fit;
  start.pixel_art = true;
  start.elytra = false;
  start.inside = true;
  const struct {
    const char* name;
    std::function<void(PaintSettings&)> set_new, set_same;
    std::function<void(PaintSettings&)> expected;  // the one field, as the setter should leave it
  } cases[] = {
      {"zoom", [](PaintSettings& s) { set_zoom(s, 3.75); }, [](PaintSettings& s) { set_zoom(s, 2.5); },
       [](PaintSettings& s) { s.zoom = 3.75; }},
      {"left / right", [](PaintSettings& s) { set_offset_x(s, 1); }, [](PaintSettings& s) { set_offset_x(s, -0.25); },
       [](PaintSettings& s) { s.offset_x = 1; }},
      {"up / down", [](PaintSettings& s) { set_offset_y(s, -1); }, [](PaintSettings& s) { set_offset_y(s, 0.75); },
       [](PaintSettings& s) { s.offset_y = -1; }},
      {"pixel art", [](PaintSettings& s) { set_pixel_art(s, false); }, [](PaintSettings& s) { set_pixel_art(s, true); },
       [](PaintSettings& s) { s.pixel_art = false; }},
      {"elytra", [](PaintSettings& s) { set_elytra(s, true); }, [](PaintSettings& s) { set_elytra(s, false); },
       [](PaintSettings& s) { s.elytra = true; }},
      {"inside", [](PaintSettings& s) { set_inside(s, false); }, [](PaintSettings& s) { set_inside(s, true); },
       [](PaintSettings& s) { s.inside = false; }},
  };
  for (const auto& c : cases) {
    PaintSettings changed = start, expected = start, same = start;
    c.set_new(changed);
    c.expected(expected);
    EXPECT_EQ(changed, expected) << c.name << ": only its field";
    // Without this, a new value equal to the starting one would let a setter that does nothing
    // pass.
    EXPECT_NE(changed, start) << c.name;
    c.set_same(same);
    EXPECT_EQ(same, start) << c.name << ": the value it holds changes nothing";
  }
}

TEST(TierLabel, NamesEachQuality) {
  const struct {
    std::uint64_t width;
    const char* label;
  } cases[] = {
      {64, "Classic (64 x 32)"},          {32, "Classic (64 x 32)"},          {128, "HD 2x (128 x 64)"},
      {256, "HD 4x (256 x 128)"},         {512, "HD 8x (512 x 256)"},         {1024, "HD 16x (1024 x 512)"},
      {2048, "HD 32x (2048 x 1024)"},     {4096, "HD (4096 x 2048, used at 2048 x 1024)"},
      {100, "HD 2x (100 x 50)"},
  };
  // The label comes from the width alone. Widths under 64 get the smallest label, 100 is named as
  // 2x but shows its own size, and 4096 also states the 2048 it is limited to.
  for (const auto& c : cases) EXPECT_EQ(tier_label(c.width), c.label) << c.width;
}

// The picture in the three modes at scales 1 (each pixel drawn 4 x 4) and
// 4, elytra and inside on; blank parts of a texture show grey.
TEST(PaintGolden, FillFitAndStretchAtScales1And4) {
  constexpr std::uint32_t cell_w = 256, cell_h = 128, gap = 8;
  // Two columns and three rows with a gap around every cell: 536 x 416.
  constexpr std::uint32_t out_w = 2 * cell_w + 3 * gap, out_h = 3 * cell_h + 4 * gap;
  std::vector<std::uint32_t> out(out_w * out_h, 0xFF16161Cu);
  const Picture picture = landscape();
  const Mode modes[] = {Mode::Fill, Mode::Fit, Mode::Stretch};
  for (std::uint32_t row = 0; row < 3; ++row) {
    for (std::uint32_t column = 0; column < 2; ++column) {
      PaintSettings settings;
      settings.mode = modes[row];
      settings.scale = column == 0 ? 1 : 4;
      settings.elytra = true;
      settings.inside = true;
      const Picture texture = paint(picture, settings);
      // A texture 64 wide is drawn at 4 and one 256 wide at 1. The cell must be a whole multiple
      // of the texture's width: a scale of 8 would give 256 / 512 = 0 and a division by zero
      // below.
      const std::uint32_t enlarge = cell_w / texture.width();
      for (std::uint32_t y = 0; y < cell_h; ++y) {
        for (std::uint32_t x = 0; x < cell_w; ++x) {
          const std::uint32_t p = texture.at(x / enlarge, y / enlarge);
          // Each cell starts a gap in from its neighbours, so row 1, column 1 begins at (272,
          // 144). Only pixels that are entirely 0 turn grey, which tells unpainted texture from
          // dark paint.
          out[(gap + row * (cell_h + gap) + y) * out_w + gap + column * (cell_w + gap) + x] = p ? p : 0xFF3A3A44u;
        }
      }
    }
  }
  const Picture sheet = Picture::from_pixels(out_w, out_h, std::move(out));
  EXPECT_TRUE(dori_ui::testing::matches_golden(sheet.image().to_gfx_image(), "cape_art_modes_x1", 0));
}

}  // namespace
}  // namespace dori_launcher::screens::locker::cape_art
