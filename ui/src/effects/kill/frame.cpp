// A kill-effect frame: the camera from the kind's framing, the kind's draw,
// the frame tail (particles, then the depth-sorted cube buffer) and the
// capped, back-to-front command list; with the geometry built on the
// draw list's pushes (upright rectangles and shaded boxes).

#include <algorithm>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill {

namespace j = java;

namespace {

constexpr std::size_t kMaxCommands = 700;
// The tangent of 15 degrees, half of a vertical field of view of 30.
constexpr double kTan15 = 0.2679491924311227;
constexpr std::int32_t kCubeStyle = 40;

// Nothing keeps the corners a push is given, so one array per thread
// serves every face instead of a fresh one per face.
const j::FloatArray& corner_scratch() {
  thread_local const j::FloatArray corners = j::FloatArray::make(12);
  return corners;
}

void set_corner(const j::FloatArray& a, int i, float x, float y, float z) {
  a[3 * i] = x;
  a[3 * i + 1] = y;
  a[3 * i + 2] = z;
}

}  // namespace

// The camera must be complete before draw runs, since pushes project at once. A height of 600
// gives a focal length of 300 / 0.268, about 1120.
std::vector<DrawCmd> draw_frame(KillFx& fx, std::int32_t choice, double width, double height, double yaw) {
  const j::FloatArray frame = framing(fx.kind);
  const auto h0 = static_cast<double>(frame[0]);
  const auto zoom = static_cast<double>(frame[1]);
  DrawList list;
  list.distance = 190 * zoom;
  list.focal = (height * 0.5) / kTan15;
  list.centre_x = width * 0.5;
  // Chosen so that a point on the axis at height h0 lands in the middle of the picture: the eye's
  // offset of 10 cancels against the one in project.
  list.centre_y = (h0 * 16 - 10) * (list.focal / list.distance) + height * 0.5;
  list.eye_y = 10;
  list.cos_yaw = std::cos(yaw);
  list.sin_yaw = std::sin(yaw);
  // Room for the kind's own commands and two per particle, grown once.
  list.cmds.reserve(fx.particles.size() * 2 + 64);
  draw(fx, choice, list);
  cap_and_sort(list.cmds, kMaxCommands);
  // A member of a local is not moved on return by itself, so without the move the whole vector
  // would be copied.
  return std::move(list.cmds);
}

void frame_tail(KillFx& fx, std::int32_t choice, DrawList& list) {
  // A snapshot of the list, kept per thread so a frame allocates none.
  thread_local std::vector<ParticleRef> snapshot;
  snapshot = fx.particles;
  for (const ParticleRef& p : snapshot) draw_particle(fx, *p, choice, list);
  // Lets go of the references but keeps the capacity for the next frame.
  snapshot.clear();

  // Without a fixed eye, the cubes are sorted for a viewer 6 units ahead of the figure at height
  // 1.7.
  const float ex = fx.eye_fixed ? fx.eye_x : 6.0f * fx.face_x;
  const float ey = fx.eye_fixed ? fx.eye_y : 1.7f;
  const float ez = fx.eye_fixed ? fx.eye_z : 6.0f * fx.face_z;
  // Read after the particle loop, so cubes queued during it are included.
  const std::int32_t count = fx.cube_count;
  for (std::int32_t i = 0; i < count; ++i) {
    const float dx = fx.cube_data[8 * i] - ex;
    const float dy = fx.cube_data[8 * i + 1] - ey;
    const float dz = fx.cube_data[8 * i + 2] - ez;
    const float d = dx * dx + dy * dy + dz * dz;
    std::int32_t k = i;
    // An insertion sort, farthest first. Squared distances order the same as real ones and save
    // the root, and the strict test keeps ties in the order added. Distances 4, 9 and 1 give the
    // order 1, 0, 2.
    while (k > 0 && d > fx.cube_keys[k - 1]) {
      fx.cube_keys[k] = fx.cube_keys[k - 1];
      fx.cube_order[k] = fx.cube_order[k - 1];
      --k;
    }
    fx.cube_keys[k] = d;
    fx.cube_order[k] = i;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t idx = fx.cube_order[k];
    auto at = [&](int f) { return fx.cube_data[8 * idx + f]; };
    push_box(list, kCubeStyle, fx.cube_colors[idx], at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), 1.0f);
  }
  // Cubes last for one frame; without the reset they would be drawn again and fill the buffer.
  fx.cube_count = 0;
}

void add_cube(KillFx& fx, std::int32_t color, float x, float y, float z, float hx, float hy, float hz, float yaw,
              float tilt) {
  // A full buffer drops further cubes silently.
  if (fx.cube_count > kMaxCubes - 1) return;
  if (hx <= 0.002f || hy <= 0.002f) return;
  // Eight floats per cube, in the order in which frame_tail reads them back.
  const std::int32_t base = 8 * fx.cube_count;
  const float values[8] = {x, y, z, hx, hy, hz, yaw, tilt};
  for (int f = 0; f < 8; ++f) fx.cube_data[base + f] = values[f];
  fx.cube_colors[fx.cube_count] = color;
  fx.cube_count += 1;
}

// Builds an upright rectangle across the facing direction, turned by angle within its own plane.
// Mirroring negates the horizontal axis, so the picture reads correctly from the opposite side.
// Facing (0, 1) unmirrored with w = 2 and angle 0, it runs from cx - 1 to cx + 1.
void push_quad(const KillFx& fx, DrawSink& sink, std::uint32_t style, std::int32_t color, bool mirrored, float cx,
               float cy, float cz, float w, float h, float angle, float alpha) {
  const float a = mirrored ? -fx.face_z : fx.face_z;
  const float b = mirrored ? fx.face_x : -fx.face_x;
  const float c = j::cos(angle);
  const float s = j::sin(angle);
  const float hw = 0.5f * w;
  const float hh = 0.5f * h;
  const float ux = hw * (a * c), uy = hw * s, uz = hw * (b * c);
  const float vx = hh * (-a * s), vy = hh * c, vz = hh * (-b * s);
  const j::FloatArray& p = corner_scratch();
  // Corners run top left, bottom left, bottom right, top right at angle 0.
  set_corner(p, 0, cx - ux + vx, cy - uy + vy, cz - uz + vz);
  set_corner(p, 1, cx - ux - vx, cy - uy - vy, cz - uz - vz);
  set_corner(p, 2, cx + ux - vx, cy + uy - vy, cz + uz - vz);
  set_corner(p, 3, cx + ux + vx, cy + uy + vy, cz + uz + vz);
  sink.push_quad(p, style, static_cast<std::uint32_t>(color), alpha);
}

void push_box(DrawSink& sink, std::int32_t style, std::int32_t color, float cx, float cy, float cz, float hx, float hy,
              float hz, float yaw, float tilt, float alpha) {
  if (alpha <= 0.01f) return;
  const float sy = j::sin(yaw), cy_ = j::cos(yaw);
  const float st = j::sin(tilt), ct = j::cos(tilt);
  // X, Y and Z are the box's half axes, tilted about x first and then turned about the vertical.
  const float X[3] = {hx * cy_, hx * 0.0f, hx * -sy};
  const float Y[3] = {hy * (sy * st), hy * ct, hy * (cy_ * st)};
  const float Z[3] = {hz * (sy * ct), hz * -st, hz * (cy_ * ct)};
  const float nX[3] = {-X[0], -X[1], -X[2]};
  const float nY[3] = {-Y[0], -Y[1], -Y[2]};
  const float nZ[3] = {-Z[0], -Z[1], -Z[2]};
  // The mapping skips four cells: style 51 gives 463 and style 52 gives 468.
  const auto cell = static_cast<std::uint32_t>(style < 52 ? style + 412 : style + 416);
  const float c[3] = {cx, cy, cz};
  // In each call u cross v points along the normal, as X cross Y gives Z here. The culling in
  // DrawList::push_quad relies on this; swapping the two axes would hide the outer faces.
  push_face(sink, cell, color, c, Z, X, Y, alpha);
  push_face(sink, cell, color, c, X, nZ, Y, alpha);
  push_face(sink, cell, color, c, nZ, nX, Y, alpha);
  push_face(sink, cell, color, c, nX, Z, Y, alpha);
  push_face(sink, cell, color, c, Y, X, nZ, alpha);
  push_face(sink, cell, color, c, nY, X, Z, alpha);
}

void push_face(DrawSink& sink, std::uint32_t cell, std::int32_t color, const float c[3], const float n[3],
               const float u[3], const float v[3], float alpha) {
  const float len = j::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A zero half axis has no direction, and the shading below divides by len.
  if (len < 0.00001f) return;
  const float f[3] = {c[0] + n[0], c[1] + n[1], c[2] + n[2]};
  const j::FloatArray& p = corner_scratch();
  set_corner(p, 0, f[0] - u[0] + v[0], f[1] - u[1] + v[1], f[2] - u[2] + v[2]);
  set_corner(p, 1, f[0] - u[0] - v[0], f[1] - u[1] - v[1], f[2] - u[2] - v[2]);
  set_corner(p, 2, f[0] + u[0] - v[0], f[1] + u[1] - v[1], f[2] + u[2] - v[2]);
  set_corner(p, 3, f[0] + u[0] + v[0], f[1] + u[1] + v[1], f[2] + u[2] + v[2]);
  // Upward faces brightest, +x a little brighter than -x.
  const float light = j::max(0.45f, j::min(1.0f, 0.72f + 0.28f * n[1] / len + 0.12f * n[0] / len));
  auto lit = [&](int shift) {
    return j::round_channel(static_cast<float>((color >> shift) & 255) * light);
  };
  const std::int32_t shaded = (lit(16) << 16) | (lit(8) << 8) | lit(0);
  sink.push_quad(p, cell | kCullBackFace, static_cast<std::uint32_t>(shaded), alpha);
}

}  // namespace dori_ui::effects::kill
