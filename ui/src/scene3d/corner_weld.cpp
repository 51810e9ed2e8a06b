#include "scene3d/corner_weld.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::mesh::corners {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
// A point with more corners than this finds the corners they weld with
// through an index instead of a plain walk.
constexpr std::size_t kFewCorners = 16;

void smooth_all(std::vector<Work>& list) {
  Vec3 sum{0, 0, 0};
  for (const Work& w : list) sum = sum + w.frame.normal;
  if (dot(sum, sum) <= 0.0625) return;
  const Vec3 n = normalized(sum);
  for (Work& w : list) w.frame.normal = n;
}

// Masks that share a bit become their union, transitively: each mask
// becomes the union of all the masks its bits are linked to.
void merge_groups(std::vector<Work>& list) {
  std::array<std::uint8_t, 32> parent{};
  std::iota(parent.begin(), parent.end(), std::uint8_t{0});
  const auto root = [&](int bit) {
    auto b = static_cast<std::uint8_t>(bit);
    while (parent[b] != b) b = parent[b] = parent[parent[b]];
    return b;
  };
  for (const Work& w : list) {
    if (w.group == 0) continue;
    const std::uint8_t low = root(std::countr_zero(w.group));
    for (std::uint32_t rest = w.group & (w.group - 1); rest != 0; rest &= rest - 1) {
      parent[root(std::countr_zero(rest))] = low;
    }
  }
  std::array<std::uint32_t, 32> merged{};
  for (const Work& w : list) {
    if (w.group != 0) merged[root(std::countr_zero(w.group))] |= w.group;
  }
  for (Work& w : list) {
    if (w.group != 0) w.group = merged[root(std::countr_zero(w.group))];
  }
}

void smooth_by_groups(std::vector<Work>& list) {
  merge_groups(list);
  // Merged masks are unions of disjoint sets of bits, or 0: at most 33 of
  // them. Each sum runs in list order from the group's first corner.
  struct Sum {
    std::uint32_t group = 0;
    Vec3 normal{};
    bool used = false;  // long enough to replace the group's normals
  };
  std::array<Sum, 33> sums{};
  std::size_t count = 0;
  const auto sum_of = [&](std::uint32_t group) -> Sum* {
    for (std::size_t s = 0; s < count; ++s) {
      if (sums[s].group == group) return &sums[s];
    }
    return nullptr;
  };
  for (const Work& w : list) {
    if (Sum* s = sum_of(w.group)) {
      s->normal = s->normal + w.frame.normal;
    } else {
      sums[count++] = {w.group, w.frame.normal};
    }
  }
  for (std::size_t s = 0; s < count; ++s) {
    sums[s].used = !(dot(sums[s].normal, sums[s].normal) <= 0.0625);
    if (sums[s].used) sums[s].normal = normalized(sums[s].normal);
  }
  for (Work& w : list) {
    const Sum& s = *sum_of(w.group);
    if (s.used) w.frame.normal = s.normal;
  }
}

bool no_direction(const Vec3& v) {
  return std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || (v[0] == 0 && v[1] == 0 && v[2] == 0);
}

// A frame with a vector that is zero or not a number welds with none.
bool welds_never(const Frame& f) {
  return no_direction(f.normal) || no_direction(f.tangent) || no_direction(f.bitangent);
}

bool welds(const Work& w, const Work& other) {
  return other.tex == w.tex && dot(w.frame.normal, other.frame.normal) >= 0.9952 &&
         dot(w.frame.tangent, other.frame.tangent) >= 0.866 && dot(w.frame.bitangent, other.frame.bitangent) >= 0.866;
}

// The corners of one point that start a vertex others may join, in list
// order; no two of them weld. On a point of many corners they are kept by
// texture index and the cell of their normal: two normals of at most unit
// length whose dot product reaches 0.9952 are less than 0.098 apart, so
// their cells, an eighth wide, are neighbours. Longer normals are kept
// apart and always looked at.
class Starts {
 public:
  // `all` is kept between points so that small ones allocate nothing.
  Starts(const std::vector<Work>& list, std::vector<std::uint32_t>& all, bool indexed)
      : list_(list), all_(all), indexed_(indexed) {
    all_.clear();
  }

  // The first start the corner welds with; kNone when there is none.
  std::uint32_t first_welding(std::uint32_t c) const {
    const Work& w = list_[c];
    if (!indexed_ || !bounded(w.frame.normal)) return first_in(all_, w, kNone);
    std::uint32_t first = first_in(loose_, w, kNone);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dz = -1; dz <= 1; ++dz) {
          const auto at = cells_.find(cell(w, dx, dy, dz));
          if (at != cells_.end()) first = first_in(at->second, w, first);
        }
      }
    }
    return first;
  }

  void add(std::uint32_t c) {
    all_.push_back(c);
    if (!indexed_) return;
    if (bounded(list_[c].frame.normal)) {
      cells_[cell(list_[c], 0, 0, 0)].push_back(c);
    } else {
      loose_.push_back(c);
    }
  }

 private:
  static bool bounded(const Vec3& n) { return dot(n, n) <= 1 + 1e-6; }

  static std::uint64_t cell(const Work& w, int dx, int dy, int dz) {
    const auto axis = [](double v, int d) {
      return static_cast<std::uint64_t>(static_cast<int>(std::floor(v * 8)) + d + 16);
    };
    const Vec3& n = w.frame.normal;
    return std::uint64_t{static_cast<std::uint32_t>(w.tex)} << 32 | axis(n[0], dx) << 12 | axis(n[1], dy) << 6 |
           axis(n[2], dz);
  }

  // The first start of the list before `before` that the corner welds with.
  std::uint32_t first_in(const std::vector<std::uint32_t>& starts, const Work& w, std::uint32_t before) const {
    for (const std::uint32_t s : starts) {
      if (s >= before) break;
      if (welds(list_[s], w)) return s;
    }
    return before;
  }

  const std::vector<Work>& list_;
  std::vector<std::uint32_t>& all_;
  std::vector<std::uint32_t> loose_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  bool indexed_;
};

// A corner's frame and texture index: what its weld depends on.
struct WeldKey {
  std::array<std::uint64_t, 9> bits{};
  std::int32_t tex = 0;

  explicit WeldKey(const Work& w) : tex(w.tex) {
    std::memcpy(bits.data(), &w.frame, sizeof bits);
  }
  friend bool operator==(const WeldKey&, const WeldKey&) = default;
};

struct WeldKeyHash {
  std::size_t operator()(const WeldKey& k) const {
    std::uint64_t h = static_cast<std::uint32_t>(k.tex);
    for (const std::uint64_t b : k.bits) h = (h ^ b) * 0x100000001B3ull + (h >> 29);
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

void smooth(std::vector<Work>& list, bool one_group) {
  if (one_group) {
    smooth_all(list);
  } else {
    smooth_by_groups(list);
  }
}

// Going down the list, a corner joins the first earlier start of a vertex
// it welds with, else it starts one itself. That is what comparing each
// start with every later corner gives: a start takes every later corner
// not yet taken that welds with it, and a vertex's sums always pass their
// test (the sum's dot product with the start's own vector is at least that
// vector's square plus the threshold, which bounds the sum's length from
// below). On a point of many corners, exact copies of a frame go where the
// first of them went.
void weld(std::vector<Work>& list, std::vector<std::uint32_t>& starts_list) {
  const bool many = list.size() > kFewCorners;
  Starts starts(list, starts_list, many);
  std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash> firsts;
  for (std::uint32_t c = 0; c < list.size(); ++c) {
    Work& w = list[c];
    w.start = c;
    if (welds_never(w.frame)) continue;
    if (many) {
      const auto [at, fresh] = firsts.try_emplace(WeldKey(w), c);
      if (!fresh) {
        // A copy goes where its first went; of a first that starts a vertex
        // it joins that one, or, not welding with its own frame, starts
        // one that any later corner would find the first before.
        const Work& first = list[at->second];
        if (first.start != at->second) {
          w.start = first.start;
        } else if (welds(first, w)) {
          w.start = at->second;
        }
        continue;
      }
    }
    const std::uint32_t found = starts.first_welding(c);
    if (found == kNone) {
      starts.add(c);
    } else {
      w.start = found;
    }
  }
  for (Work& w : list) {
    Work& s = list[w.start];
    if (&s == &w) {
      s.sum = w.frame;
      continue;
    }
    s.sum.normal = s.sum.normal + w.frame.normal;
    s.sum.tangent = s.sum.tangent + w.frame.tangent;
    s.sum.bitangent = s.sum.bitangent + w.frame.bitangent;
    s.joined = true;
  }
  for (std::uint32_t c = 0; c < list.size(); ++c) {
    Work& w = list[c];
    if (w.start != c) continue;
    const Frame& f = w.joined ? w.sum : w.frame;
    w.frame = orthonormalize_frame(f.normal, f.tangent, f.bitangent);
  }
}

}  // namespace dori_ui::scene3d::mesh::corners
