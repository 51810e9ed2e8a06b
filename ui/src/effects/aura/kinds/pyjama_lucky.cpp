/*
 * Spawns and draws the particles of two auras and draws their fixed shapes. The ticks ask
 * emit_count how many particles are due, then fill each one from aura.rng, while the draws work
 * out moon, stars, charms and tokens from aura.time and store nothing. Lucky's tick and draw share
 * charm_pos and charm_beat, so a burst leaves from where the charm is drawn and at the moment its
 * pulse restarts. tick_lucky keeps the time of its previous call in aura.level to notice that
 * moment. The variant number given at spawning decides which branch of the particle draws handles
 * a particle.
 */
#include "effects/aura/kinds/pyjama_lucky.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The time between two bursts of the same charm. With three charms a third of a beat apart, one of
// them bursts about every 0.87.
constexpr float kBeat = 2.6f;
constexpr std::uint32_t kSoftPuff = 6;
constexpr std::uint32_t kFlatRing = 0x105;
constexpr std::uint32_t kToken = 0x119;
constexpr std::uint32_t kCoin = 0x419;
constexpr std::uint32_t kMoon = 0x41B;
constexpr std::uint32_t kSleep = 0x41C;
constexpr std::uint32_t kCharm = 0x41D;
constexpr std::uint32_t kCharmShine = 0x41E;
// This and the four numbers after it are particle variants, not sprites, so kPuff and kSoftPuff
// are separate constants though both are 6. kDust has no branch of its own in draw_pyjama_particle
// and takes the last one.
constexpr std::int32_t kSleepSymbol = 28;
constexpr std::int32_t kDust = 1;
constexpr std::int32_t kPuff = 6;
constexpr std::int32_t kSpinningCoin = 25;
constexpr std::int32_t kSparkle = 11;
constexpr std::int32_t kOwnCoinDark = 0xFFB21C;
constexpr std::int32_t kOwnCoinLight = 0xFFE36A;
constexpr std::uint32_t kOwnCharm = 0xFFC531;
constexpr std::uint32_t kOwnShine = 0xD9C7FF;
// The added angles of the ten ground tokens.
constexpr float kTokenTurns[10] = {0.0f,      0.6283185f, 1.2566371f, 1.8849556f, 2.5132742f,
                                   3.1415927f, 3.7699113f, 4.39823f,   5.0265484f, 5.6548667f};

// Floor rather than truncation keeps a negative v on the same rising ramp: frac(-0.25) is 0.75.
float frac(float v) { return v - std::floor(v); }

std::array<double, 3> wide(const std::array<float, 3>& p) {
  return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// Throws the coins and six sparkles from the place the charm has at aura.time, so tick_lucky must
// call it while that time is still the current one.
void burst(Aura& aura, std::int32_t charm, float size, std::int32_t coins) {
  EffectRandom& r = aura.rng;
  const std::array<float, 3> at = charm_pos(charm, aura.time, size);
  for (std::int32_t k = 0; k < coins; ++k) {
    // Each random value gets its own statement because C++ leaves the evaluation order of call
    // arguments open; drawn inside the new_particle call, they could come out in a different order
    // on another compiler.
    const float a = r.next_float() * kTwoPi;
    const float sp = r.next_float() * 0.6f + 0.5f;
    const float life = r.next_float() * 0.24999994f + 0.8f;
    const float s = (r.next_float() * 0.020000003f + 0.065f) * size;
    const ParticleRef p = new_particle(aura, kSpinningCoin, static_cast<double>(at[0]),
                                       static_cast<double>(at[1] + 0.12f * size), static_cast<double>(at[2]), life, s);
    // The charm's own offset from the axis is added as an outward push, about 0.49 * size at its
    // orbit radius. As sp runs from 0.5 to 1.1, some coins still fly inwards past the figure.
    p->vx = j::cos(a) * sp * size + at[0] * 0.6f;
    p->vz = j::sin(a) * sp * size + at[2] * 0.6f;
    // The climb grows more slowly than the sideways speed: the size factor is 1 at size 1 but 1.3
    // at size 2.
    p->vy = (r.next_float() * 0.8000001f + 1.6f) * (0.3f * size + 0.7f);
    const float spin = r.next_float() * 5.0f + 9.0f;
    // The sign is drawn apart from the amount, so a coin turns at 9 to 14 either way and never
    // hangs almost still.
    p->spin = r.next_boolean() ? spin : -spin;
    p->rot = r.next_float() * kTwoPi;
  }
  const std::array<double, 3> w = wide(at);
  for (std::int32_t k = 0; k < 6; ++k) {
    const float dx = r.next_float() * 0.4f - 0.2f;
    // The range is -0.15 to 0.25, which sets the sparkles slightly above the charm's centre on
    // average.
    const float dy = r.next_float() * 0.4f - 0.15f;
    const float dz = r.next_float() * 0.4f - 0.2f;
    const float life = r.next_float() * 0.3f + 0.5f;
    const float s = (r.next_float() * 0.03f + 0.04f) * size;
    const ParticleRef p = new_particle(aura, kSparkle, w[0] + static_cast<double>(dx * size),
                                       w[1] + static_cast<double>(dy * size), w[2] + static_cast<double>(dz * size),
                                       life, s);
    p->vy = r.next_float() * 0.39999998f + 0.3f;
  }
}

}  // namespace

// The three charms sit a third of a turn apart and circle together at 0.55 radians per unit of
// time, while a0 bobs each out of step with the others. Just the orbit radius follows size; the
// height stays between 0.99 and 1.25.
std::array<float, 3> charm_pos(std::int32_t i, float t, float size) {
  const auto fi = static_cast<float>(i);
  const float a0 = fi * 2.1f + t * 1.5f;
  const float a1 = fi * kTwoPi / 3.0f + t * 0.55f;
  const float r = 0.82f * size;
  return {j::cos(a1) * r, 0.13f * j::sin(a0) + 1.12f, j::sin(a1) * r};
}

// At t = 0 the charms stand at 0, 1/3 and 2/3 of their beat, so charm 2 wraps first, at about
// 0.87, then charm 1 at 1.73 and charm 0 at 2.6.
float charm_beat(std::int32_t i, float t) { return frac(static_cast<float>(i) / 3.0f + t / kBeat); }

// A density of 0.2 gives 1.4, rounded to 1 and raised to 3; a density of 2 gives 14, as there is
// no upper limit.
std::int32_t burst_coins(float density) {
  const std::int32_t n = round_to_int(7.0f * density);
  return n < 3 ? 3 : n;
}

// The three streams use emit_count slots 0, 1 and 2, and a further stream needs a slot of its own.
// All draw from the one generator, so reordering the loops or the draws changes every later
// particle.
void tick_pyjama(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t symbols = emit_count(aura, 0, dt, 1.1f * density);
  for (std::int32_t k = 0; k < symbols; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float life = r.next_float() * 0.5f + 2.0f;
    const float s = (r.next_float() * 0.025000002f + 0.06f) * size;
    const ParticleRef p =
        new_particle(aura, kSleepSymbol, static_cast<double>(j::cos(a) * 0.3f * size), static_cast<double>(1.7f),
                     static_cast<double>(j::sin(a) * 0.3f * size), life, s);
    p->vy = r.next_float() * 0.060000002f + 0.16f;
    p->spin = r.next_float() * 0.6f + 1.6f;
  }
  const std::int32_t motes = emit_count(aura, 1, dt, 4.0f * density);
  for (std::int32_t k = 0; k < motes; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float d = r.next_float();
    const float y = r.next_float() * 1.8f + 0.3f;
    const float life = r.next_float() * 0.79999995f + 1.2f;
    const float s = (r.next_float() * 0.029999997f + 0.05f) * size;
    const float radius = (d * 0.6f + 0.6f) * size;
    const ParticleRef p = new_particle(aura, kDust, static_cast<double>(j::cos(a) * radius), static_cast<double>(y),
                                       static_cast<double>(j::sin(a) * radius), life, s);
    // Centred on zero, from -0.03 to 0.03, so the dust hovers, some of it sinking and some rising.
    p->vy = r.next_float() * 0.06f - 0.03f;
  }
  const std::int32_t puffs = emit_count(aura, 2, dt, 1.5f * density);
  for (std::int32_t k = 0; k < puffs; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float d = r.next_float() * 0.39999998f + 0.5f;
    const float y = r.next_float() * 0.2f + 0.05f;
    const float life = r.next_float() + 3.0f;
    const float s = (r.next_float() * 0.099999994f + 0.25f) * size;
    new_particle(aura, kPuff, static_cast<double>(j::cos(a) * d * size), static_cast<double>(y),
                 static_cast<double>(j::sin(a) * d * size), life, s);
  }
}

void tick_lucky(Aura& aura, float dt, float size, float density) {
  // Read the old time before overwriting it: the loop below compares the beats at both times. A
  // previous time of 0 means there is nothing to compare with yet, and no charm bursts.
  const float prev = aura.level;
  aura.level = aura.time;
  const std::int32_t coins = burst_coins(density);
  if (prev > 0.0f) {
    for (std::int32_t i = 0; i < 3; ++i) {
      // A beat climbs until it wraps, so a lower value than before marks the wrap. For charm 2,
      // going from 0.85 to 0.88 takes the beat from 0.994 to 0.005 and fires. This relies on steps
      // shorter than one beat of 2.6; a longer one can land higher again and go unnoticed.
      if (charm_beat(i, aura.time) < charm_beat(i, prev)) burst(aura, i, size, coins);
    }
  }
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, 3.5f * density);
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float d = r.next_float() * 0.54999995f + 0.35f;
    const float y = r.next_float() * 1.3f + 0.1f;
    const float life = r.next_float() * 0.5999999f + 1.2f;
    const float s = (r.next_float() * 0.020000001f + 0.03f) * size;
    const ParticleRef p =
        new_particle(aura, kSparkle, static_cast<double>(j::cos(a) * d * size), static_cast<double>(y),
                     static_cast<double>(j::sin(a) * d * size), life, s);
    p->vy = r.next_float() * 0.19999999f + 0.25f;
  }
}

void draw_pyjama(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  auto pc = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(pc(1.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.2f * size, 0.2f);
  const float bob = j::sin(t * 1.1f) * 0.035f;
  const float tilt = j::sin(t * 0.8f) * 0.18f;
  const std::uint32_t moon = pc(0.0f, 0.0f);
  const float my = 0.32f * size + 2.0f + bob;
  sink.push_glow(moon, kGlowRound, 0.0f, my, 0.0f, 0.4f * size, 0.26f);
  sink.push_sprite(lift_color(moon, 0.35f), kMoon, 0.0f, my, 0.0f, 0.24f * size, 0.98f, tilt);
  for (std::int32_t k = 0; k < 10; ++k) {
    const auto fk = static_cast<float>(k);
    // Runs from 0.1 to 1, so no star goes out fully. The speeds 2.3, 3.3 and 4.3 and the offset
    // per star keep neighbours from twinkling together; the same value drives both size and
    // brightness.
    const float tw = j::sin(t * (static_cast<float>(k % 3) + 2.3f) + fk * 1.7f) * 0.45f + 0.55f;
    const std::uint32_t star = pc(k % 2 != 0 ? 1.0f : 0.0f, fk / 10.0f);
    const float a = fk * kTwoPi / 10.0f + t * 0.25f;
    sink.push_glow(lift_color(star, 0.3f), kGlowSparkle, j::cos(a) * 0.75f * size, j::sin(fk + t) * 0.08f + 1.9f,
                   j::sin(a) * 0.75f * size, (tw * 0.5f + 0.7f) * 0.07f * size, tw);
  }
}

void draw_lucky(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  const bool own = look.color == 0;
  // Colour 0 stands for the kind's own colours; any other value is tinted through particle_color,
  // with the shine lifted well above the charm.
  const std::uint32_t main = own ? kOwnCharm : particle_color(aura, look.color, 0.3f, 0.0f);
  const std::uint32_t light = own ? kOwnShine : lift_color(particle_color(aura, look.color, 0.0f, 0.0f), 0.55f);
  sink.push_glow(main, kGlowFlat, 0.0f, 0.03f, 0.0f, 1.2f * size, 0.22f);
  sink.push_glow(main, kFlatRing, 0.0f, 0.04f, 0.0f, 0.95f * size, j::sin(t * 2.0f) * 0.1f + 0.35f);
  const std::uint32_t token = lift_color(main, 0.2f);
  for (const float added : kTokenTurns) {
    const float a = t * 0.35f + added;
    // The sprite's turn follows the angle a, so a token keeps the same side to the centre while
    // the ring moves.
    sink.push_sprite(token, kToken, j::cos(a) * 0.7f * size, 0.06f, j::sin(a) * 0.7f * size, 0.07f * size, 0.8f,
                     -1.5707964f - a);
  }
  for (std::int32_t i = 0; i < 3; ++i) {
    const auto at = charm_pos(i, t, size);
    const float ph = charm_beat(i, t);
    // Jumps to 0.28 at the burst and dies away fast: a tenth of a beat later it is about 0.07.
    const float pulse = j::exp(ph * -14.0f) * 0.28f;
    // The shake announces the burst. It starts from nothing at 0.85 of the beat and grows to 0.12
    // at the end, being 0.06 at 0.925, so it sets in without a jerk.
    const float wobble = ph > 0.85f ? j::sin(t * 60.0f) * 0.12f * (ph - 0.85f) / 0.15f : 0.0f;
    const float s = (1.0f + pulse) * 0.26f * size;
    const float tilt = j::sin(2.0f * static_cast<float>(i) + t * 1.3f) * 0.12f;
    sink.push_glow(main, kGlowRound, at[0], at[1], at[2], s * 1.9f, pulse * 1.6f + 0.22f);
    sink.push_sprite(main, kCharm, at[0], at[1], at[2], s, 0.97f, tilt + wobble);
    // The shine must take the same place, size and tilt as the charm, or the two layers come apart
    // during pulse and shake.
    sink.push_sprite(light, kCharmShine, at[0], at[1], at[2], s, 0.95f, tilt + wobble);
  }
}

void draw_pyjama_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kSleepSymbol) {
    at.sprite(lift_color(at.pc(0.15f, p.phase), 0.25f), kSleep, (at.t * 0.7f + 1.0f) * p.size,
              at.fade(2.0f, 1.0f) * 0.95f, p.rot);
  } else if (p.variant == kPuff) {
    at.glow(lift_color(at.pc(1.0f, p.phase), 0.55f), kSoftPuff, p.size, at.fade(1.0f, 0.8f) * 0.32f);
  } else {
    at.glow(at.pc(p.phase, p.phase), kGlowSparkle, p.size, at.fade(3.0f, 2.0f) * at.tw(7.0f));
  }
}

void draw_lucky_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kSpinningCoin) {
    const std::uint32_t c =
        at.color == 0 ? static_cast<std::uint32_t>(kill::mix_color(kOwnCoinDark, kOwnCoinLight, j::sin(p.rot) * 0.5f + 0.5f))
                      : at.pc(0.2f, p.phase);
    const float e = at.fade(12.0f, 2.5f);
    // The coin seems to flip because its size follows the cosine of rot, never below 0.35 of full,
    // while its own colours shift with the sine. The sprite's angle comes from p.phase and does
    // not follow the spin.
    at.sprite(c, kCoin, (std::abs(j::cos(p.rot)) * 0.65f + 0.35f) * p.size, e, p.phase * 2.0f);
    at.glow(c, kGlowRound, 1.6f * p.size, 0.18f * e);
    return;
  }
  // kSparkle serves here as the sprite number as well as the variant.
  at.glow(at.pc(p.phase * 0.3f + 0.1f, p.phase), static_cast<std::uint32_t>(kSparkle), p.size,
          at.fade(4.0f, 1.5f) * at.tw(10.0f));
}

}  // namespace dori_ui::effects::aura
