// The effect renderer: what a pass leaves in the drawing state, which pass
// paints what, opacities, the picture caches and the looks' geometry.

#include "dori/ui/aura_fx/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "dori/ui/aura_fx/atlas_cells.hpp"
#include "dori/ui/aura_fx/sprite_cache.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "effects/effect_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using dori_canvas::context::BlendMode;
using dori_canvas::context::Context;
using effects::DrawCmd;
using effects::DrawKind;
using effects_test::command;
using effects_test::glyph;
using effects_test::on_fresh_thread;

// The pixel positions in the tests, such as (32, 32) for the middle, are written for this side and
// would all have to move with it.
constexpr int kSide = 64;

// Pixels are stored row by row as 0xAARRGGBB, so the top byte is the opacity. The coordinates are
// not checked; callers must stay within 0 to 63.
struct Painted {
  std::vector<std::uint32_t> px;
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * kSide + x)]; }
  std::uint32_t alpha(int x, int y) const { return at(x, y) >> 24; }
};

// One pass of the commands on a transparent 64 x 64 surface.
Painted paint(const std::vector<DrawCmd>& cmds, const dori_core::Env* atlas = nullptr, bool front = false,
              bool additive = false) {
  // A new context for each call keeps state and ink from one picture out of the next, so two
  // results can be compared pixel by pixel.
  Context ctx(kSide, kSide);
  render_draw_list(atlas, *ctx.canvas(), ctx.state, cmds, front, additive);
  return {ctx.read_pixels()};
}

// A 2048-wide atlas whose mask cell 0 is white and colour cell 196 is
// 0x4080C0, both opaque; mask cell 1 is opaque on its left half only.
const effects_test::AtlasFolder& solid_atlas() {
  // Built on the first call and kept until the program ends, so every test shares one folder and
  // may hold a reference to it.
  static const effects_test::AtlasFolder folder(2048, 1664, [](std::vector<std::uint32_t>& px) {
    effects_test::fill_block(px, 2048, 0, 0, 256, 256, 0xFFFFFFFF);
    effects_test::fill_block(px, 2048, 256, 0, 128, 256, 0xFFFFFFFF);
    // Colour cells are 128 wide, 16 to a row, so column 4 of row 12 is cell 12 x 16 + 4 = 196. The
    // mask cells above are 256 wide.
    effects_test::fill_block(px, 2048, 4 * 128, 12 * 128, 128, 128, 0xFF4080C0);
  });
  return folder;
}

TEST(EffectPass, LeavesSourceOverAndFullGlobalAlphaWhateverItPaints) {
  const DrawCmd heart = command(DrawKind::Glow, effects::kGlowHeart, 10, 0xFF0000);
  DrawCmd quad = command(DrawKind::Quad, 0, 0, 0xFFFFFF, 0.5);
  quad.corners = {10, 10, 10, 50, 50, 50, 50, 10};
  DrawCmd clipped = quad;
  clipped.clip = effects::Clip{{0, 0, 32, 0, 32, 64}, {32, 0, 64, 0, 64, 64}};
  DrawCmd sprite = command(DrawKind::Sprite, 35, 10, 0xFFFFFF, 0.5);
  sprite.depth = -1;  // the front pass
  const struct {
    const char* what;
    std::vector<DrawCmd> cmds;
  } cases[] = {
      {"nothing", {}},
      {"glows",
       {command(DrawKind::Glow, 0, 10, 0xFF, 0.5), command(DrawKind::Glow, effects::kGlowSparkle, 10, 0xFF, 0.5),
        command(DrawKind::Glow, effects::kGlowFlat, 10, 0xFF, 0.5),
        command(DrawKind::Glow, effects::kGlowEllipse, 10, 0xFF, 0.5)}},
      {"a line", {command(DrawKind::Line, 0, 3, 0xFF, 0.5)}},
      {"a streak and a glyph", {glyph(2, 8, 20), glyph(9, 8, 20)}},
      {"quads and a sprite", {quad, clipped, sprite}},
      {"a heart", {heart}},
  };
  for (const auto& c : cases) {
    for (const bool additive : {false, true}) {
      for (const bool front : {false, true}) {
        Context ctx(kSide, kSide);
        // The pass starts from a blend mode it must not leave behind, so even the case without
        // commands has to set source-over itself.
        ctx.state.blend_mode = BlendMode::Multiply;
        render_draw_list(&solid_atlas().env, *ctx.canvas(), ctx.state, c.cmds, front, additive);
        EXPECT_EQ(ctx.state.blend_mode, BlendMode::SrcOver) << c.what;
        EXPECT_EQ(ctx.state.global_alpha, 1.0) << c.what;
        // A clipped quad needs a saved canvas state to undo its clip; a count above 1 would mean
        // that the clip leaks into later drawing.
        EXPECT_EQ(ctx.canvas()->save_count(), 1) << c.what;
      }
    }
  }
  // The fill paint keeps a heart's colour, and only a heart's.
  Context ctx(kSide, kSide);
  // The blue ellipse is painted after the red heart, yet the fill must still be red: this shows
  // that an ellipse does not go through the fill paint.
  const std::vector<DrawCmd> heart_then_ellipse{heart, command(DrawKind::Glow, effects::kGlowEllipse, 9, 0xFF)};
  render_draw_list(nullptr, *ctx.canvas(), ctx.state, heart_then_ellipse, false, false);
  EXPECT_EQ(std::get<dori_canvas::context::Color>(ctx.state.fill), (dori_canvas::context::Color{1, 0, 0, 1}));
  const Painted empty = paint({}, nullptr, false, true);
  EXPECT_TRUE(std::all_of(empty.px.begin(), empty.px.end(), [](std::uint32_t p) { return p == 0; }));
}

TEST(EffectPass, EachCommandInItsPass) {
  // Any comparison with NaN is false and -0.0 is not below zero, so a test for depth < 0 sends
  // both to the back pass.
  const double nan = std::nan("");
  const struct {
    double depth;
    bool clipped;
    bool behind;
    bool in_front;
  } cases[] = {
      {0.0, false, true, false},  {nan, false, true, false}, {-0.0, false, true, false},
      {-0.5, false, false, true}, {12, false, true, false},  {-12, true, true, true},
  };
  for (const auto& c : cases) {
    DrawCmd heart = command(DrawKind::Glow, effects::kGlowHeart, 10);
    heart.depth = c.depth;
    // The first outline, the left half, is for the front pass and the second, the right half, for
    // the back. A clipped command is painted in both passes, even at depth -12.
    if (c.clipped) heart.clip = effects::Clip{{0, 0, 32, 0, 32, 64, 0, 64}, {32, 0, 64, 0, 64, 64, 32, 64}};
    const Painted behind = paint({heart}, nullptr, false);
    const Painted in_front = paint({heart}, nullptr, true);
    EXPECT_EQ(behind.alpha(32, 32) > 0, c.behind) << c.depth;
    // The front outline ends at x = 32, so column 31 is the last one inside it; the unclipped
    // cases are seen at 32 already.
    EXPECT_EQ(in_front.alpha(32, 32) > 0 || in_front.alpha(31, 32) > 0, c.in_front) << c.depth;
    if (c.clipped) {
      EXPECT_EQ(behind.alpha(28, 32), 0u) << "the back pass paints only inside the back outline";
      EXPECT_GT(behind.alpha(36, 32), 0u);
      EXPECT_GT(in_front.alpha(28, 32), 0u) << "the front pass only inside the front outline";
      EXPECT_EQ(in_front.alpha(36, 32), 0u);
    }
  }
}

// In cards alpha is multiplied by 1.3 and capped: 0.5 gives 0.65, while 0.9 gives 1.17 and so 1.
// With additive set it is used as it is, limited to 0 to 1.
TEST(EffectPass, OpacityIsScaledInCardsAndKeptInPictures) {
  const struct {
    double alpha;
    bool additive;
    double opacity;
  } cases[] = {
      {0.9, false, 1.0}, {0.9, true, 0.9}, {0.5, false, 0.65}, {0.5, true, 0.5}, {1.5, true, 1.0}, {-1, false, 0.0},
  };
  for (const auto& c : cases) {
    const Painted p =
        paint({command(DrawKind::Glow, effects::kGlowHeart, 12, 0x00FF00, c.alpha)}, nullptr, false, c.additive);
    // One level of 255 is allowed for rounding.
    EXPECT_NEAR(static_cast<double>(p.alpha(32, 30)), c.opacity * 255, 1.0)
        << c.alpha << (c.additive ? " additive" : "");
  }
}

TEST(EffectGlyphs, NumbersBelowEightAreStreaksThenSixteenCharacters) {
  // The exact cache sizes below count from an empty cache, hence the thread of its own.
  on_fresh_thread([] {
    const SpriteCache& cache = sprite_cache();
    for (const double n : {0.0, 3.0, 7.0, -1.0, static_cast<double>(INT_MIN), std::nan("")}) {
      const Painted p = paint({glyph(n, 8, 20, 0x336699)});
      // 0x336699 turns into 0x306090, its low nibbles cleared. A glow treats the same nibbles
      // differently and would widen 0x3 to 0x33.
      EXPECT_EQ(p.at(32, 23), 0xFF306090u) << n << ": the strip's opaque top in the colour's high nibbles";
    }
    // Six different numbers leave one entry, so a streak is cached by colour alone.
    EXPECT_EQ(cache.streaks.size(), 1u);
    EXPECT_TRUE(cache.glyphs.empty());

    (void)paint({glyph(8, 9, 12, 0xFFFFFF), glyph(23, 9, 12, 0xFFFFFF), glyph(24, 9, 12, 0xFFFFFF)});
    // The cache keeps the number as given, not reduced to its character: 8 and 24 are 16 apart and
    // look the same but take an entry each.
    EXPECT_EQ(cache.glyphs.size(), 3u) << "8 and 24 are two entries";
    const Picture zero = glyph_picture(8, 0xFFFFFF);
    const Picture again = glyph_picture(24, 0xFFFFFF);
    // This compares the handles and the next check the pixels, so together they show two separate
    // pictures with equal content.
    EXPECT_NE(zero, again);
    EXPECT_TRUE(std::equal(zero->pixels().begin(), zero->pixels().end(), again->pixels().begin()))
        << "of one character";

    // The characters as the font draws them, mirrored left to right.
    const auto drawn = [](std::string_view character) {
      Context ctx(10, 14);
      ctx.state.fill = dori_canvas::context::Color{1, 1, 1, 1};
      ctx.state.font = dori_canvas::font::Font{"Monospaced", 12, true};
      ctx.state.text_align = dori_canvas::context::TextAlign::Center;
      const auto m = dori_canvas::font::resolve_typeface(ctx.state.font).metrics();
      // Half of ascent minus descent below the middle row, 7, is the baseline that centres the
      // font's line in the 14 rows.
      Context::fill_text(*ctx.canvas(), ctx.state, character, 5, 7 + (m.ascent - m.descent) / 2);
      return dori_canvas::image::Image::from_pixels(10, 14, ctx.read_pixels()).flipped();
    };
    const std::pair<std::int32_t, std::string_view> characters[] = {{8, "0"}, {23, "Z"}, {12, "4"}, {19, "E"}};
    for (const auto& [number, character] : characters) {
      const auto picture = glyph_picture(number, 0xFFFFFF);
      const auto expected = drawn(character);
      // The loop reads 140 pixels, 10 x 14, so a picture of another size has to stop the test
      // here.
      ASSERT_EQ(picture->pixels().size(), 140u);
      int worst = 0;
      for (std::size_t i = 0; i < 140; ++i) {
        // Only opacity is compared, as the shape is the point, and the largest difference is kept
        // so that one badly wrong pixel cannot hide in an average.
        worst = std::max(worst, std::abs(static_cast<int>(picture->pixels()[i] >> 24) -
                                         static_cast<int>(expected.pixels()[i] >> 24)));
      }
      EXPECT_LE(worst, 8) << number << " is " << character;
    }
  });
}

TEST(EffectCaches, ColoursOfOneHighNibbleShareEachPicture) {
  on_fresh_thread([] {
    const SpriteCache& cache = sprite_cache();
    // Both colours reduce to the nibbles 1, 2, 3, so the second round must find everything the
    // first one made and add nothing.
    for (const std::uint32_t colour : {0x102030u, 0x1F2F3Fu}) {
      DrawCmd sprite = command(DrawKind::Sprite, 35, 10, colour);
      (void)paint({command(DrawKind::Glow, 0, 10, colour), glyph(0, 8, 20, colour), glyph(8, 8, 20, colour), sprite},
                  &solid_atlas().env);
    }
    EXPECT_EQ(cache.glows.size(), 1u);
    EXPECT_EQ(cache.streaks.size(), 1u);
    EXPECT_EQ(cache.glyphs.size(), 1u);
    EXPECT_EQ(cache.cells.size(), 1u);
    EXPECT_EQ(glow_texture(0x102030), glow_texture(0x1F2F3F));
    // The glow's colour is its key's nibbles times 17; its middle opaque,
    // its corners clear.
    const Picture glow = glow_texture(0x1F2F3F);
    ASSERT_EQ(glow->width(), 48u);
    EXPECT_EQ(glow->get(24, 24), 0xFF112233u);
    EXPECT_EQ(glow->get(0, 0), 0x00112233u);
    // Row 36, column 24: r = 0.52125, sqrt(1 - r) x (0.85 e^(-9 r^2) +
    // 0.35 e^(-2.5 r^2)) = 0.17377 of 255.
    EXPECT_EQ(glow->get(24, 36), 0x2C112233u);
    const Picture streak = streak_strip(0x1F2F3F);
    ASSERT_EQ(streak->height(), 64u);
    EXPECT_EQ(streak->get(0, 7), 0xFF102030u) << "rows 0..7 opaque";
    EXPECT_EQ(streak->get(3, 8) >> 24, 137u) << "then (1 - 8.5 / 64) x 0.62 of 255";
    // By the same formula the last row has (1 - 63.5 / 64) x 0.62 x 255 = 1.2, stored as 1, so the
    // strip does not quite reach zero.
    EXPECT_EQ(streak->get(0, 63) >> 24, 1u);
  });
}

TEST(EffectCaches, AGlowMapOfMoreThanSixHundredIsEmptiedAtTheNextLookup) {
  on_fresh_thread([] {
    const SpriteCache& cache = sprite_cache();
    const Picture first = glow_texture(0);
    // The 12 bits of k go into the high nibbles of the three channels, so each k is a new cache
    // key: 600, or 0x258, becomes 0x205080. Low nibbles would be dropped and the keys would
    // collide.
    for (std::uint32_t k = 1; k <= 600; ++k)
      (void)glow_texture((k >> 8 & 15) << 20 | (k >> 4 & 15) << 12 | (k & 15) << 4);
    EXPECT_EQ(cache.glows.size(), 601u) << "600 at the last lookup's start: kept";
    // Whichever call runs first finds 601 entries, empties the map and makes the picture again;
    // the other finds that new one, so both agree and one entry is left.
    EXPECT_EQ(glow_texture(0), glow_texture(0)) << "a hit";
    EXPECT_EQ(cache.glows.size(), 1u);
    EXPECT_NE(glow_texture(0), first) << "made again";
  });
}

TEST(EffectCaches, EnteringALookupDuringOneStopsTheProgram) {
  // The statement runs in a child process, which must die and print text matching the pattern. Two
  // lookups alive at once on one thread are what stops it.
  EXPECT_DEATH(on_fresh_thread([] {
                 const CacheLookup outer;
                 const CacheLookup inner;
               }),
               "sprite cache");
}

TEST(EffectShapes, EllipsesTurnWithColourAndDepth) {
  const struct {
    std::uint32_t colour;
    double depth;
    double degrees;
  } cases[] = {{0, 0, 0}, {0, 1, 40}, {0, 2.25, 90}, {0, -1, -40}, {1, 0.075, 40}, {0, 9, 0}, {0, -4.5, 180}};
  for (const auto& c : cases) {
    DrawCmd e = command(DrawKind::Glow, effects::kGlowEllipse, 20, c.colour);
    e.depth = c.depth;
    // An ellipse with negative depth is painted in the front pass, so the pass has to follow the
    // sign.
    const Painted p = paint({e}, nullptr, c.depth < 0);
    // Clockwise on screen from straight up.
    const double a = c.degrees * std::numbers::pi / 180;
    // Screen y grows downwards, hence the minus before the cosine. At 90 degrees and r = 16 this
    // reads (48, 32), to the right of the middle.
    const auto along = [&](double r, double turn) {
      return p.alpha(static_cast<int>(std::lround(32 + r * std::sin(a + turn))),
                     static_cast<int>(std::lround(32 - r * std::cos(a + turn))));
    };
    EXPECT_GT(along(16, 0), 200u) << c.colour << " at " << c.depth << ": the long axis";
    EXPECT_GT(along(-16, 0), 200u) << c.colour << " at " << c.depth;
    EXPECT_EQ(along(14, std::numbers::pi / 2), 0u) << c.colour << " at " << c.depth << ": across";
  }
}

// Each glow paints inside the box its command says it reaches (the box the
// aura's canvases are sized by), and a round or flat glow's box is its
// picture's, not a square as large as a heart's: a flat glow under the
// figure made the canvases reach far below the feet.
TEST(EffectShapes, EachGlowPaintsInsideItsReachAndARoundOrFlatOneNoFurther) {
  const struct {
    const char* what;
    std::uint32_t style;
    double widest, tallest;  // the reach's half sides at most
  } cases[] = {
      {"round", effects::kGlowRound, 21, 21},
      {"flat", effects::kGlowFlat, 21, 5.4},
      {"sparkle", effects::kGlowSparkle, 28, 28},
      {"heart", effects::kGlowHeart, 28, 28},
      {"ellipse", effects::kGlowEllipse, 28, 28},
  };
  for (const auto& c : cases) {
    const DrawCmd cmd = command(DrawKind::Glow, c.style, 20);
    const Painted p = paint({cmd});
    const std::optional<dori_canvas::gfx::Rect> reach = painted_box(std::vector<DrawCmd>{cmd});
    // The box is optional, so it is checked before it is dereferenced below.
    ASSERT_TRUE(reach) << c.what;
    int inked = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        if (p.alpha(x, y) == 0) continue;
        ++inked;
        // The box has fractional edges while a pixel covers x to x + 1, so it is widened to whole
        // pixels; a pixel the edge cuts through may hold ink.
        EXPECT_TRUE(x >= std::floor(reach->left) && x + 1 <= std::ceil(reach->right) && y >= std::floor(reach->top) &&
                    y + 1 <= std::ceil(reach->bottom))
            << c.what << " paints (" << x << ", " << y << ") outside its reach";
      }
    }
    // Without any ink the loop would have checked nothing and passed.
    EXPECT_GT(inked, 0) << c.what;
    EXPECT_LE(reach->width() / 2, c.widest) << c.what;
    EXPECT_LE(reach->height() / 2, c.tallest) << c.what;
  }
}

TEST(EffectShapes, SizesBelowTheMinimumsAreRaised) {
  const auto with = [](DrawCmd c, double size) {
    c.size = size;
    // A glyph has two measures, size and param1, so both get the tested value. A line needs two
    // separate ends, or its width could not be seen.
    if (c.kind == DrawKind::Glyph) c.param1 = size;
    if (c.kind == DrawKind::Line) {
      c.x = 10;
      c.y = 20;
      c.param1 = 54;
      c.param2 = 40;
    }
    return c;
  };
  const struct {
    const char* what;
    DrawCmd cmd;
    double below, least, above;
  } cases[] = {
      {"a glow", command(DrawKind::Glow, 0, 0), 0.2, 1, 3},
      {"a sparkle", command(DrawKind::Glow, effects::kGlowSparkle, 0), 0, 1, 3},
      {"a heart", command(DrawKind::Glow, effects::kGlowHeart, 0), 0.2, 1.5, 4},
      {"an ellipse", command(DrawKind::Glow, effects::kGlowEllipse, 0), 0.2, 1.5, 4},
      {"a sprite", command(DrawKind::Sprite, 35, 0), 0.2, 1, 3},
      {"a streak", glyph(1, 0, 0), 0.3, 1, 4},
      {"a glyph", glyph(8, 0, 0), 0.3, 1, 4},
      // Widths 1.1 x and 0.4 x the size, at least 1.2 and 0.6.
      {"a line", command(DrawKind::Line, 0, 0), 0, 1.09, 2},
  };
  // Below the minimum the size must make no difference, and above it a visible one; the second
  // check shows that size matters at all. For the line, 1.1 x 1.09 = 1.199 is just under 1.2,
  // while a size of 2 gives 2.2 and 0.8, above both minimums.
  for (const auto& c : cases) {
    const auto picture = [&](double size) { return paint({with(c.cmd, size)}, &solid_atlas().env).px; };
    EXPECT_EQ(picture(c.below), picture(c.least)) << c.what;
    EXPECT_NE(picture(c.above), picture(c.least)) << c.what;
  }
}

// The cases sit at the edges of runs: 31 and 39 share cell 0, 40 and 51 are shifted by 412, and
// 52, 60 and 255 by 416. Colour cells count from 256, so 452 is colour cell 196.
TEST(EffectSprites, NumbersNameTheirAtlasCells) {
  const struct {
    std::uint32_t sprite;
    std::int32_t cell;
  } cases[] = {{5, 6},  {6, 7},    {7, 24},   {11, 28},  {12, 31},  {30, 49},   {31, 0},
               {39, 0}, {40, 452}, {51, 463}, {52, 468}, {60, 476}, {255, 671}, {4, 64}};
  for (const auto& c : cases) EXPECT_EQ(sprite_cell(c.sprite), c.cell) << c.sprite;

  // Through the renderer: sprites 31..39 are the white mask cell 0, 40 the
  // colour cell 196, each tinted by white's nibbles and 8.
  const Painted glow_sprite = paint({command(DrawKind::Sprite, 37, 20)}, &solid_atlas().env);
  EXPECT_EQ(glow_sprite.at(32, 32), 0xFFF8F8F8u);
  const Painted colour_sprite = paint({command(DrawKind::Sprite, 40, 20)}, &solid_atlas().env);
  // The product is cut, not rounded: 0xC0 x 0xF8 / 255 = 186.7 is stored as 186, or 0xBA.
  EXPECT_EQ(colour_sprite.at(32, 32), 0xFF3E7CBAu) << "0x4080C0 times 0xF8 / 255";
  EXPECT_EQ(paint({command(DrawKind::Sprite, 37, 20)}).at(32, 32), 0u) << "no atlas, no sprite";
}

TEST(EffectSprites, FlatSpritesAreSquashedAcrossTheScreenWhateverTheirTurn) {
  for (const double turn : {0.0, 1.0, 2.5}) {
    DrawCmd upright = command(DrawKind::Sprite, 35, 20);
    upright.param1 = turn;
    DrawCmd flat = upright;
    flat.style |= effects::kSpriteFlat;
    const Painted up = paint({upright}, &solid_atlas().env);
    const Painted down = paint({flat}, &solid_atlas().env);
    EXPECT_GT(up.alpha(32, 22), 200u) << turn;
    // Row 22 is 10 above the middle and the squashed sprite reaches 5.6. The turn of 1.0 shows
    // that the squash comes after the turn: in the other order a tilted band would cover this
    // point, about 10 x cos 1 = 5.4 from its axis.
    EXPECT_EQ(down.alpha(32, 22), 0u) << turn << ": 0.28 of 20 is within 6 rows";
    EXPECT_GT(down.alpha(32, 32), 200u) << turn;
  }
}

TEST(EffectQuads, TheCellSpansTheParallelogramOfCornersZeroOneAndThree) {
  // Mask cell 1 is opaque on its left half: that half lies along P0-P1.
  DrawCmd quad = command(DrawKind::Quad, 0, 0);
  quad.param2 = 1;
  // Corners 0, 1 and 3 imply a fourth at (50, 50). The given corner 2 lies beyond it, so the point
  // (55, 55) would be painted if that corner counted.
  quad.corners = {10, 10, 10, 50, 60, 60, 50, 10};  // corner 2 is not used
  const Painted p = paint({quad}, &solid_atlas().env);
  // The cell's left half covers x from 10 to 30, so 15 is inside it and 45 in the clear half.
  EXPECT_EQ(p.at(15, 30), 0xFFF8F8F8u);
  EXPECT_EQ(p.alpha(45, 30), 0u) << "the right half of the cell";
  EXPECT_EQ(p.alpha(55, 55), 0u) << "corner 2 is not used";
  EXPECT_EQ(p.alpha(5, 30), 0u);
}

TEST(EffectFigure, TheVictimsPartsInTheirColours) {
  Context ctx(kSide, kSide);
  // Starting from additive blending shows that the figure sets source-over for itself.
  ctx.state.blend_mode = BlendMode::Add;
  draw_figure(*ctx.canvas(), ctx.state, 32, 40, 1.5);
  const Painted p{ctx.read_pixels()};
  EXPECT_EQ(p.at(32, 16), 0xFF2A2A34u) << "the head";
  EXPECT_EQ(p.at(32, 31), 0xFF2A2A34u) << "the body";
  EXPECT_EQ(p.at(23, 31), 0xFF24242Du) << "the left arm, (36, 36, 45)";
  EXPECT_EQ(p.at(41, 31), 0xFF24242Du) << "the right arm";
  EXPECT_EQ(p.at(32, 47), 0xFF26262Fu) << "the legs";
  EXPECT_EQ(p.alpha(32, 56), 0u);
  EXPECT_EQ(ctx.state.blend_mode, BlendMode::SrcOver);
  // The fill is left changed, so a caller who paints afterwards has to set its own. 47 is the
  // blue, 0x2F, of the legs.
  EXPECT_EQ(std::get<dori_canvas::context::Color>(ctx.state.fill).blue, 47 / 255.0f) << "the legs' colour stays";
}

}  // namespace
}  // namespace dori_ui::aura_fx
