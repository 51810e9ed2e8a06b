// Frostbite (ice spikes, a crystal, a shatter), Tornado (a whirling funnel
// lifting debris) and R.I.P. (a gravestone among candles and flowers):
// their ticks and draws.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// The five petal angle offsets of a flower, 2 pi / 5 apart.
constexpr float kPetalTurns[5] = {0.0f, 1.2566371f, 2.5132742f, 3.7699113f, 5.0265484f};
constexpr float kHalfPi = 1.5707964f;

// One candle: the wax stick, the flame and its glow.
void grave_candle(DrawList& list, float x, float z, float c, float flicker) {
  list.push_line(0xEDE4D0, x, 0.0f, z, x, 0.18f, z, 0.07f, 0.9f * c);
  list.push_sprite(0xFFD27A, 522, x, 0.25f, z, 0.07f * flicker, c, 0.0f);
  list.push_glow(0xFFB347, 0, x, 0.25f, z, 0.3f, 0.35f * c * flicker);
}

}  // namespace

void tick_frostbite(KillFx& fx) {
  const float t = fx.time;
  if (crossed(fx, 1.3f)) {
    for (int i = 0; i < 34; ++i) {
      const float phi = kTwoPi * r(fx);
      const float rho = 0.1f + 1.1f * r(fx);
      const float y = 0.1f + 1.6999999f * r(fx);
      const float life = 1.2f + 0.5999999f * r(fx);
      const float size = 0.06f + 0.08f * r(fx);
      const ParticleRef p = spawn(fx, 1, rho * j::cos(phi), y, rho * j::sin(phi), life, size);
      const float s = 1.5f + 2.5f * r(fx);
      p->vx = j::cos(phi) * s;
      p->vz = j::sin(phi) * s;
      p->vy = 2.0f * r(fx) + 1.0f;
      p->gravity = 9.8f;
      p->bounce = true;
      p->drag = 0.5f;
      p->spin = 24.0f * r(fx) - 12.0f;
      p->rot = kTwoPi * r(fx);
    }
    for (int i = 0; i < 10; ++i) {
      const float phi = kTwoPi * r(fx);
      const float x = 0.8f * r(fx) - 0.4f;
      const float y = 0.2f + 1.4f * r(fx);
      const float z = 0.8f * r(fx) - 0.4f;
      const float life = 1.4f + 0.6f * r(fx);
      const float size = 0.4f + 0.29999998f * r(fx);
      const ParticleRef p = spawn(fx, 3, x, y, z, life, size);
      p->vx = j::cos(phi) * (0.4f + 0.6f * r(fx));
      p->vz = j::sin(phi) * (0.4f + 0.6f * r(fx));
      p->vy = 0.2f;
      p->drag = 1.5f;
      p->rot = kTwoPi * r(fx);
    }
    spray(fx, 30, 1.0f, 3.0f, 0.8f);
  }
  for (std::int32_t n = emitted(fx, 20.0f), i = 0; i < n; ++i) {
    if (!(t < 2.4f)) break;
    const float phi = kTwoPi * r(fx);
    const float rho = 1.4f * r(fx);
    const float y = 2.0f + 0.5999999f * r(fx);
    const float life = 1.8f + 0.79999995f * r(fx);
    const float size = 0.03f + 0.020000001f * r(fx);
    const ParticleRef p = spawn(fx, 9, rho * j::cos(phi), y, rho * j::sin(phi), life, size);
    p->vy = -(0.4f + 0.29999998f * r(fx));
  }
}

void draw_frostbite(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  const float g = t < 1.6f ? ease(clamp(t / 0.4f)) : clamp(1.0f - (t - 1.6f) / 0.8f);
  list.push_sprite(u32(mix_color(ca, cb, 0.3f)), 279, 0.0f, 0.035f, 0.0f, 1.9f * g, 0.85f * g, 1.3f);
  ground_glow(list, 2.2f * g, 0.35f * g, cb);
  if (t < 1.3f) {
    // The spikes replay their own generator, so every frame of a clock
    // shows the same ice.
    j::JavaRandom rnd(fx.seed);
    for (int i = 0; i < 14; ++i) {
      const float phi = kTwoPi * rnd.next_float();
      const float rho = 0.45f + 0.85f * rnd.next_float();
      const float d = 0.15f * rnd.next_float();
      const float k = 0.45f + 0.45f * rnd.next_float();
      const float s = clamp((t - d) / 0.18f);
      const float grow = s < 1.0f ? 1.15f * ease(s) : 1.0f + 0.15f * j::exp(-12.0f * (t - d - 0.18f));
      const float h = k * grow;
      if (!(h > 0.01f)) continue;
      const float w = clamp(rnd.next_float());
      const float tilt = 0.5f * (rnd.next_float() - 0.5f);
      list.push_sprite(u32(mix_color(ca, cb, w)), 521, rho * j::cos(phi), 0.95f * h, rho * j::sin(phi), h, 0.95f,
                       tilt);
    }
    const float a = clamp(5.0f * (t - 0.15f));
    if (a > 0.0f) {
      list.push_sprite(u32(mix_color(ca, cb, 0.4f)), 521, 0.0f, 1.0f, 0.0f, 1.3f * (0.8f + 0.2f * a), 0.5f * a, 0.0f);
      list.push_glow(u32(cb), 0, 0.0f, 1.0f, 0.0f, 1.6f, 0.2f * a);
    }
  }
  flash(fx, list, 1.3f, 0.3f, 2.4f, 1.0f, lighten(ca, 0.5f));
  shock_ring(fx, list, 1.3f, 0.5f, 0.3f, 3.0f, 0.9f, 0.05f, cb);
  shock_ring(fx, list, 1.3f, 0.45f, 0.2f, 2.2f, 0.7f, 1.0f, ca);
  frame_tail(fx, choice, list);
}

void tick_tornado(KillFx& fx) {
  if (!(fx.time < 2.0f)) return;
  for (std::int32_t n = emitted(fx, 45.0f), i = 0; i < n; ++i) {
    const float phi = kTwoPi * r(fx);
    const float rho = 0.3f + 0.8f * r(fx);
    const float life = 1.3f + 0.70000005f * r(fx);
    const float size = 0.04f + 0.050000004f * r(fx);
    const ParticleRef p = spawn(fx, 13, rho * j::cos(phi), 0.05f, rho * j::sin(phi), life, size);
    p->vy = r(fx) + 1.2f;
    p->rot = kTwoPi * r(fx);
    p->spin = 16.0f * r(fx) - 8.0f;
  }
  if (!every(fx, 14.0f)) return;
  const float phi = rand_range(fx, 0.0f, kTwoPi);
  const float life = rand_range(fx, 1.0f, 1.5f);
  const float size = rand_range(fx, 0.35f, 0.55f);
  const ParticleRef p = spawn(fx, 15, 0.6f * j::cos(phi), 0.1f, 0.6f * j::sin(phi), life, size);
  p->vx = 0.8f * j::cos(phi);
  p->vz = 0.8f * j::sin(phi);
  p->drag = 1.2f;
  p->rot = rand_range(fx, 0.0f, kTwoPi);
}

void draw_tornado(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float grow = ease(clamp(t / 0.35f));
  const float wide = t > 1.9f ? 1.0f + 3.0f * (t - 1.9f) : 1.0f;
  const float fade = t > 1.9f ? clamp(1.0f - (t - 1.9f) / 0.7f) : 1.0f;
  const float a1 = 0.55f * fade;
  const float alphas[4] = {a1, 0.75f * a1, 0.5f * a1, 0.25f * a1};
  const float widths[4] = {0.14f, 0.11f, 0.08f, 0.05f};
  const float rises[5] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f};
  for (std::int32_t i = 0; i < 11; ++i) {
    const auto fi = static_cast<float>(i);
    const float y = 0.3f * fi * grow;
    const float radius = (0.22f + 0.13f * fi) * grow * wide;
    const float wx = 0.15f * j::sin(0.5f * fi + 3.0f * t);
    const float wz = 0.15f * j::cos(2.6f * t + 0.4f * fi);
    const float theta0 = 1.3f * fi + (9.0f - 0.4f * fi) * t;
    const auto c = u32(effect_color(fx, choice, fi / 10.0f, fi));
    for (int k = 0; k < 3; ++k) {
      const float theta = kTwoPi * static_cast<float>(k) / 3.0f + theta0;
      // The arm's joints; the last piece starts from its own offset.
      const float from[4] = {theta, theta + 0.28f, theta + 0.56f, theta + 0.84000003f};
      const float to[4] = {theta + 0.28f, theta + 0.56f, theta + 0.84f, theta + 0.84000003f + 0.28f};
      for (int s = 0; s < 4; ++s) {
        list.push_line(c, radius * j::cos(from[s]) + wx, y + rises[s], radius * j::sin(from[s]) + wz,
                       radius * j::cos(to[s]) + wx, y + rises[s + 1], radius * j::sin(to[s]) + wz, widths[s],
                       alphas[s]);
      }
    }
    if (i % 3 == 0) list.push_sprite(c, 6, wx, y, wz, 1.3f * radius, 0.1f * fade, 0.3f * theta0);
  }
  ground_glow(list, 1.8f * grow * wide, 0.3f * fade, colour_at(fx, choice, 0.8f));
  shock_ring(fx, list, 0.0f, 0.6f, 0.2f, 2.4f, 0.8f, 0.05f, colour_at(fx, choice, 0.3f));
  frame_tail(fx, choice, list);
}

void tick_grave(KillFx& fx) {
  if (crossed(fx, 0.0f)) {
    for (int i = 0; i < 30; ++i) {
      const float phi = kTwoPi * r(fx);
      const float x = 0.6f * r(fx) - 0.3f;
      const float z = 0.6f * r(fx) - 0.3f;
      const float life = 0.8f + 0.49999994f * r(fx);
      const float size = 0.04f + 0.04f * r(fx);
      const ParticleRef p = spawn(fx, 14, x, 0.05f, z, life, size);
      const float s = 0.5f + 1.3f * r(fx);
      p->vx = j::cos(phi) * s;
      p->vz = j::sin(phi) * s;
      p->vy = 2.0f * r(fx) + 1.5f;
      p->gravity = 9.8f;
      p->bounce = true;
    }
  }
  if (!(fx.time < 2.2f) || !every(fx, 8.0f)) return;
  const float phi = rand_range(fx, 0.0f, kTwoPi);
  const float rho = rand_range(fx, 0.3f, 1.2f);
  const float life = rand_range(fx, 1.6f, 2.2f);
  const float size = rand_range(fx, 0.4f, 0.7f);
  const ParticleRef p = spawn(fx, 15, rho * j::cos(phi), 0.1f, rho * j::sin(phi), life, size);
  p->vx = rand_range(fx, -0.2f, 0.2f);
  p->vz = rand_range(fx, -0.2f, 0.2f);
  p->rot = rand_range(fx, 0.0f, kTwoPi);
}

void draw_grave(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float fx_ = fx.face_x, fz = fx.face_z;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  float g = clamp(6.0f * t);
  if (t > 2.1f) g *= clamp(1.0f - 2.0f * (t - 2.1f));
  list.push_sprite(0x2A2018, 279, 0.0f, 0.035f, 0.0f, 1.3f, 0.85f * g, 0.9f);
  ground_glow(list, 1.6f, 0.25f * g, cb);
  const float rise = ease(clamp(2.0f * (t - 0.1f)));
  const float sink = t > 2.1f ? smooth(clamp(2.0f * (t - 2.1f))) : 0.0f;
  if (rise > 0.0f) {
    const float y = 1.225f * rise - 0.625f - 1.25f * sink;
    const float tilt =
        t > 0.55f ? 0.08f * j::exp(-5.0f * j::max(0.0f, t - 0.6f)) * j::sin(30.0f * t) : 0.0f;
    const float v = clamp((y + 0.625f) / 0.15f) * (1.0f - sink);
    push_quad(fx, list, 43, ca, false, 0.0f, y, 0.0f, 1.0f, 1.25f, tilt, 0.95f * v);
    push_quad(fx, list, 43, cb, false, 0.0f, y, 0.0f, 1.4f, 1.5f, tilt, 0.18f * v);
  }
  const float c = clamp(4.0f * (t - 0.55f)) * (1.0f - sink);
  if (c > 0.0f) {
    grave_candle(list, 0.15f * fx_ - 0.6f * fz, 0.15f * fz + 0.6f * fx_, c, 0.85f + 0.15f * j::sin(17.0f * t - 4.0f));
    grave_candle(list, 0.15f * fx_ + 0.6f * fz, 0.15f * fz - 0.6f * fx_, c, 0.85f + 0.15f * j::sin(17.0f * t + 4.0f));
    for (std::int32_t k = 0; k < 3; ++k) {
      const auto fk = static_cast<float>(k);
      const float d = 0.22f * (fk - 1.0f);
      const float x = d * fz + 0.4f * fx_;
      const float z = 0.4f * fz - d * fx_;
      const float b = clamp(5.0f * (t - 0.65f - 0.08f * fk)) * (1.0f - sink);
      for (const float turn : kPetalTurns) {
        const float psi = fk + turn;
        list.push_sprite(u32(cb), 264, x + 0.04f * j::cos(psi), 0.08f, z + 0.04f * j::sin(psi), 0.045f * b, 0.9f * b,
                         -kHalfPi - psi);
      }
      list.push_sprite(0xFFF4A0, 267, x, 0.09f, z, 0.025f * b, b, 0.0f);
    }
  }
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
