/*
 * Draws the stems, flowers and ground motes as functions of the aura's time, and spawns the
 * particles that drift round them. Only tick_bloom changes the aura: it turns the time step into a
 * number of new particles and fills them from aura.rng. draw_bloom reads the time and the look and
 * hands stems 0 to 2 to draw_bloom_stem, which takes its points from stem_point and its colours
 * from blend, leaf_color and the palette.
 */
#include "effects/aura/kinds/bloom.hpp"

#include <array>
#include <cmath>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kCycle = 7.0f;     // seconds of a stem's life
constexpr std::int32_t kSegments = 30;

using Point = std::array<float, 3>;

float clamp01(float v) { return j::max(0.0f, j::min(1.0f, v)); }

// Per channel round(a x (1 - q) + b x q), q clamped to [0, 1].
std::uint32_t blend(std::uint32_t a, std::uint32_t b, float q) {
  const float k = clamp01(q);
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    const auto ca = static_cast<float>((a >> shift) & 0xFF);
    const auto cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(j::round_channel((1.0f - k) * ca + k * cb)) << shift;
  }
  return out;
}

// u runs from 0 at the root to 1 at the top, over which the stem winds 7.23 rad, about 1.15 turns.
// The roots stand a third of a turn apart, the radius wavers between 0.35 and 0.49 of size, and
// only the small sway in the angle depends on time.
Point stem_point(std::int32_t point, std::int32_t stem, float time, float size) {
  const float u = static_cast<float>(point) / static_cast<float>(kSegments);
  const auto s = static_cast<float>(stem);
  const float r = (j::sin(u * 11.0f + 2.0f * s) * 0.07f + 0.42f) * size;
  const float base = s * 2.0943952f + 0.4f;
  const float a = j::sin(u * 6.0f + (time * 0.8f + s)) * 0.08f + (u * 7.225663f + base);
  return {j::cos(a) * r, u * 2.0f * size + 0.04f, j::sin(a) * r};
}

// Colour 0 means the kind's own greens. Leaves sit on every third point, so point % 5 steps
// through 3, 1, 4, 2, 0 and neighbouring leaves get clearly different shades.
std::uint32_t leaf_color(const Aura& aura, std::int32_t color, std::int32_t point, std::int32_t stem) {
  if (color != 0)
    return particle_color(aura, color, 0.2f, static_cast<float>(point) + static_cast<float>(stem) / 3.0f);
  return blend(0x3FAE4A, 0x9BE36B, static_cast<float>(point % 5) * 0.25f);
}

}  // namespace

void draw_bloom_stem(const Aura& aura, const Settings& look, std::int32_t stem, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const auto s = static_cast<float>(stem);
  // At time 0 the three stems are at 0, 2.33 and 4.67 s of their lives, so the last one starts
  // fully grown with its flower already opening.
  const float ph = std::fmod(s * 7.0f / 3.0f + time, kCycle);
  const float grow = ph * 0.25f;
  const float fade = ph > 5.8f ? (kCycle - ph) / 1.2f : 1.0f;
  if (!(fade > 0.0f)) return;
  // The stem is fully grown after 4 s. At ph = 2, grow is 0.5 and 15 of the 30 segments show; at
  // least one is drawn even when n rounds to 0.
  const std::int32_t n =
      grow < 1.0f ? j::to_int(std::floor(static_cast<double>(grow * static_cast<float>(kSegments)) + 0.5)) : kSegments;
  const std::int32_t m = n < 1 ? 1 : n;
  const std::uint32_t top = particle_color(aura, look.color, 0.0f, s / 3.0f);
  Point prev = stem_point(0, stem, time, size);
  for (std::int32_t i = 1; i <= m; ++i) {
    const Point p = stem_point(i, stem, time, size);
    const float u = static_cast<float>(i) / static_cast<float>(kSegments);
    // Dark green at the root, the palette's colour at the top.
    sink.push_line(blend(0x2E7D32, top, u), prev[0], prev[1], prev[2], p[0], p[1], p[2], (u * -0.045f + 0.09f) * size,
                   fade);
    if (i < n && i % 3 == 0) {
      const float k = (i / 3) % 2 == 0 ? 1.18f : 0.82f;  // outside and inside the stem's circle in turn
      // A leaf swells as the tip moves on: a quarter of its full size one point behind the tip,
      // full size from four points behind.
      const float leaf = j::min(1.0f, static_cast<float>(m - i) * 0.25f);
      sink.push_glow(leaf_color(aura, look.color, i, stem), kGlowEllipse, p[0] * k, p[1] + 0.03f, p[2] * k,
                     leaf * size * 0.11f, fade);
    }
    prev = p;
  }
  // From here on prev is the stem's top point, since m is 30 once grow reaches 1; the flower is
  // centred on it.
  if (!(grow >= 1.0f)) return;
  // The flower opens between 4 and 4.8 s. The same factor moves the petals out from the centre and
  // enlarges them, so they unfold from a point.
  const float open = j::min(1.0f, (ph - 4.0f) / 0.8f);
  const std::uint32_t color = particle_color(aura, look.color, 1.0f, s / 3.0f);
  for (std::int32_t q = 0; q < 5; ++q) {
    const float pa = static_cast<float>(q) * 1.2566f + time * 0.3f;
    sink.push_glow(color, kGlowRound, prev[0] + j::cos(pa) * size * 0.07f * open, prev[1] + 0.02f,
                   prev[2] + j::sin(pa) * size * 0.07f * open, size * 0.06f * open, fade * 0.95f);
  }
  sink.push_glow(0xFFF4A0, kGlowSparkle, prev[0], prev[1] + 0.02f, prev[2], open * size * 0.05f, fade);
}

void tick_bloom(Aura& aura, float dt, float size, float density) {
  EffectRandom& rng = aura.rng;
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 8.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    // The draws share one random sequence, so reordering them changes every later particle. Three
    // in ten become petals, which take one draw more than fireflies, for the sinking speed.
    const float a = rng.next_float() * 6.2831855f;
    const float r = (rng.next_float() * 0.49999994f + 0.55f) * size;
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(j::cos(a) * r);
    p->y = static_cast<double>(rng.next_float() * 1.8999999f + 0.2f);
    p->z = static_cast<double>(j::sin(a) * r);
    if (rng.next_float() >= 0.7f) {
      p->variant = 4;  // a petal, sinking
      p->size = (rng.next_float() * 0.04f + 0.07f) * size;
      p->life = rng.next_float() + 2.6f;
      p->vy = -(rng.next_float() * 0.15f + 0.15f);
    } else {
      p->size = (rng.next_float() * 0.02f + 0.035f) * size;  // a firefly
      p->life = rng.next_float() * 1.2f + 2.0f;
    }
    add_particle(aura, std::move(p));
  }
}

void draw_bloom(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  sink.push_glow(particle_color(aura, look.color, 0.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, size * 1.25f, 0.22f);
  for (std::int32_t stem = 0; stem < 3; ++stem) draw_bloom_stem(aura, look, stem, sink);
  const float r = size * 0.75f;
  for (std::int32_t b = 0; b < 8; ++b) {
    const auto fb = static_cast<float>(b);
    const float a = fb * 0.785f + time * 0.2f;
    // The negative half of the sine is cut off, so each mote stays dark for half of its cycle.
    const float twinkle = j::max(0.0f, j::sin(time * 2.5f + fb * 2.1f));
    sink.push_glow(particle_color(aura, look.color, 0.0f, fb * 0.125f), kGlowSparkle, j::cos(a) * r, 0.06f,
                   j::sin(a) * r, size * 0.05f, twinkle * 0.8f);
  }
}

}  // namespace dori_ui::effects::aura
