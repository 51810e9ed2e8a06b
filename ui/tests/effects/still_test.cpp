// Still pictures of kill effects and the effect renderer's passes.

#include "dori/ui/effects/still.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "effects/effect_fixture.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::effects {
namespace {

using effects_test::shipped_atlas;

// The cache key joins kind, look and size, and the serial tells whether a call was answered from
// the cache: an equal serial means the stored picture came back, a larger one that a new picture
// was made.
TEST(KillStills, OnePicturePerKindLookAndSize) {
  aura_fx::Settings look;
  const auto first = render_frame_cached(shipped_atlas(), 4, look, 220, 170);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 220);
  EXPECT_EQ(first->height, 170);
  const auto again = render_frame_cached(shipped_atlas(), 4, look, 220, 170);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->serial, first->serial);
  EXPECT_TRUE(again->picture == first->picture);
  // 221.9 and 221.2 both cut to 221, so the two calls share one key, while 220 stays a picture of
  // its own.
  const auto wider = render_frame_cached(shipped_atlas(), 4, look, 221.9, 170);
  ASSERT_TRUE(wider);
  EXPECT_GT(wider->serial, first->serial) << "another size, another picture";
  EXPECT_EQ(render_frame_cached(shipped_atlas(), 4, look, 221.2, 170)->serial, wider->serial)
      << "sizes are truncated in the key";
  // The look is changed in place, so every use of it from here on carries colour 3, while the
  // first picture was made with the default look.
  look.color = 3;
  EXPECT_NE(render_frame_cached(shipped_atlas(), 4, look, 220, 170)->serial, first->serial) << "another colour";
  // A width of 0 gives an empty result, and the lookup after it shows that the failure leaves no
  // entry behind under that key.
  EXPECT_FALSE(render_frame_cached(shipped_atlas(), 4, look, 0, 170)) << "no surface, no picture";
  EXPECT_FALSE(cache_get(still_key(4, look, 0, 170))) << "and nothing cached";
  EXPECT_NE(still_key(4, aura_fx::Settings{1.0f, 1.0f, 1.0f, 0}, 9, 9), still_key(4, aura_fx::Settings{1.5f, 1.0f, 1.0f, 0}, 9, 9));
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(still_key(14, look, 1, 2).rfind("killfx:JACKPOT@", 0), 0u);
}

// The keys every screen shares: the kind's upper-case name, the look in
// decimals and the sizes cut to whole pixels.
TEST(EffectPictureKeys, KillEffectAndAuraKeys) {
  const aura_fx::Settings plain;
  EXPECT_EQ(still_key(0, plain, 220.9, 170.2),
            "killfx:SHATTER@Settings { size: 1.0, speed: 1.0, density: 1.0, color: 0 }@220x170");
  // 0x1000000 + 0xFF is 16777216 + 255 = 16777471. It needs more than 24 bits, and the key must
  // show it whole instead of masking it to 255.
  const aura_fx::Settings tuned{0.5f, 1.25f, 2.0f, 0x1000000 + 0xFF};
  EXPECT_EQ(card_key(3, tuned, 220.9, 170.2),
            "VOID@Settings { size: 0.5, speed: 1.25, density: 2.0, color: 16777471 }@220x170");
  // Sizes that are no usable number still need a stable key: NaN becomes 0, and -0.5 cut towards
  // zero is 0 without a minus sign. The floats print in their shortest form, 0.1 and not
  // 0.100000001.
  EXPECT_EQ(card_key(36, aura_fx::Settings{0.1f, 1.6f, 0.3f, 10}, std::nan(""), -0.5),
            "ISLES@Settings { size: 0.1, speed: 1.6, density: 0.3, color: 10 }@0x0");
  EXPECT_EQ(card_key(8, aura_fx::Settings{1.0f, 1.0f, 1.0f, -2}, 1, 1),
            "HEART@Settings { size: 1.0, speed: 1.0, density: 1.0, color: -2 }@1x1")
      << "the colour signed";
  EXPECT_EQ(aura_kind_name(22), "RAIN");
  EXPECT_EQ(aura_kind_name(0), "ORBIT");
  // The count is one past the last kind, so it has no name and gives an empty string.
  EXPECT_EQ(aura_kind_name(kAuraKinds), "");
  EXPECT_EQ(still_key(19, plain, 1, 1).substr(0, 14), "killfx:VORTEX@");
}

TEST(KillStills, NoFigureInTheStill) {
  const auto still = render_frame_cached(shipped_atlas(), 0, aura_fx::Settings{}, 120, 160);
  ASSERT_TRUE(still);
  const auto px = still->picture.to_argb();
  EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p >> 24 != 0; })) << "the shards";
  // 0xFF2A2A34 is the colour the figure's head reads back in the split face test below, so a
  // single pixel of it would betray a figure here.
  EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF2A2A34u), 0) << "no victim figure";
}

// The jackpot's still a second in: the reels' sevens, coins, a gold ring.
TEST(KillStills, TheJackpotStillAsTheGoldenPicture) {
  const auto still = render_frame_cached(shipped_atlas(), 14, aura_fx::Settings{}, 220, 170);
  ASSERT_TRUE(still);
  EXPECT_TRUE(testing::matches_golden(still->picture.frames()[0].image, "kill_fx_jackpot_220x170"));
}

TEST(EffectRenderer, SplitFaceIsPaintedInBothPassesAroundTheFigure) {
  DrawList list;
  list.distance = 190;
  // Half of the 100 pixel canvas over the tangent of 15 degrees, about 186.6.
  list.focal = (100 * 0.5) / 0.2679491924311227;
  list.centre_x = 50;
  list.centre_y = 50;
  // A wide face leaning through the figure's plane: left half in front,
  // textured with mask cell 7, which this atlas fills.
  const effects_test::AtlasFolder atlas(512, 512, [](std::vector<std::uint32_t>& px) {
    // Cells are 64 pixels wide, so cell 7 starts at 7 x 64 = 448 in the top row.
    effects_test::fill_block(px, 512, 448, 0, 64, 64, 0xFFFFFFFF);
  });
  // Depth runs from -1 at x = -2 to 1 at x = 2, so the face crosses the figure's plane at x = 0.
  // Negative depth is the side nearer to the viewer.
  list.push_quad(java::FloatArray::of({-2, 2, -1, -2, -2, -1, 2, -2, 1, 2, 2, 1}), 7, 0xFF0000, 1);
  // The leaning face stays one command with a clip, and the same list goes to both passes below.
  ASSERT_EQ(list.cmds.size(), 1u);
  ASSERT_TRUE(list.cmds[0].clip);
  dori_canvas::context::Context ctx(100, 100);
  auto& canvas = *ctx.canvas();
  // What is painted later lies on top, so the order matters: the back pass, the figure, then the
  // front pass. Swapping any two would change which part of the face covers the head.
  aura_fx::render_draw_list(&atlas.env, canvas, ctx.state, list.cmds, false, false);
  aura_fx::draw_figure(canvas, ctx.state, 50, 75, 3);  // head 24 x 24 from (38, 15)
  aura_fx::render_draw_list(&atlas.env, canvas, ctx.state, list.cmds, true, false);
  // The passes must hand the context back with the normal blend mode, or whatever is drawn next
  // would be blended wrongly.
  EXPECT_EQ(ctx.state.blend_mode, dori_canvas::context::BlendMode::SrcOver);
  const auto px = ctx.read_pixels();
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * 100 + x)]; };
  // Red's high nibbles and 8: 0xF80808.
  EXPECT_EQ(at(40, 35), 0xFFF80808u) << "the front part over the head";
  // The head covers x 38 to 62 and y 15 to 39, so this pixel and the one at x = 40 both lie on it,
  // one on each side of the centre at 50.
  EXPECT_EQ(at(58, 35), 0xFF2A2A34u) << "the head over the back part";
  EXPECT_EQ(at(70, 80), 0xFFF80808u) << "beside the figure the back part shows";
}

TEST(EffectRenderer, PassesSplitByDepth) {
  std::vector<DrawCmd> cmds(3);
  // Only a depth below 0 belongs to the front pass. Comparisons with NaN are false, so a NaN depth
  // ends up behind together with 0.
  const double depths[] = {0.0, std::nan(""), -0.5};
  for (std::size_t i = 0; i < 3; ++i) {
    cmds[i].kind = DrawKind::Glow;
    // The glows sit at x = 10, 30 and 50, far enough apart for one pixel to speak for each.
    cmds[i].x = 10 + 20 * static_cast<double>(i);
    cmds[i].y = 10;
    cmds[i].size = 6;
    cmds[i].alpha = 0.9;
    cmds[i].depth = depths[i];
    cmds[i].color = 0x00FF00;
  }
  const auto pass = [](const std::vector<DrawCmd>& list, bool front, bool additive) {
    dori_canvas::context::Context ctx(60, 20);
    aura_fx::render_draw_list(nullptr, *ctx.canvas(), ctx.state, list, front, additive);
    return ctx.read_pixels();
  };
  const auto b = pass(cmds, false, true);
  const auto a = pass(cmds, true, false);
  // The lists drawn so far used alpha 0.9. The same glows at full alpha now give the reference
  // values that the checks compare with.
  for (DrawCmd& c : cmds) c.alpha = 1;
  const auto whole_b = pass(cmds, false, true);
  const auto whole_a = pass(cmds, true, true);
  auto alpha = [](const std::vector<std::uint32_t>& px, int x) { return px[static_cast<std::size_t>(10 * 60 + x)] >> 24; };
  EXPECT_GT(alpha(b, 10), 0u) << "depth 0 behind";
  EXPECT_GT(alpha(b, 30), 0u) << "NaN behind";
  EXPECT_EQ(alpha(b, 50), 0u);
  EXPECT_EQ(alpha(a, 10), 0u);
  // The front pass without the additive flag raises alpha: 0.9 x 1.3 = 1.17, held at 1, so it must
  // equal the glow drawn at alpha 1.
  EXPECT_EQ(alpha(a, 50), alpha(whole_a, 50)) << "card mode: 0.9 x 1.3 is capped at 1";
  // With the additive flag alpha stays 0.9. The margin of 1.5 leaves room for rounding to 8 bits.
  EXPECT_NEAR(static_cast<double>(alpha(b, 10)), 0.9 * alpha(whole_b, 10), 1.5) << "picture mode keeps the alpha";
}

}  // namespace
}  // namespace dori_ui::effects
