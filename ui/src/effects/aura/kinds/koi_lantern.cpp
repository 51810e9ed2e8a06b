/*
 * Emits and draws a pond aura and a lantern aura, each split into emission, fixed shapes and the
 * look of one particle. The ticks turn a rate and the time step into a number of new particles and
 * fill them from the aura's random generator, so the order of the random calls decides the result
 * for a given seed. The kind draws store nothing: they rebuild pads, fish, ripples and candles
 * from the loop index and the aura's time on each call. Lantern bodies and embers share one
 * particle draw, which tells them apart by the variant stored at emission.
 */
#include "effects/aura/kinds/koi_lantern.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
// Equals kRipples times the 0.6 s stagger in draw_koi, which spreads the four ripples evenly over
// one cycle; change the three together.
constexpr float kRippleCycle = 2.4f;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kOwnWater = 0x2BB8C9;
constexpr std::uint32_t kOwnPad = 0x56C26A;
constexpr std::uint32_t kOwnFlower = 0xFF9ECF;
constexpr std::uint32_t kFlowerHeart = 0xFFF4A0;
constexpr std::uint32_t kCandleLight = 0xFFF2C0;
constexpr std::uint32_t kFlatRing = 0x105;
constexpr std::uint32_t kPetal = 0x108;
constexpr std::uint32_t kFlatSpark = 0x10B;
constexpr std::uint32_t kFish = 0x10D;
constexpr std::uint32_t kPad = 0x111;
constexpr std::uint32_t kFlame = 0x20A;
constexpr std::uint32_t kPaperLantern = 0x20F;
constexpr std::int32_t kSparkle = 11;
// Stored by tick_lantern and tested by draw_lantern_particle, where a particle with another
// variant is drawn as an ember.
constexpr std::int32_t kLanternBody = 15;
constexpr std::int32_t kRisingEmber = 0;
constexpr std::int32_t kPads = 5;
constexpr std::int32_t kRipples = 4;
constexpr std::int32_t kCandles = 12;
// The added angles of a flower's six petals.
constexpr float kPetalTurns[6] = {0.0f, 1.0471976f, 2.0943952f, 3.1415927f, 4.1887903f, 5.235988f};

// Heights step up from pad (0.05) to petals (0.07) to flower heart (0.08), so the flat layers do
// not share a plane.
void draw_pads(const Aura& aura, const Settings& look, DrawSink& sink, float ay) {
  const float size = look.size;
  const float t = aura.time;
  const bool own = look.color == 0;
  for (std::int32_t i = 0; i < kPads; ++i) {
    const auto fi = static_cast<float>(i);
    // Five pads 72 degrees apart drift together at 0.05 radians a second, about 126 s for a full
    // circle.
    const float a = fi * kTwoPi / 5.0f + 0.3f + t * 0.05f;
    const float r = (fixed_value(i, 17) * 0.1f + 0.95f) * size;
    const float x = j::cos(a) * r;
    const float z = j::sin(a) * r;
    const std::uint32_t pad = own ? kOwnPad : particle_color(aura, look.color, 1.0f, fi / 5.0f);
    // The pad rocks by up to 0.15 radians about a resting turn of its own; adding the index to the
    // phase keeps the pads from rocking in step.
    const float turn = j::sin(t * 0.4f + fi) * 0.15f + fixed_value(i, 18) * kTwoPi;
    sink.push_sprite(pad, kPad, x, ay + 0.05f, z, 0.15f * size, 0.85f, turn);
    // Pads 0, 2 and 4 go on to get a flower.
    if (i % 2 != 0) continue;
    const std::uint32_t flower = own ? kOwnFlower : particle_color(aura, look.color, 0.0f, fi / 5.0f);
    for (const float added : kPetalTurns) {
      // The index in radians turns each flower differently, and the same angle both places the
      // petal and orients its sprite, so the petals keep pointing consistently round the heart.
      const float pa = fi + added;
      sink.push_sprite(flower, kPetal, x + j::cos(pa) * 0.03f * size, ay + 0.07f, z + j::sin(pa) * 0.03f * size,
                       0.035f * size, 0.9f, -kQuarterTurn - pa);
    }
    sink.push_glow(kFlowerHeart, kFlatSpark, x, ay + 0.08f, z, 0.03f * size, 0.9f);
  }
}

// The fish count comes from koi_fish, at least 3, so the divisions by n below are never by zero.
void draw_fish(const Aura& aura, const Settings& look, DrawSink& sink, float ay) {
  const float size = look.size;
  const float t = aura.time;
  const std::int32_t n = koi_fish(look.density);
  for (std::int32_t k = 0; k < n; ++k) {
    const auto fk = static_cast<float>(k);
    // Neighbours swim in opposite directions.
    const float dir = k % 2 == 0 ? 1.0f : -1.0f;
    // Speeds rise with the index (0.6, 0.75, 0.9 radians a second and so on) from evenly spaced
    // starts. With four fish, fish 1 starts at a quarter turn and swims backwards at 0.75.
    const float th = dir * (fk * 0.15f + 0.6f) * t + fk * kTwoPi / static_cast<float>(n);
    // A quarter turn ahead in the swimming direction is the tangent of the circle, so the fish
    // faces where it goes; the sine adds a wriggle of about 10 degrees either way.
    const float heading = th + dir * kQuarterTurn + j::sin(t * 7.0f + fk) * 0.18f;
    const float r = (fixed_value(k, 9) * 0.25f + 0.55f + j::sin(t * 0.7f + fk) * 0.08f) * size;
    const float x = j::cos(th) * r;
    const float z = j::sin(th) * r;
    // Fish 1 and 4 take the other end of the colour mix.
    const std::uint32_t c =
        particle_color(aura, look.color, k % 3 == 1 ? 1.0f : 0.0f, fk / static_cast<float>(n));
    sink.push_glow(c, kGlowFlat, x, ay + 0.05f, z, 0.2f * size, 0.2f);
    sink.push_sprite(c, kFish, x, ay + 0.07f, z, (fixed_value(k, 10) * 0.3f + 0.85f) * 0.21f * size, 0.95f,
                     -kQuarterTurn - heading);
  }
}

}  // namespace

// Half of the count is independent of density, so it changes gently: 1 gives 4, 2 gives 6, and 0
// gives 2, which is raised to 3.
std::int32_t koi_fish(float density) { return count_between((density * 0.5f + 0.5f) * 4.0f, 3, 6); }

void tick_koi(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  // The rate is 6 sparkles a second at density 1.
  const std::int32_t n = emit_count(aura, 0, dt, 6.0f * density);
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    // Evenly over the disc of radius 1.2 x size.
    const float d = j::sqrt(r.next_float()) * 1.2f * size;
    const float life = r.next_float() * 0.39999998f + 0.6f;
    const float s = (r.next_float() * 0.020000001f + 0.03f) * size;
    new_particle(aura, kSparkle, static_cast<double>(j::cos(a) * d), static_cast<double>(aura.anchor_y + 0.07f),
                 static_cast<double>(j::sin(a) * d), life, s);
  }
}

// Lanterns and embers are counted under separate indices, 0 and 1, because they are emitted at
// different rates within the same step.
void tick_lantern(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t lanterns = emit_count(aura, 0, dt, 2.2f * density);
  for (std::int32_t k = 0; k < lanterns; ++k) {
    const float a = r.next_float() * kTwoPi;
    // Uniform in distance from 0.45 to 1.1, unlike tick_koi's square root, so lanterns are denser
    // towards the inner edge.
    const float d = r.next_float() * 0.65000004f + 0.45f;
    // The starting height, 0.2 to 1.2, is not scaled by size, while the distance from the figure
    // is.
    const float y = r.next_float() + 0.2f;
    const float life = r.next_float() * 2.0f + 6.0f;
    const float s = (r.next_float() * 0.04f + 0.12f) * size;
    const ParticleRef p =
        new_particle(aura, kLanternBody, static_cast<double>(j::cos(a) * d * size), static_cast<double>(y),
                     static_cast<double>(j::sin(a) * d * size), life, s);
    p->vy = r.next_float() * 0.14999998f + 0.3f;
    p->spin = r.next_float() * 0.59999996f + 0.8f;
  }
  const std::int32_t embers = emit_count(aura, 1, dt, 5.0f * density);
  for (std::int32_t k = 0; k < embers; ++k) {
    // Embers start on the circle of 0.7 x size where draw_lantern puts its candles; keep both
    // radii equal or the embers leave the flames.
    const float a = r.next_float() * kTwoPi;
    const float life = r.next_float() * 0.6f + 1.0f;
    const float s = (r.next_float() * 0.014999999f + 0.025f) * size;
    const ParticleRef p =
        new_particle(aura, kRisingEmber, static_cast<double>(j::cos(a) * 0.7f * size), static_cast<double>(0.1f),
                     static_cast<double>(j::sin(a) * 0.7f * size), life, s);
    p->vy = r.next_float() * 0.3f + 0.3f;
  }
}

void draw_koi(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float ay = aura.anchor_y;
  const float t = aura.time;
  // Colour 0 selects the pond's own water; another colour is tinted and then scaled by 0.75. Rim
  // and ripples are lifted from this one value, so they follow it.
  const std::uint32_t water =
      look.color == 0 ? kOwnWater : scale_color(particle_color(aura, look.color, 1.0f, 0.0f), 0.75f);
  sink.push_glow(water, kGlowFlat, 0.0f, ay + 0.03f, 0.0f, 1.35f * size, 0.32f);
  sink.push_glow(lift_color(water, 0.3f), kGlowFlat, 0.0f, ay + 0.035f, 0.0f, 0.9f * size, 0.15f);
  sink.push_glow(lift_color(water, 0.4f), kFlatRing, 0.0f, ay + 0.04f, 0.0f, 1.15f * size / 0.74f, 0.3f);
  // Each ripple grows and fades over 2.4 s, then starts again elsewhere.
  for (std::int32_t k = 0; k < kRipples; ++k) {
    const float at = t + static_cast<float>(k) * 0.6f;
    const float ph = std::fmod(at, kRippleCycle) / kRippleCycle;
    // The whole cycles passed pick a new spot. At t = 5, ripple 1 has at = 5.6, a phase of one
    // third and cycle 2, hence index 15.
    const std::int32_t cycle = j::to_int(at / kRippleCycle);
    // Multiplying by 7, more than the ripple count, keeps the indices of different ripples and
    // cycles apart. The spot jumps only when the cycle changes, just as the alpha has reached 0,
    // so the jump is not seen.
    const float angle = fixed_value(7 * cycle + k, 15) * kTwoPi;
    const float d = (fixed_value(7 * cycle + k, 16) * 0.7f + 0.3f) * size;
    sink.push_glow(lift_color(water, 0.6f), kFlatRing, j::cos(angle) * d, ay + 0.045f, j::sin(angle) * d,
                   (ph * 0.3f * size + 0.03f) / 0.74f, (1.0f - ph) * 0.6f);
  }
  draw_pads(aura, look, sink, ay);
  draw_fish(aura, look, sink, ay);
}

void draw_lantern(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(0.5f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.2f * size, 0.2f);
  for (std::int32_t i = 0; i < kCandles; ++i) {
    const auto fi = static_cast<float>(i);
    const float a = fi * kTwoPi / 12.0f + 0.2f;
    const float x = j::cos(a) * 0.7f * size;
    const float z = j::sin(a) * 0.7f * size;
    // Between 0.7 and 1. Speeds of 11 to 14 radians a second and a phase shift per candle keep
    // neighbours from flickering together. It dims the halo but shrinks the flame.
    const float f = j::sin(t * (static_cast<float>(i % 4) + 11.0f) + 3.0f * fi) * 0.15f + 0.85f;
    sink.push_glow(col(0.6f, fi / 12.0f), kGlowRound, x, 0.06f, z, 0.13f * size, f * 0.3f);
    sink.push_glow(lift_color(col(0.0f, fi / 12.0f), 0.3f), kFlame, x, 0.07f, z, f * 0.045f * size, 0.95f);
  }
}

void draw_koi_particle(const ParticleAt& at) {
  at.glow(kWhite, kFlatSpark, at.p.size, at.fade(6.0f, 3.0f) * at.tw(12.0f) * 0.8f);
}

void draw_lantern_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kLanternBody) {
    const float e = at.fade(1.0f, 0.6f);
    // The particle's phase shifts the flicker, so lanterns of the same age do not pulse in unison.
    const float flicker = j::sin(p.age * 13.0f + p.phase * 30.0f) * 0.15f + 0.85f;
    at.glow(at.pc(0.6f, p.phase), kGlowRound, 2.4f * p.size, 0.32f * e * flicker);
    at.sprite(at.pc(p.phase * 0.3f + 0.15f, p.phase), kPaperLantern, p.size, 0.95f * e, p.rot);
    // The warm light inside, whatever the look's colour.
    at.sink.push_glow(kCandleLight, kGlowRound, at.x, at.y - 0.5f * p.size, at.z, 0.35f * p.size, e * flicker);
    return;
  }
  // From t = 0 to t = 1 the ember shrinks to half its size while its alpha falls to 0.
  at.glow(at.pc(0.5f * at.t + 0.3f, p.phase), kGlowRound, (1.0f - 0.5f * at.t) * p.size,
          (1.0f - at.t) * at.tw(14.0f));
}

}  // namespace dori_ui::effects::aura
