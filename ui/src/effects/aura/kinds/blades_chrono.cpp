/*
 * Two effects that are mostly functions of aura.time. For the blades, blade_pos gives the place of
 * a blade at any moment; tick_blades uses it to put impact and sparks where the blade struck, and
 * draw_blades to draw blades and trails, so both must pass the same count and size. mark_b
 * remembers the last cycle whose strike was handled. The clock keeps no state of its own beyond
 * its particles and the carry in slot 0: hands, rings and gears are computed afresh in each draw.
 */
#include "effects/aura/kinds/blades_chrono.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kCycle = 1.4f;
// A share of the cycle, not seconds: the strike lands 0.35 x 1.4 = 0.49 s into it.
constexpr float kStrikeAt = 0.35f;
constexpr std::uint32_t kFlatRing = 0x105;
constexpr std::uint32_t kDial = 0x112;
constexpr std::uint32_t kBlade = 0x20E;
constexpr std::uint32_t kGear = 0x210;
constexpr std::int32_t kImpact = 1005;
constexpr std::int32_t kSpark = 11;

// Eases in and out between 0 and 1, for instance 0.25 to 0.156. It is only meant for that range,
// so blade_pos clamps the argument with unit first.
float smooth(float s) { return (3.0f - 2.0f * s) * s * s; }
float unit(float v) { return j::max(0.0f, j::min(1.0f, v)); }

// floor modulo: never negative for n above 0.
std::int32_t wrap(std::int32_t c, std::int32_t n) {
  // The remainder in C++ takes the sign of c: -1 % 8 is -1, which becomes 7.
  const std::int32_t m = c % n;
  return m < 0 ? m + n : m;
}

// A point of a chrono ring: a circle of radius r about (0, 1.05, 0), tipped
// by `tip` and turned by `turn` about the vertical axis.
struct Ring {
  float r;
  double cos_tip, sin_tip;
  float cos_turn, sin_turn;

  std::array<float, 3> at(float f) const {
    const float cf = j::cos(f), sf = j::sin(f);
    const auto rsf = static_cast<double>(r * sf);
    // The tip splits the sideways part of the point into a level share and a drop in height, then
    // the turn rotates the level part about the axis. With a tip of 0 the ring lies flat at height
    // 1.05.
    const auto lean = static_cast<float>(rsf * cos_tip);
    return {r * cf * cos_turn - lean * sin_turn, static_cast<float>(1.05 - rsf * sin_tip),
            r * cf * sin_turn + lean * cos_turn};
  }
};

}  // namespace

// A density of 1 asks for 8 blades and 0.5 for 6; 5 and 12 are the bounds given to count_between.
std::int32_t blade_count(float density) { return count_between((density * 0.5f + 0.5f) * 8.0f, 5, 12); }

// One blade per cycle strikes, in order round the ring. The others keep h at 0 and merely bob. At
// t = 3.5 with 8 blades, t / 1.4 is 2.5, so blade 2 is halfway through its cycle and fully down,
// with h at 1.
std::array<float, 3> blade_pos(std::int32_t i, std::int32_t n, float t, float size) {
  const float e = std::fmod(t, kCycle) / kCycle;
  const std::int32_t g = n > 0 ? wrap(j::to_int(t / kCycle), n) : 0;
  float h = 0.0f;
  if (i == g) {
    if (e < kStrikeAt) {
      const float s = smooth(unit(e / kStrikeAt));
      // Squaring makes the fall start slowly and end fast: halfway to the strike h is only 0.25.
      h = s * s;
    } else if (e < 0.55f) {
      h = 1.0f;
    } else {
      h = 1.0f - smooth(unit((e - 0.55f) / 0.45f));
    }
  }
  const float a = t * 0.5f + static_cast<float>(i) * kTwoPi / static_cast<float>(n);
  const float r = (h * 0.12f + 1.0f) * (size * 0.85f);
  // A struck blade is 0.92 lower, at about 0.33, and 12% further out than a hovering one.
  return {j::cos(a) * r, h * -0.92f + j::sin(t * 1.6f + static_cast<float>(i)) * 0.06f + 1.25f, j::sin(a) * r};
}

void tick_blades(Aura& aura, float size, float density) {
  const float t = aura.time;
  const float e = std::fmod(t, kCycle) / kCycle;
  const std::int32_t c = j::to_int(t / kCycle);
  // Waits for the strike, then acts once per cycle. The mark is the running cycle number and not
  // the blade's index, so the same blade counts again a round later.
  if (e < kStrikeAt || c == aura.mark_b) return;
  aura.mark_b = c;
  const std::int32_t n = blade_count(density);
  // The place is taken at the time of this tick, not at the exact strike. The blade stays down
  // until 0.55 of the cycle, or 0.77 s, so a tick that comes a little late still finds it there.
  const std::array<float, 3> at = blade_pos(wrap(c, n), n, t, size);
  const auto px = static_cast<double>(at[0]);
  const auto pz = static_cast<double>(at[2]);
  new_particle(aura, kImpact, px, static_cast<double>(0.04f), pz, 0.55f, size * 0.1f);
  EffectRandom& r = aura.rng;
  const std::int32_t m = round_to_int(density * 10.0f);
  for (std::int32_t k = 0; k < m; ++k) {
    const float life = r.next_float() * 0.29999998f + 0.4f;
    const float s = (r.next_float() * 0.02f + 0.04f) * size;
    const ParticleRef p = new_particle(aura, kSpark, px, static_cast<double>(0.06f), pz, life, s);
    // Drawn after new_particle, which has taken the phase from the same random source; moving
    // these lines up would change the sequence for a given seed.
    const float a = r.next_float() * kTwoPi;
    p->vx = j::cos(a) * (r.next_float() * 0.79999995f + 0.6f);
    p->vy = r.next_float() * 1.2f + 1.0f;
    p->vz = j::sin(a) * (r.next_float() * 0.79999995f + 0.6f);
  }
}

void tick_chrono(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  // About ten particles a second at density 1, with the fraction carried over between ticks in
  // slot 0.
  const std::int32_t n = emit_count(aura, 0, dt, 10.0f * density);
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float d = r.next_float() * 0.7f + 0.3f;
    const float life = r.next_float() * 0.8000001f + 1.6f;
    const float s = r.next_float() * 0.020000001f + 0.025f;
    // The variant is also the picture that draw_chrono_particle shows, so both values have to be
    // valid glow pictures.
    const std::int32_t variant = r.next_boolean() ? kSpark : 0;
    const ParticleRef p =
        new_particle(aura, variant, static_cast<double>(j::cos(a) * d * size), static_cast<double>(0.1f),
                     static_cast<double>(j::sin(a) * d * size), life, s * size);
    p->vy = r.next_float() * 0.3f + 0.3f;
  }
}

void draw_blades(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  const std::int32_t n = blade_count(look.density);
  const float e = std::fmod(t, kCycle) / kCycle;
  // 1 at the strike and about 0.17 when the blade starts to rise. Without the test for the time
  // before it, the exponential would exceed 1, up to about 23 at the start of a cycle.
  const float flash = e < kStrikeAt ? 0.0f : j::exp((e - kStrikeAt) * -9.0f);
  auto pc = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  const std::uint32_t c = pc(0.6f, 0.0f);
  const float r = 0.95f * size;
  const float w = 0.025f * size;
  const float alpha = flash * 0.5f + 0.35f;
  // Two squares turning in opposite directions, the second an eighth of a turn ahead at time 0.
  for (const float base : {t * 0.2f, t * -0.2f + 0.7853982f}) {
    auto corner = [&](float a) { return std::array<float, 3>{j::cos(a) * r, 0.04f, j::sin(a) * r}; };
    for (std::int32_t k = 0; k < 4; ++k) {
      const auto from = corner(base + static_cast<float>(k) * kQuarterTurn);
      // The closing corner is a quarter turn past the last, not at a full turn.
      const auto to = corner(k < 3 ? base + static_cast<float>(k + 1) * kQuarterTurn
                                   : base + static_cast<float>(k) * kQuarterTurn + kQuarterTurn);
      sink.push_line(c, from[0], from[1], from[2], to[0], to[1], to[2], w, alpha);
    }
  }
  sink.push_glow(c, kFlatRing, 0.0f, 0.045f, 0.0f, r / 0.74f, flash * 0.4f + 0.3f);
  sink.push_glow(c, kFlatRing, 0.0f, 0.045f, 0.0f, 0.6f * size / 0.74f, flash * 0.3f + 0.2f);
  sink.push_glow(pc(1.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.3f * size, flash * 0.25f + 0.1f);
  // Pairs of time lag and opacity, the oldest and faintest first. The trail needs no stored
  // history, since blade_pos can be asked for an earlier time.
  constexpr float kTrail[3][2] = {{0.105f, 0.055f}, {0.07f, 0.11f}, {0.035f, 0.165f}};
  for (std::int32_t i = 0; i < n; ++i) {
    const auto fi = static_cast<float>(i);
    // The tint comes from fixed_value, so each blade keeps its mix from frame to frame and drawing
    // uses up no random numbers.
    const std::uint32_t b = pc(fixed_value(i, 19) * 0.6f, fi / static_cast<float>(n));
    const float tilt = j::sin(t * 1.3f + fi * 1.7f) * 0.08f + 3.1415927f;
    for (const auto& [lag, a] : kTrail) {
      const auto at = blade_pos(i, n, t - lag, size);
      sink.push_sprite(b, kBlade, at[0], at[1], at[2], 0.33f * size, a, tilt);
    }
    const auto at = blade_pos(i, n, t, size);
    sink.push_glow(b, kGlowRound, at[0], at[1], at[2], 0.3f * size, 0.18f);
    sink.push_sprite(lift_color(b, 0.25f), kBlade, at[0], at[1], at[2], 0.33f * size, 0.95f, tilt);
  }
}

void draw_chrono(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  auto pc = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(pc(1.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.3f * size, 0.15f);
  sink.push_sprite(pc(0.0f, 0.0f), kDial, 0.0f, 0.04f, 0.0f, 1.05f * size, 0.85f, t * -0.05f);
  // The long hand turns twelve times as fast as the short one below, 0.9 against 0.075 radians a
  // second.
  const float minute = t * 0.9f;
  const float mx = j::cos(minute) * 0.82f * size, mz = j::sin(minute) * 0.82f * size;
  sink.push_line(pc(1.0f, 0.0f), 0.0f, 0.05f, 0.0f, mx, 0.05f, mz, 0.03f * size, 0.9f);
  sink.push_glow(lift_color(pc(1.0f, 0.0f), 0.5f), kSpark, mx, 0.05f, mz, 0.06f * size, 1.0f);
  const float hour = t * 0.075f;
  sink.push_line(pc(0.0f, 0.0f), 0.0f, 0.05f, 0.0f, j::cos(hour) * 0.55f * size, 0.05f,
                 j::sin(hour) * 0.55f * size, 0.045f * size, 0.9f);
  for (std::int32_t q = 0; q < 2; ++q) {
    const auto fq = static_cast<float>(q);
    const std::uint32_t color = pc(fq, fq * 0.5f);
    // The rings lean to opposite sides and turn in opposite directions, so they cross each other.
    const double tip = static_cast<double>(q == 0 ? 1.15f : -1.15f);
    const float turn = q == 0 ? t * 0.6f : -(t * 0.9f) + 1.3f;
    const Ring ring{1.08f * size, std::cos(tip), std::sin(tip), j::cos(turn), j::sin(turn)};
    for (std::int32_t k = 1; k <= 40; ++k) {
      const auto from = ring.at(static_cast<float>(k - 1) * kTwoPi / 40.0f);
      // The last step ends at a full turn, which closes the ring at its starting point.
      const auto to = ring.at(static_cast<float>(k) * kTwoPi / 40.0f);
      sink.push_line(color, from[0], from[1], from[2], to[0], to[1], to[2], 0.02f * size, 0.7f);
    }
    const std::uint32_t bead = lift_color(color, 0.4f);
    for (std::int32_t k = 0; k < 12; ++k) {
      const float along = static_cast<float>(k) * kTwoPi / 12.0f;
      // The beads run along the ring in opposite directions on the two rings, and every third of
      // the twelve is larger.
      const auto at = ring.at(q == 0 ? along + 1.2f * t : along - 1.2f * t);
      sink.push_glow(bead, kSpark, at[0], at[1], at[2], (k % 3 == 0 ? 0.06f : 0.035f) * size, 0.9f);
    }
  }
  // Each row holds height, width, colour mix and direction of spin.
  constexpr float kGears[3][4] = {{1.55f, 0.16f, 0.0f, 1.0f}, {1.67f, 0.12f, 0.3f, -1.0f}, {1.79f, 0.2f, 0.6f, 1.0f}};
  constexpr float kGearTurns[3] = {0.0f, 2.0943952f, 4.1887903f};
  for (std::int32_t g = 0; g < 3; ++g) {
    const auto& [height, width, mix, sign] = kGears[g];
    const auto fg = static_cast<float>(g);
    const float a = t * 0.15f + kGearTurns[g];
    const float gx = j::cos(a) * 0.7f * size;
    const float gy = j::sin(t + fg) * 0.04f + height;
    const float gz = j::sin(a) * 0.7f * size;
    const float w = width * size;
    const float hue = fg / 3.0f;
    sink.push_glow(pc(0.5f, hue), kGlowRound, gx, gy, gz, 1.6f * w, 0.12f);
    // Dividing by the width gives all three gears the same speed at the rim: at size 1 the gear of
    // 0.16 turns at 1.125 radians a second and that of 0.12 at 1.5. The middle one turns the other
    // way.
    sink.push_sprite(pc(mix, hue), kGear, gx, gy, gz, w, 0.85f, sign * t * 0.18f / w);
  }
}

void draw_blades_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  if (p.variant == kImpact) {
    // The ring's size comes from the particle's age rather than from p.size: it starts at 0.1 and
    // reaches 1.42 at the end of its 0.55 s, both times the look's size.
    at.glow(lift_color(at.pc(0.5f, 0.0f), 0.3f), kFlatRing, at.look_size * (p.age * 2.4f + 0.1f) / 0.74f,
            fade_power(at.t, 1.4f) * 0.9f);
    return;
  }
  // The random phase serves as both mix and hue, so the sparks of one strike differ in colour.
  at.glow(at.pc(p.phase, p.phase), kSpark, p.size, 1.0f - at.t);
}

void draw_chrono_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  at.glow(at.pc(p.phase, p.phase), static_cast<std::uint32_t>(p.variant), p.size, at.fade(3.0f, 1.5f) * at.tw(9.0f));
}

}  // namespace dori_ui::effects::aura
