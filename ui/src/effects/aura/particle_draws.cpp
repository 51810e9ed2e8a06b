// What one particle of seraph, sakura, galaxy, crystal, soul, butterfly,
// bass, firework, dragon, ribbon and raincloud becomes in a frame.

#include "effects/aura/particle_draws.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The flattened sprite 5: a ring lying on the ground.
constexpr std::uint32_t kFlatRing = 261;
constexpr std::uint32_t kStar = 11;

// These are values of AuraParticle::variant. They have to match what the spawning code stores,
// since a particle with another number falls through to its kind's last branch.
constexpr std::int32_t kFeather = 7;
constexpr std::int32_t kShootingStar = 1004;
constexpr std::int32_t kBeatRing = 1005;
constexpr std::int32_t kBarRing = 1006;
constexpr std::int32_t kFlash = 1003;
constexpr std::int32_t kWillowSpark = 1002;
constexpr std::int32_t kSplash = 1008;

// Only converts between the unsigned colours used here and the signed ones kill::mix_color takes.
std::uint32_t mixed(std::uint32_t c, std::uint32_t d, float w) {
  return static_cast<std::uint32_t>(kill::mix_color(static_cast<std::int32_t>(c), static_cast<std::int32_t>(d), w));
}

}  // namespace

float life_arc(float t) { return static_cast<float>(std::sin(static_cast<double>(t) * std::numbers::pi)); }

// t must not go above 1: a negative base with a fractional power such as 1.3 gives NaN.
float fade_power(float t, float power) { return j::pow(1.0f - t, power); }

void draw_seraph_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kFeather) {
    // A slow fade: full after about 0.83 of age and falling over the last 1.25 of life.
    const float shown = at.fade(1.2f, 0.8f);
    const std::uint32_t c = at.pc(p.phase * 0.35f + 0.1f, p.phase);
    at.sprite(c, 519, p.size, shown * 0.9f, p.rot);
    at.glow(c, 512, p.size * 1.4f, shown * 0.12f);
    return;
  }
  at.glow(at.pc(0.7f, p.phase), kStar, p.size, at.fade(4.0f, 2.0f) * at.tw(9.0f));
}

void draw_sakura_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  at.sprite(at.pc(p.phase * 0.85f, p.phase), 520, p.size, at.fade(2.0f, 1.2f) * 0.95f, p.rot);
}

void draw_galaxy_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kShootingStar) {
    const std::uint32_t c = at.pc(0.15f, p.phase);
    // The same arc drives tail and head, so the star appears and vanishes as a whole.
    const float s = life_arc(at.t);
    at.streak(c, 0.22f, 0.035f * at.look_size, 0.6f * s);
    at.glow(mixed(c, kWhite, 0.5f), kStar, p.size, s);
    return;
  }
  at.glow(at.pc(p.phase * 0.6f + 0.2f, p.phase), kGlowSparkle, p.size, at.fade(3.0f, 1.5f) * at.tw(7.0f));
}

void draw_crystal_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // The tag chooses the hue in steps of an eighth: tag 3 gives 0.375.
  const std::uint32_t c = lift_color(at.pc(p.phase, static_cast<float>(p.tag) * 0.125f), 0.35f);
  at.glow(c, kStar, p.size * (1.0f - 0.4f * at.t), at.fade(6.0f, 2.0f) * at.tw(11.0f));
}

void draw_soul_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // There is no fade-in: at t 0 the power is 1, so a soul particle starts at its brightest and
  // shrinks to half its size.
  at.glow(at.pc(p.phase * 0.5f + 0.2f, p.phase), kGlowRound, p.size * (1.0f - 0.5f * at.t),
          fade_power(at.t, 1.2f) * at.tw(14.0f));
}

void draw_butterfly_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // The tag is taken in sixths of the hue range, so tag 3 gives 0.5.
  at.glow(at.pc(p.phase, static_cast<float>(p.tag) / 6.0f), kStar, p.size, at.fade(6.0f, 1.6f) * at.tw(12.0f));
}

void draw_bass_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const float t = at.t;
  if (p.variant == kBeatRing) {
    // The beat ring spreads with its age and the look's size and ignores p.size, whereas the bar
    // ring below starts from p.size and widens by only 0.1 over its life.
    at.glow(at.pc(t, 0.0f), kFlatRing, at.look_size * (p.age * 3.4f + 0.35f) / 0.74f, fade_power(t, 1.5f) * 0.9f);
  } else if (p.variant == kBarRing) {
    at.glow(at.pc(1.0f - t, 0.5f), kFlatRing, (p.size + 0.1f * t) / 0.74f, life_arc(t) * 0.95f);
  } else {
    at.glow(at.pc(p.phase, p.phase), kStar, p.size, 1.0f - t);
  }
}

void draw_firework_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const float t = at.t;
  const float s = at.look_size;
  if (p.variant == kRocket) {
    at.streak(0xFFB347, 0.14f, 0.05f * s, 0.6f);
    // Three glows trail the rocket at even steps of 0.05, each smaller than the last by the same
    // 0.0125 s, and thin out the exhaust without any extra particles.
    at.glow_behind(0xFF9A3D, kGlowRound, 0.05f, 0.0375f * s, 0.45f);
    at.glow_behind(0xFF9A3D, kGlowRound, 0.1f, 0.025f * s, 0.45f);
    at.glow_behind(0xFF9A3D, kGlowRound, 0.15f, 0.0125f * s, 0.45f);
    at.glow(0xFFF1C2, kGlowRound, p.size, 1.0f);
    return;
  }
  // For a flash or a spark the tag holds a packed RGB colour, not an index, so the look's colour
  // plays no part here.
  const auto c = static_cast<std::uint32_t>(p.tag);
  if (p.variant == kFlash) {
    at.glow(lift_color(c, 0.55f), kGlowRound, p.size * (1.0f + 1.5f * t), (1.0f - t) * 0.7f);
    return;
  }
  // A spark, white-hot for its first fifth of a second, flickering late in life.
  const float w = j::max(0.0f, j::min(1.0f, p.age * 5.0f));
  // The white fades out with age: at 0.1, w is 0.5 and the core is halfway to its own colour.
  const std::uint32_t hot = lift_color(c, 1.0f - w);
  float a = fade_power(t, 1.1f);
  // Past 55 % of its life the spark drops to 15 % alpha whenever the sine is negative; the phase
  // term keeps sparks of one burst from blinking together.
  if (t > 0.55f && j::sin(p.age * 55.0f + p.phase * 80.0f) < 0.0f) a *= 0.15f;
  const float back = p.variant == kWillowSpark ? 0.12f : 0.07f;
  const float shrink = 1.0f - 0.35f * t;
  // Three layers make one spark: the tail, a wide faint halo and a small bright core. All are
  // scaled by a, so they blink and fade together.
  at.streak(c, back, 0.7f * p.size, 0.55f * a);
  at.glow(c, kGlowRound, p.size * 2.2f * shrink, 0.3f * a);
  at.glow(hot, kStar, p.size * shrink, a);
}

void draw_dragon_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const float t = at.t;
  // Tag 1 selects the dark dragon's colour; the amount runs from 0.2 to 0.7 over the particle's
  // life.
  const std::uint32_t c = dragon_color(at.aura, at.color, p.tag == 1, t * 0.5f + 0.2f);
  if (p.variant == 0) {
    // The puff grows from 0.6 to 1.8 times its size while it fades.
    at.glow(c, kGlowRound, p.size * (1.2f * t + 0.6f), fade_power(t, 1.3f) * 0.85f);
  } else {
    at.glow(c, kStar, p.size, at.fade(5.0f, 1.5f) * at.tw(10.0f));
  }
}

void draw_ribbon_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // Two fields serve another purpose here: rot is the colour mix and variant is the glow style
  // itself, so whatever spawns these particles must store a valid style number there.
  at.glow(at.pc(p.rot, p.phase), static_cast<std::uint32_t>(p.variant), p.size, at.fade(5.0f, 1.6f) * at.tw(10.0f));
}

void draw_raincloud_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const float t = at.t;
  // The raincloud's own two colours are its palette.
  const std::uint32_t c = at.pc(0.25f, p.phase);
  if (p.variant == kRaindrop) {
    // Its length is its own size, whatever the look's.
    at.sink.push_line(c, at.x, at.y, at.z, at.x, at.y + p.size, at.z, 0.022f * at.look_size, 0.75f);
  } else if (p.variant == kSplash) {
    // The splash ring spreads from almost nothing to the particle's size and fades evenly as it
    // does.
    at.glow(mixed(c, kWhite, 0.4f), kFlatRing, (p.size * t + 0.02f) / 0.74f, (1.0f - t) * 0.7f);
  } else {
    at.glow(c, kGlowRound, p.size, 1.0f - t);
  }
}

}  // namespace dori_ui::effects::aura
