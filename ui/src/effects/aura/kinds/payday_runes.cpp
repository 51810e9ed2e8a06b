/*
 * Emits and draws falling notes with five more circling the figure, and small cubes round a ring
 * of pulsing runes and four orbiting stones. The ticks convert a rate into whole particles and
 * take their values from the aura's random generator in a fixed order. The kind draws derive their
 * shapes from the aura's time alone, while the particle draws turn one particle's age, phase and
 * rotation into a panel or cube. Falling and circling notes pick their material through the same
 * function, so they match.
 */
#include "effects/aura/kinds/payday_runes.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr std::int32_t kNote = 42;
constexpr std::int32_t kCube = 40;
// A material for push_panel; it equals kNote only by value, which is a particle variant.
constexpr std::int32_t kOwnPaper = 42;
constexpr std::int32_t kTintedPaper = 60;
constexpr std::uint32_t kFirstRune = 303;

struct Stone {
  float offset;
  float height_phase;
  std::uint32_t style;
  float mix;
  float hue;
};
// The offsets are quarter turns, and the height phases step by 1.7 so that the stones do not bob
// together. The first and last share a style.
constexpr Stone kStones[4] = {{0.0f, 0.0f, 1072, 0.15f, 0.0f},
                              {1.5707964f, 1.7f, 1074, 0.4f, 0.25f},
                              {3.1415927f, 3.4f, 1076, 0.65f, 0.5f},
                              {4.712389f, 5.1000004f, 1072, 0.9f, 0.75f}};

float unit(float v) { return j::max(0.0f, j::min(1.0f, v)); }

}  // namespace

// Colour 0 means the look has no tint and gets the paper's own material.
std::int32_t note_material(std::int32_t color) { return color == 0 ? kOwnPaper : kTintedPaper; }

void tick_payday(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, density * 3.2f);
  EffectRandom& r = aura.rng;
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float d = r.next_float() * 0.34f + 0.3f;
    const float y = r.next_float() * 0.25f + 2.15f;
    const float life = r.next_float() * 0.39999986f + 2.9f;
    // Notes start 0.3 to 0.64 x size from the axis and at a height of 2.15 to 2.4, which does not
    // scale with size.
    const ParticleRef p = new_particle(aura, kNote, static_cast<double>(j::cos(a) * (d * size)), static_cast<double>(y),
                                       static_cast<double>(j::sin(a) * (d * size)), life, 0.2f * size);
    p->vy = -(r.next_float() * 0.14999998f + 0.6f);
    p->rot = r.next_float() * kTwoPi;
    // The magnitude is drawn first and the sign after it, so notes turn either way but never
    // slower than 2.6.
    const float m = r.next_float() * 2.0f + 2.6f;
    p->spin = r.next_boolean() ? m : -m;
  }
}

void tick_runes(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, density * 7.0f);
  EffectRandom& r = aura.rng;
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float y = r.next_float() * 1.5999999f + 0.3f;
    const float life = r.next_float() * 0.19999999f + 0.8f;
    const float s = (r.next_float() * 0.007999999f + 0.012f) * size;
    // Cubes start on the circle of radius size itself, outside the runes and stones, at heights
    // from 0.3 to 1.9.
    const ParticleRef p = new_particle(aura, kCube, static_cast<double>(j::cos(a) * size), static_cast<double>(y),
                                       static_cast<double>(j::sin(a) * size), life, s);
    // The height the cube rises to.
    p->spin = 1.1f;
  }
}

void draw_payday(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  const std::int32_t material = note_material(color);
  for (std::int32_t m = 0; m < 5; ++m) {
    const float t = aura.time;
    const auto fm = static_cast<float>(m);
    const float a = t * 0.9f + fm * kTwoPi / 5.0f;
    // Each note circles 0.17 higher than the one before, from 0.72 to 1.40, and bobs by 0.06.
    const float y = fm * 0.17f + 0.72f + j::sin(fm * 1.9f + t * 2.2f) * 0.06f;
    const float s = j::sin(fm * 2.3f + t * 2.6f) * 0.45f;
    // Shades the note as it tilts: full brightness at s = 0, about 0.92 at the largest tilt of
    // 0.45.
    const std::uint32_t c = scale_color(pale_color(aura, color, 0.3f, fm / 5.0f), unit(j::cos(2.0f * s) * 0.2f + 0.8f));
    push_panel(sink, material, c, j::cos(a) * 0.56f * size, y, j::sin(a) * 0.56f * size, 0.2f * size,
               a + kQuarterTurn, s, 1.0f);
  }
}

void draw_runes(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  const float t = aura.time;
  for (std::int32_t k = 0; k < 8; ++k) {
    const auto fk = static_cast<float>(k);
    const float m = fk * kTwoPi * 0.125f;
    // A bright wave runs round the ring at 2.4 radians a second; the clamp leaves a rune unlit for
    // half of each cycle.
    const float pulse = j::max(0.0f, j::sin(t * 2.4f - m));
    // The ring itself turns slowly the other way, against the wave.
    const float a = m + t * -0.22f;
    const std::uint32_t c = lift_color(particle_color(aura, color, 1.0f - pulse, fk * 0.125f), unit(pulse * 0.5f));
    // Eight runes share six styles, so runes 6 and 7 repeat the first two. The squared pulse
    // sharpens the peak: 0.6 gives an alpha of 0.68, 1 gives 1.
    sink.push_sprite(c, kFirstRune + static_cast<std::uint32_t>(k % 6), j::cos(a) * 0.62f * size, 0.05f,
                     j::sin(a) * 0.62f * size, 0.085f * size, pulse * 0.5f * pulse + 0.5f, -kQuarterTurn - a);
  }
  for (const Stone& stone : kStones) {
    const float st = aura.time;
    // The stones circle at 0.8 radians a second and bob at 1.4 between heights 0.96 and 1.24.
    const float a = 0.8f * st + stone.offset;
    sink.push_glow(particle_color(aura, color, stone.mix, stone.hue), stone.style, j::cos(a) * 0.58f * size,
                   j::sin(1.4f * st + stone.height_phase) * 0.14f + 1.1f, j::sin(a) * 0.58f * size, 0.11f * size, 1.0f);
  }
}

void draw_payday_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // Brightness follows the tumbling: 1 when the cosine of the rotation is 1 or -1, down to 0.62
  // when it is 0. The absolute value shades both sides alike.
  const std::uint32_t c =
      scale_color(pale_color(at.aura, at.color, 0.4f, p.phase), j::min(1.0f, std::abs(j::cos(p.rot)) * 0.38f + 0.62f));
  push_panel(at.sink, note_material(at.color), c, at.x, at.y, at.z, p.size, p.age * 0.7f + p.phase * kTwoPi, p.rot,
             at.fade(5.0f, 2.5f));
}

void draw_runes_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const std::uint32_t c = lift_color(at.pc(at.t, p.phase), 0.25f);
  // The two turning rates, 6 and 5 radians per second of age, differ so that the tumbling does not
  // look like a spin about one axis.
  push_cube(at.sink, c, at.x, at.y, at.z, p.size, p.phase * 6.0f + p.age * 6.0f, p.age * 5.0f, at.fade(6.0f, 4.0f));
}

}  // namespace dori_ui::effects::aura
