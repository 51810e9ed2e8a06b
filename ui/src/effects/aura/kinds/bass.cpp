/*
 * tick_bass changes the state and draw_bass only reads it. Per bar, band_a holds the height,
 * band_b the height of its cap and band_c the speed at which the cap falls; mark_a holds the last
 * beat acted on. Beat and pulse are both worked out from aura.time, which tick_bass reads but
 * doesn't advance, so bars, glow and rings keep together.
 */
#include "effects/aura/kinds/bass.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::int32_t kBeatRing = 1005;
constexpr std::int32_t kRisingRing = 1006;
constexpr std::int32_t kBurst = 11;
// The share of its height at which each third of a bar takes its colour.
constexpr float kThirds[3] = {0.16666667f, 0.5f, 0.8333333f};

// Where bar i wants to be at time t under the pulse: the beat, strongest
// at bars 0 and 31, plus a restless flicker of up to 0.22.
float bar_target(std::int32_t i, float t, float pulse) {
  const auto fi = static_cast<float>(i);
  // The cosine covers half a turn over the ring: w is 1 at bar 0, 0 at bar 16 and 0.99 at bar 31.
  // The pulse is therefore weighted 0.85 at bar 0 and 0.35 at bar 16. The 0.12 added below keeps a
  // bar from vanishing between beats.
  const float w = j::pow(std::abs(j::cos(fi * kTwoPi * 0.03125f * 0.5f)), 3.0f);
  return (w * 0.5f + 0.35f) * pulse * (j::sin(2.1f * t + 0.9f * fi) * 0.25f + 0.75f) + 0.12f +
         (j::sin(1.7f * fi + 7.3f * t) * 0.5f + 0.5f) * 0.22f * (j::sin(-0.6f * fi + 3.1f * t) * 0.5f + 0.5f);
}

void move_bars(Aura& aura, float dt) {
  const float pulse = bass_pulse(aura.time);
  for (std::size_t i = 0; i < kBands; ++i) {
    float h = bar_target(static_cast<std::int32_t>(i), aura.time, pulse);
    // Up at once, down at most 2.2 a second.
    if (!(aura.band_a[i] < h)) h = j::max(h, aura.band_a[i] - 2.2f * dt);
    aura.band_a[i] = h;
    // The bar has to be moved before this test. A bar that reaches its cap carries it and resets
    // its speed; otherwise the cap speeds up and stops at the bar. With steps of 0.1 it drops by
    // 0.025, then by 0.05.
    if (aura.band_a[i] >= aura.band_b[i]) {
      aura.band_b[i] = aura.band_a[i];
      aura.band_c[i] = 0.0f;
    } else {
      aura.band_c[i] += 2.5f * dt;
      aura.band_b[i] = j::max(aura.band_a[i], aura.band_b[i] - aura.band_c[i] * dt);
    }
  }
}

void burst(Aura& aura, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = bass_burst(density);
  for (std::int32_t k = 0; k < n; ++k) {
    const float a = r.next_float() * kTwoPi;
    const float y = r.next_float() * 0.39999998f + 0.3f;
    const float life = r.next_float() * 0.25f + 0.5f;
    const float s = (r.next_float() * 0.02f + 0.04f) * size;
    // Particles start on the circle of radius 0.8 on which the bars stand and fly outward along
    // the same angle. Their speed isn't scaled by the size.
    const ParticleRef p = new_particle(aura, kBurst, static_cast<double>(j::cos(a) * 0.8f * size),
                                       static_cast<double>(y), static_cast<double>(j::sin(a) * 0.8f * size), life, s);
    p->vx = j::cos(a) * (r.next_float() * 0.79999995f + 1.0f);
    p->vy = r.next_float() + 1.0f;
    p->vz = j::sin(a) * (r.next_float() * 0.79999995f + 1.0f);
  }
}

}  // namespace

std::int32_t bass_beat(float t) { return j::to_int(t / kBassBeat); }

// Halfway through a beat the pulse is already down to exp(-3.5), about 0.03.
float bass_pulse(float t) { return j::exp(std::fmod(t, kBassBeat) / -kBassBeat * 7.0f); }

std::int32_t bass_burst(float density) { return round_to_int(density * 12.0f); }

void tick_bass(Aura& aura, float dt, float size, float density) {
  move_bars(aura, dt);
  const std::int32_t beat = bass_beat(aura.time);
  // The bars move in every tick, the rest happens once per beat. A step that skips several beats
  // still sends a single ring.
  if (beat == aura.mark_a) return;
  // Kept because mark_a is overwritten before the test for a first beat below.
  const std::int32_t seen = aura.mark_a;
  aura.mark_a = beat;
  new_particle(aura, kBeatRing, 0.0, static_cast<double>(0.04f), 0.0, 0.65f, 0.3f * size);
  // The first beat an aura sees is only a small one.
  if ((beat & 3) != 0 || seen < 0) return;
  new_particle(aura, kRisingRing, 0.0, static_cast<double>(0.05f), 0.0, 0.6f, 0.58f * size)->vy = 2.3f;
  burst(aura, size, density);
}

void draw_bass(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(0.3f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.3f * size, bass_pulse(t) * 0.3f + 0.12f);
  const float ring = 0.8f * size;
  const float width = 0.09f * size;
  const float cap_width = 0.1f * size;
  for (std::size_t i = 0; i < kBands; ++i) {
    const auto fi = static_cast<float>(i);
    const float angle = 0.1f * t + fi * kTwoPi * 0.03125f;
    const float x = j::cos(angle) * ring;
    const float z = j::sin(angle) * ring;
    const float top = aura.band_a[i] * size + 0.05f;
    const float length = top - 0.03f;
    // The colour mix is at its full value from a height of about 0.77.
    const float m = j::min(1.0f, aura.band_a[i] * 1.3f);
    for (int k = 0; k < 3; ++k) {
      const auto fk = static_cast<float>(k);
      // Three pieces stacked without gaps: at height 1 and size 1 they run from 0.03 to 0.37, 0.71
      // and 1.05.
      sink.push_line(col(m * kThirds[k], fi / 32.0f), x, 0.03f + fk * length / 3.0f, z, x,
                     0.03f + (fk + 1.0f) * length / 3.0f, z, width, 0.85f);
    }
    // A cap resting on its bar still floats 0.04 above the bar's top.
    const float cap = aura.band_b[i] * size + 0.05f + 0.04f;
    sink.push_line(lift_color(col(1.0f, fi / 32.0f), 0.5f), x, cap, z, x, cap + 0.03f, z, cap_width, 0.95f);
  }
}

}  // namespace dori_ui::effects::aura
