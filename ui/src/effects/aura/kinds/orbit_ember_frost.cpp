/*
 * Emits and draws three auras: orbs on tilted rings, embers from two circling sources, and a crown
 * with falling snow. Each tick takes a whole number of particles from the aura's carried spawn
 * amount, fills a new particle from the random generator and hands it over with add_particle. The
 * draws only read the aura and rebuild their shapes from its time. In the orbit kind, tick and
 * draw share the same angle and position helpers, so sparks appear exactly on the orbs.
 */
#include "effects/aura/kinds/orbit_ember_frost.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kCosTilt = 0.87758255f;  // of half a radian
constexpr float kSinTilt = 0.47942555f;

// Ring k turns one way, ring 1 the other.
float ring_direction(std::int32_t k) { return k == 1 ? -1.0f : 1.0f; }

// The angle of orb s of ring k at the time.
float orb_angle(std::int32_t k, std::int32_t s, float seg, float time) {
  const auto kf = static_cast<float>(k);
  // The rings turn at 1.5, 1.85 and 2.2 radians a second, and the last term starts each ring at
  // another angle, so their orbs do not line up.
  return static_cast<float>(s) * seg + (ring_direction(k) * time) * (kf * 0.35f + 1.5f) + kf;
}

// Needs m of at least 1, which orbs_per_ring guarantees.
float ring_segment(std::int32_t m) { return static_cast<float>(2.0 * std::numbers::pi / static_cast<double>(m)); }

void glow_at(DrawSink& sink, std::uint32_t color, std::uint32_t style, const std::array<float, 3>& p, float size,
             float alpha) {
  sink.push_glow(color, style, p[0], p[1], p[2], size, alpha);
}

}  // namespace

std::array<float, 3> orbit_point(std::int32_t ring, float angle, float size, float time) {
  // The circle is built flat, tilted by splitting its second axis between height and depth, then
  // turned by phi about the vertical. Only the radius follows size; the centre stays at height 1.
  // The turn by phi takes about 52 s.
  const float r = 0.85f * size;
  const float phi = time * 0.12f + static_cast<float>(ring) * 2.0943952f;
  const float c = r * j::cos(angle);
  const float s = r * j::sin(angle);
  return {c * j::cos(phi) - kCosTilt * s * j::sin(phi), 1.0f - kSinTilt * s,
          kCosTilt * s * j::cos(phi) + c * j::sin(phi)};
}

std::int32_t orbs_per_ring(float density) {
  // Rounds halves up: density 1 gives 2 orbs, 2 gives 3, and 0.2 gives 0, which is raised to 1.
  const std::int32_t m = j::to_int(std::floor(static_cast<double>(density * 1.5f) + 0.5));
  return m < 1 ? 1 : m;
}

void tick_orbit(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 18.0f * density);
  // Has to be the count draw_orbit uses, or sparks would start where no orb is drawn.
  const std::int32_t m = orbs_per_ring(density);
  const float seg = ring_segment(m);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t k = aura.rng.next_int(3);
    const std::int32_t s = aura.rng.next_int(m);
    const std::array<float, 3> at = orbit_point(k, orb_angle(k, s, seg, aura.time), size, aura.time);
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(at[0]);
    p->y = static_cast<double>(at[1]);
    p->z = static_cast<double>(at[2]);
    // Sparks drift up to 0.15 sideways and between -0.05 and 0.2 vertically, so most rise a
    // little. The speeds do not scale with size.
    p->vx = aura.rng.next_float() * 0.3f - 0.15f;
    p->vy = aura.rng.next_float() * 0.25f - 0.05f;
    p->vz = aura.rng.next_float() * 0.3f - 0.15f;
    p->life = aura.rng.next_float() * 0.39999998f + 0.6f;
    p->size = (aura.rng.next_float() * 0.024999999f + 0.035f) * size;
    p->variant = 1;
    // The pointer is given away here, so set every field before this call.
    add_particle(aura, std::move(p));
  }
}

void tick_ember(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 42.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    // Two sources half a turn apart circling at 2.4 radians a second.
    const float side = static_cast<float>(aura.spawned % 2) * 3.1415927f;
    // The parity of the spawn count picks the source, and the jitter smears each one over about 14
    // degrees either way.
    const float a = aura.rng.next_float() * 0.5f - 0.25f + (aura.time * 2.4f + side);
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(j::cos(a) * 0.42f * size);
    p->y = static_cast<double>(0.05f);
    p->z = static_cast<double>(j::sin(a) * 0.42f * size);
    // This and vz form the tangent of the circle in the direction the sources travel, at speed
    // 0.5. Together with the rise it sends embers off in a spiral.
    p->vx = j::sin(a) * -0.5f;
    p->vy = aura.rng.next_float() * 0.34999996f + 0.7f;
    p->vz = j::cos(a) * 0.5f;
    p->life = aura.rng.next_float() * 0.6f + 1.3f;
    p->size = (aura.rng.next_float() * 0.06000001f + 0.12f) * size;
    add_particle(aura, std::move(p));
  }
}

void tick_frost(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, 16.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    const float a = aura.rng.next_float() * 6.2831855f;
    // The square root spreads the flakes evenly over the disc; a plain random distance would crowd
    // them over the head.
    const float d = j::sqrt(aura.rng.next_float()) * 1.15f * size;
    auto p = std::make_shared<AuraParticle>();
    p->x = static_cast<double>(j::cos(a) * d);
    // Flakes start between 2.5 and 2.85, above the crown at 2.15, whatever the size.
    p->y = static_cast<double>(aura.rng.next_float() * 0.35f + 2.5f);
    p->z = static_cast<double>(j::sin(a) * d);
    p->vy = -(aura.rng.next_float() * 0.14999998f + 0.3f);
    p->life = aura.rng.next_float() * 0.79999995f + 3.0f;
    p->size = (aura.rng.next_float() * 0.024999999f + 0.035f) * size;
    // About two flakes in five get variant 1.
    p->variant = aura.rng.next_float() < 0.4f ? 1 : 0;
    add_particle(aura, std::move(p));
  }
}

void draw_orbit(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const std::int32_t m = orbs_per_ring(look.density);
  const float seg = ring_segment(m);
  for (std::int32_t k = 0; k < 3; ++k) {
    const auto kf = static_cast<float>(k);
    // The mix takes 0, 0.5 and 1 over the three rings, so ring 1 lies halfway between the ends.
    const std::uint32_t color = particle_color(aura, look.color, 0.5f * kf, 0.33f * kf);
    const float dir = ring_direction(k);
    for (std::int32_t s = 0; s < m; ++s) {
      const float angle = orb_angle(k, s, seg, time);
      const std::array<float, 3> orb = orbit_point(k, angle, size, time);
      glow_at(sink, color, kGlowRound, orb, size * 0.17f, 1.0f);
      // A small white core over the coloured glow.
      glow_at(sink, 0xFFFFFF, kGlowRound, orb, size * 0.06f, 0.95f);
      // The comet tail behind it.
      for (std::int32_t i = 1; i <= 14; ++i) {
        const auto jf = static_cast<float>(i);
        // Dividing by 15 rather than 14 keeps the last tail point visible, at 1/15 of the starting
        // size.
        const float f = 1.0f - jf / 15.0f;
        // Multiplying by the ring's direction keeps the tail behind the orb on the ring that turns
        // backwards. Fourteen steps of 0.06 radians reach back 0.84, about 48 degrees.
        glow_at(sink, color, kGlowRound, orbit_point(k, (dir * jf) * -0.06f + angle, size, time), size * 0.12f * f,
                f * 0.6f);
      }
    }
  }
}

// The alpha swings between 0.24 and 0.40 about every 2 s.
void draw_ember(const Aura& aura, const Settings& look, DrawSink& sink) {
  // A flat glow on the ground that breathes with time.
  sink.push_glow(particle_color(aura, look.color, 0.6f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, look.size * 1.25f,
                 j::sin(aura.time * 3.1f) * 0.08f + 0.32f);
}

void draw_frost(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  const float radius = size * 0.34f;
  for (std::int32_t i = 0; i < 14; ++i) {
    const auto fi = static_cast<float>(i);
    const float twinkle = j::sin(fi * 1.7f + time * 4.0f) * 0.5f + 0.5f;
    // The step is a fourteenth of a full turn, so the crystals close the circle evenly; changing
    // their number means changing it too.
    const float angle = time * 0.6f + fi * 0.44879895f;
    // Three times the angle puts three crests round the crown, each crystal moving between 2.12
    // and 2.18.
    const float y = j::sin(time * 2.0f + angle * 3.0f) * 0.03f + 2.15f;
    const std::uint32_t color = particle_color(aura, look.color, i % 2 == 0 ? 0.0f : 0.7f, fi / 14.0f);
    // The same twinkle drives size and alpha, so a crystal is largest when brightest: 0.07 to 0.12
    // x size and 0.6 to 1.
    sink.push_glow(color, kGlowSparkle, j::cos(angle) * radius, y, j::sin(angle) * radius,
                   (twinkle * 0.05f + 0.07f) * size, twinkle * 0.4f + 0.6f);
  }
  // The crown's halo and the glow on the ground.
  sink.push_glow(particle_color(aura, look.color, 0.5f, 0.0f), kGlowFlat, 0.0f, 2.15f, 0.0f, size * 0.8f, 0.22f);
  sink.push_glow(particle_color(aura, look.color, 0.8f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, size * 1.4f, 0.16f);
}

}  // namespace dori_ui::effects::aura
