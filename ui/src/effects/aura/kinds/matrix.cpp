/*
 * Moves columns of glyphs down round the figure and draws them with a fading trail. The tick
 * rebuilds the five column arrays when the density asks for another count, lowers each head and
 * restarts a column once its whole trail is below the ground. The draw takes its count from the
 * angle array, so it follows what the last tick built, not the look's current density. Glyphs are
 * not stored: each is hashed from the column's seed, its place in the column and a clock of 9
 * ticks a second.
 */
#include "effects/aura/kinds/matrix.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kGlyphStep = 0.095f;  // between the glyphs of a column
constexpr float kTop = 2.7f;          // glyphs above it are hidden

// The height above the column's top glyph.
float column_top(const Aura& aura, std::int32_t i) {
  return aura.column_head[i] + static_cast<float>(aura.column_length[i]) * kGlyphStep;
}

// The five arrays must keep one common length, since the loops index them all by the same column
// number.
void build_columns(Aura& aura, std::int32_t cols) {
  const auto n = static_cast<std::size_t>(cols);
  aura.column_angle = j::FloatArray::make(n);
  aura.column_head = j::FloatArray::make(n);
  aura.column_speed = j::FloatArray::make(n);
  aura.column_length = j::IntArray::make(n);
  aura.column_seed = j::JArray<std::int64_t>::make(n);
  for (std::int32_t i = 0; i < cols; ++i) {
    const auto even = static_cast<float>(static_cast<double>(i) * std::numbers::pi * 2.0 / static_cast<double>(cols));
    // The jitter is up to 0.08 radians either way. At 36 columns the spacing is about 0.175, so
    // neighbours cannot swap places; with many more columns they can.
    aura.column_angle[i] = aura.rng.next_float() * 0.16f - 0.08f + even;
    // Must come before the head is set below, because it writes a head of its own.
    reset_column(aura, i);
    // The first columns start at staggered heights.
    aura.column_head[i] = aura.rng.next_float() * 2.8f - 0.2f;
  }
}

}  // namespace

std::int32_t matrix_columns(float density) {
  // Rounds halves up: density 0.5 gives 18 columns, while 0.2 gives 7, which is raised to 10.
  const std::int32_t cols = j::to_int(std::floor(static_cast<double>(density * 36.0f) + 0.5));
  return cols < 10 ? 10 : cols;
}

std::int32_t matrix_glyph(std::int64_t seed, std::int32_t g, std::int64_t tick) {
  const std::int64_t rate = g == 0 ? tick : tick / (3 + g % 4);
  // Unsigned arithmetic lets large seeds wrap round, where signed overflow would be undefined.
  const std::uint64_t mixed = static_cast<std::uint64_t>(seed) * 31U +
                              static_cast<std::uint64_t>(static_cast<std::int64_t>(g) * 977) +
                              static_cast<std::uint64_t>(rate);
  const auto h = static_cast<std::uint32_t>(mixed);
  // Four bits plus 8 give 8 to 23. Seed 0, g 1 and tick 9 have rate 2 and a sum of 979, whose low
  // bits are 3: glyph 11.
  return 8 + static_cast<std::int32_t>((h ^ (h >> 17)) & 15U);
}

void reset_column(Aura& aura, std::int32_t i) {
  aura.column_head[i] = aura.rng.next_float() * 0.5999999f + 2.4f;
  aura.column_speed[i] = aura.rng.next_float() * 1.4000001f + 1.0f;
  aura.column_length[i] = aura.rng.next_int(14) + 10;
  aura.column_seed[i] = aura.rng.next_long();
}

void tick_matrix(Aura& aura, float dt, float density) {
  const std::int32_t cols = matrix_columns(density);
  // A changed count restarts all columns; an unchanged one keeps them falling.
  if (aura.column_angle.length() != static_cast<std::size_t>(cols)) build_columns(aura, cols);
  for (std::int32_t i = 0; i < cols; ++i) {
    aura.column_head[i] = aura.column_head[i] - aura.column_speed[i] * dt;
    if (column_top(aura, i) < -0.1f) reset_column(aura, i);
  }
}

void draw_matrix(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const std::uint32_t lit = particle_color(aura, look.color, 1.0f, 0.0f);
  sink.push_glow(lit, kGlowFlat, 0.0f, 0.03f, 0.0f, size * 1.2f, 0.18f);
  const float gs = size * 0.105f;
  const std::uint32_t head_color = look.color == 0 ? 0xE8FFEE : 0xFFFFFF;
  const auto cols = static_cast<std::int32_t>(aura.column_angle.length());
  const std::int64_t tick = j::to_long(static_cast<double>(aura.time * 9.0f));
  for (std::int32_t i = 0; i < cols; ++i) {
    const float c = j::cos(aura.column_angle[i]);
    const float s = j::sin(aura.column_angle[i]);
    const float rf = size * (i % 2 == 0 ? 0.78f : 0.94f);
    const float x = rf * c;
    const float z = rf * s;
    const float head = aura.column_head[i];
    const std::int32_t length = aura.column_length[i];
    for (std::int32_t g = 0; g < length; ++g) {
      const float y = static_cast<float>(g) * kGlyphStep + head;
      // Glyphs outside the visible band are skipped but still count in the fade, so a trail does
      // not brighten as it leaves.
      if (y < 0.0f || y > kTop) continue;
      // Falls from 1 at the head towards 0 and is squared in the alpha: glyph 5 of 10 has f = 0.5
      // and at most 0.2375 alpha.
      const float f = 1.0f - static_cast<float>(g) / static_cast<float>(length);
      const std::int32_t glyph = matrix_glyph(aura.column_seed[i], g, tick);
      const std::uint32_t color =
          g == 0 ? head_color
                 : particle_color(aura, look.color, (1.0f - f) * 0.6f + 0.4f,
                                  static_cast<float>(i) / static_cast<float>(cols));
      // Fades the glyphs over the lowest third of a unit and the top 0.4, so they do not pop in or
      // out: y = 0.1 gives 0.3.
      const float edge = j::min(1.0f, j::min(y * 3.0f, (kTop - y) * 2.5f));
      const float alpha = g == 0 ? edge : 0.95f * f * f * edge;
      // Two crossed cards, so the glyph reads from every side.
      sink.push_glyph(glyph, color, x, y, z, gs, gs, c, s, alpha);
      sink.push_glyph(glyph, color, x, y, z, gs, gs, -s, c, alpha * 0.8f);
      if (g == 0) sink.push_glow(lit, kGlowRound, x, y, z, gs * 2.4f, edge * 0.35f);
    }
    // The streak is clipped to the visible band. A head still at 2.8 gives lo 2.8 and hi 2.7, and
    // no line is pushed.
    const float lo = j::max(0.0f, head);
    const float hi = j::min(kTop, column_top(aura, i));
    if (hi > lo) sink.push_line(lit, x, lo, z, x, hi, z, size * 0.03f, 0.16f);
  }
}

}  // namespace dori_ui::effects::aura
