// Phoenix: a fire column, and a bird that bursts out of it and climbs.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

struct V3 {
  float x, y, z;
};

V3 at(const j::FloatArray& a) { return {a[0], a[1], a[2]}; }

}  // namespace

j::FloatArray phoenix_pos(float x) {
  const float e = clamp((x - 0.45f) / 1.8f);
  const float y = ease(e);
  return j::FloatArray::of({0.12f * j::sin(2.5f * x), 1.3f + 3.4f * y, 0.12f * j::cos(2.1f * x)});
}

void phoenix_panel(DrawList& list, const float a[3], const float d[3], const float n[3], std::int32_t color, float c,
                   float depth, float alpha) {
  const j::FloatArray corners = j::FloatArray::make(12);
  for (int i = 0; i < 3; ++i) {
    const float p0 = a[i] + 0.65f * depth * n[i];
    const float p1 = a[i] - 1.35f * depth * n[i];
    corners[i] = p0;
    corners[3 + i] = p1;
    corners[6 + i] = p1 + 2.0f * c * d[i];
    corners[9 + i] = p0 + 2.0f * c * d[i];
  }
  list.push_quad(corners, 45, u32(color), alpha);
}

void tick_phoenix(KillFx& fx) {
  const float t = fx.time;
  if (crossed(fx, 0.0f)) {
    for (int i = 0; i < 30; ++i) {
      const float a = r(fx) * kTwoPi;
      const float x = rand_range(fx, -0.2f, 0.2f);
      const float y = rand_range(fx, 0.1f, 0.6f);
      const float z = rand_range(fx, -0.2f, 0.2f);
      const float life = rand_range(fx, 0.6f, 1.1f);
      const float size = rand_range(fx, 0.1f, 0.2f);
      const ParticleRef p = spawn(fx, 4, x, y, z, life, size);
      const float v = rand_range(fx, 1.0f, 2.5f);
      p->vx = j::cos(a) * v;
      p->vz = j::sin(a) * v;
      p->vy = rand_range(fx, 0.5f, 2.0f);
      p->drag = 2.0f;
    }
  }
  if (crossed(fx, 0.45f)) spray(fx, 60, 1.3f, 6.0f, 1.1f);
  if (0.45f < t && t < 2.25f) {
    const V3 p = at(phoenix_pos(t));
    for (std::int32_t n = emitted(fx, 70.0f), i = 0; i < n; ++i) {
      const float dx = rand_range(fx, -0.9f, 0.9f);
      const float dy = rand_range(fx, -0.6f, 0.3f);
      const float dz = rand_range(fx, -0.9f, 0.9f);
      const float life = rand_range(fx, 0.6f, 1.2f);
      const float size = rand_range(fx, 0.05f, 0.11f);
      const ParticleRef flame = spawn(fx, 4, p.x + dx, p.y + dy, p.z + dz, life, size);
      flame->vy = -rand_range(fx, 0.2f, 0.9f);
      flame->drag = 1.0f;
    }
    if (every(fx, 7.0f)) {
      const float dx = rand_range(fx, -0.8f, 0.8f);
      const float dz = rand_range(fx, -0.8f, 0.8f);
      const float life = rand_range(fx, 1.6f, 2.2f);
      const float size = rand_range(fx, 0.14f, 0.2f);
      const ParticleRef feather = spawn(fx, 6, p.x + dx, p.y, p.z + dz, life, size);
      feather->vy = -0.7f;
      feather->spin = rand_range(fx, -3.0f, 3.0f);
    }
  }
  if (crossed(fx, 2.25f)) {
    const V3 p = at(phoenix_pos(2.25f));
    for (int i = 0; i < 70; ++i) {
      const float u = rand_range(fx, -1.0f, 1.0f);
      const float a = r(fx) * kTwoPi;
      const float life = rand_range(fx, 0.7f, 1.3f);
      const float size = rand_range(fx, 0.05f, 0.09f);
      const ParticleRef spark = spawn(fx, 2, p.x, p.y, p.z, life, size);
      const float v = rand_range(fx, 2.0f, 5.0f);
      const float w = j::sqrt(1.0f - u * u);
      spark->vx = j::cos(a) * w * v;
      spark->vy = u * v;
      spark->vz = w * j::sin(a) * v;
      spark->gravity = 3.0f;
      spark->drag = 1.4f;
    }
  }
}

namespace {

void draw_fire(KillFx& fx, std::int32_t choice, DrawList& list, std::int32_t bm) {
  const float t = fx.time;
  auto c = [&](float m) { return colour_at(fx, choice, m); };
  shock_ring(fx, list, 0.0f, 0.6f, 0.2f, 2.6f, 0.9f, 0.05f, c(0.6f));
  const float a = env(t, 0.15f, 0.7f, 1.2f);
  for (int n = 0; n < 16; ++n) {
    const auto fn = static_cast<float>(n);
    const float w = j::sin(2.0f * fn + 14.0f * t);
    const float beta = fn * kTwoPi * 0.0625f;
    const float h = (0.09f * w + 0.2f) * a;
    const std::int32_t col = effect_color(fx, choice, static_cast<float>(n % 3) * 0.2f + 0.3f, fn * 0.0625f);
    list.push_sprite(u32(col), 522, 0.75f * j::cos(beta), 0.8f * h, 0.75f * j::sin(beta), h, 0.9f * a, 0);
  }
  ground_glow(list, 1.8f, 0.45f * a, c(0.8f));
  const float g = t < 0.45f ? ease(clamp(t / 0.45f)) : clamp(1.0f - (t - 0.45f) / 0.35f);
  const float height = t < 0.45f ? 2.8f * g : 2.8f;
  if (g > 0.0f) {
    for (int jj = 0; jj < 34; ++jj) {
      const float h = static_cast<float>(jj) / 34.0f;
      const float w = j::sin(3.0f * static_cast<float>(jj) + 25.0f * t);
      const float gamma = 9.0f * t + 11.0f * h;
      const float rho = (1.0f - 0.45f * h) * 0.5f;
      list.push_sprite(u32(effect_color(fx, choice, 0.6f * h + 0.2f, h)), 522, rho * j::cos(gamma), height * h,
                       rho * j::sin(gamma), (1.0f - 0.4f * h) * 0.32f * (0.15f * w + 0.85f), 0.9f * g, 0);
    }
    list.push_line(u32(c(0.5f)), 0, 0, 0, 0, height, 0, 1.4f, 0.35f * g);
    list.push_line(u32(bm), 0, 0, 0, 0, 0.9f * height, 0, 0.45f, 0.8f * g);
  }
  flash(fx, list, 0.45f, 0.35f, 3.0f, 1.4f, bm);
}

void draw_wings(KillFx& fx, std::int32_t choice, DrawList& list, const V3& p, float sh, float ch, float alpha,
                std::int32_t bm) {
  const float t = fx.time;
  auto c = [&](float m) { return colour_at(fx, choice, m); };
  const float w = j::sin(8.5f * t);
  const float theta = w * 0.6f * (w > 0.0f ? 0.8f : 1.1f) + 0.25f;
  const float st = j::sin(theta), ct = j::cos(theta);
  const float root[3] = {p.x, p.y + 0.15f, p.z};
  for (const float k : {-1.0f, 1.0f}) {
    const float d[3] = {ch * k * ct, st, sh * k * ct};
    const float raw[3] = {-d[0] * st, 1.0f - st * st, -d[2] * st};
    const float len = j::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2]);
    const float n[3] = {raw[0] / len, raw[1] / len, raw[2] / len};
    phoenix_panel(list, root, d, n, c(0.85f), 1.35f, 0.84000003f, 0.35f * alpha);
    phoenix_panel(list, root, d, n, c(0.4f), 1.25f, 0.75f, 0.95f * alpha);
    phoenix_panel(list, root, d, n, bm, 1.125f, 0.63750005f, 0.35f * alpha);
    for (int jj = 2; jj <= 7; ++jj) {
      const float q = static_cast<float>(jj) / 7.0f;
      const float along = 1.25f * 2.0f * q * 0.92f;
      const float out = 0.18f * 0.75f;
      const float size = (0.2f * j::sin(3.0f * static_cast<float>(jj) + 22.0f * t + k) + 0.8f) * (0.14f - 0.05f * q);
      list.push_sprite(u32(c(0.4f * q + 0.15f)), 522, root[0] + d[0] * along + n[0] * out,
                       root[1] + d[1] * along + n[1] * out + 0.06f, root[2] + d[2] * along + n[2] * out, size,
                       0.75f * alpha, 0);
    }
  }
}

void draw_tails(KillFx& fx, std::int32_t choice, DrawList& list, const V3& p, float sh, float ch, float alpha,
                std::int32_t bm) {
  const float t = fx.time;
  auto c = [&](float m) { return colour_at(fx, choice, m); };
  for (const float l : {-1.0f, 0.0f, 1.0f}) {
    V3 s{p.x, p.y - 0.35f, p.z};
    V3 q = s;
    for (int m = 1; m <= 10; ++m) {
      const auto fm = static_cast<float>(m);
      const float w = j::sin(0.45f * fm + 4.0f * t + 1.3f * l);
      const float o = 0.05f * fm * w + 0.07f * l * fm;
      q = {p.x + o * ch, p.y - 0.35f - 0.16f * fm, p.z + o * sh};
      const float f = fm / 10.0f;
      list.push_line(u32(c(0.35f * f + 0.55f)), s.x, s.y, s.z, q.x, q.y, q.z, (1.0f - 0.5f * f) * 0.55f, 0.22f * alpha);
      list.push_line(u32(lighten(c(0.5f * f + 0.25f), 0.25f)), s.x, s.y, s.z, q.x, q.y, q.z,
                     (1.0f - 0.55f * f) * 0.2f, 0.8f * alpha);
      if (m % 3 == 0) list.push_sprite(u32(c(0.4f * f + 0.3f)), 522, q.x, q.y, q.z, 0.14f, 0.7f * alpha, 0);
      s = q;
    }
    push_quad(fx, list, 24, c(0.5f), false, q.x, q.y - 0.22f, q.z, 0.26f, 0.5f, 0.25f * l + kPi, 0.95f * alpha);
    list.push_glow(u32(bm), 0, q.x, q.y - 0.32f, q.z, 0.1f, 0.9f * alpha);
  }
}

void draw_head(KillFx& fx, std::int32_t choice, DrawList& list, const V3& p, float alpha, std::int32_t bm) {
  const float t = fx.time;
  auto c = [&](float m) { return colour_at(fx, choice, m); };
  for (int m = 0; m < 5; ++m) {
    const float a = 0.25f * static_cast<float>(m);
    list.push_glow(u32(c(0.3f * a + 0.2f)), 0, p.x, p.y + 0.3f - 0.75f * a, p.z, 0.5f - 0.2f * a, 0.75f * alpha);
  }
  list.push_line(u32(c(0.25f)), p.x, p.y - 0.45f, p.z, p.x, p.y + 0.35f, p.z, 0.3f, 0.8f * alpha);
  list.push_line(u32(bm), p.x, p.y - 0.4f, p.z, p.x, p.y + 0.32f, p.z, 0.14f, alpha);
  const float yh = p.y + 0.62f;
  list.push_glow(u32(c(0.3f)), 0, p.x, yh, p.z, 0.45f, 0.45f * alpha);
  push_quad(fx, list, 27, lighten(c(0.1f), 0.3f), false, p.x, yh + 0.05f, p.z, 0.32f, 0.42f, 0, alpha);
  const float fx_ = fx.face_x, fz = fx.face_z;
  list.push_sprite(u32(kWhite), 11, p.x + 0.12f * fx_ - 0.06f * fz, yh, p.z + 0.12f * fz + 0.06f * fx_, 0.035f, alpha,
                   0);
  list.push_sprite(u32(kWhite), 11, p.x + 0.12f * fx_ + 0.06f * fz, yh, p.z + 0.12f * fz - 0.06f * fx_, 0.035f, alpha,
                   0);
  const float a2 = 0.85f * alpha;
  for (int e = 0; e < 3; ++e) {
    const auto fe = static_cast<float>(e);
    const float w = j::sin(9.0f * t + fe);
    const float b = 0.08f * fe + 0.3f;
    const float s = 0.05f * w;
    const V3 tip{p.x - fx_ * b + fz * s, yh + 0.1f * fe + 0.18f, p.z - b * fz - s * fx_};
    list.push_line(u32(c(0.2f * fe + 0.3f)), p.x, yh + 0.1f, p.z, tip.x, tip.y, tip.z, 0.07f - 0.015f * fe, a2);
    list.push_sprite(u32(c(0.2f * fe + 0.7f)), 522, tip.x, tip.y, tip.z, 0.08f, 0.8f * alpha, 0);
  }
}

}  // namespace

void draw_phoenix(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t bm = lighten(colour_at(fx, choice, 0.0f), 0.35f);
  draw_fire(fx, choice, list, bm);
  if (t < 0.45f) return;
  const float alpha = t < 2.25f ? j::min((t - 0.45f) * 8.0f, 1.0f) : j::min(1.0f, 1.0f - (t - 2.25f) / 0.12f);
  if (alpha <= 0.0f) return;
  const V3 p = at(phoenix_pos(t));
  const float sh = j::sin(0.9f * t), ch = j::cos(0.9f * t);
  list.push_glow(u32(colour_at(fx, choice, 0.7f)), 0, p.x, p.y, p.z, 2.4f, 0.3f * alpha);
  draw_wings(fx, choice, list, p, sh, ch, alpha, bm);
  draw_tails(fx, choice, list, p, sh, ch, alpha, bm);
  draw_head(fx, choice, list, p, alpha, bm);
}

}  // namespace dori_ui::effects::kill
