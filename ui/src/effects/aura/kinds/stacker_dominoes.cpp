/*
 * Draws five tumbling pieces of four cubes each and a ring of toppling tiles. Nothing is stored:
 * stacker_pop and domino_fall turn the time and an index into a value from 0 to 1, and the draws
 * apply it to the cubes and tiles.
 */
#include "effects/aura/kinds/stacker_dominoes.hpp"

#include <cmath>

#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::int32_t kTiles = 24;
constexpr std::uint32_t kDivider = 0xFFFFFF;

float unit(float v) { return j::max(0.0f, j::min(1.0f, v)); }
float smooth(float e) { return e * e * (3.0f - 2.0f * e); }

}  // namespace

// A round takes 6, and each piece has its own fifth of it: at t = 1.8, w is 0.5 for piece 1, which
// is fully popped, and 1.5 for piece 0, which is closed again.
float stacker_pop(std::int32_t i, float t) {
  const float c = t / 6.0f - static_cast<float>(i) / 5.0f;
  const float w = (c - std::floor(c)) * 5.0f;
  return w < 1.0f ? j::sin(w * 3.1415927f) : 0.0f;
}

// Each tile starts 0.175 after the one before and takes 0.21 to fall, so the next moves before
// this one is down. It lies until half the cycle of 4.2 has passed, then rises more slowly.
float domino_fall(std::int32_t i, float t) {
  float l = t / 4.2f - static_cast<float>(i) / 24.0f;
  l = l - std::floor(l);
  if (l < 0.5f) return smooth(unit(l / 0.05f));
  return 1.0f - smooth(unit((l - 0.5f) / 0.08f));
}

void draw_stacker(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  for (std::int32_t i = 0; i < 5; ++i) {
    const float t = aura.time;
    const auto fi = static_cast<float>(i);
    const float y0 = fi * 0.26f + 0.5f + j::sin(fi * 2.1f + t * 1.6f) * 0.05f;
    const float pop = stacker_pop(i, t);
    const float b = fi * 0.37f + t * 0.55f;
    const float e = unit((b - std::floor(b)) / 0.35f);
    // The piece makes a quarter turn in the first 0.35 of each unit of b, then rests. Adding
    // floor(b) carries the finished turns over, so the angle does not jump when e returns to 0.
    const float rho = (smooth(e) + std::floor(b)) * kTwoPi * 0.25f;
    const float theta = fi * kTwoPi / 5.0f + t * 0.7f;
    const float c = 0.066f * size * (pop * 1.2f + 1.0f);
    const std::uint32_t colour = color == 0 ? STACKER_COLORS[static_cast<std::size_t>(i)]
                                            : particle_color(aura, color, fi * 0.25f, fi / 5.0f);
    const float cr = j::cos(rho), sr = j::sin(rho);
    const float ct = j::cos(theta), st = j::sin(theta);
    const float orbit = 0.6f * size;
    for (std::int32_t k = 0; k < 4; ++k) {
      // Eight numbers a piece, as four pairs: piece 2, cube 3 reads entries 22 and 23.
      const auto at = static_cast<std::size_t>(i * 8 + k * 2);
      const float u = STACKER_PIECES[at];
      const float v = STACKER_PIECES[at + 1];
      const float a = (u * cr - v * sr) * c;
      const float h = (v * cr + u * sr) * c;
      const auto fk = static_cast<float>(k);
      push_cube(sink, colour, orbit * ct - a * st, y0 + h, a * ct + orbit * st, 0.03f * size,
                (fk + 1.5f) * pop - (theta + 1.5707964f), (fk - 1.5f) * pop, 1.0f);
    }
  }
}

void draw_dominoes(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  for (std::int32_t i = 0; i < kTiles; ++i) {
    const float t = aura.time;
    const auto fi = static_cast<float>(i);
    const float a = fi * kTwoPi / 24.0f;
    const float tilt = domino_fall(i, t) * 1.2f;
    // Counts 0 to 11 and back to 0, so tiles 23 and 0 share a mix and the ring shows no seam.
    const auto v = static_cast<float>(i < 12 ? i : 23 - i);
    const std::uint32_t c = particle_color(aura, color, v / 11.0f, fi / 24.0f);
    const float r = 0.075f * size;
    // The block is placed by its centre, so the centre swings about the foot, forwards by
    // sin(tilt) and down with cos(tilt). Otherwise a falling tile would turn about its middle and
    // sink into the ground.
    const float x = j::sin(-a) * j::sin(tilt) * r + j::cos(a) * 0.56f * size;
    const float y = j::cos(tilt) * r + 0.01f;
    const float z = j::cos(-a) * j::sin(tilt) * r + j::sin(a) * 0.56f * size;
    push_block(sink, c, x, y, z, 0.036f * size, 0.075f * size, 0.011f * size, -a, tilt, 1.0f);
    // Slightly wider and thicker than the tile, so the line shows on its faces instead of being
    // buried inside.
    push_block(sink, kDivider, x, y, z, 0.037f * size, 0.006f * size, 0.013f * size, -a, tilt, 1.0f);
  }
}

}  // namespace dori_ui::effects::aura
