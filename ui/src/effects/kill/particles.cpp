// The looks of the nineteen particle kinds: the commands each live
// particle pushes in the frame tail (cube pieces add a cube instead).

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

namespace j = java;

namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;

// At most 1, and 0 when not positive (NaN stays NaN).
float clamp01(float v) {
  float k = j::min(1.0f, v);
  if (k <= 0.0f) k = 0.0f;
  return k;
}

auto u32(std::int32_t c) { return static_cast<std::uint32_t>(c); }

void glitch_pixel(const KillFx& fx, const Particle& p, std::int32_t choice, DrawList& list) {
  const float wake = p.spin;
  float q = 0.0f, jitter = 0.0f, strength = 1.0f, core = 0.85f;
  if (p.age >= wake) {
    q = (p.age - wake) / (p.life - wake);
    const std::int32_t n = j::to_int(20.0f * p.age + 7.0f * p.seed);
    jitter = n % 3 == 0 ? 0.04f : 0.0f;
    strength = 1.0f - q;
    core = 0.5f;
  }
  const float d = 0.04f * q + 0.025f;
  const float x = p.x + jitter;
  list.push_sprite(u32(effect_color(fx, choice, 0.0f, p.seed)), 19, x - d, p.y, p.z, p.size, 0.7f * strength, 0.0f);
  list.push_sprite(u32(effect_color(fx, choice, 1.0f, p.seed)), 19, x + d, p.y, p.z, p.size, 0.7f * strength, 0.0f);
  list.push_sprite(u32(kWhite), 19, x, p.y, p.z, 0.8f * p.size, strength * core, 0.0f);
}

void cube_piece(KillFx& fx, const Particle& p, std::int32_t choice) {
  if (!(p.age < p.life)) return;
  const bool last = p.age >= p.life - 0.3f;
  if (last && !idioms::blink_shown(p.life - p.age)) return;
  const float q = clamp01(p.age / p.delay);
  const float s = p.age < p.delay ? (3.0f - 2.0f * q) * (q * q) * 0.14f : 0.0f;
  const std::int32_t base =
      fx.kind == 16 ? piece_color(fx, choice, p.piece) : effect_color(fx, choice, p.mix, p.seed);
  const float w = p.delay > 0.0f ? clamp01(1.0f - 7.0f * std::abs(p.age - p.delay)) * 0.85f : 0.0f;
  const std::int32_t color = mix_color(base, kWhite, w);
  const float h = last ? p.size * 0.8f : p.size;
  add_cube(fx, color, p.x * (1.0f - s), (p.y - 0.9f) * (1.0f - s) + 0.9f, p.z * (1.0f - s), h, h, h, p.rot, p.tilt);
}

}  // namespace

void draw_particle(KillFx& fx, const Particle& p, std::int32_t choice, DrawList& list) {
  const float a = p.age;
  const float life = p.life;
  const float u = a / life;
  const float fade = clamp01(j::min(8.0f * a, 2.5f * (life - a)));
  const float s = p.size;
  const float r = p.rot;
  auto ec = [&](float m, float pos) { return effect_color(fx, choice, m, pos); };
  auto white = [](std::int32_t c, float k) { return mix_color(c, kWhite, k); };
  switch (p.kind) {
    case 1: {
      const std::int32_t c = ec(0.8f * p.seed, p.seed);
      list.push_glow(u32(c), 0, p.x, p.y, p.z, s * 1.8f, fade * 0.18f);
      list.push_sprite(u32(white(c, 0.2f)), 521, p.x, p.y, p.z, s, fade, r);
      break;
    }
    case 2: {
      const float k = clamp01(4.0f * a);
      const std::int32_t c = white(ec(0.6f * u + 0.4f, p.seed), 1.0f - k);
      list.push_line(u32(c), p.x, p.y, p.z, p.x - 0.05f * p.vx, p.y - 0.05f * p.vy, p.z - 0.05f * p.vz, s * 0.7f,
                     0.6f * (1.0f - u));
      list.push_sprite(u32(c), 11, p.x, p.y, p.z, s * (1.0f - 0.5f * u), 1.0f - u, 0.0f);
      break;
    }
    case 3: {
      std::int32_t c = 0;
      if (fx.kind == 1)
        c = mix_color(ec(0.6f, p.seed), 0x1A1A1E, 0.8f);
      else if (fx.kind == 7)
        c = white(ec(0.0f, p.seed), 0.5f);
      else
        c = ec(0.6f * u + 0.4f, p.seed);
      const float k = fx.kind == 1 ? 0.55f : 0.3f;
      list.push_sprite(u32(c), 6, p.x, p.y, p.z, s * (0.6f + 0.8f * u), (1.0f - u) * fade * k, r + 0.5f * a);
      break;
    }
    case 4: {
      const std::int32_t c = ec(j::min(1.0f, 1.3f * u), p.seed);
      const float flicker = 0.7f + 0.3f * j::sin(30.0f * a + 40.0f * p.seed);
      list.push_glow(u32(c), 0, p.x, p.y, p.z, s * (1.0f - 0.5f * u), flicker * j::pow(1.0f - u, 1.2f));
      break;
    }
    case 5: {
      const std::int32_t c = ec(0.5f * p.seed + 0.3f, p.seed);
      const float k = clamp01(5.0f * a);
      list.push_line(u32(c), p.x, p.y, p.z, p.x - 0.06f * p.vx, p.y - 0.06f * p.vy, p.z - 0.06f * p.vz, s * 0.8f,
                     0.55f * k);
      list.push_glow(u32(white(c, 0.3f)), 0, p.x, p.y, p.z, s, k);
      break;
    }
    case 6: push_quad(fx, list, 24, ec(0.3f, p.seed), false, p.x, p.y, p.z, s, 2.0f * s, r, fade); break;
    case 7: glitch_pixel(fx, p, choice, list); break;
    case 8: {
      const std::int32_t c = ec(p.seed, p.seed);
      const std::int32_t n = j::to_int(2.0f * p.seed + 8.0f * a);
      const std::int32_t g = 8 + n % 2;
      const float cr = j::cos(r), sr = j::sin(r);
      list.push_glyph(g, u32(c), p.x, p.y, p.z, 0.14f, 0.14f, cr, sr, 0.9f * fade);
      list.push_glyph(g, u32(c), p.x, p.y, p.z, 0.14f, 0.14f, -sr, cr, 0.7f * fade);
      break;
    }
    case 9:
      list.push_glow(u32(ec(0.1f, p.seed)), p.seed < 0.4f ? 1 : 0, p.x, p.y, p.z, s, 0.9f * fade);
      break;
    case 10: {
      const float alpha = (0.6f + 0.4f * j::sin(12.0f * a + 30.0f * p.seed)) * fade;
      list.push_glow(u32(ec(0.6f * u + 0.3f, p.seed)), 0, p.x, p.y, p.z, s * (1.0f - 0.4f * u), alpha);
      break;
    }
    case 11: list.push_sprite(u32(ec(0.6f, 0.0f)), 517, p.x, p.y, p.z, s, 0.9f * fade, r); break;
    case 12: {
      const float k = clamp01(1.4f * a);
      const std::int32_t c = mix_color(white(ec(0.5f, p.seed), 0.2f), 0x2A2420, k);
      list.push_sprite(u32(c), 19, p.x, p.y, p.z, s, fade, r);
      if (a < 0.5f) list.push_glow(u32(ec(0.8f, p.seed)), 0, p.x, p.y, p.z, 2.5f * s, 0.4f * (1.0f - 2.0f * a));
      break;
    }
    case 13:
      list.push_sprite(u32(mix_color(ec(0.6f, p.seed), 0x5A5048, 0.4f)), 19, p.x, p.y, p.z, s, fade, r);
      break;
    case 14: list.push_sprite(0x4A3826, 19, p.x, p.y, p.z, s, fade, r); break;
    case 15:
      list.push_sprite(u32(white(ec(0.0f, p.seed), 0.3f)), 6, p.x, p.y, p.z, s * (0.7f + 0.6f * u),
                       (1.0f - u) * 0.22f * fade, r + 0.3f * a);
      break;
    case 16: {
      const std::int32_t c = idioms::scale_color(ec(0.0f, p.seed), fx.kind == 8 ? 0.25f : 0.7f);
      list.push_sprite(u32(c), 6, p.x, p.y, p.z, s * (0.6f + 0.7f * u), (1.0f - u) * 0.65f * fade, r + 0.4f * a);
      break;
    }
    case 17: list.push_sprite(u32(ec(0.7f * p.seed + 0.3f, p.seed)), 520, p.x, p.y, p.z, s, fade, r); break;
    case 18: {
      const float f = std::abs(j::cos(a * p.spin));
      const std::int32_t c = mix_color(ec(1.0f, p.seed), ec(0.0f, p.seed), clamp01(0.5f * f));
      push_quad(fx, list, 44, c, false, p.x, p.y, p.z, j::max(0.12f, f) * 2.0f * s, 2.0f * s, 0.0f, fade);
      break;
    }
    case 19: cube_piece(fx, p, choice); break;
    default: break;
  }
}

}  // namespace dori_ui::effects::kill
