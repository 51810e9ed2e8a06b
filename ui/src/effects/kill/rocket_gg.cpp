// Block Rocket (a cube ducks, shoots up on a dotted trail and bursts into
// two square rings) and GG (two blocky letters that swing to a stop and
// come apart square by square). Both are functions of the clock alone.

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

// The trail dots: when the rocket passes each height, the height, and the
// dot's yaw offset.
constexpr float kTrailStart[7] = {0.19378054f, 0.21401356f, 0.23662436f, 0.26246536f,
                                  0.29301715f, 0.33128184f, 0.38543344f};
// These heights belong to the start times above, which follow the climb in rocket_main_cube. A
// change to that curve needs new start times, or the dots no longer appear in the cube's wake.
constexpr float kTrailHeight[7] = {0.8f, 1.07f, 1.34f, 1.6100001f, 1.8800001f, 2.15f, 2.42f};
constexpr float kTrailYaw[7] = {0.0f, 0.6f, 1.2f, 1.8000001f, 2.4f, 3.0f, 3.6000001f};

// The burst's two rings: cubes per side, start, end before the stagger,
// radius and half-extent.
struct RocketRing {
  // A ring has four sides, so it takes 4 * per_side cubes: 16 and 8 here. draw_block_rocket relies
  // on these counts through its literals 16 and 24.
  std::int32_t per_side;
  float start, end, radius, half;
};
constexpr RocketRing kRocketRings[2] = {{4, 0.64000005f, 1.7f, 0.85f, 0.075f}, {2, 0.73f, 1.45f, 0.4f, 0.055f}};

// The letter G, five rows of five columns, bit 4 the leftmost.
const j::IntArray& glyph_g() {
  // As bits the rows are 01111, 10000, 10111, 10001 and 01110, top row first.
  static const j::IntArray kGlyphG = j::IntArray::of({15, 16, 23, 17, 14});
  return kGlyphG;
}

// Draws the cube in three stages: the duck until 0.18 s, the climb until 0.6 s and a larger white
// cube until 0.65 s. The first ring starts at 0.64 s, so the white cube covers its beginning.
void rocket_main_cube(KillFx& fx, float t, float facing, std::int32_t a) {
  if (!(t < 0.65000004f)) return;
  float hx = 0.22f, hy = 0.22f, y = 2.7f, yaw = facing;
  if (t < 0.18f) {
    const float e = smooth(clamp(t / 0.18f));
    hx = (1.0f + 0.3f * e) * 0.15f;
    hy = (1.0f - 0.45f * e) * 0.15f;
    // The centre moves with the half-height, so the underside stays at 0.45 while the cube
    // flattens.
    y = 0.45f + hy;
  } else if (t < 0.6f) {
    const float q = (t - 0.18f) / 0.42000002f;
    const float e = ease(clamp(q));
    // The cube leaves stretched, 0.105 wide and 0.255 high in half-extents, and returns to 0.15
    // both ways as q reaches 1.
    hx = (1.0f - 0.3f * (1.0f - q)) * 0.15f;
    hy = (1.0f + 0.7f * (1.0f - q)) * 0.15f;
    y = 0.6f + 2.1f * e;
    // The climb adds a half turn. The footprint is square, so going back to the plain facing at
    // 0.6 s shows no jump.
    yaw = facing + e * kPi;
  }
  add_cube(fx, t < 0.6f ? a : kWhite, 0.0f, y, 0.0f, hx, hy, hx, yaw, 0.0f);
}

}  // namespace

void draw_block_rocket(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float facing = j::atan2(fx.face_x, fx.face_z);
  const std::int32_t ca = effect_color(fx, choice, 0.0f, 0.0f);
  const std::int32_t cb = effect_color(fx, choice, 1.0f, 0.5f);
  rocket_main_cube(fx, t, facing, ca);
  for (int k = 0; k < 7; ++k) {
    // A dot appears 0.03 s after its start time and shrinks to nothing within 0.4 s.
    const float a = t - kTrailStart[k] - 0.03f;
    if (!(0.0f < a && a < 0.4f)) continue;
    const float h = (1.0f - a / 0.4f) * 0.05f;
    add_cube(fx, cb, 0.0f, kTrailHeight[k], 0.0f, h, h, h, facing + kTrailYaw[k], 0.0f);
  }
  const float fall = t > 1.05f ? 0.7f * ((t - 1.05f) * (t - 1.05f)) : 0.0f;
  for (std::int32_t i = 0; i < 24; ++i) {
    const std::int32_t g = i < 16 ? 0 : 1;
    const RocketRing& ring = kRocketRings[g];
    const std::int32_t m = g == 0 ? i : i - 16;
    const std::int32_t n = ring.per_side;
    const std::int32_t side = m / n;
    // f steps from -1 towards 1 without reaching it, for four cubes -1, -0.5, 0 and 0.5. The
    // corner left out is the first cube of the next side, so no two cubes share a place.
    const float f = 2.0f * static_cast<float>(m % n) / static_cast<float>(n) - 1.0f;
    const float us[4] = {f, 1.0f, -f, -1.0f};
    const float vs[4] = {1.0f, -f, -1.0f, f};
    const float u = us[side], v = vs[side];
    // Since 7 and 16 have no common factor, the sixteen outer cubes get sixteen different delays,
    // from 0 to about 0.28 s, in scattered order: i = 1 gives 0.131, i = 2 gives 0.2625, i = 3
    // gives 0.094.
    const float end = ring.end + static_cast<float>((7 * i) % 16) * 0.0625f * 0.3f;
    if (ring.start > t || t >= end) continue;
    if (t >= end - 0.25f && !blink_shown(end - t)) continue;
    const float a = t - ring.start;
    const float rr = ease(clamp(a / 0.38f)) * ring.radius;
    const std::int32_t color = lighten(g == 0 ? cb : ca, clamp(1.0f - 9.0f * a));
    // u runs along the direction at right angles to the facing and v runs upward, so the square
    // stands upright, centred on the height 2.7 where the climb ended.
    add_cube(fx, color, fx.face_z * u * rr, 2.7f + v * rr - fall, -fx.face_x * u * rr, ring.half, ring.half, ring.half,
             facing + 2.0f * t, 0.0f);
  }
  frame_tail(fx, choice, list);
}

void draw_gg(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float facing = j::atan2(fx.face_x, fx.face_z);
  float scale = 0.0f;
  if (t < 0.16f) {
    scale = ease(clamp(t / 0.16f)) * 1.18f;
  } else {
    const float u = t - 0.16f;
    // At u = 0 this is 1.18, the overshoot the first branch grows towards; the wobble then dies
    // away around 1.
    scale = 1.0f + j::cos(24.0f * u) * j::exp(-9.0f * u) * 0.18f;
  }
  const float base = ease(clamp(t / 0.28f)) * 1.25f + 0.35f;
  const float swing = j::cos(10.5f * t) * j::exp(-3.4f * t) * 1.5f + facing;
  const float s0 = 0.05f * scale;
  const float w = clamp(1.0f - 4.5f * t);
  const float cs = j::cos(swing), sn = j::sin(swing);
  for (std::int32_t n = 0; n < 50; ++n) {
    const std::int32_t row = (n / 5) % 5, col = n % 5, letter = n / 25;
    if (((glyph_g()[row] >> (4 - col)) & 1) == 0) continue;
    // The second letter begins at column 6, which leaves column 5 empty as a gap and makes g - 5
    // the distance from the middle.
    const std::int32_t g = col + 6 * letter;
    // The unsigned cast keeps the result in 0 to 3 even when row - g is negative: -1 gives 3.
    const auto stagger = static_cast<float>(static_cast<std::uint32_t>(row - g) & 3u);
    // Time since this square broke loose, negative while it still holds. Row 0 with g = 1 has
    // stagger 3, leaves at 1.3 + 0.04 + 0.075 = 1.415 s and is gone 0.42 s later.
    const float k = t - 1.3f - 0.04f * static_cast<float>(g) - 0.025f * stagger;
    float size = s0, lift = 0.0f;
    if (k > 0.0f) {
      if (k >= 0.42f) continue;
      if (k >= 0.21999998f && !blink_shown(0.42f - k)) continue;
      size = (1.0f - 0.7f * k / 0.42f) * s0;
      lift = 1.6f * k * k + 0.35f * k;
    }
    const std::int32_t color =
        lighten(effect_color(fx, choice, static_cast<float>(row) * 0.25f, static_cast<float>(g) * 0.1f), w);
    const float h = static_cast<float>(g - 5) * 0.1f * scale;
    // h is turned by the swing angle through cs and sn, and the cube gets the same yaw, so the
    // letters swing as one flat board.
    add_cube(fx, color, h * cs, static_cast<float>(2 - row) * 0.1f * scale + base + lift, -h * sn, size, size,
             j::min(size, 0.044999998f), swing, 0.0f);
  }
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
