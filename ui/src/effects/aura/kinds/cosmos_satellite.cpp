/*
 * Builds both kinds out of small cubes and blocks whose places, turns and colours are worked out
 * afresh from aura.time. Randomness comes from hash01 over seeds made by seed_of, so a star keeps
 * the same orbit from frame to frame without anything being stored. draw_cosmos pushes the stars,
 * then the comets, then the moon. draw_satellite pushes the trail first, then the body, beacon and
 * panels at the head of the same orbit.
 */
#include "effects/aura/kinds/cosmos_satellite.hpp"

#include <cmath>

#include "dori/ui/effects/kill.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

namespace j = java;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The hue step in draw_stars divides by a literal 26, which has to follow this count.
constexpr std::int32_t kStars = 26;
constexpr std::uint32_t kItemStep = 0x27D4EB2DU;
constexpr std::uint32_t kSlotStep = 0x165667B1U;
constexpr std::uint32_t kOwnStars[4] = {0xF4F0FF, 0x8C7BFF, 0xC77DFF, 0x5A8CFF};
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kOwnMoon = 0xD8D4EC;
constexpr std::uint32_t kBody = 0xD9DEE8;
constexpr std::uint32_t kBeaconLit = 0xFF3B3B;
constexpr std::uint32_t kBeaconDark = 0x7A2222;
constexpr std::uint32_t kOwnPanel = 0x2F6BD9;

// Each slot is one independent property of an item. The products wrap in unsigned arithmetic,
// which is well defined.
std::uint32_t seed_of(std::int32_t item, std::uint32_t slot) {
  return static_cast<std::uint32_t>(item) * kItemStep + slot * kSlotStep;
}

void draw_stars(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  for (std::int32_t l = 0; l < kStars; ++l) {
    const float t = aura.time;
    const auto fl = static_cast<float>(l);
    const float theta = hash01(seed_of(l, 1)) * kTwoPi;
    const float speed = hash01(seed_of(l, 2)) * 0.35f + 0.5f;
    const float r = (hash01(seed_of(l, 3)) * 0.3f + 0.42f) * size;
    const float o = speed * t + theta;
    // The rise and fall grows with r, so the star orbits share one tilt whatever their radius; the
    // last term adds a small bob of each star's own.
    const float y = j::sin(o + 0.6f) * 0.16f * r / 0.6f + 0.98f + j::sin(t * 1.3f + fl) * 0.04f;
    const std::uint32_t c = color == 0 ? kOwnStars[l % 4] : particle_color(aura, color, hash01(seed_of(l, 4)), fl / 26.0f);
    // A new brightness every half second, bright three times in four.
    const std::int32_t q = j::to_int(hash01(seed_of(l, 6)) * 8.0f + 2.0f * t);
    // The pattern repeats after 64 steps, or 32 s. Adding m slot steps to slot 5 reads slot 5 + m,
    // and the hashed offset in q keeps the stars from changing all at once.
    const std::int32_t m = q % 64;
    const bool bright = hash01(seed_of(l, 5) + static_cast<std::uint32_t>(m) * kSlotStep) > 0.25f;
    const float h = (hash01(seed_of(l, 7)) * 0.012f + 0.012f) * size;
    push_cube(sink, c, j::cos(o) * r, y, j::sin(o) * r, h, 2.0f * t + fl, 1.3f * t + fl, bright ? 1.0f : 0.35f);
  }
}

void draw_comets(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  for (std::int32_t l = 0; l < 3; ++l) {
    const auto fl = static_cast<float>(l);
    const float f = 1.5f + 0.2f * fl;
    const float sigma = l == 1 ? -1.0f : 1.0f;
    const float rc = (0.5f + 0.06f * fl) * size;
    const float swing = 0.5f + 0.1f * fl;
    // Head and tail share this function, so the tail follows the very path the head took. The 0.9
    // makes the height differ from lap to lap, repeating after ten.
    auto height = [&](float a) { return j::sin(a * 0.9f + 2.2f * fl) * swing + 1.05f; };
    const float t = aura.time;
    const float head = sigma * (t * f) + 2.1f * fl;
    push_cube(sink, kWhite, j::cos(head) * rc, height(head), j::sin(head) * rc, 0.026f * size, head, 0.0f, 1.0f);
    const std::uint32_t from = particle_color(aura, color, 0.2f, fl / 3.0f);
    const std::uint32_t to = particle_color(aura, color, 1.0f, fl / 3.0f);
    for (std::int32_t k = 1; k <= 6; ++k) {
      const auto fk = static_cast<float>(k);
      // The lag is taken off before sigma is applied, so the tail also trails behind comet 1,
      // which circles the other way. Cube 6 lies 0.45 rad back with an alpha of 0.34.
      const float a = sigma * (t * f - 0.075f * fk) + 2.1f * fl;
      const std::uint32_t c = static_cast<std::uint32_t>(
          kill::mix_color(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), j::min(1.0f, fk / 6.0f)));
      push_cube(sink, c, j::cos(a) * rc, height(a), j::sin(a) * rc, (0.02f - 0.0022f * fk) * size, a, 0.0f,
                1.0f - 0.11f * fk);
    }
  }
}

}  // namespace

std::uint32_t beacon_color(float t) {
  // One blink lasts 1 / 1.2 = 0.83 s: at t = 1 the fraction is 0.2 and the beacon is lit, at t =
  // 0.5 it is 0.6 and dark.
  const float b = 1.2f * t;
  return b - std::floor(b) < 0.5f ? kBeaconLit : kBeaconDark;
}

void draw_cosmos(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  draw_stars(aura, color, sink, size);
  draw_comets(aura, color, sink, size);
  const float t = aura.time;
  const float a = 0.45f * t;
  const std::uint32_t moon = color == 0 ? kOwnMoon : lift_color(particle_color(aura, color, 0.3f, 0.2f), 0.5f);
  // The factor 1.1 is 0.66 / 0.6, which gives the moon the stars' tilt at size 1.
  push_cube(sink, moon, j::cos(a) * 0.66f * size, j::sin(a + 0.6f) * 0.16f * 1.1f + 0.98f, j::sin(a) * 0.66f * size,
            0.034f * size, 0.6f * t, 0.3f, 1.0f);
}

void draw_satellite(const Aura& aura, std::int32_t color, DrawSink& sink, float size) {
  const float r = 0.62f * size;
  const float t = aura.time;
  const float am = 1.2f * t;
  for (std::int32_t l = 1; l <= 14; ++l) {
    const auto fl = static_cast<float>(l);
    const float n = am - 0.115f * fl;
    // k climbs from 0.4 next to the satellite to 1 at the last cube, so the lift fades to nothing
    // along the trail.
    const float k = j::min(1.0f, fl * 0.65f / 14.0f + 0.35f);
    const std::uint32_t c = lift_color(particle_color(aura, color, fl / 14.0f, 0.0f), 1.0f - k);
    push_cube(sink, c, j::cos(n) * r, j::sin(n) * 0.38f + 1.15f, j::sin(n) * r, 0.011f * size, -n, 0.0f,
              1.0f - fl / 15.0f);
  }
  const float e = j::cos(am) * r;
  const float d = j::sin(am) * 0.38f + 1.15f;
  const float jz = j::sin(am) * r;
  // The body yaws once per lap, so it keeps the same side toward the figure.
  const float v = -(am + 1.5707964f);
  const float s = 1.5f * size;
  push_cube(sink, kBody, e, d, jz, 0.03f * s, v, 0.0f, 1.0f);
  push_cube(sink, beacon_color(aura.time), e, d + 0.038f * s, jz, 0.009f * s, v, 0.0f, 1.0f);
  for (const float sigma : {-1.0f, 1.0f}) {
    const std::uint32_t c = color == 0 ? kOwnPanel : particle_color(aura, color, 1.0f, 0.0f);
    const float reach = sigma * 0.082f * s;
    // 0.8253356 and 0.5646425 are the cosine and sine of the 0.6 tilt passed below, so the panels
    // lie along their own slope; change the three together. The panels point along the orbit's
    // radius, the outer one higher.
    push_block(sink, c, e + reach * (j::sin(v) * 0.8253356f), d + reach * -0.5646425f, jz + reach * (j::cos(v) * 0.8253356f),
               0.028f * s, 0.004f * s, 0.046f * s, v, 0.6f, 1.0f);
  }
}

}  // namespace dori_ui::effects::aura
