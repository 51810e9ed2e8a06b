/*
 * Spawns motes on a wide circle and flames on a narrow one, and draws the glows, rings and orbs
 * that go with them. Both ticks get their particle count from take_whole on aura.spawn_carry and
 * their random values from aura.rng. The draws only read the aura: what moves in them follows
 * aura.time, and draw_void builds its rings through dashed_ring. The particles themselves are not
 * drawn here.
 */
#include "effects/aura/kinds/void_inferno.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
// k x pi / 3 for the six orbs.
constexpr float kSixth[] = {0.0f, 1.0471976f, 2.0943952f, 3.1415927f, 4.1887903f, 5.2359877f};

}  // namespace

void tick_void(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 22.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    const float a = aura.rng.next_float() * kTwoPi;
    // The height is not multiplied by size, unlike the circle and the mote's own size.
    const float y = aura.rng.next_float() * 1.65f + 0.15f;
    const float life = aura.rng.next_float() * 0.5f + 1.4f;
    const float particle_size = (aura.rng.next_float() * 0.04f + 0.07f) * size;
    new_particle(aura, 0, static_cast<double>(j::cos(a) * 1.7f * size), static_cast<double>(y),
                 static_cast<double>(j::sin(a) * 1.7f * size), life, particle_size);
  }
}

void tick_inferno(Aura& aura, float dt, float size, float density) {
  EffectRandom& rng = aura.rng;
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 95.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    const float a = rng.next_float() * kTwoPi;
    // Flames start between 0.4 and 0.62 sizes from the centre, which leaves the middle of the ring
    // open.
    const float r = (rng.next_float() * 0.22f + 0.4f) * size;
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(j::cos(a) * r);
    p->y = static_cast<double>(rng.next_float() * 0.2f);
    p->z = static_cast<double>(j::sin(a) * r);
    p->vy = rng.next_float() * 1.1f + 1.6f;
    p->life = rng.next_float() * 0.40000004f + 0.7f;
    p->size = (rng.next_float() * 0.11999999f + 0.2f) * size;
    add_particle(aura, std::move(p));
  }
  // The spark's chance is drawn whether or not one follows.
  if (!(dt * 6.0f * density > rng.next_float())) return;
  // Reached with a chance of dt * 6 * density, so at most one spark comes per tick: with dt 0.05
  // and density 1 the chance is 0.3.
  auto p = std::make_shared<AuraParticle>();
  p->x = static_cast<double>((rng.next_float() * 0.6f - 0.3f) * size);
  p->y = static_cast<double>(0.6f);
  p->z = static_cast<double>((rng.next_float() * 0.6f - 0.3f) * size);
  p->vx = rng.next_float() - 0.5f;
  p->vy = rng.next_float() * 1.0999999f + 2.5f;
  p->vz = rng.next_float() - 0.5f;
  p->life = rng.next_float() * 0.40000004f + 0.8f;
  p->size = size * (rng.next_float() * 0.02f + 0.04f);
  // Sets the spark apart from the flames above, which keep the default variant.
  p->variant = 1;
  add_particle(aura, std::move(p));
}

void dashed_ring(const Aura& aura, DrawSink& sink, std::int32_t color, std::int32_t count, float radius,
                 float rotation, float width, float height) {
  // The angle from one dash to the next: 28 dashes give about 0.224 radians, of which a dash
  // covers about 0.139.
  const auto seg = static_cast<float>(2.0 * std::numbers::pi / static_cast<double>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto fi = static_cast<float>(i);
    const float a = seg * fi + rotation;
    const float e = seg * 0.62f + a;
    // Each dash is 0.7 radians further along the wave than the one before. Squaring narrows the
    // bright stretch: a sine of 0 gives 0.5, then p 0.25 and an alpha of about 0.51, while a sine
    // of 1 gives full alpha.
    const double wave = std::sin(static_cast<double>(fi * 0.7f + aura.time * 2.4f)) * 0.5 + 0.5;
    const auto p = static_cast<float>(wave * wave);
    // A dash is a straight line between two points of the circle, so a small count shows as flat
    // edges.
    sink.push_line(particle_color(aura, color, p, fi / static_cast<float>(count)), j::cos(a) * radius, height,
                   j::sin(a) * radius, j::cos(e) * radius, height, j::sin(e) * radius, width, p * 0.65f + 0.35f);
  }
}

void draw_void(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  sink.push_glow(particle_color(aura, look.color, 0.1f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, size * 1.9f,
                 j::sin(time * 2.4f) * 0.06f + 0.26f);
  // The pool, rings and orbs lie at heights from 0.03 to 0.07, each a little apart, so that no two
  // of these flat layers share a plane.
  dashed_ring(aura, sink, look.color, 28, size * 0.95f, time * 0.35f, size * 0.045f, 0.05f);
  dashed_ring(aura, sink, look.color, 18, size * 0.62f, time * -0.55f, size * 0.035f, 0.07f);
  // About midway between the two rings, at 0.95 and 0.62 sizes.
  const float r = size * 0.79f;
  for (std::int32_t k = 0; k < 6; ++k) {
    const auto fk = static_cast<float>(k);
    // The orbs turn at the same 0.35 as the outer ring and so keep their place against its dashes;
    // change both rates together.
    const float angle = time * 0.35f + kSixth[k];
    const float pulse = j::sin(time * 3.0f + fk) * 0.5f + 0.5f;
    sink.push_glow(particle_color(aura, look.color, 0.9f, fk / 6.0f), kGlowSparkle, j::cos(angle) * r, 0.06f,
                   j::sin(angle) * r, size * 0.09f, pulse * 0.5f + 0.5f);
  }
}

void draw_inferno(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float time = aura.time;
  // Two sines of unrelated speed make the flicker irregular; the alpha stays between 0.22 and
  // 0.58.
  sink.push_glow(particle_color(aura, look.color, 0.6f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, look.size,
                 j::sin(time * 23.0f) * 0.06f + (j::sin(time * 9.0f) * 0.12f + 0.4f));
  sink.push_glow(particle_color(aura, look.color, 0.7f, 0.0f), kGlowRound, 0.0f, 0.9f, 0.0f, look.size * 0.75f,
                 0.08f);
}

}  // namespace dori_ui::effects::aura
