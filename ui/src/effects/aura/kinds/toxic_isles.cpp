/*
 * Places hopping blobs and floating islands by formulas of index and time, and adds the particles
 * they shed. hop_state and isle_state are shared by the ticks and the draws, so particles appear
 * exactly where the bodies are drawn and no position is stored. tick_toxic finds a landing by
 * comparing a blob's phase at two times, which is why it needs the time of the previous tick. The
 * bodies are drawn as boxes, and the particles get their own draws, chosen by variant or phase.
 */
#include "effects/aura/kinds/toxic_isles.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The share of a hop spent in the air. The 0.3 that draw_toxic divides by is the rest of the hop,
// so the two must change together.
constexpr float kLanding = 0.7f;
constexpr std::int32_t kSplashRing = 1012;
constexpr std::int32_t kDroplet = 1011;
constexpr std::int32_t kSlime = 57;
constexpr std::uint32_t kBlot = 315;
constexpr std::int32_t kCrumb = 40;
constexpr std::uint32_t kOwnGrass = 0x6CC24A;
constexpr std::uint32_t kOwnLeaves = 0x3F9E3A;
constexpr std::uint32_t kDirt = 0x8A5A3C;
constexpr std::uint32_t kDeepDirt = 0x73492F;
constexpr std::uint32_t kStone = 0x7D7F86;
constexpr std::uint32_t kTrunk = 0x6B4A2B;
constexpr std::uint32_t kRock = 0x8C8E96;
constexpr std::uint32_t kYellowFlower = 0xF2D43A;
constexpr std::uint32_t kRedFlower = 0xE5484D;

// The slime's own pair of colours, whatever the kind's palette.
const j::IntArray& slime_palette() {
  // Built once per thread on the first call; the reference stays good until that thread ends.
  thread_local const j::IntArray pair = j::IntArray::of({0xB6FF4D, 0x3FBF2E});
  return pair;
}

// The layers meet without gaps: their spans below the top are 0 to 0.024, 0.024 to 0.076, 0.076 to
// 0.124 and 0.124 to 0.16. A change to one rise or half_high needs its neighbours moved too.
struct Block {
  float rise;      // of the centre, in sizes below the top
  float width;     // in island radii
  float half_high; // in sizes
};
// Grass top, dirt, stone and the grey tip.
constexpr Block kBlocks[4] = {{0.012f, 1.0f, 0.012f}, {0.05f, 0.92f, 0.026f}, {0.1f, 0.58f, 0.024f}, {0.142f, 0.28f, 0.018f}};

}  // namespace

// Blob i at time t, for a figure of size s. The whole part of p counts finished hops and the
// fraction is the phase; the three blobs are a third of a hop apart. For i 0 and t 1.2825, p is
// 1.35, the phase 0.35 and e 0.5, so the blob is at angle 1.2 and at its peak height of 0.3 s.
HopState hop_state(std::int32_t i, float t, float s) {
  const float p = t / 0.95f + static_cast<float>(i) / 3.0f;
  const float f = std::floor(p);
  const float phase = p - f;
  const float e = j::max(0.0f, j::min(1.0f, phase / kLanding));
  // Eases the turn in and out. After landing it stays 1, so the blob rests at (f + 1) * 0.8, which
  // is just where the next hop starts, and there is no jump when f steps up.
  const float eased = e * e * (3.0f - 2.0f * e);
  const float a = (f + eased) * 0.8f + static_cast<float>(i) * kTwoPi / 3.0f;
  return {0.6f * s * j::cos(a), 1.2f * s * e * (1.0f - e), 0.6f * s * j::sin(a), phase};
}

// Island k circles by 0.25 radians per unit of time, on a radius of 0.6 s or 0.66 s by turns. The
// remainder (3 * k) % 5 runs 0, 3, 1, 4, 2, so every island has its own height step and neighbours
// on the circle are never on adjoining steps in order.
IsleState isle_state(std::int32_t k, float t, float s) {
  const auto fk = static_cast<float>(k);
  const float a = kTwoPi * fk / 5.0f + 0.25f * t;
  const float r = s * (0.6f + 0.06f * static_cast<float>(k % 2));
  return {r * j::cos(a), s * (0.26f + 0.085f * static_cast<float>((3 * k) % 5) + 0.035f * j::sin(fk * 1.9f + t * 1.3f)),
          r * j::sin(a), s * (0.075f + 0.012f * static_cast<float>((2 * k) % 3))};
}

std::int32_t landing_drops(float density) {
  const std::int32_t m = round_to_int(density * 3.0f);
  // Density 1.5 gives 4.5, which rounds up to 5; density 0 still gives 2.
  return m >= 3 ? m : 2;
}

void tick_toxic(Aura& aura, float before, float size, float density) {
  const std::int32_t drops = landing_drops(density);
  EffectRandom& r = aura.rng;
  for (std::int32_t b = 0; b < 3; ++b) {
    const HopState q = hop_state(b, aura.time, size);
    // On the first tick there is no earlier time, so the phase is compared with itself and nothing
    // counts as a landing.
    const float earlier = before > 0.0f ? hop_state(b, before, size).phase : q.phase;
    // True on the one tick that crosses the threshold: 0.68 before and 0.72 now is a landing, 0.72
    // and 0.76 is not.
    if (!(q.phase >= kLanding && earlier < kLanding)) continue;
    const auto qx = static_cast<double>(q.x);
    const auto qz = static_cast<double>(q.z);
    const ParticleRef ring = new_particle(aura, kSplashRing, qx, static_cast<double>(0.04f), qz, 1.5f, 0.13f * size);
    ring->rot = r.next_float() * kTwoPi;
    for (std::int32_t k = 0; k < drops; ++k) {
      const float life = r.next_float() * 0.14999998f + 0.3f;
      const float ds = (r.next_float() * 0.007999999f + 0.012f) * size;
      const ParticleRef p = new_particle(aura, kDroplet, qx, static_cast<double>(0.06f), qz, life, ds);
      p->vx = r.next_float() * 1.2f - 0.6f;
      p->vy = r.next_float() * 0.6f + 0.9f;
      p->vz = r.next_float() * 1.2f - 0.6f;
    }
  }
}

void tick_isles(Aura& aura, float dt, float size, float density) {
  const std::int32_t n = take_whole(aura.spawn_carry, dt, density * 2.2f);
  EffectRandom& r = aura.rng;
  for (std::int32_t c = 0; c < n; ++c) {
    const IsleState q = isle_state(r.next_int(5), aura.time, size);
    const float dx = (r.next_float() - 0.5f) * q.radius;
    const float dz = (r.next_float() - 0.5f) * q.radius;
    const float life = r.next_float() * 0.19999999f + 0.5f;
    const float cs = (r.next_float() * 0.005f + 0.008f) * size;
    const ParticleRef p = new_particle(aura, kCrumb, static_cast<double>(q.x + dx),
                                       static_cast<double>(q.y - 0.09f * size), static_cast<double>(q.z + dz), life, cs);
    p->rot = r.next_float() * kTwoPi;
  }
}

void draw_toxic(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  for (std::int32_t b = 0; b < 3; ++b) {
    const auto fb = static_cast<float>(b);
    const HopState q = hop_state(b, aura.time, size);
    const bool landed = q.phase > kLanding;
    // Runs from 0 to 1 over the flight and again over the rest on the ground. The sine below is 0
    // at both ends of each part, so the shape does not jump when the sign of r changes.
    const float w = landed ? (q.phase - kLanding) / 0.3f : j::min(1.0f, q.phase / kLanding);
    // Positive r flattens, negative r stretches. At phase 0.85, w is 0.5 and r 0.38, so the half
    // height is 0.62 k and the half width 1.266 k.
    const float r = j::sin(w * 3.1415927f) * (landed ? 0.38f : -0.2f);
    const float heading = j::atan2(q.z, q.x);
    const std::uint32_t c = particle_color(aura, color, fb * 0.2f + 0.15f, fb / 3.0f);
    // The shadow stays on the ground and shrinks as the blob rises: at size 1 it goes from 0.1 to
    // 0.07 at the peak.
    sink.push_sprite(scale_color(c, 0.55f), kBlot, q.x, 0.04f, q.z, (1.0f - q.height) * 0.1f * size, 0.6f, 2.0f * fb);
    const float k = (0.085f - 0.012f * fb) * size;
    const float wide = k * (r * 0.7f + 1.0f);
    // The centre is lifted by the squashed half height, which keeps the underside at q.height
    // whatever r is.
    kill::push_box(sink, kSlime, static_cast<std::int32_t>(c), q.x, q.height + (1.0f - r) * k, q.z, wide,
                   (1.0f - r) * k, wide, -heading, 0.0f, 0.96f);
  }
}

void draw_isles(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  const float s = size;
  for (std::int32_t k = 0; k < 5; ++k) {
    const float t = aura.time;
    const auto fk = static_cast<float>(k);
    const IsleState q = isle_state(k, t, s);
    const float m = q.radius;
    const float spin = k % 2 == 0 ? t * 0.2f : -(t * 0.2f);
    const float n = fk * 1.3f + spin;
    // Colour 0 selects the islands' own green; any other setting recolours grass and leaves only,
    // while earth, stone, trunk and flowers stay as they are.
    const std::uint32_t grass = color == 0 ? kOwnGrass : particle_color(aura, color, 0.2f, fk / 5.0f);
    const std::uint32_t leaves = color == 0 ? kOwnLeaves : particle_color(aura, color, 0.9f, fk / 5.0f);
    // Every block of an island gets the same yaw n, so layers and ornaments turn as one body.
    auto block = [&](std::uint32_t c, float x, float y, float z, float hx, float hy, float hz) {
      push_block(sink, c, x, y, z, hx, hy, hz, n, 0.0f, 1.0f);
    };
    const std::uint32_t layers[4] = {grass, kDirt, kDeepDirt, kStone};
    for (std::size_t b = 0; b < 4; ++b) {
      const Block& l = kBlocks[b];
      block(layers[b], q.x, q.y - l.rise * s, q.z, l.width * m, l.half_high * s, l.width * m);
    }
    if (k % 2 == 0) {
      // The parts overlap slightly so that no gap shows: the trunk reaches 0.06 s, the lower
      // leaves span 0.055 to 0.115 s and the upper ones 0.114 to 0.142 s.
      block(kTrunk, q.x, q.y + 0.03f * s, q.z, 0.011f * s, 0.03f * s, 0.011f * s);
      block(leaves, q.x, q.y + 0.085f * s, q.z, 0.04f * s, 0.03f * s, 0.04f * s);
      block(leaves, q.x, q.y + 0.128f * s, q.z, 0.022f * s, 0.014f * s, 0.022f * s);
    } else if (k == 1) {
      // The offset uses the island's own yaw, so the rock moves round with the spin; its centre is
      // one half height up, which rests it on the grass.
      block(kRock, q.x + j::cos(n) * 0.3f * m, q.y + 0.018f * s, q.z + j::sin(n) * 0.3f * m, 0.022f * s, 0.018f * s,
            0.022f * s);
    } else {
      const float f = 0.009f * s;
      block(kYellowFlower, q.x + j::cos(n) * 0.4f * m, q.y + 0.012f * s, q.z + j::sin(n) * 0.4f * m, f, f, f);
      block(kRedFlower, q.x - 0.35f * m * j::cos(n), q.y + 0.012f * s, q.z + 0.3f * m * j::sin(n), f, f, f);
    }
  }
}

void draw_toxic_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  const auto c = static_cast<std::uint32_t>(
      kill::particle_color(slime_palette(), at.color, p.phase * 0.5f + 0.1f, p.phase, at.aura.time));
  if (p.variant == kSplashRing) {
    // The ring opens from half to full size during the first sixth of a unit of age, then keeps
    // its size while it fades.
    at.sprite(scale_color(c, 0.75f), kBlot, p.size * (j::min(1.0f, p.age * 6.0f) * 0.5f + 0.5f),
              at.fade(12.0f, 1.2f) * 0.85f, p.rot);
    return;
  }
  push_cube(at.sink, c, at.x, at.y, at.z, p.size, p.phase * 6.0f + p.age * 9.0f, p.age * 7.0f, at.fade(20.0f, 4.0f));
}

void draw_isles_particle(const ParticleAt& at) {
  const AuraParticle& p = at.p;
  // The phase picks the material, with no random draw here that would make a crumb flicker between
  // stone and earth.
  push_cube(at.sink, p.phase < 0.3f ? kStone : kDirt, at.x, at.y, at.z, p.size, p.rot, 0.0f, at.fade(20.0f, 3.0f));
}

}  // namespace dori_ui::effects::aura
