// Shatter, Black Hole, Orbital Strike and Jackpot: their ticks and draws.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// A point of the black hole's tilted accretion ring at angle a.
void ring_point(float rho, float a, float out[3]) {
  // The factors 0.35 and 0.94 square to about 1 together, so the ring stays nearly a circle of
  // radius rho around (0, 1, 0), only tilted.
  out[0] = rho * j::cos(a);
  out[1] = 1.0f - 0.35f * rho * j::sin(a);
  out[2] = 0.94f * rho * j::sin(a);
}

}  // namespace

void tick_shatter(KillFx& fx) {
  // Nothing is emitted later: the whole burst belongs to the tick that crosses time 0.
  if (!crossed(fx, 0.0f)) return;
  for (int i = 0; i < 60; ++i) {
    const float a = r(fx) * kTwoPi;
    const float q = rand_range(fx, 0.0f, 0.3f);
    const float y = rand_range(fx, 0.1f, 1.8f);
    // The random values are drawn in statements of their own because C++ does not fix the order in
    // which call arguments are evaluated. Moving them into the spawn call could change which value
    // gets which number.
    const float life = rand_range(fx, 1.6f, 2.3f);
    const float size = rand_range(fx, 0.1f, 0.22f);
    const ParticleRef p = spawn(fx, 1, q * j::cos(a), y, q * j::sin(a), life, size);
    const float v = rand_range(fx, 1.6f, 3.8f);
    // The angle of the starting offset is reused for the speed, so each piece flies straight
    // outward.
    p->vx = j::cos(a) * v;
    p->vz = j::sin(a) * v;
    p->vy = rand_range(fx, 1.0f, 3.8f);
    p->gravity = 9.8f;
    p->bounce = true;
    p->drag = 0.4f;
    p->spin = rand_range(fx, -14.0f, 14.0f);
    p->rot = r(fx) * kTwoPi;
  }
  spray(fx, 30, 0.9f, 3.5f, 0.9f);
}

void draw_shatter(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t c0 = kind_colour(fx, 0, choice, 0.2f);
  flash(fx, list, 0.0f, 0.35f, 2.4f, 0.9f, lighten(c0, 0.5f));
  star_burst(fx, list, 0.0f, 0.45f, 1.2f, 2.2f, 2.0f * t, 0.9f, lighten(colour_at(fx, choice, 0.0f), 0.5f));
  shock_ring(fx, list, 0.0f, 0.5f, 0.2f, 3.2f, 0.95f, 0.05f, colour_at(fx, choice, 0.4f));
  shock_ring(fx, list, 0.02f, 0.4f, 0.2f, 2.4f, 0.7f, 0.9f, colour_at(fx, choice, 0.0f));
  // The glow fades from 0.35 to nothing at 1.4, with 0.175 at t = 0.7. The test on t keeps it dark
  // before the start, where the fade term would be above 1.
  ground_glow(list, 1.6f, t >= 0.0f ? 0.35f * clamp(1.0f - t / 1.4f) : 0.0f, colour_at(fx, choice, 0.8f));
  frame_tail(fx, choice, list);
}

void tick_black_hole(KillFx& fx) {
  if (fx.time < 1.6f) {
    for (std::int32_t n = emitted(fx, 120.0f), i = 0; i < n; ++i) {
      // u is a height on the unit sphere and s the horizontal radius at that height, which spreads
      // the points evenly over the sphere before it is flattened. With u = 0.6 and d = 3, s is
      // 0.8, the horizontal distance 2.4 and the height 0.6 * 3 * 0.6 + 1 = 2.08.
      const float u = rand_range(fx, -1.0f, 1.0f);
      const float phi = r(fx) * kTwoPi;
      const float d = rand_range(fx, 2.2f, 3.4f);
      const float s = j::sqrt(1.0f - u * u);
      const float size = rand_range(fx, 0.04f, 0.08f);
      const ParticleRef p = spawn(fx, 5, j::cos(phi) * s * d, u * d * 0.6f + 1.0f, j::sin(phi) * s * d, 2.0f, size);
      // The speed is at right angles to the offset from the axis, so the particles start out
      // circling it.
      p->vx = -1.2f * j::sin(phi) * s;
      p->vz = 1.2f * j::cos(phi) * s;
    }
  }
  // The burst comes at 1.6 + 0.15, just when the collapse in draw_black_hole has ended; change
  // these times together.
  if (crossed(fx, 1.75f)) spray(fx, 40, 1.0f, 5.0f, 1.2f);
}

void draw_black_hole(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  // k stays 1 until 1.6 and then falls to 0 within 0.15, while g grows over the first 0.3. Their
  // product keeps the hole between 0 and 0.55.
  const float k = t < 1.6f ? 1.0f : 1.0f - smooth(clamp((t - 1.6f) / 0.15f));
  const float g = smooth(clamp(t / 0.3f));
  const float hole = 0.55f * g * k;
  const std::int32_t c0 = kind_colour(fx, 2, choice, 0.5f);
  if (hole > 0.01f) {
    list.push_glow(u32(colour_at(fx, choice, 1.0f)), 0, 0, 1, 0, 3.2f * hole, 0.5f);
    list.push_sprite(u32(lighten(c0, 0.3f)), 517, 0, 1, 0, 1.4f * hole / 0.74f, 0.9f, 0.5f * t);
    // The glows share one point and style, hence one depth, and the stable sort keeps push order
    // for ties. The halo must therefore come first and the black core last.
    list.push_glow(0x050208, 0, 0, 1, 0, 1.25f * hole, 0.97f);
    list.push_glow(0x000000, 0, 0, 1, 0, hole, 1.0f);
    for (std::int32_t i = 0; i < 48; ++i) {
      // The remainder scatters the radii from 1.8 to 2.3 without random numbers, so a streak keeps
      // its orbit from frame to frame: i = 1 gives 1.8 + 0.125 * 2 = 2.05.
      const float rho = (1.8f + 0.125f * static_cast<float>((7 * i) % 5)) * hole;
      const float theta =
          static_cast<float>(i) * kTwoPi / 48.0f + (6.0f + static_cast<float>(i % 3)) * t;
      float a[3], b[3];
      ring_point(rho, theta, a);
      // The tail trails the head by a quarter radian; streaks turn at 6, 7 or 8 radians per unit
      // of time.
      ring_point(rho, theta - 0.25f, b);
      const std::int32_t c =
          effect_color(fx, choice, static_cast<float>((3 * i) % 7) / 6.0f, static_cast<float>(i) / 48.0f);
      list.push_line(u32(c), a[0], a[1], a[2], b[0], b[1], b[2], 0.05f, 0.85f);
    }
  }
  ground_glow(list, 2.2f, 0.3f * g * k, colour_at(fx, choice, 1.0f));
  flash(fx, list, 1.75f, 0.35f, 2.6f, 1.0f, lighten(c0, 0.6f));
  star_burst(fx, list, 1.75f, 0.5f, 1.3f, 1.8f, t, 1.0f, lighten(c0, 0.4f));
  shock_ring(fx, list, 1.75f, 0.5f, 0.2f, 3.0f, 0.9f, 1.0f, c0);
  shock_ring(fx, list, 1.78f, 0.6f, 0.2f, 3.5f, 0.7f, 0.05f, c0);
  frame_tail(fx, choice, list);
}

void tick_orbital(KillFx& fx) {
  if (crossed(fx, 0.38f)) {
    spray(fx, 50, 0.1f, 6.0f, 1.3f);
    for (int i = 0; i < 18; ++i) {
      const float a = r(fx) * kTwoPi;
      const float q = rand_range(fx, 0.2f, 1.4f);
      const float life = rand_range(fx, 1.4f, 2.2f);
      const float size = rand_range(fx, 0.35f, 0.6f);
      const ParticleRef p = spawn(fx, 3, q * j::cos(a), 0.15f, q * j::sin(a), life, size);
      p->vy = rand_range(fx, 0.3f, 0.8f);
      // Both components draw their own speed, so the drift only roughly follows the angle a.
      p->vx = rand_range(fx, 0.3f, 0.8f) * j::cos(a);
      p->vz = rand_range(fx, 0.3f, 0.8f) * j::sin(a);
      p->drag = 1.2f;
      p->rot = r(fx) * kTwoPi;
    }
  }
  if (0.38f < fx.time && fx.time < 1.4f) {
    for (std::int32_t n = emitted(fx, 30.0f), i = 0; i < n; ++i) {
      const float a = r(fx) * kTwoPi;
      const float q = rand_range(fx, 0.0f, 1.2f);
      const float h = rand_range(fx, 0.0f, 0.3f);
      const float life = rand_range(fx, 0.8f, 1.4f);
      const float size = rand_range(fx, 0.03f, 0.06f);
      const ParticleRef p = spawn(fx, 4, q * j::cos(a), h, q * j::sin(a), life, size);
      p->vy = rand_range(fx, 0.8f, 1.8f);
    }
  }
}

void draw_orbital(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = kind_colour(fx, 1, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  if (t < 0.38f) {
    const float p = t / 0.38f;
    // The aiming ring tightens from 1.6 to 0.5 as the strike approaches.
    const float ring = 1.6f - 1.1f * smooth(clamp(p));
    // Brightness switches 16 times per unit of time: t = 0.1 gives 1, which is odd, so 0.45.
    const float blink = j::to_int(16.0f * t) % 2 == 0 ? 0.9f : 0.45f;
    list.push_sprite(u32(cb), 261, 0, 0.05f, 0, ring / 0.74f, blink, 0);
    constexpr float kTicks[] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    for (const float offset : kTicks) {
      const float phi = 4.0f * t + offset;
      const float c = j::cos(phi), s = j::sin(phi);
      list.push_line(u32(cb), (ring + 0.1f) * c, 0.05f, (ring + 0.1f) * s, (ring + 0.45f) * c, 0.05f,
                     (ring + 0.45f) * s, 0.06f, blink);
    }
    list.push_line(u32(cb), 0, 40, 0, 0, 0.05f, 0, 0.05f + 0.1f * p, 0.25f + 0.5f * p);
    // This early exit needs its own frame tail, or particles would go undrawn and queued cubes
    // would stay for the next frame.
    frame_tail(fx, choice, list);
    return;
  }
  const float u = t - 0.38f;
  // The beam shrinks to nothing at 0.9 after the impact; at u = 0.45, b is 0.5.
  const float b = j::min(1.0f, 1.0f - u / 0.9f);
  if (b > 0.0f) {
    const float f = 1.0f + 0.08f * j::sin(60.0f * u);
    // The three lines share their ends and thus their depth, so they go from the wide coloured one
    // to the narrow white core, which ends on top.
    list.push_line(u32(cb), 0, 48, 0, 0, 0, 0, 2.2f * b * f, 0.45f * b);
    list.push_line(u32(mix_color(cb, ca, 0.5f)), 0, 48, 0, 0, 0, 0, 0.9f * b * f, 0.8f * b);
    list.push_line(u32(kWhite), 0, 48, 0, 0, 0, 0, 0.35f * b, b);
  }
  flash(fx, list, 0.38f, 0.35f, 3.2f, 0.3f, lighten(cb, 0.5f));
  shock_ring(fx, list, 0.38f, 0.6f, 0.3f, 4.2f, 1.0f, 0.05f, lighten(cb, 0.3f));
  shock_ring(fx, list, 0.5f, 0.7f, 0.2f, 3.0f, 0.7f, 0.06f, cb);
  // The ground mark and its glow share this envelope, so they fade together.
  const float scorch = env(u, 0.1f, 0.6f, 1.4f);
  list.push_sprite(u32(mix_color(cb, 0xFFB060, 0.3f)), 279, 0, 0.035f, 0, 1.7f, scorch, 0.7f);
  ground_glow(list, 1.5f, 0.4f * scorch, cb);
  frame_tail(fx, choice, list);
}

void tick_jackpot(KillFx& fx) {
  if (0.3f < fx.time && fx.time < 1.3f) {
    for (std::int32_t n = emitted(fx, 60.0f), i = 0; i < n; ++i) {
      const float a = r(fx) * kTwoPi;
      // Maps the random value onto an offset around 0, from -0.15 towards 0.15.
      const float x0 = r(fx) * 0.3f - 0.15f;
      const float z0 = r(fx) * 0.3f - 0.15f;
      const float life = r(fx) * 0.6f + 1.4f;
      const float size = r(fx) * 0.03999999f + 0.09f;
      const ParticleRef p = spawn(fx, 18, x0, 1.2f, z0, life, size);
      const float s = r(fx) * 1.4f + 0.4f;
      p->vx = j::cos(a) * s;
      p->vz = s * j::sin(a);
      p->vy = r(fx) * 2.0f + 3.5f;
      p->gravity = 9.8f;
      p->bounce = true;
      p->spin = r(fx) * 8.0f + 8.0f;
    }
  }
  if (crossed(fx, 0.3f)) spray(fx, 40, 1.2f, 4.0f, 1.0f);
}

void draw_jackpot(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t gold = kind_colour(fx, 14, choice, 1.0f);
  const std::int32_t base = colour_at(fx, choice, 0.0f);
  const std::int32_t pale1 = lighten(base, 0.4f);
  const std::int32_t pale2 = lighten(base, 0.3f);
  if (t >= 0.28f) {
    // f falls from 1 at 0.28 to 0 at 0.63, while the glow grows from 1.32 to 2.2. At t = 0.455, f
    // is 0.5 and the size 1.76.
    const float f = j::min(1.0f, (t - 0.28f) / -0.35f + 1.0f);
    if (f > 0.0f) list.push_glow(u32(pale1), 0, 0, 1.2f, 0, ((1.0f - f) * 0.4f + 0.6f) * 2.2f, f * 0.9f);
  }
  shock_ring(fx, list, 0.3f, 0.6f, 0.2f, 2.8f, 0.9f, 0.05f, gold);
  // From 1.6 to 2.1 this goes from 0 to 1, lifting the three symbols by 0.6 as they fade out.
  const float k = t <= 1.6f ? 0.0f : smooth(clamp((t - 1.6f) * 2.0f));
  for (int i = 0; i < 3; ++i) {
    const auto fi = static_cast<float>(i);
    // The symbols start one after another, at 0.05, 0.15 and 0.25.
    const float tau = (t - 0.05f) - 0.1f * fi;
    if (tau <= 0.0f) continue;
    float scale = 0;
    if (tau < 0.15f) {
      const float a = j::min(1.0f, tau / 0.15f);
      const float v = 1.0f - a;
      // The symbol shoots up to 1.25 times its size. The other branch begins at 1 + 0.25, so the
      // scale does not jump at 0.15, and then swings down to 1.
      scale = (1.0f - v * v * v) * 1.25f;
    } else {
      const float w = tau - 0.15f;
      scale = j::cos(30.0f * w) * (j::exp(-10.0f * w) * 0.25f) + 1.0f;
    }
    // The offsets -0.55, 0 and 0.55 run sideways to the facing direction, and the row stands 0.3
    // in front of the axis.
    const float o = (fi - 1.0f) * 0.55f;
    const float x = fx.face_x * 0.3f + fx.face_z * o;
    const float z = fx.face_z * 0.3f - o * fx.face_x;
    const float y = j::sin(t * 5.0f + fi) * 0.06f + 2.45f + 0.6f * k;
    push_quad(fx, list, 14, gold, true, x, y, z, scale * 0.62f, scale * 0.62f, 0, 0.35f * (1.0f - k));
    push_quad(fx, list, 14, pale2, true, x, y, z, scale * 0.5f, scale * 0.5f, 0, 1.0f - k);
    list.push_glow(u32(gold), 0, x, y, z, scale * 0.5f, 0.25f * (1.0f - k));
  }
  float c = j::min(1.0f, 3.0f * t);
  if (c <= 0.0f) c = 0.0f;
  ground_glow(list, 1.8f, (1.0f - k) * (0.3f * c), gold);
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
