// The effect renderer's looks, one command each on a dark 64 x 64 card as
// the live cards paint them, against small golden pictures.

#include <gtest/gtest.h>

#include <string>

#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "effects/effect_fixture.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using effects::DrawCmd;
using effects::DrawKind;
using effects_test::command;
using effects_test::glyph;

// x and y are one end of the line and param1 and param2 the other, so it rises from the lower left
// to the upper right.
DrawCmd line() {
  DrawCmd c = command(DrawKind::Line, 0, 5, 0x3FF0FF, 0.8);
  c.x = 10;
  c.y = 52;
  c.param1 = 54;
  c.param2 = 12;
  return c;
}

// The corners run top left, bottom left, bottom right, top right; the renderer spans the picture
// by the first two and the last. param2 chooses the atlas cell.
DrawCmd reel_quad() {
  DrawCmd c = command(DrawKind::Quad, 0, 0, 0xFFB52E, 0.8);
  c.param2 = 14;
  c.corners = {8, 8, 8, 56, 56, 56, 56, 8};
  return c;
}

// The flat flag shares the style field with the sprite number, so the two are combined with a
// bitwise or. param1 is the turn in radians.
DrawCmd flat_ring() {
  DrawCmd c = command(DrawKind::Sprite, effects::kSpriteFlat | 5, 26, 0xFFD84D, 0.8);
  c.param1 = 0.3;
  return c;
}

struct Look {
  const char* name;
  DrawCmd cmd;
};

class EffectLooks : public ::testing::TestWithParam<Look> {};

TEST_P(EffectLooks, PaintAsTheGoldenPicture) {
  dori_canvas::context::Context ctx(64, 64);
  auto& canvas = *ctx.canvas();
  // An opaque background comes first, so the golden picture also records how the look blends with
  // a dark card.
  ctx.state.fill = dori_canvas::context::Color{0.08f, 0.08f, 0.1f, 1};
  dori_canvas::context::Context::fill_rect(canvas, ctx.state, 0, 0, 64, 64);
  const std::vector<DrawCmd> cmds{GetParam().cmd};
  // The first flag asks for the back pass, which paints commands whose depth is not negative; the
  // second keeps the stronger opacity of cards.
  render_draw_list(&effects_test::shipped_atlas(), canvas, ctx.state, cmds, false, false);
  // The look's name is part of the golden's name, as in effect_glow_64, so renaming a look means
  // renaming its picture. It is the test's name as well and must stay unique.
  EXPECT_TRUE(testing::matches_golden(ctx.snapshot(), std::string("effect_") + GetParam().name + "_64"));
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, EffectLooks,
    ::testing::Values(Look{"glow", command(DrawKind::Glow, effects::kGlowRound, 26, 0x66CCFF, 0.7)},
                      Look{"sparkle", command(DrawKind::Glow, effects::kGlowSparkle, 20, 0xFFD84D, 0.7)},
                      Look{"flat_glow", command(DrawKind::Glow, effects::kGlowFlat, 28, 0xFF8A1F, 0.8)},
                      Look{"heart", command(DrawKind::Glow, effects::kGlowHeart, 18, 0xFF4FD8, 0.8)},
                      Look{"ellipse", command(DrawKind::Glow, effects::kGlowEllipse, 22, 0x5CFF7A, 0.7)},
                      Look{"line", line()}, Look{"streak", glyph(2, 10, 48, 0xA65CFF, 0.9)},
                      Look{"glyph", glyph(23, 36, 40, 0x4DFF88, 0.9)}, Look{"quad", reel_quad()},
                      Look{"flat_sprite", flat_ring()}),
    [](const ::testing::TestParamInfo<Look>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace dori_ui::aura_fx
