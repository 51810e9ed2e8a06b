/*
 * Flies both dragons along dragon_pos, a pure function of time, so that any past or present
 * position can be asked for without storing a path. The draw samples it backwards in time to lay
 * out a spine, then hangs the body, ridge, fin and head on those points. The tick uses the same
 * function to find the snout's heading for the fire and older places for the embers. Lasting state
 * is limited to what the tick changes in the aura: its particles, emission counts and random
 * sequence.
 */
#include "effects/aura/kinds/dragon.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr std::int32_t kFire = 0;
constexpr std::int32_t kEmberDust = 11;
constexpr std::uint32_t kFlatCrest = 268;  // sprite 12 lying on the ground
constexpr std::uint32_t kEye = 11;

using Vec = std::array<float, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float length(const Vec& a) { return j::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// What sets the light and the dark dragon apart in a draw.
struct BodyStyle {
  float outer_alpha;
  float keep;  // the share of the dragon's colour in the core colour
  std::array<float, 3> bases;
  float core_alpha;
  float glow_alpha;
  std::uint32_t eye;
  float whisker_phase;
};

constexpr BodyStyle kStyles[2] = {
    // The light one: its core 55 % toward white.
    {0.38f, 0.45f, {140.25f, 140.25f, 140.25f}, 0.9f, 0.3f, 0xFFB02E, 0.0f},
    // The dark one: its core 88 % toward a near-black (7, 6, 12).
    {0.45f, 0.120000005f, {6.16f, 5.2799997f, 10.559999f}, 0.95f, 0.2f, 0xFFFFFF, 2.0f},
};

std::uint32_t core_color(const BodyStyle& style, std::uint32_t c) { return affine_color(c, style.keep, style.bases); }

void line(DrawSink& sink, std::uint32_t color, const Vec& a, const Vec& b, float width, float alpha) {
  sink.push_line(color, a[0], a[1], a[2], b[0], b[1], b[2], width, alpha);
}

// The heading is the head's movement over the last 0.06 s of effect time. It is not a unit vector,
// so it is divided by its length l, which is kept above zero for a dragon that has not moved, as
// at size 0 with no change in height.
void add_fire(Aura& aura, std::int32_t d, float size, float density, float dt) {
  EffectRandom& r = aura.rng;
  const Vec p = dragon_pos(d, aura.time, size);
  const Vec heading = minus(p, dragon_pos(d, aura.time - 0.06f, size));
  const std::int32_t n = emit_count(aura, d, dt, density * 9.0f);
  if (n <= 0) return;
  const float l = j::max(0.0001f, length(heading));
  for (std::int32_t k = 0; k < n; ++k) {
    const float life = r.next_float() * 0.3f + 0.5f;
    const float s = (r.next_float() * 0.029999997f + 0.05f) * size;
    // Just ahead of the snout.
    ParticleRef fire = particle_of(kFire, static_cast<double>(p[0]) + static_cast<double>(heading[0] / l * 0.15f * size),
                                   static_cast<double>(p[1]) + static_cast<double>(heading[1] / l * 0.15f * size),
                                   static_cast<double>(p[2]) + static_cast<double>(heading[2] / l * 0.15f * size),
                                   life, s);
    // The handle is passed on without a move because the velocity and tag are still written
    // through it below.
    add_particle(aura, fire);
    // The flame flies 0.8 to 1.4 along the heading plus a scatter. The sideways scatter is even,
    // up to 0.35 either way, while the vertical one runs from -0.2 to 0.35 and so leans upward.
    const float speed = r.next_float() * 0.59999996f + 0.8f;
    fire->vx = r.next_float() * 0.7f - 0.35f + heading[0] / l * speed;
    fire->vy = r.next_float() * 0.55f - 0.2f + heading[1] / l * speed;
    fire->vz = r.next_float() * 0.7f - 0.35f + heading[2] / l * speed;
    fire->tag = d;
  }
}

void add_embers(Aura& aura, float size, float density, float dt) {
  EffectRandom& r = aura.rng;
  // Counter 2 keeps the embers apart from the fires, which use 0 and 1. The rate covers both
  // dragons together, and a coin toss picks one for each ember.
  const std::int32_t n = emit_count(aura, 2, dt, density * 6.0f);
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t d = r.next_boolean() ? 1 : 0;
    // Somewhere on the path the dragon flew up to 3.4 s ago.
    const float lag = r.next_float() * 3.2f + 0.2f;
    const Vec p = dragon_pos(d, aura.time - lag, size);
    const float life = r.next_float() * 0.5f + 1.0f;
    const float s = (r.next_float() * 0.02f + 0.035f) * size;
    const ParticleRef ember = new_particle(aura, kEmberDust, static_cast<double>(p[0]), static_cast<double>(p[1]),
                                           static_cast<double>(p[2]), life, s);
    ember->vy = -(r.next_float() * 0.15f + 0.05f);
    ember->tag = d;
  }
}

// The snout, then for each side in turn its eye, horn and whisker.
void draw_head(const Aura& aura, std::int32_t color, DrawSink& sink, std::int32_t d, float size, const Vec& head,
               const Vec& neck) {
  const BodyStyle& style = kStyles[d];
  const bool dark = d == 1;
  const float t = aura.time;
  const float s = size;
  const Vec facing = minus(head, neck);
  // The floor keeps the division finite when head and neck coincide.
  const float l = j::max(0.00001f, length(facing));
  const float nx = facing[0] / l, ny = facing[1] / l, nz = facing[2] / l;
  const std::uint32_t c0 = dragon_color(aura, color, dark, 0.0f);
  line(sink, core_color(style, c0), head,
       {head[0] + nx * 0.15f * s, head[1] + ny * 0.15f * s, head[2] + nz * 0.15f * s}, 0.1f * s, 0.92f);
  const float flat = j::max(0.00001f, j::sqrt(nx * nx + nz * nz));
  // (sx, sz) is the level direction at right angles to the snout, with length 1. It is undefined
  // for a snout pointing straight up or down, where the floor on flat avoids a division by zero.
  const float sx = nz / flat, sz = -nx / flat;
  for (const float k : {-1.0f, 1.0f}) {
    // A point `ahead` along the snout and `out` to this side.
    auto at = [&](float ahead, float out, float up) {
      return Vec{head[0] + nx * ahead * s + k * sx * out * s, head[1] + up,
                 head[2] + nz * ahead * s + k * sz * out * s};
    };
    const Vec eye = at(0.05f, 0.05f, 0.04f * s);
    sink.push_glow(style.eye, kEye, eye[0], eye[1], eye[2], 0.05f * s, 1.0f);
    line(sink, c0, at(-0.02f, 0.03f, 0.05f * s), at(-0.15f, 0.065f, 0.17f * s), 0.022f * s, 0.85f);
    // The whisker starts near the snout's tip and runs back in six links, each beginning where the
    // last ended. The wave grows with m, so the loose end swings most, while the alpha falls from
    // 0.69 to 0.11.
    Vec q = at(0.14f, 0.03f, 0.0f);
    for (std::int32_t m = 1; m <= 6; ++m) {
      const auto fm = static_cast<float>(m);
      const Vec next = {q[0] - nx * 0.04f * s + k * sx * 0.014f * s,
                        q[1] + j::sin(fm * 0.9f + t * 5.0f + style.whisker_phase) * 0.012f * fm * s,
                        q[2] - nz * 0.04f * s + k * sz * 0.014f * s};
      line(sink, c0, q, next, 0.012f * s, (1.0f - fm / 7.0f) * 0.8f);
      q = next;
    }
  }
}

}  // namespace

// The dark dragon flies half a turn from the light one, and its slow climb is mirrored: when one
// is high the other tends to be low. The distance stays within 0.82 to 1.08 of radius. The height,
// between 0.48 and 1.62, does not scale with it.
std::array<float, 3> dragon_pos(std::int32_t d, float t, float radius) {
  const bool dark = d == 1;
  const float e = dark ? -0.45f : 0.45f;
  const float f = dark ? 2.0f : 0.0f;
  const float p1 = dark ? 1.5f : 0.0f;
  const float p2 = dark ? 3.1415927f : 0.0f;
  const float g = j::sin(2.9f * t + f);
  const float h = j::sin(2.1f * t + p1);
  const float r = radius * (h * 0.13f + 0.95f);
  const float a = 0.95f * t + p2;
  return {j::cos(a) * r, e * j::sin(0.83f * t) + 1.05f + g * 0.12f, j::sin(a) * r};
}

// The three calls draw from the same aura.rng, so their order decides which random values each
// gets.
void tick_dragon(Aura& aura, float dt, float size, float density) {
  add_fire(aura, 0, size, density, dt);
  add_fire(aura, 1, size, density, dt);
  add_embers(aura, size, density, dt);
}

void draw_dragon(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float g = aura.anchor_y;
  const float turn = 0.6f * aura.time;
  // The three flat pieces lie 0.005 apart in height so that they do not share a plane, and the
  // dark crest is turned half a turn against the light one.
  sink.push_sprite(dragon_color(aura, look.color, false, 0.0f), kFlatCrest, 0.0f, g + 0.035f, 0.0f, 0.95f * size,
                   0.6f, turn);
  sink.push_sprite(core_color(kStyles[1], dragon_color(aura, look.color, true, 0.0f)), kFlatCrest, 0.0f, g + 0.04f,
                   0.0f, 0.95f * size, 0.75f, turn + 3.1415927f);
  sink.push_glow(dragon_color(aura, look.color, true, 0.5f), kGlowFlat, 0.0f, g + 0.03f, 0.0f, 1.4f * size, 0.14f);
  draw_dragon_body(aura, look.color, sink, 0, size);
  draw_dragon_body(aura, look.color, sink, 1, size);
}

void draw_dragon_body(const Aura& aura, std::int32_t color, DrawSink& sink, std::int32_t d, float size) {
  const BodyStyle& style = kStyles[d];
  const bool dark = d == 1;
  const float t = aura.time;
  const float s = size;
  // The head where it is now, the tail tip where the head was 3.57 s ago.
  std::array<Vec, kDragonSpine> spine;
  // 42 steps of 0.085 s at 0.95 rad/s make the body span a little over half a lap.
  for (std::int32_t i = 0; i < kDragonSpine; ++i)
    spine[static_cast<std::size_t>(i)] = dragon_pos(d, t - static_cast<float>(i) * 0.085f, s);

  for (std::int32_t k = 0; k + 1 < kDragonSpine; ++k) {
    const auto fk = static_cast<float>(k);
    const Vec& a = spine[static_cast<std::size_t>(k)];
    const Vec& b = spine[static_cast<std::size_t>(k + 1)];
    // The neck swells from 0.75 to 0.96, the body tapers from 1 to 0.15.
    const float w = k < 4 ? fk * 0.07f + 0.75f : static_cast<float>(k - 4) / -38.0f * 0.85f + 1.0f;
    const float width = w * 0.105f * s;
    const std::uint32_t c1 = dragon_color(aura, color, dark, fk / 42.0f);
    // The wave runs from head to tail at ten spine points a second and is about ten and a half
    // points long.
    const float shimmer = j::sin(fk * -0.6f + t * 6.0f) * 0.5f + 0.5f;
    line(sink, c1, a, b, 3.0f * width, style.outer_alpha);
    line(sink, core_color(style, c1), a, b, 1.1f * width, style.core_alpha);
    sink.push_glow(c1, kGlowRound, a[0], a[1], a[2], 1.6f * width, shimmer * 0.3f + style.glow_alpha);
    if (k % 2 == 0 && k >= 4) {
      // Keeping 0.7 of the colour and adding 76.5, which is 0.3 x 255, moves the ridge dots 30 %
      // toward white.
      sink.push_glow(affine_color(c1, 0.7f, {76.5f, 76.5f, 76.5f}), kGlowSparkle, a[0], a[1] + 1.4f * width, a[2],
                     0.9f * width, shimmer * 0.4f + 0.5f);
    }
  }

  // The fin, flat along the tail's last segment.
  const Vec& tip = spine[kDragonSpine - 1];
  const Vec& before = spine[kDragonSpine - 2];
  // The spine runs backward in time, so this difference points away from the body and the prongs
  // reach out beyond the tip. Only the level part is used, and the floor covers a tail that hangs
  // straight down.
  const float tx = tip[0] - before[0], tz = tip[2] - before[2];
  const float l = j::max(0.00001f, j::sqrt(tx * tx + tz * tz));
  const float fx = tx / l * 0.16f * s, fz = tz / l * 0.16f * s;
  const std::uint32_t c2 = dragon_color(aura, color, dark, 1.0f);
  for (const float h : {-0.08f * s, 0.0f, 0.08f * s})
    line(sink, c2, tip, {tip[0] + fx, tip[1] + h, tip[2] + fz}, 0.025f * s, 0.6f);

  draw_head(aura, color, sink, d, s, spine[0], spine[1]);
}

}  // namespace dori_ui::effects::aura
