/*
 * A tick adds new particles to the aura from its random generator, and a draw pushes shapes to the
 * sink and leaves the aura unchanged. The ribbons are not stored: tick_ribbon places its sparkles
 * and draw_ribbon builds its bands from the same formula of time and index. Both must work from
 * the same density and size, or the sparkles would start off the bands. The firework draw gives
 * just a ground glow, since its rockets are particles.
 */
#include "effects/aura/kinds/firework_ribbon.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kBandCell = 30;
constexpr std::int32_t kSamples = 40;

using Vec = std::array<float, 3>;

}  // namespace

// Density 0.25 gives 1.5, raised to 2, and 2.5 gives 6, cut to 5. The lower bound also keeps the
// divisions by the ribbon count away from zero.
std::int32_t ribbons(float density) { return count_between((density - 1.0f) * 2.0f + 3.0f, 2, 5); }

std::array<float, 3> ribbon_point(const Aura& aura, std::int32_t i, std::int32_t n, float u, float radius) {
  const float t = aura.time;
  const auto fi = static_cast<float>(i);
  // Height runs from about 0.12 to 2.07 with a ripple of 0.1 either way. The radius plays no part
  // in it, so a larger look is wider but no taller.
  const float y = 1.95f * u + 0.12f + j::sin(static_cast<float>(2 * i) + (-1.8f * t + 4.0f * u)) * 0.1f;
  const float r = radius * (j::sin(-2.4f * t + 6.5f * u + fi) * 0.16f + 0.62f);
  const float a = u * 5.5f + (fi * kTwoPi / static_cast<float>(n) + t);
  return {j::cos(a) * r, y, j::sin(a) * r};
}

void tick_firework(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, density * 1.1f);
  for (std::int32_t k = 0; k < n; ++k) {
    // The draws go into named locals because C++ leaves the evaluation order of function arguments
    // open; this way the generator is read in a fixed order.
    const float a = r.next_float() * kTwoPi;
    const float distance = (r.next_float() * 0.34999996f + 0.55f) * size;
    const float life = r.next_float() * 0.06999999f + 0.55f;
    const ParticleRef p = new_particle(aura, kRocket, static_cast<double>(j::cos(a) * distance),
                                       static_cast<double>(0.1f), static_cast<double>(j::sin(a) * distance), life,
                                       0.07f * size);
    // Up at 4.2 to 4.6 a second, leaning a little inward.
    p->vx = -j::cos(a) * (r.next_float() * 0.20000002f + 0.1f);
    // Over a life of 0.55 to 0.62 s, an unslowed rocket climbs 2.31 to 2.85 from its start at 0.1.
    p->vy = r.next_float() * 0.4000001f + 4.2f;
    p->vz = -j::sin(a) * (r.next_float() * 0.20000002f + 0.1f);
  }
}

void draw_firework(const Aura& aura, const Settings& look, DrawSink& sink) {
  sink.push_glow(particle_color(aura, look.color, 0.5f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.1f * look.size, 0.1f);
}

void tick_ribbon(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t count = ribbons(density);
  const std::int32_t n = emit_count(aura, 0, dt, density * 14.0f);
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t i = r.next_int(count);
    // Never at the very ends of a ribbon.
    const float u = r.next_float() * 0.79999995f + 0.1f;
    const Vec at = ribbon_point(aura, i, count, u, size);
    const float life = r.next_float() * 0.6f + 1.0f;
    const float s = (r.next_float() * 0.020000001f + 0.03f) * size;
    const std::int32_t variant = r.next_int(3) == 0 ? 11 : 0;
    const ParticleRef p = new_particle(aura, variant, static_cast<double>(at[0]), static_cast<double>(at[1]),
                                       static_cast<double>(at[2]), life, s);
    p->vx = r.next_float() * 0.12f - 0.06f;
    p->vy = r.next_float() * 0.18f - 0.08f;
    p->vz = r.next_float() * 0.12f - 0.06f;
    p->rot = u;
  }
}

void draw_ribbon(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float t = aura.time;
  const std::int32_t n = ribbons(look.density);
  const float half = 0.075f * size;
  const j::FloatArray& corners = quad_corners();
  for (std::int32_t i = 0; i < n; ++i) {
    const float fi = static_cast<float>(i) / static_cast<float>(n);
    // Fresh for each ribbon and read only from the second sample on, so no quad joins two ribbons.
    Vec prev_low{}, prev_high{};
    for (std::int32_t k = 0; k <= kSamples; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(kSamples);
      const Vec p = ribbon_point(aura, i, n, u, size);
      // Twisted about the centre line; no width at either end.
      const float twist = u * 6.0f - 2.0f * t + static_cast<float>(i);
      // Pi must be the double here: at u = 1 its sine is a tiny positive number, while the float
      // pi lies just above the true value and would give a negative sine, whose power 0.6 is NaN.
      // The low power widens the band fast, to about half its full width by u = 0.1.
      const float w =
          static_cast<float>(std::pow(std::sin(static_cast<double>(u) * std::numbers::pi), 0.6)) * half;
      const float l = j::max(0.00001f, j::sqrt(p[0] * p[0] + p[2] * p[2]));
      // Twist 0 stands the band upright and a quarter turn lays it flat, pointing outward; its
      // half width stays w throughout.
      const Vec off = {p[0] / l * j::sin(twist) * w, j::cos(twist) * w, p[2] / l * j::sin(twist) * w};
      const Vec low = {p[0] - off[0], p[1] - off[1], p[2] - off[2]};
      const Vec high = {p[0] + off[0], p[1] + off[1], p[2] + off[2]};
      if (k >= 1) {
        const float shade = j::sin(u * 14.0f - 5.0f * t) * 0.25f + 0.75f;
        // The corners go round the edge of the quad; swapping two neighbours would make it cross
        // itself.
        const Vec* quad[4] = {&prev_low, &low, &high, &prev_high};
        for (int c = 0; c < 4; ++c) {
          for (int a = 0; a < 3; ++a) corners[c * 3 + a] = (*quad[c])[static_cast<std::size_t>(a)];
        }
        sink.push_quad(corners, kBandCell, particle_color(aura, look.color, u, fi), shade * 0.85f);
      }
      if (k % 4 == 2) {
        sink.push_glow(particle_color(aura, look.color, u, fi), kGlowRound, p[0], p[1], p[2], 0.12f * size, 0.12f);
      }
      prev_low = low;
      prev_high = high;
    }
  }
}

}  // namespace dori_ui::effects::aura
