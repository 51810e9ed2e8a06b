/*
 * Builds a scene's pixels from named rectangles and named styles. Callers gather both in any
 * order; compose then walks the styles in the order they were first set, looks up each one's
 * rectangles by name and blends them into the base or an overlay. Rectangles and gradients are
 * given in whole-scene coordinates, while the buffers hold one sample per step, so painting maps
 * between the two. Colour arithmetic is on integer channels and truncates, so a changed order of
 * blends can change the result.
 */
#include "glass/pixel_scenes/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "dori/ui/effects/java.hpp"

namespace dori_ui::glass::pixel_scenes {

namespace {

std::uint32_t channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

// The target of a style's layer: the base, or its overlay made on first use.
std::uint32_t* layer_pixels(ScenePixels& pixels, std::uint8_t layer) {
  // Layer 0 is the base and layer n sits at index n - 1. A new overlay starts fully transparent at
  // the base's size, so the base must already be in place.
  if (layer == 0) return pixels.base.data();
  auto& overlay = pixels.overlays[layer - 1];
  if (!overlay) overlay.emplace(pixels.base.size(), 0u);
  return overlay->data();
}

// The first sample at or after the whole picture's coordinate v (v >= 0).
std::int64_t first_sample(std::int64_t v, std::int32_t step) { return (v + step - 1) / step; }

// Blends the samples inside the rectangle, of a surface of `columns` samples
// a row.
template <class Blend>
void fill(std::uint32_t* pixels, const Rect& r, std::int32_t step, std::int32_t columns, Blend blend) {
  // Both ends round up, making the range half-open: at step 4, x = 5 with width 6 covers only
  // sample 2 (pixel 8), and abutting rectangles never blend one sample twice. The sums are 64-bit
  // so that a far edge can't overflow.
  const auto x0 = first_sample(std::max<std::int64_t>(r.x, 0), step);
  const auto x1 = first_sample(std::min<std::int64_t>(std::int64_t{r.x} + r.width, kSceneWidth), step);
  const auto y0 = first_sample(std::max<std::int64_t>(r.y, 0), step);
  const auto y1 = first_sample(std::min<std::int64_t>(std::int64_t{r.y} + r.height, kSceneHeight), step);
  for (std::int64_t y = y0; y < y1; ++y) {
    std::uint32_t* row = pixels + y * columns;
    for (std::int64_t x = x0; x < x1; ++x) row[x] = blend(row[x]);
  }
}

}  // namespace

void SceneCanvas::add_rect(std::string_view name, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height) {
  auto it = rects_.find(name);
  if (it == rects_.end()) it = rects_.emplace(std::string(name), std::vector<Rect>{}).first;
  it->second.push_back(Rect{x, y, width, height});
}

void SceneCanvas::set_style(std::string_view name, std::uint32_t color, std::uint8_t layer, double alpha) {
  // A name set again keeps its place in the list, and with it its turn in the painting order.
  const auto it = std::find_if(styles_.begin(), styles_.end(), [&](const Style& s) { return s.name == name; });
  if (it == styles_.end()) {
    styles_.push_back(Style{std::string(name), alpha, color, layer});
    return;
  }
  it->alpha = alpha;
  it->color = color;
  it->layer = layer;
}

void SceneCanvas::set_styles(std::span<const StyleSpec> specs, std::span<const std::uint32_t> colors) {
  for (std::size_t i = 0; i < specs.size() && i < colors.size(); ++i) {
    set_style(specs[i].name, colors[i], specs[i].layer, specs[i].alpha);
  }
}

// The span views the stored list, so adding another rectangle under that name may invalidate it.
std::span<const Rect> SceneCanvas::rects(std::string_view name) const {
  const auto it = rects_.find(name);
  if (it == rects_.end()) return {};
  return it->second;
}

ScenePixels SceneCanvas::compose() && {
  ScenePixels out;
  out.base = std::move(base);
  for (const Style& style : styles_) {
    const auto it = rects_.find(style.name);
    // Skipped before the target is fetched, so a style that paints nothing creates no overlay.
    if (it == rects_.end() || it->second.empty() || style.layer > 4) continue;
    std::uint32_t* target = layer_pixels(out, style.layer);
    // An alpha of 0.5 gives 127.5, rounded to 128.
    const auto a = static_cast<std::uint32_t>(std::clamp(round_half_up(style.alpha * 255), 0, 255));
    const std::uint32_t color = style.color;
    for (const Rect& r : it->second) {
      if (style.layer == 0) {
        fill(target, r, step_, columns(), [&](std::uint32_t dst) { return blend_opaque(dst, color, a); });
      } else {
        fill(target, r, step_, columns(), [&](std::uint32_t dst) { return blend_straight(dst, color, a); });
      }
    }
  }
  return out;
}

// Expects a within 0 to 255, as 255 - a would wrap. For example, 200 over 100 at 128 gives 38300 /
// 255 = 150.
std::uint32_t blend_opaque(std::uint32_t dst, std::uint32_t color, std::uint32_t a) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((channel(color, shift) * a + channel(dst, shift) * (255 - a)) / 255) << shift;
  }
  return out;
}

std::uint32_t blend_straight(std::uint32_t dst, std::uint32_t color, std::uint32_t a) {
  const std::uint32_t k = channel(dst, 24) * (255 - a);
  const std::uint32_t out_alpha = a + k / 255;
  // Nothing covers the pixel, and the division below would be by zero.
  if (out_alpha == 0) return dst;
  std::uint32_t out = out_alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((channel(color, shift) * a + channel(dst, shift) * k / 255) / out_alpha) << shift;
  }
  return out;
}

// Compares the fraction instead of adding 0.5 first, which could round a value just under a half
// up. Halves go upward: -2.5 becomes -2.
std::int32_t round_half_up(double v) {
  const double whole = std::floor(v);
  return effects::java::to_int(v - whole >= 0.5 ? whole + 1 : whole);
}

// The fraction is dropped before snapping: 11.9 counts as 11 and gives 8, while 12 gives 16.
std::int32_t snap8(double v) { return round_half_up(effects::java::to_int(v) / 8.0) * 8; }

// The alpha byte stays 0, for the caller to fill in.
std::uint32_t mix_colors(std::uint32_t a, double wa, std::uint32_t b, double wb) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double v = static_cast<double>(channel(a, shift)) * wa + static_cast<double>(channel(b, shift)) * wb;
    out |= static_cast<std::uint32_t>(std::clamp(round_half_up(v), 0, 255)) << shift;
  }
  return out;
}

// 160 is the greatest common divisor of 1280 and 800, so an accepted step divides both sides
// evenly. 16 is kept; 64 falls back to 1.
std::int32_t sample_step(std::int32_t step) { return step > 0 && 160 % step == 0 ? step : 1; }

void radial_gradient(std::span<std::uint32_t> pixels, std::span<const Stop> stops, double cx, double cy, double scale,
                     std::int32_t step) {
  step = sample_step(step);
  const std::int32_t columns = kSceneWidth / step;
  if (pixels.size() < std::size_t(columns) * std::size_t(kSceneHeight / step) || stops.empty()) return;
  const double reach = std::hypot(1280.0, 800.0) * scale / std::sqrt(2.0);
  const double ox = cx * 1280;
  const double oy = cy * 800;
  const std::size_t last = stops.size() - 1;
  for (std::int32_t y = 0; y < kSceneHeight; y += step) {
    std::uint32_t* row = pixels.data() + std::size_t(y / step) * std::size_t(columns);
    const double ry = y - oy;
    for (std::int32_t x = 0; x < kSceneWidth; x += step) {
      const double t = std::min(1.0, std::hypot(x - ox, ry) / reach);
      // Holds for a t past the last stop, or when there is only one.
      std::uint32_t color = stops[last].color;
      for (std::size_t k = 0; k < last; ++k) {
        // Takes the first segment ending at or after t, so stops must be in rising order. Between
        // stops at 0 and 0.5, t = 0.2 gives the later colour a weight of 0.4.
        if (t <= stops[k + 1].position) {
          const double p0 = stops[k].position;
          const double p1 = stops[k + 1].position;
          // Two stops at one position make a hard edge instead of a division by zero.
          const double w = p1 - p0 <= 0 ? 1.0 : (t - p0) / (p1 - p0);
          color = mix_colors(stops[k + 1].color, w, stops[k].color, 1 - w);
          break;
        }
      }
      row[x / step] = 0xFF000000u | (color & 0xFFFFFFu);
    }
  }
}

}  // namespace dori_ui::glass::pixel_scenes
