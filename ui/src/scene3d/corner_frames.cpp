#include "dori/ui/scene3d/corner_frames.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::mesh {

namespace {

constexpr std::int64_t kNew = -1;
constexpr std::int64_t kSmoothed = -2;
constexpr std::int64_t kTaken = -3;

struct WorkCorner {
  Frame frame;
  std::int64_t state = kNew;
  std::size_t representative = 0;
  std::uint32_t group = 1;
  std::int32_t tex = 0;
};

struct Uv {
  double u = 0, v = 0;
};

Uv tex_coord(const Mesh& mesh, std::int32_t index) {
  const std::size_t t = index < 0 ? 0 : static_cast<std::size_t>(index);
  if (2 * t + 2 > mesh.tex_coords.size()) return {};
  return {mesh.tex_coords[2 * t], mesh.tex_coords[2 * t + 1]};
}

Vec3 point(const Mesh& mesh, std::int32_t index) {
  const auto p = static_cast<std::size_t>(index) * 3;
  return {mesh.points[p], mesh.points[p + 1], mesh.points[p + 2]};
}

// Normal, tangent and bitangent of a triangle from its points and texture
// coordinates; an even texture mapping falls back to the longer edge.
Frame face_frame(const Mesh& mesh, const std::int32_t* corner) {
  const Vec3 p0 = point(mesh, corner[0]);
  const Vec3 e1 = point(mesh, corner[2]) - p0;
  const Vec3 e2 = point(mesh, corner[4]) - p0;
  Frame f;
  f.normal = normalized(cross(e1, e2));
  const Uv uv0 = tex_coord(mesh, corner[1]);
  const Uv uv1 = tex_coord(mesh, corner[3]);
  const Uv uv2 = tex_coord(mesh, corner[5]);
  const double du1 = uv1.u - uv0.u;
  const double dv1 = uv1.v - uv0.v;
  const double du2 = uv2.u - uv0.u;
  const double dv2 = uv2.v - uv0.v;
  const bool degenerate = static_cast<float>(du1) * static_cast<float>(dv2) ==
                          static_cast<float>(dv1) * static_cast<float>(du2);
  if (!degenerate) {
    const double det = du1 * dv2 - dv1 * du2;
    f.tangent = normalized((e1 * dv2 - e2 * dv1) / det);
    f.bitangent = normalized((e2 * du1 - e1 * du2) / det);
  } else if (dot(e1, e1) > dot(e2, e2)) {
    f.tangent = normalized(e1);
    f.bitangent = normalized(cross(f.normal, f.tangent));
  } else {
    const Vec3 w = normalized(e2);
    f.tangent = normalized(cross(w, f.normal));
    f.bitangent = w;
  }
  return f;
}

void smooth_all(std::vector<WorkCorner>& work, const std::vector<std::size_t>& list) {
  Vec3 sum{0, 0, 0};
  for (std::size_t c : list) sum = sum + work[c].frame.normal;
  if (dot(sum, sum) <= 0.0625) return;
  const Vec3 n = normalized(sum);
  for (std::size_t c : list) work[c].frame.normal = n;
}

void smooth_by_groups(std::vector<WorkCorner>& work, const std::vector<std::size_t>& list) {
  // Groups that share a bit become their union, transitively.
  for (std::size_t c = 0; c < list.size(); ++c) {
    bool changed = true;
    while (changed) {
      changed = false;
      for (std::size_t u = c + 1; u < list.size(); ++u) {
        std::uint32_t& a = work[list[c]].group;
        std::uint32_t& b = work[list[u]].group;
        if (a != b && (a & b) != 0) {
          a = b = a | b;
          changed = true;
        }
      }
    }
  }
  for (std::size_t c = 0; c < list.size(); ++c) {
    WorkCorner& first = work[list[c]];
    if (first.state != kNew) continue;
    Vec3 sum = first.frame.normal;
    for (std::size_t u = c + 1; u < list.size(); ++u) {
      if (work[list[u]].group != first.group) continue;
      sum = sum + work[list[u]].frame.normal;
      work[list[u]].state = kSmoothed;
    }
    if (dot(sum, sum) <= 0.0625) continue;
    const Vec3 n = normalized(sum);
    first.frame.normal = n;
    for (std::size_t u = c + 1; u < list.size(); ++u) {
      if (work[list[u]].group == first.group) work[list[u]].frame.normal = n;
    }
  }
}

// Joins the corners of one point whose frames agree into shared vertices.
void weld(std::vector<WorkCorner>& work, const std::vector<std::size_t>& list, std::int64_t& vertex) {
  std::vector<std::size_t> taken;
  for (;;) {
    const auto at = std::find_if(list.begin(), list.end(), [&](std::size_t c) { return work[c].state < 0; });
    if (at == list.end()) return;
    WorkCorner& w = work[*at];
    Frame sum = w.frame;
    taken.clear();
    for (auto r = at + 1; r != list.end(); ++r) {
      WorkCorner& other = work[*r];
      if (other.state >= 0 || other.tex != w.tex) continue;
      if (dot(w.frame.normal, other.frame.normal) < 0.9952 || dot(w.frame.tangent, other.frame.tangent) < 0.866 ||
          dot(w.frame.bitangent, other.frame.bitangent) < 0.866) {
        continue;
      }
      other.state = kTaken;
      sum.normal = sum.normal + other.frame.normal;
      sum.tangent = sum.tangent + other.frame.tangent;
      sum.bitangent = sum.bitangent + other.frame.bitangent;
      taken.push_back(*r);
    }
    if (!taken.empty() && dot(sum.normal, sum.normal) >= 0.9952 && dot(sum.tangent, sum.tangent) >= 0.866 &&
        dot(sum.bitangent, sum.bitangent) >= 0.866) {
      w.frame = orthonormalize_frame(sum.normal, sum.tangent, sum.bitangent);
      for (std::size_t r : taken) {
        work[r].representative = *at;
        work[r].state = vertex;
      }
    } else {
      w.frame = orthonormalize_frame(w.frame.normal, w.frame.tangent, w.frame.bitangent);
    }
    w.state = vertex++;
  }
}

std::array<float, 3> narrow(const Vec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

Frame orthonormalize_frame(const Vec3& normal, const Vec3& tangent, const Vec3& bitangent) {
  const Vec3 tp = cross(cross(normal, tangent), normal);
  const Vec3 bp = cross(cross(normal, bitangent), normal);
  const double lt = length(tp);
  const double lb = length(bp);
  // A frame without a perpendicular part has no angle to keep.
  const double c = lt * lb < 1e-300 ? 0.0 : dot(tp, bp) / (lt * lb);
  Frame f;
  f.normal = normalized(normal);
  const Vec3 t = normalized(tp);
  if (std::abs(c) > 0.998) {
    f.tangent = t;
    f.bitangent = normalized(cross(normal, tp));
    if (dot(f.bitangent, bp) < 0) f.bitangent = f.bitangent * -1.0;
    return f;
  }
  const double theta = std::acos(std::clamp(c, -1.0, 1.0));
  const double alpha = (std::numbers::pi / 2 - theta) * 0.5;
  const Vec3 w = normalized(bp - t * dot(bp, t));
  f.tangent = t * std::cos(alpha) - w * std::sin(alpha);
  f.bitangent = t * std::cos(alpha + theta) + w * std::sin(alpha + theta);
  return f;
}

CornerFrames build_corner_frames(const Mesh& mesh) {
  const std::vector<std::uint32_t>& groups = mesh.smoothing_groups;
  const bool all_zero = !groups.empty() && std::all_of(groups.begin(), groups.end(), [](auto g) { return g == 0; });
  const bool all_equal =
      groups.empty() || std::all_of(groups.begin(), groups.end(), [&](auto g) { return g == groups.front(); });
  const std::size_t point_count = mesh.points.size() / 3;
  const std::size_t triangles = mesh.faces.size() / 6;

  std::vector<WorkCorner> work;
  std::vector<std::vector<std::size_t>> by_point(point_count);
  std::vector<std::optional<std::size_t>> face_corner(triangles * 3);
  for (std::size_t i = 0; i < triangles; ++i) {
    const std::int32_t* corner = &mesh.faces[i * 6];
    const auto in_range = [&](std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < point_count; };
    if (!in_range(corner[0]) || !in_range(corner[2]) || !in_range(corner[4]) || corner[0] == corner[2] ||
        corner[0] == corner[4] || corner[2] == corner[4]) {
      continue;
    }
    const Frame frame = face_frame(mesh, corner);
    for (std::size_t k = 0; k < 3; ++k) {
      WorkCorner wc;
      wc.frame = frame;
      wc.representative = work.size();
      wc.group = groups.empty() ? 1 : (i < groups.size() ? groups[i] : 0);
      wc.tex = corner[2 * k + 1];
      face_corner[i * 3 + k] = work.size();
      by_point[static_cast<std::size_t>(corner[2 * k])].push_back(work.size());
      work.push_back(wc);
    }
  }

  std::int64_t vertex = 0;
  for (std::vector<std::size_t>& list : by_point) {
    std::reverse(list.begin(), list.end());
    if (!all_zero) {
      if (all_equal) {
        smooth_all(work, list);
      } else {
        smooth_by_groups(work, list);
      }
    }
    weld(work, list, vertex);
  }

  CornerFrames out;
  out.corners.resize(face_corner.size());
  for (std::size_t k = 0; k < face_corner.size(); ++k) {
    if (!face_corner[k]) continue;
    const Frame& f = work[work[*face_corner[k]].representative].frame;
    out.corners[k] = {1, narrow(f.tangent), narrow(f.bitangent), narrow(f.normal)};
  }
  return out;
}

}  // namespace dori_ui::scene3d::mesh
