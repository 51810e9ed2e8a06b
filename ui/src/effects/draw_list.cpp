/*
 * Turns points, lines and quads in world space into screen-space draw commands, seen by a camera
 * that circles the vertical axis. A push drops input that is almost invisible or too near the
 * camera, projects the rest and appends one command with its depth. The camera fields must be set
 * before the first push. Afterwards the commands are sorted far to near, if need be after a cap
 * that keeps those with the largest size times alpha.
 */
#include "dori/ui/effects/draw_list.hpp"

#include <algorithm>
#include <cmath>

namespace dori_ui::effects {

namespace {

// Measured in the scaled units of project, 16 to a world unit, so 5 is 0.3125 world units.
constexpr double kNearest = 5;
constexpr float kInvisible = 0.02f;

}  // namespace

// t is the signed depth from the figure's axis, positive when farther away, and d the distance
// from the camera. With yaw 0, distance 190, focal 380 and eye_y 10, the point (1, 0, 0) has t = 0
// and k = 2, and lands 32 right of and 20 below the centre.
DrawList::Projected DrawList::project(float x, float y, float z) const {
  Projected p;
  const double X = 16.0 * static_cast<double>(x);
  const double Y = 16.0 * static_cast<double>(y);
  const double Z = 16.0 * static_cast<double>(z);
  p.t = Z * cos_yaw - X * sin_yaw;
  p.d = distance + p.t;
  p.v = eye_y - Y;
  // Written as a negation so that a NaN distance is rejected too. Callers must test usable before
  // they read k, sx or sy.
  if (!(p.d >= kNearest)) return p;
  p.usable = true;
  p.k = focal / p.d;
  p.sx = (X * cos_yaw + Z * sin_yaw) * p.k + centre_x;
  p.sy = p.v * p.k + centre_y;
  return p;
}

void DrawList::reach(const Projected& p) {
  if (p.v > 0) top_reach = std::max(top_reach, p.v * focal / centre_y - p.t);
}

// The reference points into cmds, so it holds only until the next command is appended.
DrawCmd& DrawList::at_point(DrawKind kind, const Projected& p, float size, float alpha, std::uint32_t color) {
  DrawCmd& c = cmds.emplace_back();
  c.kind = kind;
  c.x = p.sx;
  c.y = p.sy;
  c.depth = p.t;
  c.size = static_cast<double>(size) * 16.0 * p.k;
  c.alpha = static_cast<double>(alpha);
  c.color = color;
  return c;
}

void DrawList::push_glow(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                         float alpha) {
  if ((style & 0xFFu) > 4) {
    push_sprite(color, style, x, y, z, size, alpha, 0.0f);
    return;
  }
  if (alpha <= kInvisible) return;
  const Projected p = project(x, y, z);
  if (!p.usable) return;
  DrawCmd& c = at_point(DrawKind::Glow, p, size, alpha, color);
  c.style = style;
  // A large flat glow near the figure's plane always lies behind the figure.
  if (style == kGlowFlat && 0.9 * 16.0 * static_cast<double>(size) > std::abs(p.t))
    c.depth = std::max(std::abs(p.t), 0.001);
}

void DrawList::push_line(std::uint32_t color, float x1, float y1, float z1, float x2, float y2, float z2, float width,
                         float alpha) {
  if (alpha <= kInvisible) return;
  const Projected a = project(x1, y1, z1);
  const Projected b = project(x2, y2, z2);
  // One end too near drops the whole line; it is not shortened.
  if (!a.usable || !b.usable) return;
  reach(a);
  reach(b);
  DrawCmd& c = cmds.emplace_back();
  c.kind = DrawKind::Line;
  c.x = a.sx;
  c.y = a.sy;
  c.param1 = b.sx;
  c.param2 = b.sy;
  c.depth = (a.t + b.t) / 2;
  // The width is scaled at the mean distance of the ends, so a line has one thickness throughout.
  c.size = static_cast<double>(width) * 16.0 * focal / ((a.d + b.d) / 2);
  c.alpha = static_cast<double>(alpha);
  c.color = color;
}

void DrawList::push_glyph(std::int32_t glyph, std::uint32_t color, float x, float y, float z, float width,
                          float height, float face_x, float face_z, float alpha) {
  if (alpha <= kInvisible) return;
  const Projected p = project(x, y, z);
  if (!p.usable) return;
  reach(p);
  // The width shrinks with the cosine between the glyph's facing and the view, and the floor keeps
  // 15 percent of it when seen edge-on.
  const double facing =
      std::max(std::abs(cos_yaw * static_cast<double>(face_z) - sin_yaw * static_cast<double>(face_x)), 0.15);
  DrawCmd& c = at_point(DrawKind::Glyph, p, width, alpha, color);
  c.size *= facing;
  c.param1 = static_cast<double>(height) * 16.0 * p.k;
  c.param2 = glyph;
}

void DrawList::push_sprite(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                           float alpha, float rotation) {
  if ((style & 0xFFu) < 5) {
    push_glow(color, style, x, y, z, size, alpha);
    return;
  }
  if (alpha <= kInvisible) return;
  const Projected p = project(x, y, z);
  if (!p.usable) return;
  reach(p);
  DrawCmd& c = at_point(DrawKind::Sprite, p, size, alpha, color);
  c.style = style;
  c.param1 = static_cast<double>(rotation);
}

void DrawList::push_quad(const java::FloatArray& corners, std::uint32_t flags, std::uint32_t color, float alpha) {
  if (alpha <= kInvisible) return;
  auto at = [&](int i) { return static_cast<double>(corners[i]); };
  if (flags & kCullBackFace) {
    // (E - C) . ((P1 - P0) x (P3 - P0)), E the camera in world units.
    const double ax = at(3) - at(0), ay = at(4) - at(1), az = at(5) - at(2);
    const double bx = at(9) - at(0), by = at(10) - at(1), bz = at(11) - at(2);
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double cx = (at(0) + at(6)) / 2, cy = (at(1) + at(7)) / 2, cz = (at(2) + at(8)) / 2;
    const double ex = distance * sin_yaw / 16, ey = eye_y / 16, ez = -distance * cos_yaw / 16;
    // The camera must lie on the side the normal points to; a quad seen exactly edge-on gives 0
    // and is dropped as well.
    if ((ex - cx) * nx + (ey - cy) * ny + (ez - cz) * nz <= 0) return;
  }
  std::array<Projected, 4> p;
  for (int i = 0; i < 4; ++i) {
    p[static_cast<std::size_t>(i)] = project(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    // All four corners are checked before a command is appended, so a rejected quad leaves nothing
    // half filled in the list.
    if (!p[static_cast<std::size_t>(i)].usable) return;
  }
  for (const Projected& q : p) reach(q);
  DrawCmd& c = cmds.emplace_back();
  c.kind = DrawKind::Quad;
  bool front = false, back = false;
  double depth = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    c.corners[2 * i] = p[i].sx;
    c.corners[2 * i + 1] = p[i].sy;
    depth += 0.25 * p[i].t;
    (p[i].t < 0 ? front : back) = true;
  }
  c.x = p[0].sx;
  c.y = p[0].sy;
  c.depth = depth;
  c.param2 = flags & 0xFFFFu;
  c.alpha = static_cast<double>(alpha);
  c.color = color;
  // A quad wholly on one side of the figure's plane needs no split.
  if (!(front && back)) return;
  Clip& clip = c.clip.emplace();
  for (std::size_t i = 0; i < 4; ++i) {
    const Projected& cur = p[i];
    const Projected& next = p[(i + 1) % 4];
    // A corner at exactly t = 0 belongs to the back, as in the front and back test above.
    auto& side = cur.t < 0 ? clip.front_clip : clip.back_clip;
    side.push_back(cur.sx);
    side.push_back(cur.sy);
    if ((cur.t < 0) != (next.t < 0)) {
      // The signs differ, so the divisor is never 0. From t = -2 to t = 6, s is -2 / -8 = 0.25.
      // The crossing point goes to both polygons, so the halves meet along one edge.
      const double s = cur.t / (cur.t - next.t);
      const double x = cur.sx + s * (next.sx - cur.sx);
      const double y = cur.sy + s * (next.sy - cur.sy);
      clip.front_clip.insert(clip.front_clip.end(), {x, y});
      clip.back_clip.insert(clip.back_clip.end(), {x, y});
    }
  }
}

// Far commands come first so that nearer ones paint over them, and equal depths keep their push
// order. Raw doubles would break the ordering that the sort requires if a NaN got in, hence the
// keys.
void sort_by_depth(std::vector<DrawCmd>& cmds) {
  std::stable_sort(cmds.begin(), cmds.end(), [](const DrawCmd& a, const DrawCmd& b) {
    return java::total_order_key(a.depth) > java::total_order_key(b.depth);
  });
}

void cap_and_sort(std::vector<DrawCmd>& cmds, std::size_t cap) {
  if (cmds.size() > cap) {
    // The visually heaviest commands stay, not the first or the nearest.
    std::stable_sort(cmds.begin(), cmds.end(), [](const DrawCmd& a, const DrawCmd& b) {
      return java::total_order_key(a.size * a.alpha) > java::total_order_key(b.size * b.alpha);
    });
    cmds.resize(cap);
  }
  // This must follow the cap, whose sort by weight destroys any depth order.
  sort_by_depth(cmds);
}

}  // namespace dori_ui::effects
