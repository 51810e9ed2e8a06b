#pragma once
// The timing, curve and stock-element idioms the kinds' ticks and draws are
// written from. Single precision throughout unless a step says otherwise.

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill::idioms {

namespace j = java;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr std::int32_t kWhite = 0xFFFFFF;

// How many items a rate of k per second emits in this step.
inline std::int32_t emitted(const KillFx& fx, float k) { return j::to_int(k * fx.time) - j::to_int(k * fx.prev_time); }
// True in the step where the integer part of k t changes.
inline bool every(const KillFx& fx, float k) { return j::to_int(k * fx.time) != j::to_int(k * fx.prev_time); }

// At most 1, then 0 for anything not positive.
inline float clamp(float x) {
  float k = j::min(1.0f, x);
  if (k <= 0.0f) k = 0.0f;
  return k;
}
inline float ease(float e) {
  const float v = 1.0f - e;
  return 1.0f - v * v * v;
}
inline float smooth(float e) { return (3.0f - 2.0f * e) * (e * e); }
// 1 until s, then falling to 0 over d.
inline float fade_out(float x, float s, float d) { return x < s ? 1.0f : clamp(1.0f - (x - s) / d); }
// Rising over i, holding, falling over d from s.
inline float env(float x, float i, float s, float d) { return x < i ? x / i : fade_out(x, s, d); }

inline std::uint32_t u32(std::int32_t c) { return static_cast<std::uint32_t>(c); }
// The effect colour with mix m at position 0.
inline std::int32_t colour_at(const KillFx& fx, std::int32_t choice, float m) { return effect_color(fx, choice, m, 0.0f); }
// The colour of another kind's palette at mix m.
inline std::int32_t kind_colour(const KillFx& fx, std::int32_t kind, std::int32_t choice, float m) {
  return particle_color(palette(kind), choice, m, 0.0f, fx.time);
}
inline std::int32_t lighten(std::int32_t c, float w) { return mix_color(c, kWhite, w); }
// Each channel times f, rounded.
inline std::int32_t scale_color(std::int32_t c, float f) {
  auto one = [&](int shift) { return j::round_channel(static_cast<float>((c >> shift) & 255) * f); };
  return (one(16) << 16) | (one(8) << 8) | one(0);
}
// A blinking end: shown only on the odd 1/24 s steps of the time left.
inline bool blink_shown(float left) {
  const std::int32_t n = j::to_int(left * 24.0f);
  return n > 0 && n % 2 == 1;
}
// The next float of the effect's generator.
inline float r(KillFx& fx) { return fx.rng.next_float(); }

// A point at (0, y, 0) that grows from 0.6 s to s while it fades over d from t0.
inline void flash(const KillFx& fx, DrawList& list, float t0, float d, float s, float y, std::int32_t c) {
  if (!(fx.time >= t0)) return;
  const float a = j::min(1.0f, 1.0f - (fx.time - t0) / d);
  if (a > 0.0f) list.push_glow(u32(c), 0, 0.0f, y, 0.0f, ((1.0f - a) * 0.4f + 0.6f) * s, a);
}
inline void star_burst(const KillFx& fx, DrawList& list, float t0, float d, float base, float s, float rotation,
                       float y, std::int32_t c) {
  if (!(fx.time >= t0)) return;
  const float b = j::min(1.0f, 1.0f - (fx.time - t0) / d);
  if (b > 0.0f) list.push_sprite(u32(c), 22, 0.0f, y, 0.0f, (base - b) * s, b, rotation);
}
// A ring from size a to b over d from t0, its alpha A (1 - u)^1.3.
inline void shock_ring(const KillFx& fx, DrawList& list, float t0, float d, float a, float b, float alpha, float y,
                       std::int32_t c) {
  const float t = fx.time;
  if (!(t0 <= t && t <= t0 + d)) return;
  const float u = (t - t0) / d;
  const float e = clamp(u);
  list.push_sprite(u32(c), 261, 0.0f, y, 0.0f, (a + (b - a) * ease(e)) / 0.74f, alpha * j::pow(1.0f - u, 1.3f), 0.0f);
}
inline void ground_glow(DrawList& list, float size, float alpha, std::int32_t c, float y = 0.03f) {
  list.push_glow(u32(c), 2, 0.0f, y, 0.0f, size, alpha);
}

}  // namespace dori_ui::effects::kill::idioms
