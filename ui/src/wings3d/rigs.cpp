/*
 * Finds the branches of a wing part from its triangles alone and builds a rig of joints,
 * directions and motion constants for them. Vertices are welded and linked along edges, then
 * measured by their distance over the surface from the part's root. A sweep from the farthest
 * vertex inwards starts a component at each tip and joins components where they meet; those that
 * last long enough become branches. Each step needs the finished result of the one before. The
 * resulting list, one entry per part, is cached by wing id together with the part shapes.
 */
#include "dori/ui/wings3d/rigs.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "dori/immortal.hpp"
#include "dori/ui/scene3d/vec.hpp"
#include "asset3d/bounded_cache.hpp"
#include "wings3d/wing_math.hpp"

namespace dori_ui::wings3d {

namespace rigs {

namespace {

constexpr double kFar = std::numeric_limits<double>::max();  // a distance not reached yet
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kSeeds = 3;
constexpr int kLastSlot = static_cast<int>(kJoints) - 1;
// A branch must outlive its merge by this share of the longest distance.
constexpr double kSignificance = static_cast<double>(0.06f);

// Keys that order floats and doubles by their total order: -NaN, -inf, ...,
// -0, +0, ..., +inf, +NaN.
std::int32_t total_key(float f) {
  // For a negative number the shift yields 0x7FFFFFFF, which flips all bits but the sign, so
  // larger magnitudes get smaller keys: -1 maps to 0xC07FFFFF and -2 to the lower 0xBFFFFFFF.
  // Numbers with a clear sign bit keep their bits. Even NaN gets a fixed place, so sorts and the
  // heap keep a consistent order on any input.
  const auto bits = std::bit_cast<std::int32_t>(f);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}
std::int64_t total_key(double d) {
  const auto bits = std::bit_cast<std::int64_t>(d);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}
bool total_less(double a, double b) { return total_key(a) < total_key(b); }

using Point = std::array<float, 3>;

// Vertices that round to the same 0.0001 grid point are one.
struct Welded {
  std::vector<Point> points;       // the first vertex's exact position
  std::vector<std::uint32_t> of;   // per part vertex, its welded vertex
};

std::uint64_t grid(float c) {
  // Rounds to the nearest step of 0.0001: 0.12344 gives 1234 and 0.12346 gives 1235. The mask
  // keeps 21 bits so that three coordinates fit into one 64-bit key; steps stay distinct while the
  // coordinates on an axis span less than 2097152 of them, about 209.7 units.
  const std::int64_t q = scene3d::saturate_i64(std::floor(static_cast<double>(c) * 10000.0 + 0.5));
  return static_cast<std::uint64_t>(q) & 0x1FFFFF;
}

Welded weld(std::span<const float> positions, std::size_t n) {
  Welded out;
  out.of.reserve(n);
  std::unordered_map<std::uint64_t, std::uint32_t> seen;
  seen.reserve(n);
  for (std::size_t v = 0; v < n; ++v) {
    const Point p{positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
    const std::uint64_t key = grid(p[0]) << 42 | grid(p[1]) << 21 | grid(p[2]);
    // Welded numbers are given out in the order in which new grid points appear, so the same input
    // yields the same numbering. Later copies take the number of the first.
    const auto [it, added] = seen.try_emplace(key, static_cast<std::uint32_t>(out.points.size()));
    if (added) out.points.push_back(p);
    out.of.push_back(it->second);
  }
  return out;
}

using Neighbours = std::vector<std::vector<std::uint32_t>>;

// Builds an undirected graph over the welded vertices. Without the welding, vertices doubled along
// a seam would cut the surface into separate islands.
Neighbours neighbours(const Welded& welded, std::span<const std::uint32_t> indices, std::size_t n) {
  Neighbours out(welded.points.size());
  std::unordered_set<std::uint64_t> linked;  // a << 32 | b once b is in a's list
  const auto link = [&](std::uint32_t a, std::uint32_t b) {
    if (linked.insert(std::uint64_t{a} << 32 | b).second) out[a].push_back(b);
  };
  // An incomplete triple at the end is left out, and so is a triangle with an index beyond the
  // vertices.
  for (std::size_t k = 0; 3 * k + 2 < indices.size(); ++k) {
    const std::uint32_t* t = indices.data() + 3 * k;
    if (t[0] >= n || t[1] >= n || t[2] >= n) continue;
    const std::array<std::uint32_t, 3> w{welded.of[t[0]], welded.of[t[1]], welded.of[t[2]]};
    for (std::size_t e = 0; e < 3; ++e) {
      const std::uint32_t a = w[e];
      const std::uint32_t b = w[(e + 1) % 3];
      // Welding can pull two corners of a triangle together; such an edge has no length and would
      // link a vertex to itself.
      if (a == b) continue;
      link(a, b);
      link(b, a);
    }
  }
  // Each list in the order of a hash table's buckets that holds it.
  for (auto& list : out) {
    if (list.size() < 2) continue;
    // The table has 16 buckets and doubles while the list exceeds three quarters of it: 12
    // neighbours fit 16 buckets, 13 need 32. The order is not cosmetic, because sweep settles
    // equal births in favour of the component it meets first in this list. With 16 buckets vertex
    // 17 falls in bucket 1 and so comes before vertex 2.
    std::uint32_t buckets = 16;
    while (buckets / 4 * 3 < list.size()) buckets *= 2;
    std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
      return ((a ^ (a >> 16)) & (buckets - 1)) < ((b ^ (b >> 16)) & (buckets - 1));
    });
  }
  return out;
}

// A binary min-heap of (distance, vertex) by the distances' total order.
class Queue {
 public:
  bool empty() const { return heap_.empty(); }
  void push(double d, std::uint32_t v) {
    heap_.emplace_back(d, v);
    std::size_t i = heap_.size() - 1;
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!total_less(heap_[i].first, heap_[parent].first)) break;
      std::swap(heap_[i], heap_[parent]);
      i = parent;
    }
  }
  // Must not be called on an empty heap. The last entry takes the root's place and sinks below
  // smaller children. The same vertex may be queued several times with different distances;
  // distances() sorts that out when it pops.
  std::pair<double, std::uint32_t> pop() {
    const auto top = heap_.front();
    heap_.front() = heap_.back();
    heap_.pop_back();
    std::size_t i = 0;
    for (;;) {
      const std::size_t left = 2 * i + 1;
      if (left >= heap_.size()) break;
      std::size_t child = left;
      if (left + 1 < heap_.size() && total_less(heap_[left + 1].first, heap_[left].first)) child = left + 1;
      if (!total_less(heap_[child].first, heap_[i].first)) break;
      std::swap(heap_[i], heap_[child]);
      i = child;
    }
    return top;
  }

 private:
  std::vector<std::pair<double, std::uint32_t>> heap_;
};

// Distances along the surface from the three vertices nearest the origin;
// an island they cannot reach is measured from its own vertex nearest it.
std::vector<double> distances(const Welded& welded, const Neighbours& next) {
  // This is Dijkstra's method with several starting points. A start begins at its straight
  // distance from the origin, not at 0, so a start at radius 0.1 with an edge of length 0.5 puts
  // the neighbour at 0.6.
  const std::size_t w = welded.points.size();
  std::vector<float> radius(w);
  for (std::size_t v = 0; v < w; ++v) {
    const Point& p = welded.points[v];
    radius[v] = std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]);
  }
  std::vector<std::uint32_t> roots(w);
  std::iota(roots.begin(), roots.end(), 0u);
  std::stable_sort(roots.begin(), roots.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return total_key(radius[a]) < total_key(radius[b]); });

  std::vector<double> d(w, kFar);
  Queue queue;
  const auto seed = [&](std::uint32_t v) {
    d[v] = radius[v];
    queue.push(d[v], v);
  };
  for (std::size_t i = 0; i < std::min<std::size_t>(kSeeds, w); ++i) seed(roots[i]);
  std::size_t unreached = 0;
  for (;;) {
    while (!queue.empty()) {
      const auto [dist, v] = queue.pop();
      // A shorter way to this vertex was found after the entry was queued, so the entry is out of
      // date.
      if (dist > d[v]) continue;
      const Point& pv = welded.points[v];
      for (const std::uint32_t u : next[v]) {
        const Point& pu = welded.points[u];
        const auto dx = static_cast<double>(pv[0] - pu[0]);
        const auto dy = static_cast<double>(pv[1] - pu[1]);
        const auto dz = static_cast<double>(pv[2] - pu[2]);
        const double step = std::sqrt((dx * dx + dy * dy) + dz * dz);
        if (d[u] > d[v] + step) {
          d[u] = d[v] + step;
          queue.push(d[u], u);
        }
      }
    }
    while (unreached < w && d[roots[unreached]] != kFar) ++unreached;
    if (unreached == w) break;
    seed(roots[unreached]);
  }
  return d;
}

// The components met while sweeping down from the farthest vertex: where
// each is born, where it dies in an elder one, and into which.
struct Sweep {
  // A union-find forest over the vertices. A component goes by the number of the vertex it was
  // born at, which stays its root until it merges into an elder one.
  std::vector<std::uint32_t> parent;
  // The component a vertex joined when it was swept. Later merges do not update it, so comp[v] ==
  // v holds just for the vertices where a component was born.
  std::vector<std::uint32_t> comp;
  std::vector<double> birth;
  std::vector<double> death;
  std::vector<std::uint32_t> merged_into;

  std::uint32_t root(std::uint32_t x) {
    while (parent[x] != x) {
      // Halves the path while walking up, which keeps later lookups short.
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  }
};

// With births at 10 and 7 meeting in a vertex at distance 4, the one born at 7 dies there after a
// life of 3 and the other carries on. The last component of an island never dies and keeps a death
// of 0.
Sweep sweep(const std::vector<double>& d, const Neighbours& next) {
  const std::size_t w = d.size();
  Sweep s;
  s.parent.resize(w);
  std::iota(s.parent.begin(), s.parent.end(), 0u);
  s.comp.assign(w, kNone);
  s.birth.assign(w, 0.0);
  s.death.assign(w, 0.0);
  s.merged_into.assign(w, kNone);
  std::vector<std::uint32_t> order(w);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return total_key(d[a]) > total_key(d[b]); });

  std::vector<char> processed(w, 0);
  std::vector<std::uint32_t> collected_by(w, kNone);  // the vertex that last collected a root
  std::vector<std::uint32_t> roots;
  for (const std::uint32_t v : order) {
    if (d[v] == kFar) continue;
    roots.clear();
    for (const std::uint32_t u : next[v]) {
      if (!processed[u]) continue;
      const std::uint32_t r = s.root(u);
      // Several neighbours may belong to one component. Marking its root with the current vertex
      // lists it once, with nothing to clear between vertices.
      if (collected_by[r] == v) continue;
      collected_by[r] = v;
      roots.push_back(r);
    }
    processed[v] = 1;
    // No neighbour lies farther out, or at the same distance and already swept, so a new component
    // starts here.
    if (roots.empty()) {
      s.birth[v] = d[v];
      s.comp[v] = v;
      continue;
    }
    std::uint32_t elder = roots.front();
    for (const std::uint32_t r : roots) {
      // The component born farthest out survives; on equal births the first one met does.
      if (s.birth[r] > s.birth[elder]) elder = r;
    }
    for (const std::uint32_t r : roots) {
      if (r == elder) continue;
      s.death[r] = d[v];
      s.merged_into[r] = elder;
      s.parent[r] = elder;
    }
    s.parent[v] = elder;
    s.comp[v] = elder;
  }
  return s;
}

// The first significant vertex on the merge chain from c, c included.
class FirstSignificant {
 public:
  // Holds references, so both arguments must outlive it. Its remembered answers also rely on
  // merged_into and the significant flags staying unchanged.
  FirstSignificant(const Sweep& s, const std::vector<char>& significant)
      : s_(s), significant_(significant), memo_(significant.size(), kUnknown) {}

  std::uint32_t operator()(std::uint32_t c) {
    path_.clear();
    while (c != kNone && !significant_[c] && memo_[c] == kUnknown) {
      path_.push_back(c);
      c = s_.merged_into[c];
    }
    // The walk ends at the end of the chain, at a significant component, or at one answered
    // before. That answer goes to everything on the path, so no part of a chain is walked twice.
    const std::uint32_t found = c == kNone ? kNone : significant_[c] ? c : memo_[c];
    for (const std::uint32_t p : path_) memo_[p] = found;
    return found;
  }

 private:
  static constexpr std::uint32_t kUnknown = kNone - 1;
  const Sweep& s_;
  const std::vector<char>& significant_;
  std::vector<std::uint32_t> memo_;
  std::vector<std::uint32_t> path_;
};

// Nine joints per branch from the mean positions of its slots; a slot no
// vertex fell in lies on the line between its counted neighbours.
std::vector<double> joint_means(const Welded& welded, const std::vector<std::int32_t>& branch,
                                const std::vector<float>& t, std::size_t branches) {
  std::vector<double> sums(branches * kJoints * 3, 0.0);
  std::vector<std::uint32_t> counts(branches * kJoints, 0);
  for (std::size_t x = 0; x < branch.size(); ++x) {
    if (branch[x] < 0) continue;
    // Rounds t to the nearest of the slots 0 to 8: 0.3 gives 2.4 and so slot 2. A t that is not a
    // number falls into slot 0, because the comparison below fails for it.
    const float slot = std::floor(t[x] * 8.0f + 0.5f);
    const int k = slot >= 0.0f ? std::min(static_cast<int>(slot), kLastSlot) : 0;
    const std::size_t at = static_cast<std::size_t>(branch[x]) * kJoints + static_cast<std::size_t>(k);
    // Each welded point counts once, however many part vertices share it.
    for (std::size_t c = 0; c < 3; ++c) sums[at * 3 + c] += welded.points[x][c];
    ++counts[at];
  }
  for (std::size_t b = 0; b < branches; ++b) {
    double* joint = sums.data() + b * kJoints * 3;
    const std::uint32_t* count = counts.data() + b * kJoints;
    for (std::size_t k = 0; k < kJoints; ++k) {
      if (count[k] == 0) continue;
      for (std::size_t c = 0; c < 3; ++c) joint[k * 3 + c] /= count[k];
    }
    // Runs after the division, as it builds on finished means. It looks only for counted slots, so
    // a filled gap is never the source of another: with slots 2 and 5 counted, slot 3 lies a third
    // of the way and slot 4 two thirds. Gaps before the first or after the last counted slot copy
    // that slot.
    for (int k = 0; k <= kLastSlot; ++k) {
      if (count[k] != 0) continue;
      int below = k - 1;
      while (below >= 0 && count[below] == 0) --below;
      int above = k + 1;
      while (above <= kLastSlot && count[above] == 0) ++above;
      const bool has_below = below >= 0;
      const bool has_above = above <= kLastSlot;
      for (std::size_t c = 0; c < 3; ++c) {
        double& out = joint[static_cast<std::size_t>(k) * 3 + c];
        const double p = has_below ? joint[static_cast<std::size_t>(below) * 3 + c] : 0.0;
        const double q = has_above ? joint[static_cast<std::size_t>(above) * 3 + c] : 0.0;
        if (has_below && has_above) {
          out = (q - p) * (static_cast<double>(k - below) / static_cast<double>(above - below)) + p;
        } else {
          out = has_below ? p : q;
        }
      }
    }
  }
  return sums;
}

// Where each branch begins: where it joins its parent, or for a parent its
// farthest junction with a significant child.
std::vector<double> branch_bases(Sweep& s, const std::vector<double>& d, const std::vector<char>& significant,
                                 FirstSignificant& first_significant) {
  const std::size_t w = d.size();
  std::vector<double> base(w, 0.0);
  for (std::uint32_t x = 0; x < w; ++x) {
    double& b = base[s.root(x)];
    b = b == 0.0 ? d[x] : std::fmin(b, d[x]);
  }
  for (std::uint32_t v = 0; v < w; ++v) {
    if (!significant[v]) continue;
    // Take a parent born at 10 and a significant child that dies at 4: the child's base becomes 4
    // and the parent's at least 4. The stretch below the junction then belongs to neither. Only
    // maxima are taken, so the order of the vertices does not matter.
    base[v] = std::fmax(base[v], s.death[v]);
    if (s.merged_into[v] == kNone) continue;
    // The direct parent may itself be too short-lived to count, so the junction is credited to the
    // next significant component up the chain.
    if (const std::uint32_t parent = first_significant(s.merged_into[v]); parent != kNone) {
      base[parent] = std::fmax(base[parent], s.death[v]);
    }
  }
  return base;
}

// Each branch's direction and the axis across it from its first and last
// joints; returns the branches' angles in the x-y plane, mirrored for a
// part on the left.
std::vector<double> add_directions(Rig& rig, std::size_t count, bool left) {
  std::vector<double> angle(count);
  for (std::size_t b = 0; b < count; ++b) {
    const float* first = rig.joints.data() + b * kJoints * 3;
    const float* last = first + kLastSlot * 3;
    const float dx = last[0] - first[0];
    const float dy = last[1] - first[1];
    const float dz = last[2] - first[2];
    // The axis is the direction in the x-y plane turned by a quarter: dx = 3 and dy = 4 give (0.8,
    // -0.6, 0). A branch with almost no extent in that plane gets the x axis, which avoids
    // dividing by nearly nothing.
    const double flat = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (flat > 1e-6) {
      rig.branch_axis.insert(rig.branch_axis.end(),
                             {static_cast<float>(dy / flat), static_cast<float>(-dx / flat), 0.0f});
    } else {
      rig.branch_axis.insert(rig.branch_axis.end(), {1.0f, 0.0f, 0.0f});
    }
    const double full = std::sqrt(flat * flat + static_cast<double>(dz) * dz);
    if (full > 1e-6) {
      rig.branch_dir.insert(rig.branch_dir.end(), {static_cast<float>(dx / full), static_cast<float>(dy / full),
                                                   static_cast<float>(dz / full)});
    } else {
      // First and last joint coincide, so the branch has no direction; the zero vector keeps the
      // array at three floats per branch.
      rig.branch_dir.insert(rig.branch_dir.end(), {0.0f, 0.0f, 0.0f});
    }
    // Flipping dx makes mirrored branches rank alike: (1, 1) on the right and (-1, 1) on the left
    // both give 45 degrees.
    angle[b] = std::atan2(static_cast<double>(dy), static_cast<double>(left ? -dx : dx));
  }
  return angle;
}

// Rank: the branches of a smaller angle, or of an equal one and a lower
// number, over B - 1; an angle that is not a number ranks first and counts
// for no other.
std::vector<float> ranks(const std::vector<double>& angle) {
  std::vector<std::size_t> by_angle;
  for (std::size_t b = 0; b < angle.size(); ++b) {
    // NaN would break the strict order the sort below requires.
    if (!std::isnan(angle[b])) by_angle.push_back(b);
  }
  std::stable_sort(by_angle.begin(), by_angle.end(), [&](std::size_t a, std::size_t b) { return angle[a] < angle[b]; });
  std::vector<float> rank(angle.size(), 0.0f);
  for (std::size_t place = 0; place < by_angle.size(); ++place) {
    // Angles of 0.5, NaN and 0.2 give the ranks 0.5, 0 and 0. The divisor is not zero, because
    // build gives up on fewer than two branches before it gets here.
    rank[by_angle[place]] = static_cast<float>(place) / static_cast<float>(angle.size() - 1);
  }
  return rank;
}

// The frame motion's constants of branch i: scales 0.75, 1, 1.25 in turn,
// phases and amplitudes spread by the golden ratio.
void add_constants(Rig& rig, std::size_t count) {
  // The values depend on the branch number alone. Branch 1 gets scale 1, a phase of about 3.883
  // and an amplitude of about 0.953; amplitudes run from 0.8 to 1.2.
  for (std::size_t i = 0; i < count; ++i) {
    const auto k = static_cast<double>(i);
    rig.branch_scale.push_back(static_cast<float>(i % 3 + 3) * 0.25f);
    rig.branch_phase.push_back(static_cast<float>(math::fract(k * 0.6180339887) * 2.0 * std::numbers::pi));
    rig.branch_amp.push_back(static_cast<float>(math::fract(k * 0.3819660113)) * 0.4f + 0.8f);
  }
}

}  // namespace

std::optional<Rig> build(std::span<const float> positions, std::span<const std::uint32_t> indices,
                         std::uint8_t style) {
  const std::size_t n = positions.size() / 3;
  const Welded welded = weld(positions, n);
  const std::size_t w = welded.points.size();
  // No rig comes from a part without vertices, without any extent from the origin, or with fewer
  // than two branches.
  if (w == 0) return std::nullopt;
  const Neighbours next = neighbours(welded, indices, n);
  const std::vector<double> d = distances(welded, next);
  double longest = 0.0;
  for (const double x : d) {
    if (x != kFar && !std::isnan(x)) longest = std::max(longest, x);
  }
  if (!(longest > 0.0)) return std::nullopt;

  Sweep s = sweep(d, next);
  std::vector<char> significant(w, 0);
  for (std::uint32_t v = 0; v < w; ++v) {
    // Only a component's birth vertex can be marked, so a significant vertex also names its
    // branch. With a longest distance of 10, a life must exceed 0.6.
    significant[v] = s.comp[v] == v && s.birth[v] - s.death[v] > kSignificance * longest;
  }
  FirstSignificant first_significant(s, significant);
  const std::vector<double> base = branch_bases(s, d, significant, first_significant);

  std::vector<std::int32_t> number(w, -1);
  std::int32_t branches = 0;
  for (std::uint32_t v = 0; v < w; ++v) {
    // Branches are numbered by ascending welded vertex; the order of all per-branch arrays follows
    // from this.
    if (significant[v]) number[v] = branches++;
  }
  if (branches < 2) return std::nullopt;

  // Each vertex goes to the first significant component it merged into.
  std::vector<std::int32_t> branch(w, -1);
  std::vector<float> t(w, 0.0f);
  for (std::uint32_t x = 0; x < w; ++x) {
    if (s.comp[x] == kNone) continue;
    const std::uint32_t c = first_significant(s.comp[x]);
    // Vertices nearer than the base lie in the shared stretch below the junctions and keep branch
    // -1 and t 0.
    if (c == kNone || !(d[x] >= base[c])) continue;
    branch[x] = number[c];
    // t runs from 0 at the base to 1 at the tip: base 4, birth 10 and distance 7 give 0.5. The
    // lower bound on the divisor covers a tip that lies practically on its base.
    t[x] = static_cast<float>(std::fmin((d[x] - base[c]) / std::fmax(s.birth[c] - base[c], 1e-6), 1.0));
  }

  const auto count = static_cast<std::size_t>(branches);
  float x_sum = 0.0f;
  for (const Point& p : welded.points) x_sum += p[0];
  Rig rig;
  // The joints must be in place before add_directions, which reads the first and last joint of
  // each branch from the rig.
  for (const double m : joint_means(welded, branch, t, count)) rig.joints.push_back(static_cast<float>(m));
  rig.branch_rank = ranks(add_directions(rig, count, x_sum < 0.0f));
  rig.vertex_branch.reserve(n);
  rig.vertex_t.reserve(n);
  // Back from welded points to the part's own vertices, so copies along a seam share one branch
  // and one t and move together.
  for (const std::uint32_t v : welded.of) {
    rig.vertex_branch.push_back(branch[v]);
    rig.vertex_t.push_back(t[v]);
  }
  add_constants(rig, count);
  rig.branch_count = static_cast<std::uint32_t>(count);
  rig.rig_style = style;
  return rig;
}

}  // namespace rigs

namespace {

// A built list with the parts it was built for.
struct StoredRigs {
  std::vector<PartShape> shapes;
  std::shared_ptr<const RigList> rigs;
};
using RigCache = asset3d::BoundedCache<std::string, StoredRigs>;

RigCache& rig_cache() {
  static dori::Immortal<RigCache> cache(kRigCacheBytes);
  return *cache;
}

}  // namespace

std::shared_ptr<const RigList> load_rigs(std::string_view wing_id, std::span<const WingPart> parts,
                                         std::uint8_t style) {
  std::string key(wing_id);
  std::vector<PartShape> shapes = shapes_of(parts);
  // A hit stands only if the parts still have the shapes the list was built for, since its vertex
  // arrays run parallel to theirs.
  if (auto cached = rig_cache().find(key); cached && cached->shapes == shapes) return std::move(cached->rigs);
  auto list = std::make_shared<RigList>();
  list->reserve(parts.size());
  // A part that yields no rig still gets an empty entry, which keeps the list's indices equal to
  // the part indices.
  for (const WingPart& part : parts) list->push_back(rigs::build(part.positions, part.indices, style));
  std::shared_ptr<const RigList> shared = std::move(list);
  rig_cache().insert(std::move(key), StoredRigs{std::move(shapes), shared}, bytes_of(*shared));
  return shared;
}

void clear_rig_cache() { rig_cache().clear(); }

std::uint64_t bytes_of(const RigList& list) {
  namespace a = asset3d;
  // Empty entries take up room in the list too, so the entries are counted here and the arrays of
  // the filled ones are added below.
  std::uint64_t total = list.size() * sizeof(std::optional<rigs::Rig>);
  for (const std::optional<rigs::Rig>& rig : list) {
    if (!rig) continue;
    total += a::bytes_of(rig->vertex_branch) + a::bytes_of(rig->vertex_t) + a::bytes_of(rig->branch_rank) +
             a::bytes_of(rig->branch_dir) + a::bytes_of(rig->joints) + a::bytes_of(rig->branch_axis) +
             a::bytes_of(rig->branch_scale) + a::bytes_of(rig->branch_phase) + a::bytes_of(rig->branch_amp);
  }
  return total;
}

}  // namespace dori_ui::wings3d
