/*
 * Spawns the petals and motes of two auras and draws the shapes around them. The ticks change the
 * aura through its generator and the particles they add; the draws read it and build blossoms,
 * wind streams, wisps and flames from aura.time. Because wisp_point depends on nothing but its
 * arguments, draw_soul can ask it for past moments and needs no stored trail.
 */
#include "effects/aura/kinds/sakura_soul.hpp"

#include <cmath>
#include <numbers>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr std::uint32_t kPetal = 0x108;        // sprite 8, flat on the ground
constexpr std::uint32_t kBlossomHeart = 0x10b;  // sprite 11, flat
constexpr std::uint32_t kWisp = 6;
constexpr std::uint32_t kFlame = 0x20a;

}  // namespace

// Density 1 gives 4 wisps and 1.25 gives 4.5, rounded up to 5. Below 0.5 the floor of 3 holds, and
// from 2 upwards the limit of 6.
std::int32_t soul_wisps(float density) {
  const std::int32_t m = j::to_int(std::floor(static_cast<double>((density * 0.5f + 0.5f) * 4.0f) + 0.5));
  return m < 3 ? 3 : (m > 6 ? 6 : m);
}

// Neighbouring wisps circle in opposite directions, and each is 0.15 faster than the one before,
// so they keep crossing. The height stays between 0.3 and 1.6 whatever the size, while the radius
// swings from 0.6 to 0.9 of size. m divides the circle and must not be 0.
std::array<float, 3> wisp_point(std::int32_t w, std::int32_t m, float size, float t) {
  const auto fw = static_cast<float>(w);
  const float speed = fw * 0.15f + 0.9f;
  const float direction = w % 2 == 0 ? 1.0f : -1.0f;
  const float start = fw * kTwoPi / static_cast<float>(m);
  const float y = j::sin(t * 0.8f + fw * 1.9f) * 0.55f + 0.95f + j::sin(t * 2.6f + fw) * 0.1f;
  const float r = (j::sin(t * 1.3f + fw * 2.0f) * 0.15f + 0.75f) * size;
  const float angle = t * speed * direction + start;
  return {j::cos(angle) * r, y, j::sin(angle) * r};
}

void tick_sakura(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, 24.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    const ParticleRef p = emit_round(aura, 8, size, {0.5f, 0.45f}, {0.5f, 0.0f}, {1.2f, 3.2f}, {0.030000001f, 0.055f});
    p->vy = r.next_float() * 0.24999997f + 0.4f;
    p->rot = r.next_float() * kTwoPi;
    const float m = r.next_float() * 3.0f + 2.0f;  // never slower than 2 either way
    p->spin = r.next_boolean() ? m : -m;
  }
}

void tick_soul(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, 14.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    // The place is drawn from the generator before life, size and speed; keep this order, as each
    // draw moves the shared sequence on.
    const RoundPlace at = draw_round_place(r, 0.14999998f, 0.55f, size);
    const float life = r.next_float() * 0.5999999f + 1.2f;
    const float s = (r.next_float() * 0.02f + 0.035f) * size;
    const ParticleRef p = new_particle_round(aura, 0, at, 0.1f, life, s);
    p->vy = r.next_float() * 0.39999998f + 0.6f;
  }
}

void draw_sakura(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(0.9f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.2f * size, 0.16f);

  // Nine blossoms at the ends of turning spokes, their petals breathing.
  for (std::int32_t i = 0; i < 9; ++i) {
    const auto fi = static_cast<float>(i);
    const float angle = time * 0.25f + fi * kTwoPi / 9.0f;
    const float cx = j::cos(angle) * 0.8f * size;
    const float cz = j::sin(angle) * 0.8f * size;
    const float rr = (j::sin(time * 1.4f + fi * 1.9f) * 0.15f + 0.85f) * 0.045f * size;
    // Gives mixes of 0.25, 0.5 and 0.75 in turn, so neighbouring blossoms differ in colour.
    const std::uint32_t color = col(static_cast<float>(i % 3) * 0.5f * 0.5f + 0.25f, fi / 9.0f);
    // Adds up to 0.725 radians per unit of time, so a blossom turns on itself almost three times
    // as fast as the 0.25 of its spoke.
    const float base = angle * 1.7f + time * 0.3f;
    for (std::int32_t k = 0; k < 5; ++k) {
      // The petals stand a fifth of a turn apart, and the sprite's turn below follows b so that
      // each one points away from the heart.
      const float b = base + static_cast<float>(k) * 1.2566371f;
      sink.push_sprite(color, kPetal, cx + j::cos(b) * rr, 0.05f, cz + j::sin(b) * rr, 0.05f * size, 0.75f,
                       -kQuarterTurn - b);
    }
    sink.push_glow(0xFFF4C2, kBlossomHeart, cx, 0.06f, cz, 0.03f * size, 0.9f);
  }

  // Three wind streams, each climbing once every 2.22 s, faint at both ends.
  for (std::int32_t s = 0; s < 3; ++s) {
    const auto fs = static_cast<float>(s);
    const float ph = std::fmod(time * 0.45f + fs / 3.0f, 1.0f);
    const float a0 = fs * kTwoPi / 3.0f + time * 1.4f;
    const float r = (ph * 0.25f + 0.75f) * size;
    const float h0 = ph * 2.0999999f + 0.1f;
    // Zero at both ends of the climb and 0.3 half way. This hides the jump when ph wraps and the
    // stream goes from the top back to the ground.
    const auto strength = static_cast<float>(std::sin(static_cast<double>(ph) * std::numbers::pi) * 0.3);
    const std::uint32_t color = col(0.0f, fs / 3.0f);
    auto point = [&](std::int32_t k) {
      const float a = a0 + static_cast<float>(k) * 0.12f;
      return std::array<float, 3>{j::cos(a) * r, h0 + static_cast<float>(k) * 0.025f, j::sin(a) * r};
    };
    // Twelve pieces span 1.44 radians and climb 0.3. The sine also fades the stream along its
    // length: about 0.26 of its strength at the first piece, full at the sixth and nothing at the
    // last.
    for (std::int32_t k = 1; k <= 12; ++k) {
      const auto p = point(k - 1);
      const auto q = point(k);
      const auto alpha = static_cast<float>(std::sin(static_cast<double>(k) * std::numbers::pi / 12.0)) * strength;
      sink.push_line(color, p[0], p[1], p[2], q[0], q[1], q[2], 0.025f * size, alpha);
    }
  }
}

void draw_soul(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  // The count also sets the spacing of the wisps, so head and tail must both pass this same m to
  // wisp_point.
  const std::int32_t m = soul_wisps(look.density);
  const auto fm = static_cast<float>(m);
  for (std::int32_t w = 0; w < m; ++w) {
    const float hue = static_cast<float>(w) / fm;
    // The tail: where the head was during the last 0.54 s, the oldest first.
    for (std::int32_t k = 12; k >= 1; --k) {
      const auto fk = static_cast<float>(k);
      // Older points lie higher, larger and fainter: from k = 1 to k = 12 the size goes from 0.092
      // to 0.224 and the strength from 0.28 to 0.02. In the first moments the time is negative,
      // which the sines accept.
      const auto p = wisp_point(w, m, size, time + fk * -0.045f);
      sink.push_sprite(col(fk * 0.7f / 12.0f + 0.3f, hue), kWisp, p[0], p[1] + fk * 0.012f, p[2],
                       (fk * 0.012f + 0.08f) * size, (1.0f - fk / 13.0f) * 0.3f, fk * 0.5f + time);
    }
    const auto p = wisp_point(w, m, size, time);
    // A quick flutter between 0.8 and 1, out of step from wisp to wisp. It scales just the flame,
    // while halo and core stay steady.
    const float pulse = j::sin(time * 19.0f + static_cast<float>(w) * 5.0f) * 0.1f + 0.9f;
    const std::uint32_t head = col(0.25f, hue);
    sink.push_glow(col(0.7f, hue), kGlowRound, p[0], p[1], p[2], 0.3f * size, 0.3f);
    sink.push_glow(head, kFlame, p[0], p[1] + 0.05f * size, p[2], pulse * 0.17f * size, 0.95f);
    sink.push_glow(lift_color(head, 0.7f), kGlowRound, p[0], p[1], p[2], 0.06f * size, 0.9f);
  }
  sink.push_glow(col(1.0f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.25f * size, j::sin(time * 1.7f) * 0.05f + 0.2f);

  // Eighteen candle flames flickering on a circle.
  for (std::int32_t k = 0; k < 18; ++k) {
    const auto fk = static_cast<float>(k);
    // Five speeds from 9 to 13 and an offset per flame keep the circle from flickering as one.
    const float flicker = j::sin(time * (9.0f + static_cast<float>(k % 5)) + fk * 3.0f) * 0.5f + 0.5f;
    // h is the flame's size and also sets its height, so a flame that grows moves up and its foot
    // stays near the ground.
    const float h = (flicker * 0.04f + 0.07f) * size;
    const float angle = time * 0.2f + fk * kTwoPi / 18.0f;
    sink.push_glow(col(static_cast<float>(k % 3) * 0.5f * 0.6f + 0.15f, fk / 18.0f), kFlame,
                   j::cos(angle) * 0.62f * size, h * 0.8f, j::sin(angle) * 0.62f * size, h, 0.75f);
  }
}

}  // namespace dori_ui::effects::aura
