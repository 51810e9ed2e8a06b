// The six glove and boot effects, built from five emitters: crossed
// sprites, blades, ground squares, glow crosses and flame fans.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dori/ui/skin3d/limb_fx.hpp"

namespace dori_ui::skin3d::limb_fx {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
// Seeds move on by these per particle or time slot and per row.
constexpr std::uint32_t kStep = 0x27D4EB2D;
constexpr std::uint32_t kRow = 0x165667B1;

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Below a length of 0.001 there is no usable direction, so the fallback is returned as given; it
// must already have unit length. This covers a zero limb axis and cross products that vanish.
V3 unit(V3 a, V3 fallback) {
  const float len = length(a);
  return len < 0.001f ? fallback : a * (1 / len);
}

float frac(float x) { return x - std::floor(x); }
// The detour through a signed 64-bit value lets a negative time wrap instead of being an undefined
// float to unsigned conversion: -0.5 floors to -1 and becomes 0xFFFFFFFF, which steps a seed back
// by one slot.
std::uint32_t slot_of(float x) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(x))); }

// A seed's hash values: u(k) hashes the seed with k added; rolled(n)
// moves the seed on by n time slots.
struct Seed {
  std::uint32_t s = 0;
  float u(std::uint32_t k = 0) const { return hash01(s + k); }
  Seed rolled(std::uint32_t slots) const { return {s + slots * kStep}; }
  Seed particle(std::uint32_t i) const { return {s + i * kStep}; }
  Seed row(std::uint32_t r) const { return {s + r * kRow}; }
};

// 0xRRGGBB helpers: k c + a per channel, rounded half away from zero.
std::int32_t channel(std::int32_t c, int shift) { return (c >> shift) & 0xFF; }
// Results are clamped to 0 to 255 before packing, so a channel can't spill into its neighbour.
// Pairs where a equals 255 * (1 - k) fade towards white: k 0.5 and a 127.5 turn 0x00 into 128 and
// leave 0xFF at 255.
std::int32_t mix3(std::int32_t c, float kr, float ar, float kg, float ag, float kb, float ab) {
  const auto one = [](std::int32_t v, float k, float a) {
    return std::clamp(static_cast<std::int32_t>(std::lround(k * static_cast<float>(v) + a)), 0, 255);
  };
  return one(channel(c, 16), kr, ar) << 16 | one(channel(c, 8), kg, ag) << 8 | one(channel(c, 0), kb, ab);
}
std::int32_t mix(std::int32_t c, float k, float a) { return mix3(c, k, a, k, a, k, a); }

using Palette = std::array<std::int32_t, 4>;

// The frame of one limb: the axis up the limb and two directions across it.
struct Frame {
  V3 a, u, v;
  int side = 0;
  float w = 2;
  Seed base;
  // Around the axis at the angle: a round turn, or the square outline.
  V3 radial(float angle) const { return u * std::cos(angle) + v * std::sin(angle); }
  V3 tangent(float angle) const { return u * -std::sin(angle) + v * std::cos(angle); }
  // Dividing by the larger part pushes the point out to a square whose sides lie 1 from the axis:
  // at 45 degrees the result is the corner u + v. The larger part is at least 0.707, so it can't
  // be zero.
  V3 square(float angle) const {
    const float s = std::sin(angle), c = std::cos(angle);
    const float m = std::max(std::abs(s), std::abs(c));
    return (u * s + v * c) * (1 / m);
  }
};

// The reference switches to X when the axis lies near Z, because nearly parallel vectors give a
// cross product with no stable direction. For the axis (0, -1, 0) this yields u = (-1, 0, 0) and v
// = (0, 0, -1). The side changes the seed, so the random parts differ between left and right.
Frame frame_of(const scene3d::Vec3& axis, int side, float w, std::uint32_t effect_seed) {
  Frame f;
  f.a = unit({static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2])}, {0, -1, 0});
  const V3 ref = std::abs(f.a.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
  f.u = unit(cross(f.a, ref), {1, 0, 0});
  f.v = cross(f.a, f.u);
  f.side = side;
  f.w = w;
  f.base = {effect_seed + (side ? 0x9E3779B9u : 0x7F4A7C15u)};
  return f;
}

class Emitter {
 public:
  explicit Emitter(std::vector<EffectQuad>& out) : out_(out) {}

  // Corners run top left, bottom left, bottom right, top right of the sprite, the order in which
  // quads_mesh assigns texture corners. Positions leave here divided by 16, and figure_quads
  // multiplies them back.
  void quad(V3 p0, V3 p1, V3 p2, V3 p3, std::uint32_t sprite, std::int32_t colour, float alpha) {
    const std::array<float, 12> c{p0.x / 16, p0.y / 16, p0.z / 16, p1.x / 16, p1.y / 16, p1.z / 16,
                                  p2.x / 16, p2.y / 16, p2.z / 16, p3.x / 16, p3.y / 16, p3.z / 16};
    push_sprite_quad(out_, c, sprite, colour, alpha);
  }

  // c is half the side and d the opacity. The early return lets callers pass fades that reach 0
  // without adding invisible quads. The squares stand in the model's XY and YZ planes, whatever
  // the limb's axis.
  void cross_sprite(V3 p, std::uint32_t sprite, std::int32_t colour, float c, float d) {
    if (c <= 0.01f || d <= 0.02f) return;
    quad({p.x - c, p.y - c, p.z}, {p.x - c, p.y + c, p.z}, {p.x + c, p.y + c, p.z}, {p.x + c, p.y - c, p.z}, sprite,
         colour, d);
    quad({p.x, p.y - c, p.z - c}, {p.x, p.y + c, p.z - c}, {p.x, p.y + c, p.z + c}, {p.x, p.y - c, p.z + c}, sprite,
         colour, d);
  }

  // p is the middle of the bottom edge, b the width, c the length and x the opacity. The tip
  // offset moves just the top edge, so a blade leans while its foot stays put. Mirroring negates
  // the half width, which swaps the left and right corners.
  void blade(V3 p, V3 axis, V3 across, V3 tip, bool mirror, float b, float c, float x, std::uint32_t sprite,
             std::int32_t colour) {
    if (c <= 0.01f || b <= 0.01f || x <= 0.02f) return;
    const float h = mirror ? -b / 2 : b / 2;
    const V3 t = p + axis * c;
    quad(t - across * h + tip, p - across * h, p + across * h, t + across * h + tip, sprite, colour, x);
  }

  void ground_square(V3 p, std::int32_t colour, float b, float c, float d) {
    if (d <= 0.02f) return;
    const float cs = std::cos(c), sn = std::sin(c);
    V3 corner[4];
    const float h = b / 2;
    const float offsets[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    for (int k = 0; k < 4; ++k) {
      const float dx = offsets[k][0], dz = offsets[k][1];
      corner[k] = p + V3{dx * cs + dz * sn, 0, -dx * sn + dz * cs};
    }
    quad(corner[0], corner[1], corner[2], corner[3], 507, colour, d);
  }

  void glow_cross(const Frame& f, V3 p, std::int32_t colour, float b, float x) {
    const V3 start = p - f.a * (b / 2);
    blade(start, f.a, f.u, {}, false, b, b, x, 0, colour);
    blade(start, f.a, f.v, {}, false, b, b, x, 0, colour);
  }

  // flames and void_flames fill this by position, so a new or moved field shifts the meaning of
  // their values.
  struct Fan {
    bool boots = false;
    Palette palette{};
    int tongues = 10;
    float t = 0;
    float size = 3;
    float rise = 1;
    bool embers = false;
  };

  void flame_fan(const Frame& f, const Fan& fan) {
    const float y0 = fan.boots ? 11.9f : 10.4f;
    const float p = f.side ? 41.0f : 7.0f;
    const float offset = fan.boots ? 0.3f : 0.0f;
    const float t = fan.t, k = fan.size, r = fan.rise;
    const V3 anchor{0, y0, 0};
    glow_cross(f, anchor + f.a * (k / 2), fan.palette[1], 2.3f * k,
               0.4f + 0.07f * std::sin(p + 9 * t) + 0.05f * std::sin(5.3f * t));
    const Seed tongues = f.base.row(1);
    for (int i = 0; i < fan.tongues; ++i) {
      const Seed s = tongues.particle(static_cast<std::uint32_t>(i));
      const float a = s.u(1), c0 = s.u(2), c1 = s.u(3);
      // A tongue is jittered by at most 0.11 of its slice: with 10 tongues that is about 4 degrees
      // within 36, so neighbours keep their order round the limb.
      const float angle = ((c1 - 0.5f) * 0.22f + static_cast<float>(i) + 0.5f) * kTau / static_cast<float>(fan.tongues) + offset;
      const V3 out = f.square(angle);
      const V3 base = anchor + out * (f.w + 0.4f);
      const float width = (0.95f + 0.3f * a) * k / (0.6f + 0.4f * r);
      const float x = 3.1f * static_cast<float>(i) + (1.5f * a + 2.6f) * t;
      const float n = std::floor(x), g = x - n;
      // Value noise for the height: hashes of two adjacent time slots are blended by a smoothstep
      // of the fraction g. When x passes a whole number, hi becomes the next lo, so the height
      // doesn't jump. It stays between 0.86 and 1.06 before the small sine is added.
      const Seed noise = s.row(2);
      const float smooth = (3 - 2 * g) * g * g;
      const float lo = noise.rolled(slot_of(n)).u(), hi = noise.rolled(slot_of(n) + 1).u();
      const float height = (lo + (hi - lo) * smooth) * 0.2f + 0.86f;
      const float len = (1 + 0.3f * c1) * k * r * (height + 0.06f * std::sin(11 * t + kTau * c0));
      const float lean = 0.22f * std::sin(2 * kTau * c0 + 1.6f * t) + 0.12f;
      const float sway = std::sin((1.4f * c1 + 1.9f) * t + kTau * c0);
      const V3 across = f.tangent(angle) * (1 / std::max(std::abs(std::sin(angle)), std::abs(std::cos(angle))));
      const V3 across_unit = unit(across, f.u);
      const V3 tip = out * (lean * len) + across_unit * (sway * 0.3f * len);
      // The sprite choice jumps instead of blending: it is rerolled 6.2 to 8.6 times a second, and
      // the 9 * c1 term gives the tongues different change times.
      const Seed look = s.row(3).rolled(slot_of(9 * c1 + (2.4f * c0 + 6.2f) * t));
      const bool mirror = look.u(1) < 0.5f;
      const auto variant = static_cast<std::uint32_t>(std::min(3.0f, std::floor(4 * look.u(2))));
      // Four layers share one outline, variant and mirror flag, taking sprites 477 to 492 in
      // groups of four, one group per palette entry. Just the order of emission separates them, so
      // this base layer has to come first.
      blade(base, f.a, across_unit, tip, mirror, width, len, 0.95f, 477 + variant, fan.palette[0]);
      if (len > 0.01f && width > 0.01f) {
        for (std::uint32_t layer = 1; layer < 4; ++layer) {
          blade(base, f.a, across_unit, tip, mirror, width, len, 1, 477 + 4 * layer + variant, fan.palette[layer]);
        }
      }
    }
    if (!fan.embers) return;
    const Seed embers = f.base.row(4);
    for (std::uint32_t j = 0; j < 8; ++j) {
      const Seed s = embers.particle(j);
      const float e0 = s.u(1), e1 = s.u(2);
      // The whole part of x numbers the ember's life and the fraction g is its age; a life lasts
      // 0.8 to 1.6 seconds. Angle and distance are hashed from the life number, so they change
      // when a new life starts.
      const float x = t / (0.8f + 0.8f * e1) + 7 * e0;
      const float n = std::floor(x), g = x - n;
      const Seed cycle = s.row(5).rolled(slot_of(n));
      const float angle = kTau * cycle.u(1);
      const float dist = (0.5f + 0.5f * cycle.u(2)) * f.w;
      const float up = std::pow(g, 0.85f) * 3.6f + 0.8f;
      const float wobble = 0.5f * g * std::sin(static_cast<float>(j) + 13 * n + 5 * g);
      const V3 at = anchor + f.radial(angle) * dist + f.a * up + f.tangent(angle) * wobble;
      // Opacity starts at 0, rises over the first 6 percent of the life and falls to 0 again,
      // which hides the jump to the next position.
      const float alpha = g < 0.06f ? g / 0.06f : std::pow(1 - g, 0.6f);
      const std::int32_t colour = g < 0.33f ? fan.palette[3] : g < 0.66f ? fan.palette[2] : fan.palette[1];
      cross_sprite(at, 38, colour, (1 - 0.5f * g) * 0.28f + 0.12f, alpha);
    }
  }

 private:
  std::vector<EffectQuad>& out_;
};

// A negative tint selects the built-in colours. Entry order matters: entries 0 to 3 colour the
// tongue layers in the order they are emitted, and flame_fan uses entry 1 for the glow and entries
// 3, 2, 1 for ageing embers.
Palette flame_palette(std::int32_t tint) {
  if (tint < 0) return {0xD1300F, 0xFF7A14, 0xFFC22E, 0xFFF6C0};
  return {mix(tint, 0.58f, 0), tint & 0xFFFFFF, mix(tint, 0.5f, 127.5f), mix(tint, 0.14f, 219.3f)};
}

Palette void_palette(std::int32_t tint) {
  if (tint < 0) return {0xB45BFF, 0x5A1FB0, 0x120628, 0x3A1580};
  return {mix(tint, 0.88f, 30.6f), mix(tint, 0.5f, 0), mix(tint, 0.1f, 0), mix(tint, 0.3f, 0)};
}

void flames(Emitter& e, const Frame& f, std::int32_t tint, float t, bool boots) {
  e.flame_fan(f, {boots, flame_palette(tint), 10, t, boots ? 3.2f : 3.1f, boots ? 1.0f : 1.2f, true});
}

void volt(Emitter& e, const Frame& f, std::int32_t tint, float t) {
  const std::int32_t m = tint < 0 ? 0x3A9CFF : tint & 0xFFFFFF;
  const std::int32_t light = mix(m, 0.55f, 114.75f), white = mix(m, 0.12f, 224.4f);
  const float radius = f.w + 0.45f;
  const float glow = (0.5f + 0.5f * f.base.row(1).rolled(slot_of(24 * t)).u()) * 0.18f + 0.2f;
  e.glow_cross(f, {0, 8.6f, 0}, m, 7, glow);
  for (std::uint32_t i = 0; i < 10; ++i) {
    const bool shorter = i < 7;
    const float rate = shorter ? 13.0f : 9.5f;
    // The time slot is part of the seed, so an arc keeps its place and shape for one slot and then
    // reappears elsewhere. The 0.37 * i term staggers these changes between arcs.
    const Seed s = f.base.row(2).particle(i).rolled(slot_of(rate * t + 0.37f * static_cast<float>(i)));
    if (s.u() < (shorter ? 0.15f : 0.25f)) continue;
    const float turn = kTau * s.u(1);
    const float y = shorter ? 7 + 2.8f * s.u(2) : 7.6f + 2.2f * s.u(2);
    const float bend = shorter ? (s.u(3) - 0.5f) * 3.0f : (s.u(3) - 0.35f) * 1.5f;
    const float len = shorter ? 1.8f + 1.4f * s.u(4) : 2.4f + 1.8f * s.u(4);
    const V3 base = V3{0, y, 0} + f.radial(turn) * radius;
    // bend is the angle between the arc and the outward direction: 0 points straight out, and a
    // positive value turns it up the limb.
    const V3 dir = f.radial(turn) * std::cos(bend) + f.a * std::sin(bend);
    // At a bend of 0 the two vectors coincide and their cross product vanishes, hence the tangent
    // as fallback.
    const V3 across = unit(cross(dir, f.radial(turn)), f.tangent(turn));
    const bool mirror = s.u(5) < 0.5f;
    const auto v = static_cast<std::uint32_t>(std::floor(3 * s.u(6))) % 3;
    e.blade(base, dir, across, {}, mirror, 1.5f * len, len, 0.85f, 498 + v, m);
    e.blade(base, dir, across, {}, mirror, 1.5f * len, len, 1, 501 + v, white);
    if (!shorter) e.cross_sprite(base + dir * len, 28, light, 0.55f, 0.95f);
  }
  for (std::uint32_t j = 0; j < 5; ++j) {
    const Seed s = f.base.row(3).particle(j).rolled(slot_of(12 * t));
    if (s.u() < 0.4f) continue;
    const float turn = kTau * s.u(1);
    const V3 at = V3{0, 6.4f + 3.6f * s.u(3), 0} + f.radial(turn) * (f.w + 0.75f + 1.1f * s.u(2));
    e.cross_sprite(at, 453, j % 2 ? light : white, 0.38f, 1);
  }
}

void frost(Emitter& e, const Frame& f, std::int32_t tint, float t) {
  const std::int32_t v = tint < 0 ? 0x6CC4FF : mix(tint, 0.9f, 25.5f);
  const std::int32_t light = mix(v, 0.35f, 165.75f);
  const std::int32_t glow = mix3(v, 0.5f, 21, 0.5f, 70, 0.5f, 127.5f);
  const std::int32_t mote = mix3(v, 0.65f, 39.2f, 0.65f, 70, 0.65f, 89.25f);
  const float q = f.side ? 53.0f : 11.0f;
  e.glow_cross(f, {0, 9, 0}, glow, 6.5f, 0.2f + 0.04f * std::sin(2 * t + q));
  struct Ring {
    std::uint32_t shards;
    float length, tilt, way;
    std::uint32_t first_sprite;
  };
  // Nine long shards point up the limb and five short ones down it, by the sign of way. Their
  // seeds take no time slot, so the shards stay in place while their length swings between 90 and
  // 100 percent.
  const Ring rings[] = {{9, 2.4f, 0.45f, 1, 0}, {5, 1.7f, 0.55f, -1, 1}};
  for (std::uint32_t r = 0; r < 2; ++r) {
    const Ring& ring = rings[r];
    for (std::uint32_t i = 0; i < ring.shards; ++i) {
      const Seed s = f.base.row(4 + r).particle(i);
      const float u = s.u(1), u2 = s.u(2);
      const float angle = ((u - 0.5f) * 0.3f + static_cast<float>(i) + 0.5f) * kTau / static_cast<float>(ring.shards);
      const V3 base = V3{0, 9.4f, 0} + f.square(angle) * (f.w + 0.2f);
      const float len = (0.55f * u + 0.75f) * ring.length * (0.95f + 0.05f * std::sin(1.4f * t + kTau * u2));
      const float tilt = ring.tilt + 0.05f * std::sin(1.3f * t + kTau * u2);
      const V3 dir = f.a * (ring.way * std::cos(tilt)) + f.radial(angle) * std::sin(tilt);
      const V3 across = f.tangent(angle);
      // A brief glint in coarse steps: at the sine's peak, 0.15 * 24 = 3.6 floors to 3 and 3 / 6
      // gives 0.5, half way to white. Four possible values keep the number of tints low, and the
      // atlas spends a tile on each new tint of a sprite.
      const float o = std::clamp(
          std::floor(std::max(std::sin(3 * kTau * u2 + 2.1f * t) - 0.85f, 0.0f) * 24) / 6, 0.0f, 1.0f);
      const std::int32_t colour = mix(v, 1 - o, 255 * o);
      const bool mirror = s.u(3) < 0.5f;
      const std::uint32_t sprite = 493 + (i + ring.first_sprite) % 3;
      e.blade(base, dir, across, {}, mirror, 0.85f * len, len, 1, sprite, colour);
      if (r == 0) e.blade(base, dir, across, {}, mirror, 0.85f * len, len, 0.8f, 496, light);
    }
  }
  for (std::uint32_t k = 0; k < 4; ++k) {
    const Seed s = f.base.row(6).particle(k);
    // The fraction of x is the mote's age and its whole part seeds the angle. The opacity is 0 at
    // both ends of the cycle, where the angle jumps.
    const float x = t / (1.6f + s.u(2)) + 5 * s.u(1);
    const float ph = frac(x);
    const float angle = kTau * s.row(7).rolled(slot_of(x)).u();
    const V3 at = V3{0, 9.8f, 0} + f.radial(angle) * (f.w + 0.5f + 1.1f * ph) + f.a * (1.8f * ph + 0.2f);
    e.cross_sprite(at, 0, mote, 1.4f * ph + 1.4f, 0.2f * std::sin(kPi * ph));
  }
  const float pulses[3] = {0.5f + 0.5f * std::sin(2.6f * t + q), 0.5f + 0.5f * std::sin(3.3f * t + 2.1f + q),
                           0.5f + 0.5f * std::sin(4 * t + 4.2f + q)};
  for (std::uint32_t k = 0; k < 3; ++k) {
    const float angle = kTau * (static_cast<float>(k) / 3 + f.base.row(8).particle(k).u());
    const V3 at = V3{0, 8.6f + 0.6f * static_cast<float>(k), 0} + f.radial(angle) * (f.w + 0.3f);
    e.cross_sprite(at, 497, 0xFFFFFF, 0.35f + 0.35f * pulses[k], pulses[k] * pulses[k]);
  }
}

void void_flames(Emitter& e, const Frame& f, std::int32_t tint, float t) {
  const Palette p = void_palette(tint);
  const float turn = f.side ? -1.0f : 1.0f;
  // The two squares turn against each other, and the 0.02 gap in height keeps them from lying in
  // one plane.
  e.ground_square({0, 11.92f, 0}, p[0], 8.4f, 1.6f * t * turn, 0.85f);
  e.ground_square({0, 11.9f, 0}, mix(p[0], 0.6f, 102), 5.8f, -2.3f * t * turn, 0.65f);
  e.flame_fan(f, {true, p, 9, 3.7f + t, 2.8f, 1.35f, false});
  for (std::uint32_t n = 0; n < 7; ++n) {
    const Seed s = f.base.row(9).particle(n);
    const float x = t / (0.9f * s.u(2) + 0.9f) + 7 * s.u(1);
    const float ph = frac(x);
    const Seed cycle = s.row(10).rolled(slot_of(x));
    const float angle = kTau * cycle.u(1) + 2 * ph * turn;
    const V3 at = V3{0, 11.5f, 0} + f.radial(angle) * (0.7f * cycle.u(2) + f.w + 0.5f) + f.a * (4 * ph + 0.6f);
    e.cross_sprite(at, 453, mix(p[0], 0.5f, 127.5f), 0.34f, ph < 0.08f ? ph / 0.08f : 1 - ph);
  }
}

void gale(Emitter& e, const Frame& f, std::int32_t tint, float t) {
  const std::int32_t main = tint < 0 ? 0x5CE070 : tint & 0xFFFFFF;
  const std::int32_t light = tint < 0 ? 0xB8F5CC : mix(main, 0.45f, 140.25f);
  const float d = f.side ? -1.0f : 1.0f;
  const float big_f = 2.4f * t * d;
  const float radius = f.w + 0.5f;
  e.ground_square({0, 11.85f, 0}, light, 7.4f, 0.8f * big_f, 0.65f);
  for (std::uint32_t i = 0; i < 12; ++i) {
    const float a = f.base.row(11).particle(i).u();
    // k runs from 0 to 1 over 1.5 to 2.2 seconds, and i / 12 spreads the starts. The sine opacity
    // is 0 at both ends, so the drop back to the bottom goes unseen.
    const float k = frac(static_cast<float>(i) / 12 + t / (0.7f * a + 1.5f));
    const float angle = k * 2.4f * d + kTau * static_cast<float>(i) / 12 + (0.3f * a + 1) * big_f;
    const V3 base = V3{0, 11.6f, 0} + f.radial(angle) * radius + f.a * (2.9f * k + 0.2f);
    const float width = 0.9f * a + 2.7f;
    e.blade(base, f.tangent(angle) * d, f.a, {}, f.side == 1, width, 0.75f * width, 0.85f * std::sin(kPi * k), 508,
            light);
  }
  for (std::uint32_t j = 0; j < 11; ++j) {
    const Seed s = f.base.row(12).particle(j);
    const float a = s.u();
    const float q = frac(static_cast<float>(j) / 11 + t / (1.2f * a + 2.2f));
    const float angle = 3 * q * d + kTau * static_cast<float>(j) / 11 + (0.4f * a + 1.1f) * big_f;
    const float dist = f.w + 0.5f + 0.5f * std::sin(7 * q + static_cast<float>(j));
    const V3 base = V3{0, 11.6f, 0} + f.radial(angle) * dist + f.a * (4 * q + 0.5f);
    const float side = 2.1f * (0.3f * a + 0.85f);
    // The sine reaches 0 at about q = 0.91 and stays there, so blade adds no quad for the rest of
    // the cycle.
    e.blade(base, f.tangent(angle) * d, f.a, {}, false, side, side, std::sin(std::min(1.1f * q, 1.0f) * kPi), 506,
            mix(main, 1 - 0.25f * s.u(1), 0));
  }
  for (std::uint32_t k = 0; k < 5; ++k) {
    const float angle = kTau * static_cast<float>(k) / 5 - 1.7f * big_f;
    const float ph = frac(0.8f * t + 0.2f * static_cast<float>(k));
    const V3 at = V3{0, 11.4f, 0} + f.radial(angle) * (f.w + 0.9f) + f.a * (4.5f * ph);
    e.cross_sprite(at, 453, light, 0.3f, 0.9f * (1 - ph));
  }
}

constexpr std::string_view kNames[] = {"flamegloves", "frostgloves", "voltgloves",
                                       "flameboots",  "voidboots",   "galeboots"};

}  // namespace

// The result points into kNames, not into item_id, so it stays valid after the caller's string is
// gone. The match is exact: fx_voltgloves gives voltgloves, while voltgloves without the prefix
// gives nothing.
std::optional<std::string_view> kind_from_name(std::string_view item_id) {
  if (!item_id.starts_with("fx_")) return std::nullopt;
  const std::string_view rest = item_id.substr(3);
  for (std::string_view name : kNames) {
    if (rest == name) return name;
  }
  return std::nullopt;
}

bool on_hands(std::string_view effect) {
  return effect == "voltgloves" || effect == "flamegloves" || effect == "frostgloves";
}

// h >> 13 has 19 bits and the other operand 24, so their XOR is below 2^24, which a float holds
// exactly. Scaling by 2^-24 gives a value from 0 up to but not including 1.
float hash01(std::uint32_t x) {
  const std::uint32_t h = (x ^ (x >> 15)) * 0x85EBCA6Bu;
  return static_cast<float>((h >> 13) ^ (h & 0xFFFFFFu)) * 0x1p-24f;
}

void push_sprite_quad(std::vector<EffectQuad>& out, const std::array<float, 12>& corners, std::uint32_t sprite,
                      std::int32_t colour, float alpha) {
  out.push_back({corners, sprite, colour, alpha});
}

// Appends one limb's quads for the time t in seconds and leaves earlier entries of out alone. The
// seed is a 31-based hash of the name, which gives the effects different patterns; an unknown name
// takes both the seed and the drawing of galeboots.
void emit(std::string_view effect, int side, std::int32_t tint, const scene3d::Vec3& axis,
          std::vector<EffectQuad>& out, float t, float w) {
  Emitter e(out);
  const bool known = std::ranges::find(kNames, effect) != std::end(kNames);
  std::uint32_t seed = 0;
  for (char ch : known ? effect : std::string_view("galeboots")) seed = seed * 31 + static_cast<unsigned char>(ch);
  const Frame f = frame_of(axis, side, w, seed);
  if (effect == "flamegloves" || effect == "flameboots") {
    flames(e, f, tint, t, effect == "flameboots");
  } else if (effect == "frostgloves") {
    frost(e, f, tint, t);
  } else if (effect == "voltgloves") {
    volt(e, f, tint, t);
  } else if (effect == "voidboots") {
    void_flames(e, f, tint, t);
  } else {
    gale(e, f, tint, t);
  }
}

}  // namespace dori_ui::skin3d::limb_fx
