// The blocky figure and the kinds built from it and from cube pieces:
// Voxel Break (the figure bursts into bouncing pieces), Line Clear (three
// falling pieces fill rows that flash and clear) and Cube Vortex (the
// figure spirals into one cube that pops into eight).

#include "dori/ui/effects/kill_idioms.hpp"

namespace dori_ui::effects::kill {

using namespace idioms;

namespace {

constexpr float kVoxelCell = 0.225f;

// The board cells' piece numbers, bottom row first, four cells a row.
const j::IntArray& line_pieces() {
  // Read as [4 * row + col]: the bottom row is 0 0 0 1, the next 0 2 1 1, the top 2 2 2 1. Each
  // number fills four cells, so the three pieces tile the 4 by 3 board exactly.
  static const j::IntArray kLinePieces = j::IntArray::of({0, 0, 0, 1, 0, 2, 1, 1, 2, 2, 2, 1});
  return kLinePieces;
}

// Pieces land at 0.26, 0.46 and 0.66 and rows clear at 0.94, 1.20 and 1.46, so the last piece is
// down before the first row goes. draw_line_clear and tick_line_clear both take their times from
// this pair, which keeps chips and cubes in step.
float line_landing(std::int32_t i) { return 0.2f * static_cast<float>(i) + 0.26f; }
float line_row_clear(std::int32_t i) { return 0.26f * static_cast<float>(i) + 0.94f; }

// A cube piece's fields for the fly-off and landing chips of Line Clear.
void line_fly(KillFx& fx, const ParticleRef& p, float k, float spread, float centre, std::int32_t piece) {
  // Two calls of r, each in its own statement so their order is fixed. The bracketed term follows
  // the facing and k runs across it; a value of 0.5 with spread 1.2 and centre 0.6 adds nothing
  // along the facing.
  const float f3 = r(fx);
  p->vx = fx.face_x * (f3 * spread - centre) + fx.face_z * k;
  const float f4 = r(fx);
  p->vz = fx.face_z * (f4 * spread - centre) - fx.face_x * k;
  p->piece = piece;
}

}  // namespace

// Gives {x, y, z, part} for one of 26 voxels, with the feet at y 0 and the front not yet turned.
// Part is 2 for the six leg voxels, 1 for torso and arms, 0 for the head. Voxel 7 is odd and in
// the lowest torso row: x 0.1125, y 3.5 * 0.225 = 0.7875. Callers must stay within 0 to 25, as
// anything from 18 up is treated as head.
j::FloatArray voxel(std::int32_t i) {
  const auto odd = static_cast<float>(i % 2);
  if (i < 6) return j::FloatArray::of({(odd - 0.5f) * kVoxelCell, (static_cast<float>(i / 2) + 0.5f) * kVoxelCell, 0.0f, 2.0f});
  if (i < 12)
    return j::FloatArray::of({(odd - 0.5f) * kVoxelCell, (static_cast<float>((i - 6) / 2) + 3.5f) * kVoxelCell, 0.0f, 1.0f});
  if (i < 18)
    return j::FloatArray::of(
        {i % 2 == 0 ? -0.3375f : 0.3375f, (static_cast<float>((i - 12) / 2) + 3.5f) * kVoxelCell, 0.0f, 1.0f});
  // The three bits of k choose x, z and y in that order, giving the 2 by 2 by 2 head; k = 7 is its
  // upper corner at 0.1125, 1.6875, 0.1125.
  const std::int32_t k = i - 18;
  return j::FloatArray::of({(static_cast<float>(k % 2) - 0.5f) * kVoxelCell, (static_cast<float>(k / 4) + 6.5f) * kVoxelCell,
                            (static_cast<float>((k / 2) % 2) - 0.5f) * kVoxelCell, 0.0f});
}

void voxel_burst(KillFx& fx) {
  const float facing = j::atan2(fx.face_x, fx.face_z);
  for (std::int32_t i = 0; i < 26; ++i) {
    const j::FloatArray v = voxel(i);
    const float f1 = r(fx);
    // Turns the voxel to the victim's facing; with face_x 0 and face_z 1 it stays as voxel gave
    // it.
    const float x = fx.face_z * v[0] + fx.face_x * v[2];
    const float y = v[1];
    const float z = fx.face_z * v[2] - fx.face_x * v[0];
    const ParticleRef p = spawn(fx, 19, x, y, z, 1.5f + f1 * 0.5999999f, 0.1125f);
    p->delay = 0.16f;
    p->mix = v[3] * 0.5f;
    p->rot = facing;
    const float out = r(fx) * 0.6f + 0.4f;
    const float a = r(fx) * kTwoPi;
    const float side = r(fx) * 0.5f + 0.2f;
    // The floor keeps the divisor away from zero. Leg and torso voxels stand 0.1125 from the axis,
    // so they are divided by 0.12 and get about 0.94 of the outward push.
    const float radius = j::max(0.12f, j::sqrt(z * z + x * x));
    p->vx = x / radius * out + j::cos(a) * side;
    p->vz = z / radius * out + j::sin(a) * side;
    // The last term is centred on half the 1.8 height: the top voxels gain about 1.02 and the
    // lowest lose as much.
    p->vy = r(fx) * 1.8f + 2.2f + (y - 0.9f) * 1.3f;
    p->gravity = 15.0f;
    p->spin = r(fx) * 18.0f - 9.0f;
  }
  // Twelve smaller chips join the voxels with the same 0.16 delay and gravity, placed around the
  // axis without regard to the facing.
  for (int i = 0; i < 12; ++i) {
    const float f1 = r(fx);
    const float f2 = r(fx);
    const float f3 = r(fx);
    const float f4 = r(fx);
    const float f5 = r(fx);
    const ParticleRef p = spawn(fx, 19, f2 * 0.4f - 0.2f, f3 * 1.3f + 0.3f, f4 * 0.4f - 0.2f, f5 * 0.6f + 0.9f, 0.04f);
    p->delay = 0.16f;
    p->mix = r(fx);
    const float k = r(fx) * 1.1999999f + 0.9f;
    const float a = f1 * kTwoPi;
    p->vx = j::cos(a) * k;
    p->vz = k * j::sin(a);
    p->vy = r(fx) * 2.5f + 2.5f;
    p->gravity = 15.0f;
    p->spin = r(fx) * 24.0f - 12.0f;
    p->rot = r(fx) * kTwoPi;
  }
}

void tick_voxel_break(KillFx& fx) {
  if (crossed(fx, 0.0f)) voxel_burst(fx);
}

void tick_line_clear(KillFx& fx) {
  const float fx_ = fx.face_x, fz = fx.face_z;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (crossed(fx, line_landing(i))) {
      // One pair of chips for each side of the board, at 0.62, just past its half width of 4 * 0.3
      // / 2 = 0.6. Multiplying k by g points both pairs outward.
      for (const float g : {-1.0f, 1.0f}) {
        for (int c = 0; c < 2; ++c) {
          const float f1 = r(fx);
          const ParticleRef p = spawn(fx, 19, fz * g * 0.62f, 0.05f, -fx_ * g * 0.62f, f1 * 0.15f + 0.4f, 0.03f);
          const float k = (r(fx) * 1.2f + 0.8f) * g;
          line_fly(fx, p, k, 1.0f, 0.5f, i);
          p->vy = r(fx) * 1.2f + 1.0f;
          p->gravity = 12.0f;
          p->spin = r(fx) * 16.0f - 8.0f;
        }
      }
    }
    if (crossed(fx, line_row_clear(i))) {
      for (std::int32_t col = 0; col < 4; ++col) {
        const float o = static_cast<float>(col) - 1.5f;
        const float f1 = r(fx);
        // The height is 0.15 for all three rows because each is at the bottom when it clears:
        // draw_line_clear has by then lowered row 1 once (from 1.09) and row 2 twice (from 1.35).
        const ParticleRef p = spawn(fx, 19, fz * o * 0.3f, 0.15f, -fx_ * o * 0.3f, f1 * 0.25f + 0.55f, 0.045f);
        // o runs from -1.5 to 1.5, so outer chips get three times the sideways push of inner ones
        // for an equal draw.
        const float k = (r(fx) * 0.5f + 0.6f) * o;
        line_fly(fx, p, k, 1.2f, 0.6f, line_pieces()[4 * i + col]);
        p->vy = r(fx) * 1.3999999f + 2.2f;
        p->gravity = 13.0f;
        p->spin = r(fx) * 20.0f - 10.0f;
      }
    }
  }
}

void draw_line_clear(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float facing = j::atan2(fx.face_x, fx.face_z);
  for (std::int32_t k = 0; k < 12; ++k) {
    const std::int32_t row = k / 4, col = k % 4;
    const std::int32_t piece = line_pieces()[k];
    const float clear = line_row_clear(row);
    // The two middle cells vanish first and the outer two 0.06 later.
    const float gone = col == 1 || col == 2 ? clear : clear + 0.06f;
    const float land = line_landing(piece);
    if (land - 0.26f > t || t >= gone + 0.08f) continue;
    // Falls in whole cells, one per 0.028: at 0.26 before landing, 9.3 is cut to 9 and the cell
    // shows 10 cells up; it stays one cell up until the landing time itself.
    const std::int32_t fall = land > t ? j::to_int((land - t) / 0.028f) + 1 : 0;
    std::int32_t drop = 0;
    // Rows above a cleared one step down 0.15 after its clear time, 0.94 or 1.20. These two times
    // are written out, so they have to follow line_row_clear.
    if (row >= 1 && t >= 1.09f) drop += 1;
    if (row == 2 && t >= 1.35f) drop += 1;
    // Shrinks to nothing within 0.08; the skip above ends the cell there, so the size can't turn
    // negative.
    const float half = t > gone ? (1.0f - (t - gone) / 0.08f) * 0.141f : 0.141f;
    bool white = t >= clear - 0.09f;
    // The whole board blinks after the last landing: slots of 1/22 are white when even, here 0 and
    // 2 of the four.
    if (0.7f <= t && t < 0.88f && j::to_int((t - 0.7f) * 22.0f) % 2 == 0) white = true;
    const std::int32_t color = white ? kWhite : piece_color(fx, choice, piece);
    const float o = (static_cast<float>(col) - 1.5f) * 0.3f;
    const float y = (static_cast<float>(row + fall - drop) + 0.5f) * 0.3f;
    add_cube(fx, color, fx.face_z * o, y, -fx.face_x * o, half, half, 0.141f, facing, 0.0f);
  }
  // The cubes were added to fx; list is handed on in this call alone, so it comes after them.
  frame_tail(fx, choice, list);
}

void draw_vortex(KillFx& fx, std::int32_t choice, DrawList& list) {
  const float t = fx.time;
  const float facing = j::atan2(fx.face_x, fx.face_z);
  std::int32_t merged = 0;
  for (std::int32_t i = 0; i < 26; ++i) {
    const j::FloatArray v = voxel(i);
    // 7 and 26 share no factor, so m takes each value from 0 to 25 once and the voxels leave in
    // scattered order. The first starts at 0.12, the last at 0.12 + 25 / 52, about 0.60.
    const auto m = static_cast<float>((7 * i) % 26);
    const float p = (m / -26.0f * 0.5f + (t - 0.12f)) / 0.7f;
    // An arrived voxel is no longer drawn but counted, and the count sets the size of the core
    // below.
    if (p >= 0.93f) {
      ++merged;
      continue;
    }
    // Before its start a voxel has q 0, which leaves the angle, radius and height of the standing
    // figure.
    const float q = p > 0.0f ? p : 0.0f;
    const float q2 = q * q;
    const float rx = fx.face_z * v[0] + fx.face_x * v[2];
    const float rz = fx.face_z * v[2] - fx.face_x * v[0];
    const float a0 = j::atan2(rz, rx);
    const float r0 = j::sqrt(rx * rx + rz * rz);
    const float a = 6.5f * q2 + a0;
    // The first term closes in on the axis while the sine term swings the voxel out and back; at q
    // 0.5 it adds 0.8 * 0.55 = 0.44.
    const float radius = r0 * (1.0f - q2) + (1.0f - 0.4f * q) * 0.55f * j::sin(kPi * q);
    const std::int32_t color = effect_color(fx, choice, v[3] * 0.4f, static_cast<float>(i) * 0.07f);
    const float h = (1.0f - 0.6f * q2) * 0.1125f;
    add_cube(fx, color, j::cos(a) * radius, 1.0f + (v[1] - 1.0f) * (1.0f - q2), j::sin(a) * radius, h, h, h,
             facing + 5.0f * q2, 3.0f * q2);
  }
  if (0.3f < t && t < 1.58f) {
    const float g = clamp((t - 0.3f) / 0.15f);
    // Half size grows from 0.07 with no voxel merged to 0.22 with all 26.
    float hm = (static_cast<float>(merged) * 0.15f / 26.0f + 0.07f) * g;
    std::int32_t color = kWhite;
    if (t > 1.52f) {
      hm *= 0.75f;
    } else {
      if (t > 1.36f) hm *= 1.0f - 0.45f * smooth(clamp((t - 1.36f) / 0.16f));
      color = scale_color(effect_color(fx, choice, 1.0f, 0.0f), 0.65f);
    }
    add_cube(fx, color, 0.0f, 1.0f, 0.0f, hm, hm, hm, 4.0f * t, 2.6f * t);
  }
  if (t >= 1.58f) {
    const float u = t - 1.58f;
    const float reach = (0.18f + 0.6f * ease(clamp(u / 0.32f))) * 0.58f;
    const float phi = facing + 0.6f;
    const float w = clamp(1.0f - 8.0f * u);
    const float d = 0.5f * u * u;
    const float sp = j::sin(phi), cp = j::cos(phi);
    for (std::int32_t k = 0; k < 8; ++k) {
      // 3 and 8 share no factor, so the eight cubes end at eight different times, 0.025 apart from
      // 2.0 to 2.175, each blinking through its last 0.25.
      const float end = 2.0f + static_cast<float>((3 * k) % 8) * 0.125f * 0.2f;
      if (t >= end) continue;
      if (t >= end - 0.25f && !blink_shown(end - t)) continue;
      // The bits of k give the signs of one corner: a and b lie in the ground plane, turned by
      // phi, and c is up or down.
      const float a = k % 2 == 1 ? 1.0f : -1.0f;
      const float b = (k & 2) != 0 ? 1.0f : -1.0f;
      const float c = k >= 4 ? 1.0f : -1.0f;
      const std::int32_t color =
          lighten(effect_color(fx, choice, static_cast<float>(k % 2) * 0.7f + 0.15f, static_cast<float>(k) * 0.1f), w);
      add_cube(fx, color, b * reach * sp + a * reach * cp, c * reach + 1.0f - d, b * reach * cp - a * reach * sp, 0.08f,
               0.08f, 0.08f, facing + 3.0f * u, 2.0f * u);
    }
  }
  frame_tail(fx, choice, list);
}

}  // namespace dori_ui::effects::kill
