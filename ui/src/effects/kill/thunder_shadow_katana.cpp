// Thunder God (three forked bolts and crawling ground arcs), Shadow
// (tendrils out of a dark pool, red eyes) and Katana (three crossing
// slashes, cherry petals): their ticks and draws.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// Read by both tick_thunder and draw_thunder, which keeps the sparks in step with the bolts.
constexpr float kStrikeTimes[3] = {0.0f, 0.22f, 0.5f};
constexpr float kSlashAngles[3] = {0.55f, -0.6f, 1.45f};

struct Pt {
  float x, y, z;
};

// A glowing stroke: the wide coloured glow, then the thin core over it.
void glow_stroke(DrawList& list, std::int32_t glow, std::int32_t core, const Pt& a, const Pt& b, float wide, float thin,
                 float glow_alpha, float core_alpha) {
  // The core must be pushed second to be listed after the glow it lies on.
  list.push_line(u32(glow), a.x, a.y, a.z, b.x, b.y, b.z, wide, glow_alpha);
  list.push_line(u32(core), a.x, a.y, a.z, b.x, b.y, b.z, thin, core_alpha);
}

// One bolt's jagged path from the sky down to (px, 0, pz), with its forks.
void thunder_bolt(DrawList& list, j::JavaRandom& rnd, float px, float pz, float f, std::int32_t glow) {
  auto rr = [&] { return rnd.next_float(); };
  Pt p{px + 3.0f * (rr() - 0.5f), 14.0f, 0.0f};
  p.z = pz + 3.0f * (rr() - 0.5f);
  // Fourteen segments, each one unit lower than the last, take the bolt from 14 to the ground.
  for (std::int32_t jt = 1; jt <= 14; ++jt) {
    float jx = 0.0f, jz = 0.0f;
    // The last joint gets no jitter. There left is 1, so the whole remaining distance is covered
    // and the bolt ends exactly on (px, pz).
    if (jt < 14) {
      jx = 0.6f * (rr() - 0.5f);
      jz = 0.6f * (rr() - 0.5f);
    }
    // Dividing by the segments still to go corrects the drift gradually: the first step covers
    // 1/14 of the way to the target, the last all of it.
    const auto left = static_cast<float>(15 - jt);
    const Pt next{p.x + (px - p.x) / left + jx, 14.0f * (1.0f - static_cast<float>(jt) / 14.0f),
                  p.z + (pz - p.z) / left + jz};
    glow_stroke(list, glow, kWhite, p, next, 0.45f, 0.09f, 0.5f * f, f);
    // Forks can leave only at heights from 10 down to 4 and drop 4 * 0.6 = 2.4, so none reaches
    // the ground. The range test comes first, so the other joints take no value from the
    // generator.
    if (4 <= jt && jt <= 10 && rr() < 0.3f) {
      const float dx = 0.6f * (rr() - 0.5f);
      const float dz = 0.6f * (rr() - 0.5f);
      Pt c = next;
      for (int m = 0; m < 4; ++m) {
        Pt n{c.x + dx + 0.3f * (rr() - 0.5f), c.y - 0.6f, 0.0f};
        n.z = c.z + dz + 0.3f * (rr() - 0.5f);
        // The fork loses a quarter of its strength with every segment: 1, 0.75, 0.5, 0.25.
        const float w = m == 0 ? 1.0f : 1.0f - 0.25f * static_cast<float>(m);
        glow_stroke(list, glow, kWhite, c, n, 0.2f, 0.04f, 0.35f * f * w, 0.8f * f * w);
        c = n;
      }
    }
    p = next;
  }
}

void thunder_arcs(const KillFx& fx, DrawList& list, std::int32_t glow, float fade) {
  // The seed changes 24 times a second, so the arcs hold their shape for a moment and then jump.
  // Nothing is kept between frames.
  j::JavaRandom rnd(static_cast<std::int64_t>(j::to_int(24.0f * fx.time)) + 3 * fx.seed);
  auto rr = [&] { return rnd.next_float(); };
  for (int arc = 0; arc < 5; ++arc) {
    const float phi = kTwoPi * rr();
    const float rho = 1.4f * rr();
    float cx = rho * j::cos(phi), cz = rho * j::sin(phi);
    for (int k = 0; k < 4; ++k) {
      const float nx = cx + 0.5f * (rr() - 0.5f);
      const float nz = cz + 0.5f * (rr() - 0.5f);
      const float h0 = 0.05f + 0.15f * rr();
      const float h1 = 0.05f + 0.15f * rr();
      list.push_line(u32(glow), cx, h0, cz, nx, h1, nz, 0.12f, 0.4f * fade);
      list.push_line(u32(kWhite), cx, h0, cz, nx, 0.05f, nz, 0.03f, 0.9f * fade);
      cx = nx;
      cz = nz;
    }
  }
}

}  // namespace

// Works out the strike's x and z from the effect seed instead of storing them, so tick_thunder and
// draw_thunder get the same point without sharing state. The first strike hits the centre, the
// others land 0.9 to 1.5 away from it.
j::FloatArray thunder_strike_point(const KillFx& fx, std::int32_t i) {
  if (i == 0) return j::FloatArray::of({0.0f, 0.0f});
  j::JavaRandom rnd(13 * fx.seed + i);
  const float phi = kTwoPi * rnd.next_float();
  const float d = 0.9f + 0.6f * rnd.next_float();
  return j::FloatArray::of({d * j::cos(phi), d * j::sin(phi)});
}

void tick_thunder(KillFx& fx) {
  for (std::int32_t i = 0; i < 3; ++i) {
    // The loop goes on after a hit, because one long step may cross several strike times.
    if (!crossed(fx, kStrikeTimes[i])) continue;
    const j::FloatArray at = thunder_strike_point(fx, i);
    for (int k = 0; k < 26; ++k) {
      const float phi = kTwoPi * r(fx);
      const float life = 0.54f + 0.35999995f * r(fx);
      const float size = 0.04f + 0.030000001f * r(fx);
      const ParticleRef p = spawn(fx, 2, at[0], 0.1f, at[1], life, size);
      const float s = 1.8000001f + 2.6999998f * r(fx);
      p->vx = 0.7f * s * j::cos(phi);
      // The upward factor is at least 0.4, so every spark starts upward before gravity turns it.
      p->vy = s * (0.4f + 0.6f * r(fx));
      p->vz = 0.7f * s * j::sin(phi);
      p->gravity = 6.0f;
      p->drag = 1.2f;
    }
  }
}

void draw_thunder(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  const std::int32_t light = lighten(cb, 0.5f);
  const std::int32_t scorch = mix_color(cb, ca, 0.4f);
  for (std::int32_t i = 0; i < 3; ++i) {
    const float e = t - kStrikeTimes[i];
    if (e < 0.0f) continue;
    const j::FloatArray at = thunder_strike_point(fx, i);
    const float px = at[0], pz = at[1];
    if (e < 0.2f) {
      // Flicker: the count advances 40 times a second and every third value dims the bolt to 0.35.
      // Adding i shifts the rhythm from one strike to the next.
      const float beta = j::to_int(static_cast<float>(i) + 40.0f * t) % 3 == 0 ? 0.35f : 1.0f;
      // The path changes 12 times a second and holds between.
      j::JavaRandom rnd(static_cast<std::int64_t>(j::to_int(12.0f * e)) + 101 * i + 7 * fx.seed);
      thunder_bolt(list, rnd, px, pz, (1.0f - 4.0f * e) * beta, cb);
    }
    const float g = clamp(1.0f - e / 0.3f);
    // The flash grows from 0.52 to 3.12 while g falls from 1 to 0.
    if (g > 0.0f) list.push_glow(u32(light), 0, px, 0.4f, pz, 2.6f * (1.2f - g), g);
    if (e < 0.5f) {
      const float q = 2.0f * e;
      list.push_sprite(u32(cb), 261, px, 0.05f, pz, (2.6f * ease(clamp(q)) + 0.3f) / 0.74f, 0.9f * (1.0f - q), 0.0f);
    }
    // The scorch mark appears within 0.05 s, stays until 0.8 s after its strike and has faded at
    // 2.0 s.
    const float a = e < 0.05f ? e / 0.05f : e < 0.8f ? 1.0f : clamp(1.0f - (e - 0.8f) / 1.2f);
    const auto fi = static_cast<float>(i);
    // The small height step per strike keeps overlapping marks out of the same plane.
    list.push_sprite(u32(scorch), 279, px, 0.035f + 0.002f * fi, pz, i == 0 ? 1.2f : 0.9f, a, 2.1f * fi);
  }
  // The ground arcs and their glow are full until 1.3 s and gone at 1.8 s.
  const float fade = t < 1.3f ? 1.0f : clamp(1.0f - 2.0f * (t - 1.3f));
  if (fade > 0.0f) thunder_arcs(fx, list, cb, fade);
  ground_glow(list, 2.4f, 0.25f * fade, cb);
  frame_tail(fx, choice, list);
}

void tick_shadow(KillFx& fx) {
  if (!(fx.time < 1.7f)) return;
  for (std::int32_t n = emitted(fx, 16.0f), i = 0; i < n; ++i) {
    const float phi = kTwoPi * r(fx);
    const float rho = 0.8f * r(fx);
    const float y = 0.5f * r(fx);
    const float life = 1.2f + 0.5999999f * r(fx);
    const float size = 0.45f + 0.35000002f * r(fx);
    const ParticleRef p = spawn(fx, 16, rho * j::cos(phi), y, rho * j::sin(phi), life, size);
    p->vy = 0.3f + 0.5f * r(fx);
    // Uses the same angle as the spawn position, so the smoke drifts straight outward.
    p->vx = 0.3f * j::cos(phi);
    p->vz = 0.3f * j::sin(phi);
    p->drag = 0.8f;
    p->rot = kTwoPi * r(fx);
  }
}

void draw_shadow(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  // The tendrils start to sink at 1.5 s and are down by 2.0 s; the pool fades from 1.9 s to 2.5 s,
  // so it outlasts them.
  const float sink = t > 1.5f ? smooth(clamp(2.0f * (t - 1.5f))) : 0.0f;
  const float grow = ease(clamp(t / 0.45f)) * (1.0f - sink);
  float pool = clamp(5.0f * t);
  if (t > 1.9f) pool *= clamp(1.0f - (t - 1.9f) / 0.6f);
  ground_glow(list, 1.9f, 0.25f * pool, cb);
  list.push_glow(u32(mix_color(ca, 0x000000, 0.5f)), 256, 0.0f, 0.035f, 0.0f, 1.4f, 0.9f * pool);
  list.push_sprite(u32(cb), 261, 0.0f, 0.04f, 0.0f, 1.6891892f, 0.6f * pool, 0.0f);
  if (grow > 0.01f) {
    // Seeded alike in every frame, so a tendril keeps its angle and height; only the terms with t
    // make it move.
    j::JavaRandom rnd(fx.seed);
    for (std::int32_t k = 0; k < 8; ++k) {
      const auto fk = static_cast<float>(k);
      const float alpha = kTwoPi * fk * 0.125f + 0.5f * rnd.next_float();
      const float height = (1.6f + 0.7f * rnd.next_float()) * grow;
      const float bx = 0.95f * j::cos(alpha), bz = 0.95f * j::sin(alpha);
      Pt prev{bx, 0.02f, bz};
      for (std::int32_t jt = 1; jt <= 10; ++jt) {
        const float s = static_cast<float>(jt) / 10.0f;
        const float w = 1.0f - 0.85f * s;
        // The sway is multiplied by s, so the root stays fixed and the tip swings widest. The 1.7
        // * fk term puts the tendrils out of step with one another.
        const float v = 0.12f * s * j::sin(5.0f * s + 6.0f * t + 1.7f * fk);
        // w draws the point in towards the axis, to 0.15 of the radius at the tip, while v shifts
        // it at right angles to that radius.
        const Pt q{bx * w - bz * v, 0.9f * height * s, v * bx + w * bz};
        const float u = 0.24f * (1.0f - 0.8f * s);
        list.push_line(u32(cb), prev.x, prev.y, prev.z, q.x, q.y, q.z, 2.4f * u, 0.22f);
        list.push_line(u32(ca), prev.x, prev.y, prev.z, q.x, q.y, q.z, u, 0.95f);
        prev = q;
      }
    }
  }
  float eyes = clamp(4.0f * (t - 0.4f));
  if (t > 1.6f) eyes *= clamp(1.0f - (t - 1.6f) / 0.3f);
  const std::int32_t third = j::to_int(3.0f * t);
  // The eyes dim while the third-of-a-second count is 3, 7 and so on. The first dimming lasts from
  // 1.0 s to about 1.33 s; by the next, at 2.33 s, the eyes have faded out.
  const float blink = third >= 0 && third % 4 == 3 ? 0.2f : 1.0f;
  if (eyes > 0.0f) {
    const std::int32_t iris = lighten(cb, 0.4f);
    const float fx_ = fx.face_x, fz = fx.face_z;
    // Both eyes sit 0.45 along the facing direction and 0.12 to either side of it, so they turn
    // with the face vector.
    const Pt at[2] = {{0.45f * fx_ - 0.12f * fz, 1.35f, 0.45f * fz + 0.12f * fx_},
                      {0.45f * fx_ + 0.12f * fz, 1.35f, 0.45f * fz - 0.12f * fx_}};
    for (const Pt& e : at) {
      list.push_glow(u32(cb), 0, e.x, e.y, e.z, 0.25f, 0.5f * eyes * blink);
      list.push_sprite(u32(iris), 11, e.x, e.y, e.z, 0.08f, eyes * blink, 0.0f);
    }
  }
  frame_tail(fx, choice, list);
}

void tick_katana(KillFx& fx) {
  if (!crossed(fx, 0.34f)) return;
  for (int i = 0; i < 75; ++i) {
    const float phi = kTwoPi * r(fx);
    const float x = 0.5f * r(fx) - 0.25f;
    const float y = 0.2f + 1.5999999f * r(fx);
    const float z = 0.5f * r(fx) - 0.25f;
    const float life = 1.9f + 0.6f * r(fx);
    const float size = 0.06f + 0.040000003f * r(fx);
    // Kind 17 gets a slow sideways drift from move_by_kind once it is older than 0.6 s, so the
    // petals burst out first and flutter later.
    const ParticleRef p = spawn(fx, 17, x, y, z, life, size);
    const float s = 1.0f + 2.2f * r(fx);
    p->vx = j::cos(phi) * s;
    p->vz = j::sin(phi) * s;
    p->vy = 2.0f * r(fx) + 0.5f;
    p->gravity = 1.2f;
    // Drag against the weak gravity limits the fall to about 1.2 / 1.8 = 0.67 units a second.
    p->drag = 1.8f;
    p->rot = kTwoPi * r(fx);
    p->spin = 12.0f * r(fx) - 6.0f;
  }
}

void draw_katana(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float fx_ = fx.face_x, fz = fx.face_z;
  const std::int32_t ca = colour_at(fx, choice, 0.0f);
  const std::int32_t cb = colour_at(fx, choice, 1.0f);
  for (int m = 0; m < 3; ++m) {
    // The slashes start 0.1 s apart and last 0.35 s, so all three overlap from 0.2 s to 0.35 s and
    // the last ends at 0.55 s.
    const float e = t - 0.1f * static_cast<float>(m);
    if (!(0.0f <= e && e <= 0.35f)) continue;
    const float p = e / 0.35f;
    const float half = 1.6f + 0.4f * ease(clamp(p));
    const float ca_ = j::cos(kSlashAngles[m]);
    const Pt c{0.4f * fx_, 1.0f, 0.4f * fz};
    // The slash lies in the upright plane across the facing direction: the cosine goes sideways,
    // the sine goes up.
    const Pt d{ca_ * fz, j::sin(kSlashAngles[m]), -ca_ * fx_};
    const Pt a{c.x - half * d.x, c.y - half * d.y, c.z - half * d.z};
    const Pt b{c.x + half * d.x, c.y + half * d.y, c.z + half * d.z};
    // Widths and opacities shrink together with 1 - p, so the stroke thins out to nothing instead
    // of vanishing at full width.
    glow_stroke(list, cb, ca, a, b, 0.35f * (1.0f - p), 0.06f * (1.0f - p), 0.6f * (1.0f - p), 1.0f - p);
  }
  if (t >= 0.2f) {
    const float g = j::min(1.0f, 1.0f - 4.0f * (t - 0.2f));
    if (g > 0.0f)
      list.push_glow(u32(lighten(cb, 0.5f)), 0, 0.0f, 1.0f, 0.0f, 1.4f * (0.6f + 0.4f * (1.0f - g)), 0.9f * g);
  }
  if (t >= 0.6f) {
    // The glint fades from 0.6 s to 1.0 s while its size grows from 0.15 to 0.65.
    const float g = j::min(1.0f, 1.0f - (t - 0.6f) / 0.4f);
    if (g > 0.0f) list.push_sprite(u32(kWhite), 11, 0.4f * fx_, 1.1f, 0.4f * fz, 0.5f * (1.3f - g), g, 4.0f * t);
  }
  shock_ring(fx, list, 0.34f, 0.6f, 0.2f, 2.6f, 0.8f, 0.05f, cb);
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
