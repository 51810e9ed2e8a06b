// Why masks, and why these phases:
//
// Filling a run's outlines through cairo_fill costs a scan conversion of
// every edge on every draw. A glyph rasterised once into an 8-bit coverage
// mask, by Cairo from the same outline and with the same rasteriser, is
// the same coverage at the same sub-pixel offset; the run's masks summed
// (saturating) into one mask give what one fill of the run gives for
// glyphs that do not overlap, and cairo_mask_surface then composites it
// with whatever source is set (colours, gradients, images).
//
// Positions keep their fractions: each glyph's device origin is rounded
// to 1/256 pixel on both axes (the vertical phase comes from the
// baseline), the precision of Cairo's own 24.8 fixed-point coordinates.
// Four phases would cache better but move edges by up to 1/8 pixel, about
// 30 levels of edge coverage, and 64 phases still measurably add error
// against the exact coverage. Frames redraw the same strings at the same
// places, so steady-state drawing hits the cache whatever the phase count.
// What still differs from one fill of the run is the scan converter's
// choice, per pixel row of the whole polygon, between exact areas and 15
// sub-rows: a glyph alone may get the other choice than it gets among its
// neighbours, which is no less exact.
//
// Only a translate-and-uniform-scale transform (no rotation, skew or
// flip), default antialiasing, an operator bounded by its mask and an
// image target take this path, and device sizes up to 128 pixels; the
// rest, vector targets included, fill outlines as before.

#include "glyph_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "../scratch.hpp"
#include "dori/canvas/font/glyph_masks.hpp"
#include "face.hpp"

namespace dori_canvas::font::detail {

namespace {

struct Key {
  std::uint64_t face;
  std::uint64_t size_bits;
  std::uint16_t glyph;
  std::uint8_t phase_x;
  std::uint8_t phase_y;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = k.face * 0x9E3779B97F4A7C15ull;
    h ^= k.size_bits + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= (std::uint64_t{k.glyph} << 16 | std::uint64_t{k.phase_x} << 8 | k.phase_y) + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Coverage of one glyph; pixel (0, 0) lies at (left, top) from the whole
// pixel its origin was rounded into.
struct Mask {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: nothing to draw
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height
};

// A least-recently-used map bounded by the bytes of its masks.
class Cache {
 public:
  const Mask& get(const Key& key, Face& face, double size) {
    if (auto it = index_.find(key); it != index_.end()) {
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
    order_.emplace_front(key, render(face, key, size));
    index_.emplace(key, order_.begin());
    bytes_ += cost(order_.front().second);
    return order_.front().second;
  }

  // Drops the least recently used masks over the budget; masks handed out
  // by get() stay valid until then.
  void trim() {
    while (bytes_ > kCacheBytes && order_.size() > 1) {
      bytes_ -= cost(order_.back().second);
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  GlyphCacheStats stats() const { return {order_.size(), bytes_}; }

 private:
  static std::size_t cost(const Mask& m) { return m.coverage.size() + sizeof(Mask) + sizeof(Key) + 64; }

  static Mask render(Face& face, const Key& key, double size) {
    Mask m;
    const Outline& outline = face.outline(key.glyph);
    if (outline.coords.empty()) return m;
    const double k = size / face.units_per_em();
    const double ox = static_cast<double>(key.phase_x) / kPhases;
    const double oy = static_cast<double>(key.phase_y) / kPhases;
    double x0 = outline.coords[0], x1 = x0, y0 = outline.coords[1], y1 = y0;
    for (std::size_t i = 0; i + 1 < outline.coords.size(); i += 2) {
      x0 = std::min(x0, outline.coords[i]);
      x1 = std::max(x1, outline.coords[i]);
      y0 = std::min(y0, outline.coords[i + 1]);
      y1 = std::max(y1, outline.coords[i + 1]);
    }
    m.left = static_cast<int>(std::floor(ox + x0 * k)) - 1;
    m.top = static_cast<int>(std::floor(oy - y1 * k)) - 1;
    m.width = static_cast<int>(std::ceil(ox + x1 * k)) + 1 - m.left;
    m.height = static_cast<int>(std::ceil(oy - y0 * k)) + 1 - m.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double bx = ox - m.left;
    const double by = oy - m.top;
    const double* p = outline.coords.data();
    auto px = [&](int i) { return bx + p[2 * i] * k; };
    auto py = [&](int i) { return by - p[2 * i + 1] * k; };
    for (Outline::Op op : outline.ops) {
      switch (op) {
        case Outline::Op::Move: cairo_move_to(cr, px(0), py(0)); p += 2; break;
        case Outline::Op::Line: cairo_line_to(cr, px(0), py(0)); p += 2; break;
        case Outline::Op::Cubic:
          cairo_curve_to(cr, px(0), py(0), px(1), py(1), px(2), py(2));
          p += 6;
          break;
        case Outline::Op::Close: cairo_close_path(cr); break;
      }
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      const unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      m.coverage.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
      for (int row = 0; row < m.height; ++row) {
        std::copy_n(data + static_cast<std::ptrdiff_t>(row) * stride, m.width,
                    m.coverage.begin() + static_cast<std::ptrdiff_t>(row) * m.width);
      }
    } else {
      m.width = 0;
    }
    cairo_surface_destroy(surface);
    return m;
  }

  std::list<std::pair<Key, Mask>> order_;  // most recent first
  std::unordered_map<Key, std::list<std::pair<Key, Mask>>::iterator, KeyHash> index_;
  std::size_t bytes_ = 0;
};

// Per thread, like the faces whose outlines it reads.
Cache& cache() {
  thread_local Cache instance;
  return instance;
}

bool bounded_by_mask(cairo_operator_t op) {
  return op != CAIRO_OPERATOR_IN && op != CAIRO_OPERATOR_OUT && op != CAIRO_OPERATOR_DEST_IN &&
         op != CAIRO_OPERATOR_DEST_ATOP;
}

// Splits a device coordinate into a whole pixel and a phase.
void quantise(double v, long& whole, std::uint8_t& phase) {
  const auto steps = static_cast<long>(std::lround(v * kPhases));
  whole = steps >= 0 ? steps / kPhases : -((-steps + kPhases - 1) / kPhases);
  phase = static_cast<std::uint8_t>(steps - whole * kPhases);
}

struct Placement {
  const Mask* mask;
  long x;
  long y;
};

}  // namespace

bool draw_cached_glyphs(cairo_t* cr, Face& face, double size, std::span<const PlacedGlyph> glyphs, double x,
                        double y) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx > 0)) return false;
  const double device_size = size * m.xx;
  if (!(device_size > 0) || device_size > kLargestCachedSize) return false;
  if (cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT || !bounded_by_mask(cairo_get_operator(cr))) return false;
  if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const double base = m.yy * y + m.y0;
  // Far outside anything Cairo can draw: leave it to the outline path.
  constexpr double kFar = 1e6;
  if (!(std::fabs(base) < kFar)) return false;

  cairo_surface_t* target = cairo_get_group_target(cr);
  double scale_x = 0, scale_y = 0, offset_x = 0, offset_y = 0;
  cairo_surface_get_device_scale(target, &scale_x, &scale_y);
  cairo_surface_get_device_offset(target, &offset_x, &offset_y);
  if (scale_x != 1 || scale_y != 1 || offset_x != std::floor(offset_x) || offset_y != std::floor(offset_y)) return false;

  Cache& c = cache();
  struct Trim {
    Cache& cache;
    ~Trim() { cache.trim(); }
  } trim_after{c};
  std::uint64_t size_bits = 0;
  static_assert(sizeof(size_bits) == sizeof(device_size));
  std::memcpy(&size_bits, &device_size, sizeof(size_bits));
  long row = 0;
  std::uint8_t phase_y = 0;
  quantise(base, row, phase_y);
  thread_local scratch::Slot<Placement> slot;
  scratch::Lease<Placement> lease(slot);
  std::vector<Placement>& placed = *lease;
  placed.reserve(glyphs.size());
  long left = 0, top = 0, right = 0, bottom = 0;
  for (const PlacedGlyph& g : glyphs) {
    const double origin = m.xx * (x + g.x) + m.x0;
    if (!(std::fabs(origin) < kFar)) return false;
    long column = 0;
    std::uint8_t phase_x = 0;
    quantise(origin, column, phase_x);
    const Mask& mask = c.get(Key{face.id(), size_bits, g.id, phase_x, phase_y}, face, device_size);
    if (mask.width == 0) continue;
    const long mx = column + mask.left;
    const long my = row + mask.top;
    if (placed.empty()) {
      left = mx, top = my, right = mx + mask.width, bottom = my + mask.height;
    } else {
      left = std::min(left, mx), top = std::min(top, my);
      right = std::max(right, mx + mask.width), bottom = std::max(bottom, my + mask.height);
    }
    placed.push_back({&mask, mx, my});
  }
  cairo_new_path(cr);
  if (placed.empty()) return true;
  const int width = static_cast<int>(right - left);
  const int height = static_cast<int>(bottom - top);
  cairo_surface_t* run = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(run) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(run);
    return false;
  }
  cairo_surface_flush(run);
  unsigned char* data = cairo_image_surface_get_data(run);
  const int stride = cairo_image_surface_get_stride(run);
  for (const Placement& p : placed) {
    const Mask& mask = *p.mask;
    for (int r = 0; r < mask.height; ++r) {
      unsigned char* d = data + (p.y - top + r) * stride + (p.x - left);
      const std::uint8_t* s = mask.coverage.data() + static_cast<std::ptrdiff_t>(r) * mask.width;
      for (int i = 0; i < mask.width; ++i) {
        const unsigned sum = unsigned{d[i]} + s[i];
        d[i] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
      }
    }
  }
  cairo_surface_mark_dirty(run);
  cairo_save(cr);
  cairo_identity_matrix(cr);  // the source keeps the user space it was set in
  cairo_mask_surface(cr, run, static_cast<double>(left), static_cast<double>(top));
  cairo_restore(cr);
  cairo_surface_destroy(run);
  return true;
}

GlyphCacheStats glyph_cache_stats() { return cache().stats(); }

}  // namespace dori_canvas::font::detail

namespace dori_canvas::font {

std::size_t glyph_mask_bytes() { return detail::glyph_cache_stats().bytes; }

void let_go_of_glyph_masks() { detail::cache() = detail::Cache{}; }

}  // namespace dori_canvas::font
