/*
 * The three ticks differ only in their rate and in how they fill a particle; the shared emit step
 * works out how many are due, has the kind fill each from the aura's generator and adds it to the
 * aura. The draws keep no state and derive every position from the aura's time and an index. The
 * heartbeat look is led by one pulse value, which swells and brightens its glow and its hearts
 * together. The hologram is layered from line circles, hexagons, sweeping rings and turning glyph
 * panels.
 */
#include "effects/aura/kinds/heartbeat_aurora_hologram.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;

// `count` lines round the circle of that radius at height y, line j from
// angle j x step to (j + 1) x step.
void circle(DrawSink& sink, std::uint32_t color, std::int32_t count, float step, float radius, float y, float width,
            float alpha) {
  // The circle closes only if count x step makes a full turn, as with 96 x 0.06544985 = 6.283186;
  // a new count needs its own step.
  for (std::int32_t i = 0; i < count; ++i) {
    const float a0 = static_cast<float>(i) * step;
    const float a1 = a0 + step;
    sink.push_line(color, j::cos(a0) * radius, y, j::sin(a0) * radius, j::cos(a1) * radius, y, j::sin(a1) * radius,
                   width, alpha);
  }
}

// A ring sweeping up from the floor every 3.125 s, and its fainter echo.
void scan_ring(const Aura& aura, const Settings& look, float offset, float shift, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const float s = std::fmod(time * 0.32f + offset, 1.0f);
  const float radius = (j::sin(time * 2.0f + shift) * 0.08f + 0.6f) * size;
  const float y = s * 2.0999999f + 0.05f;
  // The sine is zero at the floor and at the top, so the jump back down happens while the ring is
  // invisible. It peaks at 0.9 halfway up.
  const auto a = static_cast<float>(std::sin(static_cast<double>(s) * std::numbers::pi) * 0.9);
  constexpr float kStep = 0.06544985f;
  // Nearly invisible rings are skipped, which saves 96 lines each. The echo has its own test and
  // drops out earlier, once a is below about 0.022.
  if (a > 0.01f) circle(sink, particle_color(aura, look.color, s, 0.0f), 96, kStep, radius, y, 0.014f * size, a);
  const float echo = a * 0.45f;
  if (echo > 0.01f)
    circle(sink, particle_color(aura, look.color, s, 0.5f), 96, kStep, radius * 1.02f, y - 0.035f * size,
           0.008f * size, echo);
}

// The new particles of the three kinds come through one carry at the
// kind's rate; `make` fills each one from the generator.
template <typename Make>
void emit(Aura& aura, float dt, float rate, Make make) {
  // The fraction left over waits in the carry, so slow rates work with short steps: at 7 a second
  // and 0.016 s, a step earns 0.112 of a particle and one appears about every ninth step.
  const std::int32_t n = take_whole(aura.spawn_carry, dt, rate);
  for (std::int32_t i = 0; i < n; ++i) {
    auto p = std::make_shared<AuraParticle>();
    make(*p, aura.rng);
    add_particle(aura, std::move(p));
  }
}

// x and z at a random angle and a random distance from 0.35 to
// 0.35 + spread, times the size.
void place_round(AuraParticle& p, EffectRandom& rng, float spread, float size) {
  const float a = rng.next_float() * kTwoPi;
  // The distance is drawn evenly along the radius, not over the area, so particles are denser
  // towards the inner edge. The height is left to the caller.
  const float d = (rng.next_float() * spread + 0.35f) * size;
  p.x = static_cast<double>(j::cos(a) * d);
  p.z = static_cast<double>(j::sin(a) * d);
}

}  // namespace

float heart_beat(float time) {
  // Two bell-shaped bumps in a cycle of 1.1 s: about 1 at 0.05 s and 0.7 at 0.3 s, with a dip to
  // about 0.07 between them and almost nothing for the rest. The cycle starts on the rise, at
  // about 0.6.
  const auto ph = static_cast<double>(std::fmod(time, 1.1f));
  const double a = (ph - 0.05) / 0.07;
  const double b = (ph - 0.3) / 0.07;
  return static_cast<float>(std::exp(-a * a) + 0.7 * std::exp(-b * b));
}

std::int32_t hologram_glyph(std::int32_t panel, float time) {
  const std::int64_t k = j::to_long(static_cast<double>(time * 3.0f));
  // Three steps a second through the 16 glyphs 8 to 23. Panel 2 at 4 s gives 12 + 10 = 22, whose
  // low four bits are 6, so glyph 14. As 5 is odd, the 14 panels all show different glyphs at one
  // moment. The sum is unsigned so that it wraps instead of overflowing.
  const std::uint64_t step = static_cast<std::uint64_t>(k) + static_cast<std::uint64_t>(5 * panel);
  return static_cast<std::int32_t>(step & 15U) + 8;
}

void tick_heartbeat(Aura& aura, float dt, float size, float density) {
  emit(aura, dt, density * 7.0f, [size](AuraParticle& p, EffectRandom& rng) {
    // Called first, so its two draws come before those for height, speed, life and size; moving it
    // would change what a given generator state produces.
    place_round(p, rng, 0.45000002f, size);
    p.y = static_cast<double>(rng.next_float() * 0.90000004f + 0.8f);
    p.vy = rng.next_float() * 0.25f + 0.45f;
    p.life = rng.next_float() * 0.6f + 1.6f;
    p.size = (rng.next_float() * 0.049999997f + 0.07f) * size;
    p.variant = 3;
  });
}

void tick_aurora(Aura& aura, float dt, float size, float density) {
  emit(aura, dt, density * 6.0f, [size](AuraParticle& p, EffectRandom& rng) {
    const float a = rng.next_float() * kTwoPi;
    // 1.15 is also the radius of the curtains in draw_aurora, so the specks start among them.
    p.x = static_cast<double>(j::cos(a) * 1.15f * size);
    p.z = static_cast<double>(j::sin(a) * 1.15f * size);
    p.y = static_cast<double>(rng.next_float() + 0.6f);
    p.vy = rng.next_float() * 0.15f + 0.1f;
    p.life = rng.next_float() + 1.5f;
    p.size = (rng.next_float() * 0.020000001f + 0.03f) * size;
    p.variant = 1;
  });
}

void tick_hologram(Aura& aura, float dt, float size, float density) {
  emit(aura, dt, density * 28.0f, [size](AuraParticle& p, EffectRandom& rng) {
    place_round(p, rng, 0.6f, size);
    p.y = static_cast<double>(rng.next_float() * 0.3f);
    p.vy = rng.next_float() * 0.6f + 0.5f;
    p.life = rng.next_float() * 0.79999995f + 1.2f;
    p.size = (rng.next_float() * 0.016f + 0.016f) * size;
    p.variant = rng.next_int(3) == 0 ? 1 : 0;  // drawn as a sparkle
  });
}

void draw_heartbeat(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const float beat = heart_beat(time);
  sink.push_glow(particle_color(aura, look.color, 0.9f, 0.0f), kGlowRound, 0.0f, 1.15f, 0.0f,
                 (beat * 0.12f + 0.55f) * size, beat * 0.08f + 0.06f);
  const float r = size * 0.78f;
  for (std::int32_t i = 0; i < 8; ++i) {
    const auto fi = static_cast<float>(i);
    // Eight hearts an eighth of a turn apart, circling at 0.7 radians a second whatever the pulse
    // does.
    const float angle = time * 0.7f + fi * 0.7853982f;
    sink.push_glow(particle_color(aura, look.color, beat * 0.5f + 0.5f, fi * 0.125f), kGlowHeart, j::cos(angle) * r,
                   j::sin(time * 1.5f + fi) * 0.08f + 1.1f, j::sin(angle) * r, (beat * 0.05f + 0.11f) * size,
                   beat * 0.25f + 0.75f);
  }
}

void draw_aurora(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const float ring = 1.15f * size;
  // Neighbouring curtains overlap.
  const float width = static_cast<float>(static_cast<double>(ring) * 2.0 * std::numbers::pi / 30.0) * 1.25f;
  for (std::int32_t i = 0; i < 30; ++i) {
    const auto fi = static_cast<float>(i);
    const float r = (j::sin(time * 1.3f + fi * 0.8f) * 0.06f + 1.0f) * ring;
    const float angle = time * 0.12f + fi * 0.20943952f;
    const float h = (j::sin(time * 0.9f + fi * 0.45f) * 0.35f + 1.0f) * size;
    // Half the height is added so that, with y as the curtain's middle, its lower edge stays near
    // 0.45, give or take 0.12, while the top rises and falls.
    const float y = h * 0.5f + j::sin(time * 0.7f + fi * 0.3f) * 0.12f + 0.45f;
    const float alpha = j::sin(time * 2.2f + fi * 1.3f) * 0.25f + 0.45f;
    const auto m = static_cast<float>(std::sin(static_cast<double>(time * 0.35f + fi * 0.21f)) * 0.5 + 0.5);
    const float c = j::cos(angle);
    const float s = j::sin(angle);
    sink.push_glyph(5, particle_color(aura, look.color, m, fi / 30.0f), c * r, y, s * r, width, h, c, s, alpha);
  }
}

void hex_ring(DrawSink& sink, std::uint32_t color, float radius, float rotation, float alpha, float width) {
  for (std::int32_t k = 0; k < 6; ++k) {
    const float a0 = rotation + static_cast<float>(k) * 1.0471976f;
    const float a1 = a0 + 1.0471976f;
    sink.push_line(color, j::cos(a0) * radius, 0.04f, j::sin(a0) * radius, j::cos(a1) * radius, 0.04f,
                   j::sin(a1) * radius, width, alpha);
  }
}

void draw_hologram(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(0.2f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.4f * size, 0.16f);
  hex_ring(sink, col(0.1f, 0.0f), 0.9f * size, time * 0.35f, 0.85f, 0.022f * size);
  // Shares the rotation of the hexagon above, so the two read as one double outline; the inner one
  // below turns the other way.
  hex_ring(sink, col(0.1f, 0.0f), 0.84f * size, time * 0.35f, 0.35f, 0.01f * size);
  hex_ring(sink, col(0.85f, 0.0f), 0.55f * size, time * -0.6f, 0.7f, 0.018f * size);
  circle(sink, col(0.5f, 0.0f), 48, 0.1308997f, 0.3f * size, 0.04f, 0.01f * size, 0.6f);
  for (std::int32_t i = 0; i < 6; ++i) {
    const auto fi = static_cast<float>(i);
    const float f = j::sin(time * 4.0f + fi * 1.7f) * 0.35f + 0.45f;
    // The same angle and radius as the outer hexagon's corners, so the six upright beams stand on
    // them. Change them together.
    const float angle = time * 0.35f + fi * 1.0471976f;
    const float x = j::cos(angle) * 0.9f * size;
    const float z = j::sin(angle) * 0.9f * size;
    sink.push_line(col(0.3f, fi / 6.0f), x, 0.04f, z, x, f * 0.2f + 0.55f, z, 0.02f * size, f * 0.35f);
  }
  for (std::int32_t i = 0; i < 14; ++i) {
    const auto fi = static_cast<float>(i);
    // The lines keep an even gap of about 0.146 and climb slowly, taking 56 s from bottom to top
    // before starting again at the floor.
    const float y = std::fmod(time * 0.25f + fi, 14.0f) / 14.0f * 2.05f + 0.08f;
    // Fades the line near both ends to soften the jump from top to bottom; between heights of 0.25
    // and about 1.82 it has its full 0.22.
    const float alpha = j::min(1.0f, j::min(y * 4.0f, (2.15f - y) * 3.0f)) * 0.22f;
    if (alpha > 0.01f) circle(sink, col(0.15f, fi / 14.0f), 64, 0.09817477f, 0.64f * size, y, 0.006f * size, alpha);
  }
  scan_ring(aura, look, 0.0f, 0.0f, sink);
  // Half a cycle behind the first, so one ring is midway up when the other wraps round.
  scan_ring(aura, look, 0.5f, 3.0f, sink);
  for (std::int32_t i = 0; i < 14; ++i) {
    const auto fi = static_cast<float>(i);
    const bool odd = i % 2 == 1;
    const float scale = (odd ? 0.09f : 0.12f) * size;
    const float angle = time * (odd ? -0.35f : 0.5f) + fi * 0.44879895f;
    const float r = (odd ? 0.7f : 0.8f) * size;
    // Heights step by 0.29 and wrap at 1.75, which spreads the panels over the figure: panel 7
    // gives 2.03, wrapped to 0.28, so it floats about 0.58 up.
    const float y = std::fmod(fi * 0.29f, 1.75f) + 0.3f + j::sin(time * 1.5f + fi) * 0.06f;
    const std::int32_t glyph = hologram_glyph(i, time);
    const float c = j::cos(angle);
    const float s = j::sin(angle);
    const float x = c * r;
    const float z = s * r;
    sink.push_glyph(glyph, col(static_cast<float>(i % 3) * 0.5f * 0.6f + 0.2f, fi / 14.0f), x, y, z, scale, scale, c,
                    s, 0.9f);
    // A second face across the first.
    sink.push_glyph(glyph, col(0.2f, fi / 14.0f), x, y, z, scale, scale, -s, c, 0.7f);
  }
}

}  // namespace dori_ui::effects::aura
