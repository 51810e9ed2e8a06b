// Meteor: a burning rock streaks down and smashes a crater at 0.5 s.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// The table's direction constants of the five fireball puffs.
constexpr float kCk[5] = {0.921061f, -0.085735366f, -0.9740484f, -0.5162595f, 0.6549825f};
constexpr float kSk[5] = {0.38941833f, 0.9963179f, 0.22633985f, -0.8564322f, -0.755644f};

}  // namespace

j::FloatArray meteor_pos(float x) {
  const float s = j::min(2.0f * x, 1.0f);
  const float a = s == 0.0f ? 0.0f : j::pow(j::max(s, 0.0f), 1.4f);
  return j::FloatArray::of({5.0f * a - 5.0f, 10.0f - 9.8f * a, 2.5f * a - 2.5f});
}

void tick_meteor(KillFx& fx) {
  const float t = fx.time;
  if (t < 0.5f) {
    const j::FloatArray pos = meteor_pos(t);
    const float px = pos[0], py = pos[1], pz = pos[2];
    for (std::int32_t n = emitted(fx, 90.0f), i = 0; i < n; ++i) {
      const float dx = rand_range(fx, -0.15f, 0.15f);
      const float dy = rand_range(fx, -0.15f, 0.15f);
      const float dz = rand_range(fx, -0.15f, 0.15f);
      const float life = rand_range(fx, 0.4f, 0.9f);
      const float size = rand_range(fx, 0.08f, 0.16f);
      const ParticleRef p = spawn(fx, 4, px + dx, py + dy, pz + dz, life, size);
      p->vy = rand_range(fx, -0.3f, 0.3f);
      p->drag = 1.0f;
    }
    if (every(fx, 30.0f)) {
      const float life = rand_range(fx, 0.9f, 1.4f);
      const float size = rand_range(fx, 0.3f, 0.5f);
      const ParticleRef p = spawn(fx, 16, px, py, pz, life, size);
      p->vy = 0.2f;
      p->rot = rand_range(fx, 0.0f, kTwoPi);
    }
  }
  if (!crossed(fx, 0.5f)) return;
  for (int i = 0; i < 34; ++i) {
    const float a = r(fx) * kTwoPi;
    const float x = rand_range(fx, -0.3f, 0.3f);
    const float z = rand_range(fx, -0.3f, 0.3f);
    const float life = rand_range(fx, 1.4f, 2.1f);
    const float size = rand_range(fx, 0.06f, 0.13f);
    const ParticleRef p = spawn(fx, 12, x, 0.3f, z, life, size);
    const float v = rand_range(fx, 2.0f, 5.0f);
    p->vx = j::cos(a) * v;
    p->vz = j::sin(a) * v;
    p->vy = rand_range(fx, 2.5f, 6.0f);
    p->gravity = 11.0f;
    p->bounce = true;
    p->rot = r(fx) * kTwoPi;
  }
  spray(fx, 50, 0.3f, 6.0f, 1.2f);
  for (int i = 0; i < 18; ++i) {
    const float a = r(fx) * kTwoPi;
    const float x = rand_range(fx, -0.4f, 0.4f);
    const float y = rand_range(fx, 0.2f, 0.8f);
    const float z = rand_range(fx, -0.4f, 0.4f);
    const float life = rand_range(fx, 1.5f, 2.2f);
    const float size = rand_range(fx, 0.45f, 0.8f);
    const ParticleRef p = spawn(fx, 16, x, y, z, life, size);
    p->vx = j::cos(a) * rand_range(fx, 0.6f, 1.6f);
    p->vz = j::sin(a) * rand_range(fx, 0.6f, 1.6f);
    p->vy = rand_range(fx, 0.5f, 1.4f);
    p->drag = 1.6f;
    p->rot = r(fx) * kTwoPi;
  }
}

void draw_meteor(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = kind_colour(fx, 8, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  if (t < 0.5f) {
    const j::FloatArray p = meteor_pos(t);
    const j::FloatArray back = meteor_pos(j::max(t - 0.12f, 0.0f));
    const float d[3] = {p[0] - back[0], p[1] - back[1], p[2] - back[2]};
    const float len = j::max(0.0001f, j::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    const float n[3] = {d[0] / len, d[1] / len, d[2] / len};
    list.push_line(u32(cb), p[0], p[1], p[2], p[0] - 2.6f * n[0], p[1] - 2.6f * n[1], p[2] - 2.6f * n[2], 0.9f, 0.45f);
    list.push_line(u32(ca), p[0], p[1], p[2], p[0] - 1.4f * n[0], p[1] - 1.4f * n[1], p[2] - 1.4f * n[2], 0.4f, 0.8f);
    list.push_glow(u32(cb), 0, p[0], p[1], p[2], 1.1f, 0.55f);
    list.push_glow(u32(lighten(ca, 0.5f)), 0, p[0], p[1], p[2], 0.45f, 1.0f);
    list.push_sprite(0x2A1E18, 19, p[0], p[1], p[2], 0.28f, 0.9f, 9.0f * t);
    const float s = 2.0f * t;
    list.push_glow(u32(cb), 2, 0, 0.04f, 0, 0.6f + 1.4f * s, 0.5f * s * s);
    frame_tail(fx, choice, list);
    return;
  }
  const float u = t - 0.5f;
  flash(fx, list, 0.5f, 0.4f, 4.0f, 0.6f, lighten(ca, 0.5f));
  const float b = j::min(1.0f, 1.0f - u / 0.8f);
  if (b > 0.0f) {
    const float spread = 0.5f * ease(clamp(u / 0.3f));
    const float h = 0.4f + 0.5f * ease(clamp(u / 0.4f));
    const float size = 0.7f + 0.9f * ease(clamp(2.0f * u));
    for (int k = 0; k < 5; ++k) {
      const auto fk = static_cast<float>(k);
      const std::int32_t c = effect_color(fx, choice, 0.3f + 0.15f * fk, fk);
      list.push_glow(u32(c), 0, spread * kCk[k], h, spread * kSk[k], size, 0.7f * b);
    }
    star_burst(fx, list, 0.5f, 0.8f, 1.2f, 2.4f, u, 0.6f, lighten(ca, 0.3f));
  }
  shock_ring(fx, list, 0.5f, 0.55f, 0.3f, 4.0f, 1.0f, 0.05f, cb);
  shock_ring(fx, list, 0.6f, 0.6f, 0.2f, 2.8f, 0.7f, 0.06f, ca);
  const float g = clamp(u / 1.6f);
  const float c = env(u, 0.05f, 1.1f, 0.9f);
  list.push_sprite(u32(mix_color(mix_color(cb, 0xFFE0A0, 0.3f), 0x3A1A10, g)), 279, 0, 0.035f, 0, 1.9f, c, 0.4f);
  ground_glow(list, 1.4f, 0.5f * c * (1.0f - g), cb);
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
