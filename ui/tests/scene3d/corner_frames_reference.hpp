/*
 * Gives every usable triangle corner a tangent frame. reference_corner_frames collects the corners
 * of each point, has their normals smoothed, and then has weld join those that are nearly alike.
 * All passes work on one vector of corners and name them by index. Smoothing has to come first,
 * because weld compares the smoothed normals and overwrites the states. The order within a point's
 * list also counts: the first free corner leads each weld.
 */
#pragma once
// The corner frames as the plain algorithm builds them, step by step: at
// every point each corner is compared with every later one, so a point
// that many corners share costs their square. The tests and the benchmark
// hold mesh::build_corner_frames to it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::testing {

namespace reference_detail {

using namespace scene3d;

// All three are negative, so weld knows an unfinished corner by `state < 0`. Finished ones carry a
// vertex number from 0 up.
constexpr std::int64_t kNew = -1;
constexpr std::int64_t kSmoothed = -2;
constexpr std::int64_t kTaken = -3;

struct Corner {
  mesh::Frame frame;
  std::int64_t state = kNew;
  // Index in the work vector of the corner whose frame this one uses; at first its own.
  std::size_t representative = 0;
  std::uint32_t group = 1;
  std::int32_t tex = 0;
};

inline void smooth_all(std::vector<Corner>& work, const std::vector<std::size_t>& list) {
  Vec3 sum{0, 0, 0};
  for (std::size_t c : list) sum = sum + work[c].frame.normal;
  // The bound is a length of 0.25, squared. Normals that nearly cancel, such as two opposite ones,
  // give no usable direction, so each corner keeps its own.
  if (dot(sum, sum) <= 0.0625) return;
  const Vec3 n = normalized(sum);
  for (std::size_t c : list) work[c].frame.normal = n;
}

inline void smooth_by_groups(std::vector<Corner>& work, const std::vector<std::size_t>& list) {
  for (std::size_t c = 0; c < list.size(); ++c) {
    bool changed = true;
    // Repeated because a wider mask can meet one that was passed over. With masks 1, 2 and 3, the
    // first finds nothing in common with 2, then becomes 3 through the third, and only the next
    // round joins the 2. Masks only gain bits, so this ends.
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
  // By now two masks are either equal or share no bit, so comparing for equality finds a whole
  // set.
  for (std::size_t c = 0; c < list.size(); ++c) {
    Corner& first = work[list[c]];
    if (first.state != kNew) continue;
    Vec3 sum = first.frame.normal;
    for (std::size_t u = c + 1; u < list.size(); ++u) {
      if (work[list[u]].group != first.group) continue;
      sum = sum + work[list[u]].frame.normal;
      // Marked before the length is tested: if the sum is too short, the set keeps its normals and
      // no smaller part of it is tried later.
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

// Each round finishes at least the corner it starts from, so the loop ends. Candidates are
// compared with that corner, not with the growing sum, so a chain of small differences cannot
// drift away from it.
inline void weld(std::vector<Corner>& work, const std::vector<std::size_t>& list, std::int64_t& vertex) {
  std::vector<std::size_t> taken;
  for (;;) {
    const auto at = std::find_if(list.begin(), list.end(), [&](std::size_t c) { return work[c].state < 0; });
    if (at == list.end()) return;
    Corner& w = work[*at];
    mesh::Frame sum = w.frame;
    taken.clear();
    for (auto r = at + 1; r != list.end(); ++r) {
      Corner& other = work[*r];
      if (other.state >= 0 || other.tex != w.tex) continue;
      // For unit vectors, about 5.6 degrees for the normal and 30 for the other two. Written as a
      // negated `>=`, so a NaN counts as no match.
      if (!(dot(w.frame.normal, other.frame.normal) >= 0.9952 && dot(w.frame.tangent, other.frame.tangent) >= 0.866 &&
            dot(w.frame.bitangent, other.frame.bitangent) >= 0.866)) {
        continue;
      }
      // Still negative: if the sums below prove too short, these corners stay unfinished and get
      // their own round later.
      other.state = kTaken;
      sum.normal = sum.normal + other.frame.normal;
      sum.tangent = sum.tangent + other.frame.tangent;
      sum.bitangent = sum.bitangent + other.frame.bitangent;
      taken.push_back(*r);
    }
    if (!taken.empty() && dot(sum.normal, sum.normal) >= 0.9952 && dot(sum.tangent, sum.tangent) >= 0.866 &&
        dot(sum.bitangent, sum.bitangent) >= 0.866) {
      w.frame = mesh::orthonormalize_frame(sum.normal, sum.tangent, sum.bitangent);
      for (std::size_t r : taken) {
        work[r].representative = *at;
        work[r].state = vertex;
      }
    } else {
      w.frame = mesh::orthonormalize_frame(w.frame.normal, w.frame.tangent, w.frame.bitangent);
    }
    // The caller's counter goes on from point to point, so no two vertices get the same number.
    w.state = vertex++;
  }
}

inline std::array<float, 3> narrow(const Vec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace reference_detail

inline scene3d::mesh::CornerFrames reference_corner_frames(const scene3d::Mesh& mesh) {
  using namespace reference_detail;
  const std::vector<std::uint32_t>& groups = mesh.smoothing_groups;
  // An empty list is not all zero; it counts as all equal and is smoothed throughout.
  const bool all_zero = !groups.empty() && std::all_of(groups.begin(), groups.end(), [](auto g) { return g == 0; });
  const bool all_equal =
      groups.empty() || std::all_of(groups.begin(), groups.end(), [&](auto g) { return g == groups.front(); });
  const std::size_t point_count = mesh.points.size() / 3;
  const std::size_t triangles = mesh.faces.size() / 6;

  std::vector<Corner> work;
  std::vector<std::vector<std::size_t>> by_point(point_count);
  std::vector<std::optional<std::size_t>> face_corner(triangles * 3);
  for (std::size_t i = 0; i < triangles; ++i) {
    const std::int32_t* corner = &mesh.faces[i * 6];
    const auto in_range = [&](std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < point_count; };
    // Leaves out triangles with a point out of range or used twice, before face_frame reads the
    // points. Their three face_corner entries stay empty, which is why a corner's index in `work`
    // can differ from its place in the mesh.
    if (!in_range(corner[0]) || !in_range(corner[2]) || !in_range(corner[4]) || corner[0] == corner[2] ||
        corner[0] == corner[4] || corner[2] == corner[4]) {
      continue;
    }
    const mesh::Frame frame = mesh::face_frame(mesh, i);
    for (std::size_t k = 0; k < 3; ++k) {
      Corner wc;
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
    // Corners of later triangles now come first. This decides which corner leads a weld and in
    // what order the normals are added up.
    std::reverse(list.begin(), list.end());
    // Tested before all_equal, as a list of zeros is also all equal but must not be smoothed.
    if (!all_zero) {
      if (all_equal) {
        smooth_all(work, list);
      } else {
        smooth_by_groups(work, list);
      }
    }
    weld(work, list, vertex);
  }

  mesh::CornerFrames out;
  out.corners.resize(face_corner.size());
  for (std::size_t k = 0; k < face_corner.size(); ++k) {
    // Corners of skipped triangles keep their default value, so the output still has three entries
    // a triangle.
    if (!face_corner[k]) continue;
    // One step is enough: a representative is finished in its own round and never joined to
    // another corner.
    const mesh::Frame& f = work[work[*face_corner[k]].representative].frame;
    out.corners[k] = {1, narrow(f.tangent), narrow(f.bitangent), narrow(f.normal)};
  }
  return out;
}

}  // namespace dori_ui::testing
