/*
 * Computes a tangent frame for the face corners of a mesh and keeps the result with the mesh.
 * `Builder` sorts the corners by point; each point is then handled alone: its face frames are
 * gathered, smoothed by group, welded and written out as floats. When an earlier mesh has the same
 * faces, groups and number of points, only points on triangles whose frame inputs changed are
 * built again and the rest is copied. `SharedMesh` does this at the first call of `frames`,
 * starting from the mesh before it if that one has frames.
 */
#include "dori/ui/scene3d/corner_frames.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "dori/ui/scene3d/vec.hpp"
#include "scene3d/corner_weld.hpp"

namespace dori_ui::scene3d::mesh {

namespace {

struct Uv {
  double u = 0, v = 0;
};

// A negative index reads as 0, and one past the end gives (0, 0), so a mesh with missing
// coordinates still gets frames.
Uv tex_coord(const Mesh& mesh, std::int32_t index) {
  const std::size_t t = index < 0 ? 0 : static_cast<std::size_t>(index);
  if (2 * t + 2 > mesh.tex_coords.size()) return {};
  return {mesh.tex_coords[2 * t], mesh.tex_coords[2 * t + 1]};
}

// The index is not checked here; it must be in range, which `valid_triangle` establishes for the
// triangles `Builder` uses.
Vec3 point(const Mesh& mesh, std::int32_t index) {
  const auto p = static_cast<std::size_t>(index) * 3;
  return {mesh.points[p], mesh.points[p + 1], mesh.points[p + 2]};
}

// Three different points, each in range.
bool valid_triangle(const Mesh& mesh, std::size_t triangle) {
  // A face is six numbers, point and texture index in turn, so the points are at 0, 2 and 4.
  const std::int32_t* corner = &mesh.faces[triangle * 6];
  const std::size_t count = mesh.points.size() / 3;
  const auto in_range = [&](std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < count; };
  return in_range(corner[0]) && in_range(corner[2]) && in_range(corner[4]) && corner[0] != corner[2] &&
         corner[0] != corner[4] && corner[2] != corner[4];
}

template <class T>
bool same_bits(const T& a, const T& b) {
  // Compares bytes, not values: a NaN equals the same NaN, so it does not force a rebuild, while 0
  // and -0 differ.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::array<float, 3> narrow(const Vec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// The frames of a mesh built point by point: the face frames and the
// corners of each point, later triangles first.
class Builder {
 public:
  explicit Builder(const Mesh& mesh) : mesh_(mesh) {
    const std::vector<std::uint32_t>& groups = mesh.smoothing_groups;
    all_zero_ = !groups.empty() && std::all_of(groups.begin(), groups.end(), [](auto g) { return g == 0; });
    // True also without groups, where every corner counts as group 1.
    all_equal_ =
        groups.empty() || std::all_of(groups.begin(), groups.end(), [&](auto g) { return g == groups.front(); });
    const std::size_t triangles = mesh.faces.size() / 6;
    faces_.resize(triangles);
    state_.resize(triangles);
    start_.assign(mesh.points.size() / 3 + 1, 0);
    for (std::size_t i = 0; i < triangles; ++i) {
      if (!valid_triangle(mesh, i)) continue;
      state_[i] = kValid;
      // Counts go one slot up, so that the running sum turns them into first positions: points
      // with 2, 0 and 3 corners give 0, 2, 0, 3 and then 0, 2, 2, 5.
      for (std::size_t k = 0; k < 3; ++k) ++start_[static_cast<std::size_t>(mesh.faces[i * 6 + k * 2]) + 1];
    }
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
    order_.resize(start_.back());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    // Going down puts later triangles first. The order matters: normals are summed in it, and a
    // corner welds with the earliest start that fits.
    for (std::size_t i = triangles; i-- > 0;) {
      if (state_[i] == kInvalid) continue;
      for (std::size_t k = 0; k < 3; ++k) {
        const auto p = static_cast<std::size_t>(mesh.faces[i * 6 + k * 2]);
        order_[next[p]++] = static_cast<std::uint32_t>(i * 3 + k);
      }
    }
  }

  std::size_t points() const { return start_.size() - 1; }
  std::size_t triangles() const { return faces_.size(); }
  bool valid(std::size_t triangle) const { return state_[triangle] != kInvalid; }
  // The face frame of a valid triangle, made once when first asked for.
  const Frame& face(std::size_t triangle) {
    if (state_[triangle] == kValid) {
      faces_[triangle] = face_frame(mesh_, triangle);
      state_[triangle] = kFramed;
    }
    return faces_[triangle];
  }

  // Smooths and welds the corners of the point and writes their frames.
  void build_point(std::size_t p, CornerFrames& out) {
    list_.clear();
    for (std::uint32_t at = start_[p]; at < start_[p + 1]; ++at) {
      const std::uint32_t corner = order_[at];
      const std::size_t i = corner / 3;
      const std::vector<std::uint32_t>& groups = mesh_.smoothing_groups;
      corners::Work w;
      w.frame = face(i);
      w.corner = corner;
      w.group = groups.empty() ? 1 : (i < groups.size() ? groups[i] : 0);
      // Corner 7 is corner 1 of triangle 2, and its texture index is at 15, which is 2 * 6 + 3.
      w.tex = mesh_.faces[corner * 2 + 1];
      list_.push_back(w);
    }
    if (list_.empty()) return;
    // With all groups 0 each corner keeps its face normal, though equal enough corners may still
    // weld.
    if (!all_zero_) corners::smooth(list_, all_equal_);
    corners::weld(list_, starts_);
    for (const corners::Work& w : list_) {
      // The weld finishes only the frame of each vertex's start, so the corners that joined it
      // must read theirs there. Corners of invalid triangles are in no list and are not written.
      const Frame& f = list_[w.start].frame;
      out.corners[w.corner] = {1, narrow(f.tangent), narrow(f.bitangent), narrow(f.normal)};
    }
  }

 private:
  const Mesh& mesh_;
  bool all_zero_ = false;
  bool all_equal_ = true;
  enum : std::uint8_t { kInvalid, kValid, kFramed };
  std::vector<Frame> faces_;
  std::vector<std::uint8_t> state_;
  std::vector<std::uint32_t> start_;  // of each point's corners in order_, and the end
  std::vector<std::uint32_t> order_;  // face corners by point
  std::vector<corners::Work> list_;
  std::vector<std::uint32_t> starts_;  // the weld's, kept between points
};

// The frames could be built from the other mesh's: the same faces and
// smoothing groups over as many points.
bool same_shape(const Mesh& mesh, const Mesh& before, const CornerFrames& frames_before) {
  // Equal faces and point counts also mean that a triangle valid in one mesh is valid in the
  // other, so the points of `before` can be read without another check.
  return mesh.faces == before.faces && mesh.smoothing_groups == before.smoothing_groups &&
         mesh.points.size() / 3 == before.points.size() / 3 && frames_before.corners.size() == mesh.faces.size() / 6 * 3;
}

}  // namespace

Frame face_frame(const Mesh& mesh, std::size_t triangle) {
  const std::int32_t* corner = &mesh.faces[triangle * 6];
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
  // Compared as floats, so that products differing only beyond float precision count as equal. A
  // triangle whose corners share one texture coordinate gets here with 0 == 0.
  const bool degenerate = static_cast<float>(du1) * static_cast<float>(dv2) ==
                          static_cast<float>(dv1) * static_cast<float>(du2);
  if (!degenerate) {
    // Solves e1 = T * du1 + B * dv1 and e2 = T * du2 + B * dv2 for T and B. With differences (1,
    // 0) and (0, 1) the determinant is 1, and T and B are the two edges.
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

Frame orthonormalize_frame(const Vec3& normal, const Vec3& tangent, const Vec3& bitangent) {
  // The double cross product is the part of the tangent perpendicular to the normal, scaled by the
  // normal's squared length. The scale cancels in the cosine, so summed normals need no unit
  // length.
  const Vec3 tp = cross(cross(normal, tangent), normal);
  const Vec3 bp = cross(cross(normal, bitangent), normal);
  const double lt = length(tp);
  const double lb = length(bp);
  // A frame without a perpendicular part has no angle to keep.
  const double c = lt * lb < 1e-300 ? 0.0 : dot(tp, bp) / (lt * lb);
  Frame f;
  f.normal = normalized(normal);
  const Vec3 t = normalized(tp);
  // Within about 3.6 degrees of parallel, the difference that gives `w` below would be too small
  // to trust for a direction. The bitangent comes from the normal instead, flipped to the side of
  // `bp` so that a mirrored mapping stays mirrored.
  if (std::abs(c) > 0.998) {
    f.tangent = t;
    f.bitangent = normalized(cross(normal, tp));
    if (dot(f.bitangent, bp) < 0) f.bitangent = f.bitangent * -1.0;
    return f;
  }
  const double theta = std::acos(std::clamp(c, -1.0, 1.0));
  // Both vectors turn by the same amount until they are at right angles: at 60 degrees apart alpha
  // is 15, so the tangent goes to -15 and the bitangent to 75.
  const double alpha = (std::numbers::pi / 2 - theta) * 0.5;
  const Vec3 w = normalized(bp - t * dot(bp, t));
  f.tangent = t * std::cos(alpha) - w * std::sin(alpha);
  f.bitangent = t * std::cos(alpha + theta) + w * std::sin(alpha + theta);
  return f;
}

CornerFrames build_corner_frames(const Mesh& mesh) {
  Builder builder(mesh);
  CornerFrames out;
  out.corners.resize(builder.triangles() * 3);
  for (std::size_t p = 0; p < builder.points(); ++p) builder.build_point(p, out);
  return out;
}

CornerFrames build_corner_frames(const Mesh& mesh, const Mesh& before, const CornerFrames& frames_before) {
  if (!same_shape(mesh, before, frames_before)) return build_corner_frames(mesh);
  Builder builder(mesh);
  // A point is built again when a triangle on it has another face frame:
  // moved points give one, new texture coordinates often do not.
  std::vector<std::uint8_t> changed(builder.points(), 0);
  for (std::size_t i = 0; i < builder.triangles(); ++i) {
    if (!builder.valid(i)) continue;
    const std::int32_t* corner = &mesh.faces[i * 6];
    bool moved = false, mapped = false;
    for (std::size_t k = 0; k < 3; ++k) {
      moved = moved || !same_bits(point(mesh, corner[2 * k]), point(before, corner[2 * k]));
      const Uv now = tex_coord(mesh, corner[2 * k + 1]), then = tex_coord(before, corner[2 * k + 1]);
      mapped = mapped || !same_bits(now.u, then.u) || !same_bits(now.v, then.v);
    }
    // New texture coordinates matter only through the face frame, since the weld compares texture
    // indices, and those are equal here. Both face frames are therefore computed only for
    // triangles that did not move.
    if (moved || (mapped && !same_bits(builder.face(i), face_frame(before, i)))) {
      // All three points are marked, because this face frame enters the smoothing and the weld at
      // each of them.
      for (std::size_t k = 0; k < 3; ++k) changed[static_cast<std::size_t>(corner[2 * k])] = 1;
    }
  }
  // Each valid corner belongs to one point, so building the marked points overwrites what changed
  // and leaves the other copied frames whole.
  CornerFrames out = frames_before;
  for (std::size_t p = 0; p < builder.points(); ++p) {
    if (changed[p] != 0) builder.build_point(p, out);
  }
  return out;
}

SharedMesh::SharedMesh(Mesh mesh, std::shared_ptr<const SharedMesh> before)
    : mesh_(std::move(mesh)), bounds_(mesh_.bounds()), before_(std::move(before)) {}

// Does not build anything: null until `frames` has stored a result.
std::shared_ptr<const CornerFrames> SharedMesh::built() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return frames_;
}

std::shared_ptr<const CornerFrames> SharedMesh::frames() const {
  std::shared_ptr<const SharedMesh> before;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (frames_) return frames_;
    before = before_;
  }
  // The build runs without the lock, so `built` is not held up by it. Two threads may both build;
  // the first result stored is kept and both return it.
  const std::shared_ptr<const CornerFrames> start = before ? before->built() : nullptr;
  auto made = std::make_shared<const CornerFrames>(start ? build_corner_frames(mesh_, before->mesh(), *start)
                                                         : build_corner_frames(mesh_));
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (!frames_) frames_ = std::move(made);
    before_.reset();  // the copy before goes with `before`, outside the lock
    return frames_;
  }
}

// Picks the mesh the next copy should start from: this one if it has frames, else the one it would
// have started from itself. If A has frames and B, made after A, has none, the next copy gets A,
// so copies nobody drew do not pile up in a chain.
std::shared_ptr<const SharedMesh> SharedMesh::start_for_next(std::shared_ptr<const SharedMesh> copy) {
  if (!copy) return nullptr;
  const std::lock_guard<std::mutex> hold(copy->mutex_);
  return copy->frames_ ? copy : copy->before_;
}

}  // namespace dori_ui::scene3d::mesh
