// Stacker and dominoes: the pops and the first piece's place at time 0,
// the pieces' own colours, the topple of a tile through its cycle and the
// ring's mirrored colours.

#include "effects/aura/kinds/stacker_dominoes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::boxes_of;
using aura_test::seeded;

TEST(AuraStacker, PiecesPopInTurn) {
  const struct {
    std::int32_t piece;
    float time;
    float pop;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 0.6f, 1},
               {0, 1.2f, 0}, {1, 1.8f, 1}, {4, 4.8f + 0.3f, std::sin(0.25f * 3.1415927f)}, {0, 6.6f, 1}};
  for (const auto& c : cases) EXPECT_NEAR(stacker_pop(c.piece, c.time), c.pop, 1e-4f) << c.piece << " at " << c.time;
}

TEST(AuraStacker, AtTimeZeroTheFirstPieceLinesUpAlongZ) {
  const float size = 1.5f;
  const auto boxes = boxes_of(aura_test::base_shapes(kStacker, 0, size));
  ASSERT_EQ(boxes.size(), 20u);
  const float cell = 0.066f * size;
  const float along[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(boxes[k].centre[0], 0.6f * size, 1e-5f) << k;
    EXPECT_NEAR(boxes[k].centre[1], 0.5f, 1e-5f) << k;
    EXPECT_NEAR(boxes[k].centre[2], along[k] * cell, 1e-5f) << k;
  }
  // The pieces stand at rising heights in their own colours.
  for (std::size_t i = 0; i < 5; ++i) {
    float y = 0;
    for (std::size_t k = 0; k < 4; ++k) y += boxes[i * 4 + k].centre[1] / 4;
    EXPECT_NEAR(y, 0.5f + 0.26f * static_cast<float>(i), 0.1f) << i;
    const auto rgb = [](std::uint32_t c) { return std::array<std::uint32_t, 3>{c >> 16, (c >> 8) & 255, c & 255}; };
    // Shading only darkens: the upward face never exceeds the piece's colour.
    for (std::size_t k = 0; k < 4; ++k) {
      const auto shown = rgb(boxes[i * 4 + k].top);
      const auto own = rgb(STACKER_COLORS[i]);
      for (std::size_t ch = 0; ch < 3; ++ch) EXPECT_LE(shown[ch], own[ch]) << i;
    }
  }
  EXPECT_EQ(STACKER_PIECES[4 * 2], -0.5f) << "the square starts at (-0.5, -0.5)";
  EXPECT_EQ(STACKER_COLORS[2], 0xA85CF0u);
}

TEST(AuraDominoes, TilesToppleAndStandAgain) {
  const struct {
    float cycle;  // L of tile 0
    float fall;
  } cases[] = {{0, 0}, {0.025f, 0.5f}, {0.05f, 1}, {0.2f, 1}, {0.5f, 1}, {0.54f, 0.5f}, {0.58f, 0}, {0.9f, 0}};
  for (const auto& c : cases) EXPECT_NEAR(domino_fall(0, c.cycle * 4.2f), c.fall, 1e-4f) << c.cycle;
  // The wave reaches tile i i / 24 of a cycle later.
  EXPECT_NEAR(domino_fall(6, (0.25f + 0.2f) * 4.2f), 1, 1e-4f);
  EXPECT_NEAR(domino_fall(6, 0.2f * 4.2f), 0, 1e-4f);
  const auto boxes = boxes_of(aura_test::base_shapes(kDominoes, 1.1f, 1.2f));
  ASSERT_EQ(boxes.size(), 48u) << "a tile and its divider each";
  for (std::size_t i = 0; i < 24; ++i) {
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(boxes[2 * i].centre[a], boxes[2 * i + 1].centre[a], 1e-6f) << i;
    EXPECT_EQ(boxes[2 * i + 1].top & 0xFF, boxes[2 * i + 1].top >> 16) << "the divider is grey to white";
  }
}

TEST(AuraDominoes, TheRingsColoursMirror) {
  // Upright tiles show their colour on top; pick times when both of a pair stand.
  const struct {
    float time;
    std::size_t a, b;
  } pairs[] = {{0.75f * 4.2f, 0, 23}, {1.25f * 4.2f, 11, 12}};
  // With the kind's own colours the gradient mirrors about the halfway tile.
  for (const std::int32_t color : {0}) {
    for (const auto& p : pairs) {
      const auto boxes = boxes_of(aura_test::base_shapes(kDominoes, p.time, 1, color));
      EXPECT_EQ(boxes[2 * p.a].top, boxes[2 * p.b].top) << p.a << " and " << p.b;
      const AuraRef aura = seeded(kDominoes, 1);
      aura->time = p.time;
      EXPECT_EQ(boxes[2 * p.a].top, particle_color(*aura, color, static_cast<float>(p.a == 0 ? 0 : 1),
                                                 static_cast<float>(p.a) / 24.0f))
          << "its end of the palette";
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
