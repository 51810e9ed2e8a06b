// The shared drawing: pixel text, the end-of-round card, blockfall cells
// and the particle bursts.

#include "dori/world/shared/draw.hpp"

#include <gtest/gtest.h>

#include "canvas_support.hpp"
#include "dori/world/items/icons.hpp"

namespace dori_world::shared {
namespace {

namespace ctx = dori_canvas::context;

// The first and last columns with any ink, over the whole context.
std::pair<int, int> ink_columns(const ctx::Context& c) {
  const std::vector<std::uint32_t> px = c.read_pixels();
  const auto w = static_cast<int>(c.width());
  // Starting values that any ink replaces. If there is none, the result is the width and -1, which
  // the test of the empty text relies on.
  int first = w;
  int last = -1;
  for (std::size_t i = 0; i < px.size(); ++i) {
    if ((px[i] >> 24) == 0) continue;
    first = std::min(first, static_cast<int>(i) % w);
    last = std::max(last, static_cast<int>(i) % w);
  }
  return {first, last};
}

TEST(PixelText, CentredStaysCentredAndRightEndsAtX) {
  testing::register_arcade_fonts();
  for (const char* text : {"A", "DORI WORLD", "BLOCKFALL 12345"}) {
    ctx::Context c(400, 60);
    pixel_text(*c.canvas(), c.state, text, Colour{1, 1, 1, 1}, ctx::TextAlign::Center, 200, 40, 20, false);
    const auto [first, last] = ink_columns(c);
    // The shadow makes last one too large, so it is taken off before halving. The 3 px of
    // tolerance leave room for the blank space inside the glyphs.
    EXPECT_NEAR((first + last - 1) / 2.0, 200, 3) << text << ": the shadow adds one column on the right";
    EXPECT_EQ(c.state.text_align, ctx::TextAlign::Left) << "set back";
    EXPECT_EQ(c.state.font.family, "Monocraft");
    ctx::Context r(400, 60);
    pixel_text(*r.canvas(), r.state, text, Colour{1, 1, 1, 1}, ctx::TextAlign::Right, 300, 40, 20, false);
    // The ink may pass x = 300 by one column for the shadow, and must end close to it.
    EXPECT_LE(ink_columns(r).second, 301) << text;
    EXPECT_GE(ink_columns(r).second, 296) << text;
  }
  ctx::Context e(40, 40);
  pixel_text(*e.canvas(), e.state, "", Colour{1, 1, 1, 1}, ctx::TextAlign::Left, 5, 30, 20, false);
  EXPECT_EQ(ink_columns(e).second, -1) << "an empty text draws nothing";
}

TEST(GameOverCard, IsAtMost420WideAndCentred) {
  const struct {
    double w;
    double card;
    double x;
  } cases[] = {{500, 420, 40}, {300, 260, 20}, {1000, 420, 290}};
  // The card keeps 20 px free on each side until it reaches 420: 300 - 40 = 260. It is centred
  // both ways, so x is (1000 - 420) / 2 = 290 and the top is (400 - 128) / 2 = 136.
  for (const auto& c : cases) {
    const auto box = game_over_box(c.w, 400);
    EXPECT_EQ(box.width(), c.card) << c.w;
    EXPECT_EQ(box.left, c.x) << c.w;
    EXPECT_EQ(box.top, 136);
    EXPECT_EQ(box.height(), 128);
  }
  testing::register_arcade_fonts();
  Shared shared(0xFF121015, 0xFFD7262D, true);
  ctx::Context c(500, 200);
  game_over_card(*c.canvas(), c.state, shared, "GAME OVER", "Score 12", "Space to play again", 0, 500, 200);
  const auto [first, last] = ink_columns(c);
  // The card spans 40 to 460. A 2 px line centred on those edges covers 39 to 41 and 459 to 461,
  // so the last inked column is 460.
  EXPECT_EQ(first, 39) << "the 2 px border straddles the card's edge";
  EXPECT_EQ(last, 460);
  EXPECT_EQ(c.state.line_width, 2);
}

TEST(DrawBlock, KindsBandsAndTheFade) {
  EXPECT_EQ(block_item(-1), 9) << "Ruby Ore";
  EXPECT_EQ(block_item(0), 9);
  EXPECT_EQ(block_item(6), 7) << "Coal Ore";
  EXPECT_EQ(block_bands(8).highlight, 1);
  EXPECT_EQ(block_bands(8).shade, 1);
  EXPECT_EQ(block_bands(32).highlight, 3);
  EXPECT_EQ(block_bands(32).shade, 4);

  // Draws one 32 px cell without sprites, on a canvas of just its size, so that each pixel
  // returned belongs to the cell.
  const auto drawn = [](std::int32_t kind, double alpha) {
    ctx::Context c(32, 32);
    c.state.image_smoothing = false;
    draw_block(nullptr, *c.canvas(), c.state, kind, 0, 0, 0, 32, alpha);
    return c.read_pixels();
  };
  EXPECT_EQ(drawn(-1, 1), drawn(0, 1));
  EXPECT_NE(drawn(6, 1), drawn(0, 1));
  const std::vector<std::uint32_t> covered = drawn(3, 0);
  for (const std::uint32_t px : covered) ASSERT_EQ(px, 0xFF0A0808u) << "alpha 0: the board's colour alone";
  const std::vector<std::uint32_t> face = drawn(7, 1);
  // The middle pixel, clear of the highlight and shade bands at the edges, which are 3 and 4 px
  // wide at this size.
  EXPECT_EQ(face[16 * 32 + 16], 0xFFD7262Du) << "no sprites: a red quarter";
}

TEST(Particles, AFullListStillTakesFourDrawsEachAndReaches401) {
  Shared shared(0, 0, true);
  shared.rng = java::SplittableRandom(42);
  // 400 particles fit exactly. Sizes are 2 to 5 and lives run from 0.4 up to but not including
  // 0.9.
  spawn_particles(shared, {1, 0, 0, 1}, 400, 10, 10, 300);
  ASSERT_EQ(shared.particles.size(), 400u);
  for (const Particle& p : shared.particles) {
    ASSERT_GE(p.size, 2);
    ASSERT_LE(p.size, 5);
    ASSERT_GE(p.life, 0.4);
    ASSERT_LT(p.life, 0.9);
  }
  // At 400 the list is not yet over the cap, so one more goes in; at 401 the other four are
  // dropped.
  spawn_particles(shared, {1, 0, 0, 1}, 5, 10, 10, 300);
  EXPECT_EQ(shared.particles.size(), 401u) << "the cap is tested before each append";
  // A second generator with the same seed makes the draws for 405 particles, including the four
  // that were dropped. If both then give the same next number, they stand at the same place in the
  // sequence, so a full list doesn't change what later random effects see.
  java::SplittableRandom expected(42);
  for (int i = 0; i < 405; ++i) {
    expected.next_double();
    expected.next_double();
    expected.next_int_bounded(4);
    expected.next_double();
  }
  EXPECT_EQ(shared.rng.next_long(), expected.next_long()) << "four draws for each of the 405";
  // A negative count adds nothing, as zero would.
  spawn_particles(shared, {1, 0, 0, 1}, -3, 0, 0, 0);
  EXPECT_EQ(shared.particles.size(), 401u);
}

TEST(Particles, ThrownUpOnlyWithGravity) {
  Shared a(0, 0, true);
  Shared b(0, 0, true);
  // The same seed gives both the same random speed, so the difference left in vy comes from
  // gravity alone. Up is negative, so the particle with gravity starts 80 lower in value.
  a.rng = java::SplittableRandom(7);
  b.rng = java::SplittableRandom(7);
  spawn_particles(a, {1, 1, 1, 1}, 1, 0, 0, 300);
  spawn_particles(b, {1, 1, 1, 1}, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(a.particles[0].vy, b.particles[0].vy - 80);
  EXPECT_EQ(a.particles[0].gravity, 300);
}

}  // namespace
}  // namespace dori_world::shared
