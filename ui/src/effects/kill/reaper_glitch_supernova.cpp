// Soul Reaper, Glitch and Supernova: their ticks and draws.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// Unpacks a three-element position, so p must hold x, y and z in that order, as reaper_soul and
// reaper_chain_link return them.
void push_at(DrawList& list, std::int32_t c, std::uint32_t shape, const j::FloatArray& p, float size, float alpha,
             float rotation) {
  list.push_sprite(u32(c), shape, p[0], p[1], p[2], size, alpha, rotation);
}

// A local generator seeded in 64-bit integers, apart from the effect's own.
j::JavaRandom local_random(std::int64_t s) { return j::JavaRandom(s); }

struct Box {
  float x0, y0, z0, x1, y1, z1;
};
// The boxes share faces but do not overlap, so tick_glitch, which walks them in 0.125 steps, fills
// no cell twice. The first box gives 4 x 6 x 2 = 48 cells, and all five together give 208.
constexpr Box kGlitchBody[] = {{-0.25f, 0.0f, -0.12f, 0.25f, 0.75f, 0.12f},
                               {-0.25f, 0.75f, -0.12f, 0.25f, 1.5f, 0.12f},
                               {-0.5f, 0.75f, -0.12f, -0.25f, 1.5f, 0.12f},
                               {0.25f, 0.75f, -0.12f, 0.5f, 1.5f, 0.12f},
                               {-0.25f, 1.5f, -0.25f, 0.25f, 2.0f, 0.25f}};

// Truncation rounds toward zero, so a negative x would give a negative fraction; draw_glitch
// passes multiples of the effect clock, where the result stays in [0, 1).
float frac(float x) { return x - std::trunc(x); }

}  // namespace

// Gives the soul's position as a pure function of time, so a caller can ask for past moments
// without any stored history. The height eases up by 0.5 until 0.95 s, then shoots up by a further
// 2.6 over 1.5 s. At 0.6 s b is 0.5, a is 0.25 and the height is 1.25.
j::FloatArray reaper_soul(float x) {
  float a = 0;
  if (x < 0.95f) {
    const float b = clamp((x - 0.25f) / 0.7f);
    a = 0.5f * (3.0f - 2.0f * b) * (b * b);
  } else {
    const float b = 1.0f - clamp((x - 0.95f) / 1.5f);
    // At x = 0.95 b is 1, so this starts at 0.5, exactly where the first branch ends, and the soul
    // does not jump when the chain breaks. By 2.45 s a has reached 3.1.
    a = 2.6f * (1.0f - b * b * b) + 0.5f;
  }
  a = j::max(a, 0.0f);
  return j::FloatArray::of({0.12f * j::sin(5.0f * x), 1.0f + a, 0.0f});
}

j::FloatArray reaper_chain_link(std::int32_t side, float f, float x) {
  const float theta = side == 0 ? 0.6f : 3.741593f;
  const float ax = 1.1f * j::cos(theta), ay = 0.02f, az = 1.1f * j::sin(theta);
  const j::FloatArray s = reaper_soul(x);
  return j::FloatArray::of({(s[0] - ax) * f + ax, (s[1] - ay) * f + 0.02f - 0.25f * j::sin(kPi * f),
                            (s[2] - az) * f + az});
}

void tick_reaper(KillFx& fx) {
  const float t = fx.time;
  if (0.3f < t && t < 2.2f) {
    for (std::int32_t n = emitted(fx, 18.0f), i = 0; i < n; ++i) {
      // The random draws stand in statements of their own because C++ leaves the order of
      // evaluating call arguments open; moving them into the spawn call could change which value
      // goes where.
      const float phi = 6.2831855f * r(fx);
      const float rho = 0.5f + 0.6f * r(fx);
      const float y = 0.4f * r(fx);
      const float life = 1.4f + 0.6f * r(fx);
      const float size = 0.05f + 0.040000003f * r(fx);
      // Kind 10 is turned around the vertical axis by move_by_kind, so with the upward speed set
      // below these particles climb in a spiral.
      const ParticleRef p = spawn(fx, 10, rho * j::cos(phi), y, rho * j::sin(phi), life, size);
      p->vy = 0.8f + 0.59999996f * r(fx);
    }
  }
  // True only in the step in which the clock passes 0.95, so the fourteen loose links are spawned
  // once.
  if (!crossed(fx, 0.95f)) return;
  for (std::int32_t side = 0; side < 2; ++side) {
    for (int k = 0; k < 7; ++k) {
      // The links start from the chain's shape at the break, whatever the clock.
      const j::FloatArray c = reaper_chain_link(side, static_cast<float>(k) / 7.0f, 0.95f);
      const float life = 0.8f + 0.40000004f * r(fx);
      const ParticleRef p = spawn(fx, 11, c[0], c[1], c[2], life, 0.06f);
      p->vx = 1.6f * r(fx) - 0.8f;
      p->vy = r(fx) + 0.5f;
      p->vz = 1.6f * r(fx) - 0.8f;
      // Gravity and bounce work together: update throws a falling link back up from y = 0.02 with
      // 0.35 of its speed, where without bounce it would drop through the ground.
      p->gravity = 9.0f;
      p->bounce = true;
      p->rot = 0.4f * static_cast<float>(k) + 0.5f * static_cast<float>(side);
    }
  }
}

void draw_reaper(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  const std::int32_t light = lighten(ca, 0.4f);
  const std::int32_t dark = mix_color(cb, 0x0A1A12, 0.4f);
  const std::int32_t chain = lighten(cb, 0.2f);
  const std::int32_t soul = lighten(ca, 0.3f);
  // The two slashes turn in opposite directions, and the second starts 0.13 s later, so both are
  // visible from 0.13 s to 0.3 s.
  for (int slash = 0; slash < 2; ++slash) {
    const float a = slash == 0 ? t / 0.3f : (t - 0.13f) / 0.3f;
    if (!(0.0f <= a && a <= 1.0f)) continue;
    const float e = ease(clamp(a));
    const float rot = slash == 0 ? -1.4f + 2.6f * e : 1.4f - 2.6f * e;
    list.push_sprite(u32(light), 532, 0, 1, 0, 1.75f, 1.0f - a, rot);
    list.push_sprite(u32(cb), 532, 0, 1, 0, 1.95f, 0.6f * (1.0f - a), rot - 0.1f);
  }
  if (t >= 0.05f) {
    // g runs from 1 at 0.05 s to 0 at 0.35 s. The glow fades as it widens, from 1.6 * 0.6 = 0.96
    // to 1.6.
    const float g = j::min(1.0f, 1.0f - (t - 0.05f) / 0.3f);
    if (g > 0.0f) list.push_glow(u32(cb), 0, 0, 1, 0, 1.6f * (0.6f + 0.4f * (1.0f - g)), 0.8f * g);
  }
  // The ground marks hold until 1.6 s and are gone at 2.6 s; m adds a quarter-second fade-in.
  const float h = t < 1.6f ? 1.0f : clamp(1.0f - (t - 1.6f));
  const float m = clamp(4.0f * t) * h;
  // The flat sprites lie at slightly different heights, 0.035 to 0.045, so that they do not share
  // one plane.
  list.push_sprite(u32(cb), 261, 0, 0.04f, 0, 1.6216216f, 0.8f * m, 0);
  list.push_sprite(u32(ca), 261, 0, 0.045f, 0, 1.0135134f, 0.6f * m, 0);
  list.push_sprite(u32(dark), 279, 0, 0.035f, 0, 1.4f, 0.7f * m, 0.3f * t);
  list.push_glow(u32(cb), 2, 0, 0.03f, 0, 1.6f, 0.3f * m);
  if (t >= 0.25f) {
    const j::FloatArray s = reaper_soul(t);
    // Opacity of the soul and its trail: in from 0.25 s to 0.5 s, out from 2.1 s to 2.6 s.
    const float sigma = t < 2.1f ? clamp(4.0f * (t - 0.25f)) : clamp(1.0f - 2.0f * (t - 2.1f));
    // The drawn chain stops at the same 0.95 at which tick_reaper spawns the loose links. Both
    // times must change together, or the chain would be missing for a while or show twice.
    if (t < 0.95f) {
      for (std::int32_t side = 0; side < 2; ++side)
        for (int k = 0; k < 7; ++k)
          push_at(list, chain, 517, reaper_chain_link(side, (static_cast<float>(k) + 0.5f) / 7.0f, t), 0.06f, 0.9f,
                  side == 0 ? 0.4f * static_cast<float>(k) : 0.4f * static_cast<float>(k) + 0.5f);
    }
    // Six fading echoes placed by evaluating reaper_soul 0.05 to 0.3 s in the past. The opacity
    // factor falls from 6/7 to 1/7, so the oldest echo is nearly gone but still drawn.
    for (int k = 1; k <= 6; ++k) {
      const auto fk = static_cast<float>(k);
      const j::FloatArray q = reaper_soul(t - 0.05f * fk);
      list.push_sprite(u32(cb), 6, q[0], q[1] - 0.15f, q[2], 0.25f + 0.04f * fk, (1.0f - fk / 7.0f) * 0.25f * sigma,
                       t + fk);
    }
    list.push_glow(u32(cb), 0, s[0], s[1], s[2], 0.85f, 0.35f * sigma);
    push_at(list, soul, 533, s, 0.55f, 0.95f * sigma, 0.15f * j::sin(4.0f * t));
  }
  frame_tail(fx, choice, list);
}

void tick_glitch(KillFx& fx) {
  // The body is built in the first step only, through the special case for time zero in crossed.
  if (crossed(fx, 0.0f)) {
    for (const Box& b : kGlitchBody) {
      // The loops start half a step inside the box, so x, y and z are cell centres. Along x the
      // first box gives -0.1875, -0.0625, 0.0625 and 0.1875.
      for (float x = b.x0 + 0.0625f; x < b.x1; x += 0.125f) {
        for (float y = b.y0 + 0.0625f; y < b.y1; y += 0.125f) {
          for (float z = b.z0 + 0.0625f; z < b.z1; z += 0.125f) {
            if (r(fx) > 0.55f) continue;  // an empty cell takes no further draw
            const float life = 1.4f + 0.6999999f * r(fx);
            const ParticleRef p = spawn(fx, 7, x, y, z, life, 0.06f);
            // Waiting time before the cell flies off, longer for lower cells, so the body
            // dissolves from the top down. A cell at y = 1.9375 waits about 0.06 to 0.21 s, one at
            // y = 0.0625 about 0.71 to 0.86 s.
            const float wake = (2.1f - y) * 0.35f + 0.15f * r(fx);
            // For kind 7 spin is no rotation but the age at which move_by_kind lets the particle
            // move; until then its velocity is stored but not applied.
            p->spin = wake;
            p->vx = r(fx) - 0.5f;
            p->vy = r(fx) + 0.6f;
            p->vz = r(fx) - 0.5f;
            // The wait is added to the life, so a late cell flies as long as an early one.
            p->life = life + wake;
          }
        }
      }
    }
  }
  if (fx.time < 1.6f) {
    for (std::int32_t n = emitted(fx, 26.0f), i = 0; i < n; ++i) {
      const float phi = 6.2831855f * r(fx);
      const float rho = 0.5f + 0.6f * r(fx);
      const float y = 1.8f + 0.79999995f * r(fx);
      const float life = 0.8f + 0.40000004f * r(fx);
      const ParticleRef p = spawn(fx, 8, rho * j::cos(phi), y, rho * j::sin(phi), life, 0.1f);
      // The value is negative, 1.5 to 2.5 units a second downward, so these particles rain from
      // above the head.
      p->vy = -(r(fx) + 1.5f);
      p->rot = phi;
    }
  }
}

void draw_glitch(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  if (t >= 0.0f) {
    const float g = j::min(1.0f, 1.0f - t / 0.12f);
    if (g > 0.0f) list.push_glow(u32(kWhite), 0, 0, 1, 0, 1.4f * (0.6f + 0.4f * (1.0f - g)), 0.8f * g);
  }
  // The tears jump 16 times a second and hold still in between.
  j::JavaRandom tears = local_random(31 * fx.seed + j::to_int(16.0f * t));
  // Shared fade of the tears, rings and ground glow: full until 1.2 s, zero at 1.8 s.
  const float fade = t < 1.2f ? 1.0f : clamp(1.0f - (t - 1.2f) / 0.6f);
  for (int i = 0; i < 6; ++i) {
    const float y = 2.2f * tears.next_float();
    const float phi = 6.2831855f * tears.next_float();
    const float l = 0.4f + 0.9f * tears.next_float();
    const float c = j::cos(phi), s = j::sin(phi);
    // The two ends are the point at radius 0.6 plus and minus l along the tangent, so the tear is
    // a level line touching that circle, 2 * l long.
    list.push_line(u32(i % 2 == 0 ? ca : cb), 0.6f * c - l * s, y, 0.6f * s + l * c, 0.6f * c + l * s, y,
                   0.6f * s - l * c, 0.05f, 0.8f * fade);
  }
  // Two rings climb 2.2 units 1.4 times a second, half a cycle apart: at 0.5 s u1 is 0.7 and u2 is
  // 0.2. The sine makes the opacity zero at both ends of the climb, which hides the jump back to
  // the ground.
  const float u1 = frac(1.4f * t);
  list.push_sprite(u32(ca), 261, 0, 2.2f * u1, 0, 0.9459459f, j::sin(kPi * u1) * 0.8f * fade, 0);
  const float u2 = frac(1.4f * t + 0.5f);
  list.push_sprite(u32(cb), 261, 0, 2.2f * u2, 0, 0.9459459f, j::sin(kPi * u2) * 0.8f * fade, 0);
  list.push_glow(u32(ca), 2, 0, 0.03f, 0, 1.4f, 0.25f * fade);
  frame_tail(fx, choice, list);
}

void tick_supernova(KillFx& fx) {
  if (fx.time < 0.45f) {
    for (std::int32_t n = emitted(fx, 220.0f), i = 0; i < n; ++i) {
      // A uniform u in [-1, 1) with w = sqrt(1 - u * u) gives evenly spread directions on a
      // sphere; drawing two angles instead would crowd the poles. The height is then flattened by
      // 0.7.
      const float u = 2.0f * r(fx) - 1.0f;
      const float phi = 6.2831855f * r(fx);
      const float d = 1.4f + 0.8000001f * r(fx);
      const float size = 0.04f + 0.030000001f * r(fx);
      const float w = j::sqrt(1.0f - u * u);
      // The cloud is centred on (0, 1, 0), the point towards which pull_into_vortex draws kind 5.
      spawn(fx, 5, j::cos(phi) * w * d, 0.7f * u * d + 1.0f, j::sin(phi) * w * d, 0.5f, size);
    }
  }
  if (!crossed(fx, 0.45f)) return;
  spray(fx, 70, 1.0f, 7.0f, 1.6f);
  // Slow clouds behind the spray. Their horizontal direction has length 1 and v adds up to 0.6
  // either way, so they spread mostly sideways, and the drag soon brakes them.
  for (int i = 0; i < 14; ++i) {
    const float v = 1.2f * r(fx) - 0.6f;
    const float phi = 6.2831855f * r(fx);
    const float life = 1.6f + 0.6f * r(fx);
    const float size = 0.5f + 0.39999998f * r(fx);
    const ParticleRef p = spawn(fx, 3, 0, 1, 0, life, size);
    const float s = 1.2f + 1.2f * r(fx);
    p->vx = j::cos(phi) * s;
    p->vy = v * s;
    p->vz = j::sin(phi) * s;
    p->drag = 2.0f;
    p->rot = 6.2831855f * r(fx);
  }
}

void draw_supernova(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  auto c = [&](float m) { return colour_at(fx, choice, m); };
  // Before the burst the core glow shrinks from 0.7 to 0.25 and flickers between 0.7 and 1.0 of
  // that size, about eight times a second.
  if (t < 0.45f) {
    const float p = t / 0.45f;
    const float w = clamp(0.6f * p + 0.3f);
    list.push_glow(u32(lighten(c(0.2f), w)), 0, 0, 1, 0, (0.7f - 0.45f * p) * (0.85f + 0.15f * j::sin(50.0f * t)),
                   1.0f);
    list.push_glow(u32(c(0.6f)), 0, 0, 1, 0, 1.4f * (1.0f - 0.5f * p), 0.4f);
    list.push_sprite(u32(kWhite), 11, 0, 1, 0, 0.5f + 0.3f * p, 0.6f * p, 3.0f * t);
    // This early return needs its own frame_tail call, since the one at the end of the function is
    // not reached.
    frame_tail(fx, choice, list);
    return;
  }
  // Seconds since the burst; the flashes, rays and ground glow below are timed from it.
  const float e = t - 0.45f;
  const float g1 = j::min(1.0f, 1.0f - 2.0f * e);
  if (g1 > 0.0f) list.push_glow(u32(kWhite), 0, 0, 1, 0, 4.5f * (0.6f + 0.4f * (1.0f - g1)), g1);
  const float g2 = j::min(1.0f, 1.0f - e);
  if (g2 > 0.0f) list.push_sprite(u32(lighten(c(0.1f), 0.4f)), 22, 0, 1, 0, 3.6f * ease(clamp(e / 0.4f)), g2, 0.6f * e);
  // The rays keep their directions: their generator is seeded with the effect seed every frame.
  const float spread = ease(clamp(e / 0.7f));
  // The rays stay at full strength for 0.15 s and are gone 1.05 s after the burst.
  const float ray_fade = e < 0.15f ? 1.0f : j::min(1.0f, 1.0f - (e - 0.15f) / 0.9f);
  if (ray_fade > 0.0f) {
    j::JavaRandom rays = local_random(fx.seed);
    // A ray takes four values from the generator, in a fixed order. An extra draw or a skipped ray
    // would change the direction, length and colour of the rays after it.
    for (int jj = 0; jj < 36; ++jj) {
      const float u = 2.0f * rays.next_float() - 1.0f;
      const float phi = 6.2831855f * rays.next_float();
      const float lambda = 0.6f + 0.4f * rays.next_float();
      const float cf = rays.next_float();
      const float w = j::sqrt(1.0f - u * u);
      const float qx = j::cos(phi) * w * lambda * 4.5f * spread;
      const float qy = u * lambda * 4.5f * spread;
      const float qz = j::sin(phi) * w * lambda * 4.5f * spread;
      // The inner end sits at 0.3 of the outer one, so the rays leave the centre open and stretch
      // as spread grows.
      list.push_line(u32(effect_color(fx, choice, cf, static_cast<float>(jj))), 0.3f * qx, 0.3f * qy + 1.0f, 0.3f * qz,
                     qx, qy + 1.0f, qz, 0.08f, 0.8f * ray_fade);
    }
  }
  // The window also protects pow: past its end 1 - q would turn negative, and a negative base with
  // the exponent 1.3 gives NaN.
  if (0.45f <= t && t <= 1.25f) {
    const float q = (t - 0.45f) / 0.8f;
    list.push_sprite(u32(c(0.3f)), 261, 0, 1, 0, (4.2f * ease(clamp(q)) + 0.3f) / 0.74f, j::pow(1.0f - q, 1.3f), 0);
  }
  // A second ring, flat near the ground, follows 0.1 s after the first.
  if (0.55f <= t && t <= 1.45f) {
    const float q = (t - 0.55f) / 0.9f;
    list.push_sprite(u32(c(0.7f)), 261, 0, 0.05f, 0, (4.7f * ease(clamp(q)) + 0.3f) / 0.74f,
                     0.8f * j::pow(1.0f - q, 1.3f), 0);
  }
  if (e < 0.7f)
    list.push_sprite(u32(c(0.5f)), 517, 0, 1, 0, (3.5f * spread + 0.3f) / 0.74f, 0.7f * (1.0f - e / 0.7f), e);
  // The afterglow holds for 0.3 s and then dies over 1.8 s, ending at about 2.55 s on the effect
  // clock.
  const float n = e < 0.3f ? 1.0f : clamp(1.0f - (e - 0.3f) / 1.8f);
  list.push_glow(u32(c(0.9f)), 0, 0, 1, 0, 0.8f, 0.6f * n);
  list.push_glow(u32(c(0.8f)), 2, 0, 0.03f, 0, 3.0f, 0.35f * n);
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
