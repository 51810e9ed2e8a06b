/*
 * Three looks whose main shapes are worked out afresh from an index and the time, with only the
 * shed particles kept in the aura. The point functions are the link between the halves: a tick
 * picks a shard or butterfly, asks where it is now and starts a particle there, and the draw asks
 * the same function for the shape itself. The counts come from the density in both halves, so the
 * two must be given the same density and size. Galaxy has no such link, and its particles start at
 * random places round the circle or over the disc.
 */
#include "effects/aura/kinds/galaxy_crystal_butterfly.hpp"

#include <cmath>

#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr std::uint32_t kStarSprite = 11;
constexpr std::uint32_t kCloud = 0x106;        // sprite 6, flat
constexpr std::uint32_t kShard = 0x209;        // sprite 9
constexpr std::uint32_t kGroundShard = 0x109;  // sprite 9, flat
constexpr std::uint32_t kFlatRing = 0x105;
constexpr std::uint32_t kWingCell = 29;  // shown from both sides

using Vec = std::array<float, 3>;

Vec plus(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec times(const Vec& a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
Vec divided(const Vec& a, float k) { return {a[0] / k, a[1] / k, a[2] / k}; }

// One wing: a quad from the body's front and back out to twice W.
void push_wing(DrawSink& sink, const Vec& p, const Vec& g, const Vec& w, std::uint32_t color) {
  const Vec tip = plus(p, times(w, 2.0f));
  // Root front, root back, tip back, tip front: the order follows the outline, so the quad does
  // not cross itself.
  const Vec corners[4] = {plus(p, g), minus(p, g), minus(tip, g), plus(tip, g)};
  // The array is refilled for each wing, so its values hold only until the next call.
  const j::FloatArray& quad = quad_corners();
  for (int k = 0; k < 4; ++k) {
    for (int a = 0; a < 3; ++a) quad[k * 3 + a] = corners[k][static_cast<std::size_t>(a)];
  }
  sink.push_quad(quad, kWingCell, color, 0.92f);
}

}  // namespace

// Density 1 gives about 7 shards; 0 gives 4.2 and 3 gives 12.6, which the upper bound cuts to 12.
// Since shard_point divides by this count, the lower bound matters too.
std::int32_t crystal_shards(float density) { return count_between((density * 0.4f + 0.6f) * 7.0f, 4, 12); }
std::int32_t butterflies(float density) { return count_between((density * 0.5f + 0.5f) * 5.0f, 2, 8); }
std::int32_t galaxy_stars(float density) { return count_between(density * 110.0f, 40, 220); }

std::array<float, 3> shard_point(const Aura& aura, std::int32_t i, std::int32_t n, float size) {
  const float t = aura.time;
  const auto c = static_cast<float>(i);
  const float d = j::sin(c * 2.3f + t * 1.4f);
  const float e = j::sin(c * 1.7f + t * 0.8f);
  const float angle = t * 0.35f + c * kTwoPi / static_cast<float>(n);
  // The ring breathes between 0.68 and 0.80 of the size.
  const float r = size * (e * 0.06f + 0.74f);
  // Taking the fraction of i x 0.618 scatters the heights so that neighbours in the ring differ:
  // shards 0 to 3 stand at about 0.50, 1.30, 0.81 and 1.61 before the bob of 0.08 is added.
  const float spread = c * 0.618f;
  const float height = (spread - std::floor(spread)) * 1.3f + 0.5f + d * 0.08f;
  return {j::cos(angle) * r, height, j::sin(angle) * r};
}

// Takes the time as an argument instead of the aura, so that draw_butterfly can also ask for a
// point slightly ahead and get the heading from the difference.
std::array<float, 3> butterfly_point(std::int32_t i, float size, float t) {
  const auto c = static_cast<float>(i);
  const float e = j::sin(c * 2.2f + t * 0.5f);
  // The same rate and phase as the wing beat in draw_butterfly, so the body is highest when the
  // wings are. Change both together.
  const float f = j::sin(c * 1.7f + t * 14.0f);
  const float g = j::sin(c * 1.3f + t * 0.7f);
  const float w = i % 2 != 0 ? -(t * 0.55f) : t * 0.55f;
  // Odd butterflies circle the other way. The sway adds at most 0.36 radians a second against the
  // steady 0.55, so it slows a butterfly but cannot turn it back.
  const float angle = j::sin(t * 0.9f + c) * 0.4f + (c * 2.4f + w);
  const float r = (g * 0.2f + 0.8f) * size;
  return {j::cos(angle) * r, e * 0.45f + 1.05f + f * 0.04f, j::sin(angle) * r};
}

void tick_galaxy(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t shooting = emit_count(aura, 0, dt, 0.7f * density);
  for (std::int32_t i = 0; i < shooting; ++i) {
    const float a = r.next_float() * kTwoPi;
    // Picks which way round the circle the star flies. With a = 0 it starts on the x axis and
    // moves along z at 2.2 or -2.2.
    const float dir = r.next_boolean() ? 1.0f : -1.0f;
    const float y = r.next_float() * 0.60000014f + 2.3f;
    const float life = r.next_float() * 0.25f + 0.55f;
    const float s = (r.next_float() * 0.02f + 0.06f) * size;
    const ParticleRef p = new_particle(aura, 1004, static_cast<double>(j::cos(a) * 1.3f * size),
                                       static_cast<double>(y), static_cast<double>(j::sin(a) * 1.3f * size), life, s);
    p->vx = j::sin(a) * -2.2f * dir;  // along the circle's tangent
    p->vz = j::cos(a) * 2.2f * dir;
    // Falling at most 1.5 a second for at most 0.8 s, a star drops 1.2 at the most if its speed
    // holds, so from 2.3 or higher it ends above 1.1.
    p->vy = -(r.next_float() * 0.5f + 1.0f);
  }
  // Index 1, because the shooting stars take index 0; the two streams have different rates.
  const std::int32_t dust = emit_count(aura, 1, dt, 10.0f * density);
  for (std::int32_t i = 0; i < dust; ++i) {
    const float a = r.next_float() * kTwoPi;
    const float d = j::sqrt(r.next_float()) * 1.3f * size;  // even over the disc
    const float life = r.next_float() * 0.9000001f + 1.5f;
    const float s = (r.next_float() * 0.020000001f + 0.025f) * size;
    const ParticleRef p = new_particle_round(aura, 1, RoundPlace{a, d}, 0.06f, life, s);
    p->vy = r.next_float() * 0.25f + 0.25f;
  }
}

void tick_crystal(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, 12.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    // The same count as draw_crystal uses. Another count would change the angle between shards,
    // and the sparks would start in empty air.
    const std::int32_t count = crystal_shards(density);
    const std::int32_t shard = r.next_int(count);
    const auto at = shard_point(aura, shard, count, size);
    // The start is scattered through a small box about the centre, twice as tall as it is wide;
    // the box does not grow with the size.
    const float x = r.next_float() * 0.12f - 0.06f + at[0];
    const float y = r.next_float() * 0.24f - 0.12f + at[1];
    const float z = r.next_float() * 0.12f - 0.06f + at[2];
    const float life = r.next_float() * 0.6f + 0.9f;
    const float s = (r.next_float() * 0.024999999f + 0.035f) * size;
    const ParticleRef p =
        new_particle(aura, 11, static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), life, s);
    p->vx = r.next_float() * 0.2f - 0.1f;
    // From -0.18 to 0.05, so most sparks sink and a few rise slightly.
    p->vy = r.next_float() * 0.23f - 0.18f;
    p->vz = r.next_float() * 0.2f - 0.1f;
    p->tag = shard;
  }
}

void tick_butterfly(Aura& aura, float dt, float size, float density) {
  EffectRandom& r = aura.rng;
  const std::int32_t n = emit_count(aura, 0, dt, 10.0f * density);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t b = r.next_int(butterflies(density));
    // The place at the aura's own time, which is also the body's centre in draw_butterfly; the
    // dust therefore starts on the butterfly.
    const auto at = butterfly_point(b, size, aura.time);
    const float life = r.next_float() * 0.6f + 1.0f;
    const float s = (r.next_float() * 0.020000001f + 0.03f) * size;
    const ParticleRef p = new_particle(aura, 11, static_cast<double>(at[0]), static_cast<double>(at[1]),
                                       static_cast<double>(at[2]), life, s);
    p->vx = r.next_float() * 0.16f - 0.08f;
    p->vy = -(r.next_float() * 0.20000002f + 0.1f);
    p->vz = r.next_float() * 0.16f - 0.08f;
    p->tag = b;
  }
}

void draw_galaxy(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  const float rg = 1.35f * size;
  sink.push_glow(col(0.0f, 0.0f), kGlowFlat, 0.0f, 0.04f, 0.0f, 0.7f * size, 0.7f);
  sink.push_glow(col(0.6f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, rg * 1.1f, 0.24f);

  // Fourteen clouds in pairs on the two arms; the inner parts turn faster.
  for (std::int32_t i = 0; i < 14; ++i) {
    const auto fi = static_cast<float>(i);
    // i >> 1 is the pair, 0 to 6, giving distances from 0.22 to 0.97 of the galaxy's radius; the
    // lowest bit of i picks the arm, half a turn apart.
    const float f = static_cast<float>(i >> 1) / 6.0f * 0.75f + 0.22f;
    const float arm = static_cast<float>(i & 1) * kPi;
    // The innermost pair turns at about 0.96 radians a second and the outermost at 0.42, so the
    // curve of the arms changes as time runs.
    const float angle = f * 3.4f + arm + (time * 0.55f) / (f + 0.35f);
    sink.push_sprite(col(f * 0.7f + 0.25f, fi / 14.0f), kCloud, j::cos(angle) * f * rg, 0.05f,
                     j::sin(angle) * f * rg, (f * 0.18f + 0.36f) * size, j::sin(fi + time) * 0.08f + 0.38f,
                     angle + time * 0.1f);
  }

  // The stars follow the arms, more loosely near the centre.
  const std::int32_t stars = galaxy_stars(look.density);
  for (std::int32_t i = 0; i < stars; ++i) {
    const auto fi = static_cast<float>(i);
    // The second argument tells apart the several fixed values of one star. They must stay the
    // same from frame to frame, or the stars would jump about.
    const float q = fixed_value(i, 1);
    const float rr = j::sqrt(q) * 0.88f + 0.12f;
    const float jitter = (fixed_value(i, 2) - 0.5f) * 0.6f;
    // Uses the clouds' winding and turning formula, so stars and clouds at one distance move
    // together; change both or neither. The jitter reaches about 0.34 radians at the centre and
    // 0.21 at the rim.
    const float angle = rr * 3.4f + static_cast<float>(i & 1) * kPi + jitter * (1.2f - rr * 0.5f) +
                        (time * 0.55f) / (rr + 0.35f);
    const float y = (1.0f - rr) * ((fixed_value(i, 3) - 0.5f) * 0.08f) + 0.05f;
    // The twinkle runs from 0.4 to 1 and scales both the sprite and its strength, which stays at
    // 0.73 or more.
    const float k = j::sin(time * 3.0f + fi * 1.3f) * 0.3f + 0.7f;
    sink.push_glow(col(rr, q), i % 9 == 0 ? kStarSprite : kGlowSparkle, j::cos(angle) * rg * rr, y,
                   j::sin(angle) * rg * rr, (fixed_value(i, 4) * 0.045f + 0.034f) * size * k, k * 0.45f + 0.55f);
  }
}

void draw_crystal(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  const std::int32_t n = crystal_shards(look.density);
  for (std::int32_t i = 0; i < n; ++i) {
    const auto fi = static_cast<float>(i);
    const float hue = fi / static_cast<float>(n);
    const auto p = shard_point(aura, i, n, size);
    const float length = (fixed_value(i, 5) * 0.09f + 0.2f) * size;
    const std::uint32_t color = col(fixed_value(i, 6), hue);
    sink.push_glow(col(1.0f, hue), kGlowRound, p[0], p[1], p[2], length * 1.7f, 0.24f);
    const float turn = i % 2 != 0 ? -(time * 0.4f) : time * 0.4f;
    sink.push_sprite(color, kShard, p[0], p[1], p[2], length, 0.92f, turn * 0.3f + j::sin(time * 0.9f + fi) * 0.25f);
    // A brief glint about every 3.7 s.
    const double wave = std::sin(static_cast<double>(time * 1.7f + fi * 2.4f));
    // Negative values are cut to 0 first, because an even power would make them glint as well and
    // double the rate. The high power keeps the glint short: the 0.02 limit is passed only while
    // the sine is above about 0.85, some 0.65 s of each round.
    const double g = std::pow(wave > 0.0 ? wave : 0.0, 24.0);
    if (g > 0.02) {
      const auto glint = static_cast<float>(g);
      sink.push_glow(lift_color(color, 0.6f), kStarSprite, p[0], p[1] + length * 0.3f, p[2], 0.14f * size * glint,
                     glint);
    }
  }
  sink.push_glow(col(0.9f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.3f * size, 0.15f);
  sink.push_glow(col(0.7f, 0.0f), kFlatRing, 0.0f, 0.04f, 0.0f, size * 0.95f / 0.74f, 0.22f);

  // Twelve small crystals on the ground, a wave of brightness running round.
  for (std::int32_t k = 0; k < 12; ++k) {
    const auto fk = static_cast<float>(k);
    const double w = std::sin(static_cast<double>(time * 2.2f + fk * -0.9f)) * 0.5 + 0.5;
    // Cubing narrows the bright part of the wave: halfway up, at w = 0.5, it gives only 0.125.
    const auto p = static_cast<float>(w * w * w);
    const float angle = time * 0.1f + fk * kTwoPi / 12.0f;
    sink.push_sprite(col(p * 0.5f + 0.3f, fk / 12.0f), kGroundShard, j::cos(angle) * 0.62f * size, 0.05f,
                     j::sin(angle) * 0.62f * size, 0.09f * size, p * 0.55f + 0.45f, -kQuarterTurn - angle);
  }
}

void draw_butterfly(const Aura& aura, const Settings& look, DrawSink& sink) {
  const float size = look.size;
  const float time = aura.time;
  auto col = [&](float mix, float hue) { return particle_color(aura, look.color, mix, hue); };
  sink.push_glow(col(0.5f, 0.0f), kGlowFlat, 0.0f, 0.03f, 0.0f, 1.1f * size, 0.12f);
  const std::int32_t n = butterflies(look.density);
  for (std::int32_t b = 0; b < n; ++b) {
    const auto fb = static_cast<float>(b);
    const Vec p = butterfly_point(b, size, time);
    // A point 0.03 s ahead on the same path stands in for the direction of flight, so no earlier
    // position has to be stored.
    const Vec q = butterfly_point(b, size, time + 0.03f);
    // The heading, flattened; a still or vertical heading divides by a tiny floor.
    const Vec dv = {q[0] - p[0], (q[1] - p[1]) * 0.3f, q[2] - p[2]};
    const Vec f = divided(dv, j::max(0.00001f, j::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2])));
    const float h = j::max(0.00001f, j::sqrt(f[0] * f[0] + f[2] * f[2]));
    // The heading turned a quarter in the ground plane, at unit length: flying along x gives a
    // side of (0, -1). The wings stay level with each other however the body climbs.
    const float side_x = f[2] / h;
    const float side_z = -f[0] / h;
    // The wing angle swings between 0.1 and 1.2 radians above the horizontal, so the wings do not
    // dip below the body.
    const float phi = (j::sin(time * 14.0f + fb * 1.7f) * 0.5f + 0.5f) * 1.1f + 0.1f;
    const float c = j::cos(phi);
    const float s = j::sin(phi);
    const float k = 0.17f * size;
    const Vec g = times(f, 0.18f * size);
    const std::uint32_t color = col(fixed_value(b, 7) * 0.7f + 0.15f, fb / static_cast<float>(n));
    // The two wings mirror each other: the sideways part changes sign, the lift does not.
    push_wing(sink, p, g, {-side_x * c * k, s * k, -side_z * c * k}, color);
    push_wing(sink, p, g, {side_x * c * k, s * k, side_z * c * k}, color);
    const Vec body = times(f, 0.07f * size);
    const Vec tail = minus(p, body);
    const Vec head = plus(p, body);
    sink.push_line(lift_color(color, 0.6f), tail[0], tail[1], tail[2], head[0], head[1], head[2], 0.03f * size, 0.85f);
    sink.push_glow(color, kGlowRound, p[0], p[1], p[2], 0.22f * size, 0.4f);
  }
}

}  // namespace dori_ui::effects::aura
