#include "dori/ui/scene3d/raster.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::raster {

namespace {

std::atomic<bool> g_visit_whole_bounds{false};

// Bounds narrower than this many columns are visited whole.
constexpr std::int64_t kNarrowColumns = 8;

struct SamplePos {
  std::int64_t x, y;
};
constexpr SamplePos kOneSample[] = {{128, 128}};
constexpr SamplePos kFourSamples[] = {{96, 32}, {224, 96}, {32, 160}, {160, 224}};

// 0 ... 1, with NaN as 0.
double unit(double x) { return x > 0 ? (x < 1 ? x : 1) : 0; }
float unit(float x) { return x > 0 ? (x < 1 ? x : 1) : 0; }

std::uint32_t pack_channel(double x) { return static_cast<std::uint32_t>(std::trunc(unit(x) * 255 + 0.5)); }

std::uint32_t channel(std::uint32_t rgba, int k) { return (rgba >> (8 * k)) & 0xFF; }

std::int64_t fixed(double v) { return saturate_i64(std::round(v * 256)); }

// A triangle set up for one band: edges in 1/256 pixel, oriented so that
// the inside is positive, with the fill-rule bias.
struct Edges {
  std::array<std::int64_t, 3> ax, ay, dx, dy;  // edge k from (ax, ay) along (dx, dy)
  std::array<std::int64_t, 3> bias;            // 1 for edges that do not own their samples
  std::int64_t area = 0;                       // |A|

  // The weight of vertex k at the point, before the bias.
  std::int64_t weight(std::size_t k, std::int64_t px, std::int64_t py) const {
    return dx[k] * (py - ay[k]) - dy[k] * (px - ax[k]);
  }
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The columns of row `py` where some sample position can lie inside all
// three edges (the bias included): empty when first > last. Pixels outside
// it can hold no covered sample, so visiting only these columns gives what
// testing every pixel of the bounds gives.
struct Span {
  std::int64_t first, last;
};
Span row_span(const Edges& e, std::span<const SamplePos> positions, std::int64_t py, std::int64_t left,
              std::int64_t right) {
  Span span{left, right};
  for (std::size_t k = 0; k < 3 && span.first <= span.last; ++k) {
    // Inside edge k: step * px >= r, with step = -dy * 256 and
    // r = bias - dx * (sy - ay) + dy * (ox - ax) for the sample (ox, oy).
    const std::int64_t step = -e.dy[k] * 256;
    std::int64_t lowest = step < 0 ? left : right + 1;  // the union of the samples' columns
    std::int64_t highest = step > 0 ? right : left - 1;
    for (const SamplePos& at : positions) {
      const std::int64_t r = e.bias[k] - e.dx[k] * (py * 256 + at.y - e.ay[k]) + e.dy[k] * (at.x - e.ax[k]);
      if (step > 0) {
        lowest = std::min(lowest, -floor_div(-r, step));  // px >= ceil(r / step)
      } else if (step < 0) {
        highest = std::max(highest, floor_div(-r, -step));  // px <= floor(-r / -step)
      } else if (r <= 0) {
        lowest = left;  // a horizontal edge this sample is inside of: every column
        highest = right;
      }
    }
    span.first = std::max(span.first, lowest);
    span.last = std::min(span.last, highest);
  }
  return span;
}

struct Interpolated {
  double u = 0, v = 0;
  Vec3 eye{};
  std::array<Vec3, kFrameLights> lights{};
};

// The perspective-correct weights of the three corners at the point.
std::array<double, 3> corner_weights(const FrameTriangle& tri, const Edges& e, std::int64_t px, std::int64_t py) {
  std::array<double, 3> p{};
  double sum = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    p[k] = static_cast<double>(e.weight(k, px, py)) / static_cast<double>(e.area) * tri.vertices[k].inv_z;
    sum += p[k];
  }
  for (double& w : p) w /= sum;
  return p;
}

// The texture coordinates at the corner weights.
void interpolate_uv(const FrameTriangle& tri, const std::array<double, 3>& w, Interpolated& out) {
  for (std::size_t k = 0; k < 3; ++k) {
    out.u += w[k] * tri.vertices[k].u;
    out.v += w[k] * tri.vertices[k].v;
  }
}

// The eye and light vectors at the corner weights, for lighting.
void interpolate_vectors(const FrameTriangle& tri, const std::array<double, 3>& w, Interpolated& out) {
  for (std::size_t k = 0; k < 3; ++k) {
    const FrameVertex& vx = tri.vertices[k];
    out.eye = out.eye + vx.eye * w[k];
    for (std::size_t l = 0; l < kFrameLights; ++l) out.lights[l] = out.lights[l] + vx.lights[l] * w[k];
  }
}

// Perspective-correct texture coordinates at the point.
Interpolated interpolate(const FrameTriangle& tri, const Edges& e, std::int64_t px, std::int64_t py) {
  Interpolated out;
  interpolate_uv(tri, corner_weights(tri, e, px, py), out);
  return out;
}

double level_of_detail(const texture::Texture& tex, const FrameTriangle& tri, const Edges& e, std::int64_t cx,
                       std::int64_t cy, const Interpolated& at) {
  const texture::Level& base = tex.levels().front();
  const auto w = static_cast<double>(base.width);
  const auto h = static_cast<double>(base.height);
  const Interpolated right = interpolate(tri, e, cx + 256, cy);
  const Interpolated below = interpolate(tri, e, cx, cy + 256);
  const double dxu = (right.u - at.u) * w, dxv = (right.v - at.v) * h;
  const double dyu = (below.u - at.u) * w, dyv = (below.v - at.v) * h;
  const double mx = dxu * dxu + dxv * dxv;
  const double my = dyu * dyu + dyv * dyv;
  const double m = std::isnan(mx) ? my : std::isnan(my) ? mx : std::max(mx, my);
  return m > 1 ? 0.5 * std::log2(m) : 0.0;
}

// The shaded, premultiplied colour of the pixel; nothing when the diffuse
// alpha is 0. A clear texel (most of a sprite, the bare parts of a skin's
// outer layer) is known before the lighting's vectors are worked out.
std::optional<std::array<float, 4>> shade(const PhongMaterial& mat, const PreparedFrame& frame,
                                          const FrameTriangle& tri, const Edges& e, std::int64_t cx,
                                          std::int64_t cy) {
  const std::array<double, 3> weights = corner_weights(tri, e, cx, cy);
  Interpolated at;
  interpolate_uv(tri, weights, at);
  const texture::Texture* sized = mat.diffuse_map ? mat.diffuse_map.get() : mat.self_illumination_map.get();
  const double lod = sized ? level_of_detail(*sized, tri, e, cx, cy, at) : 0.0;
  std::array<float, 4> diffuse{static_cast<float>(mat.diffuse.red), static_cast<float>(mat.diffuse.green),
                               static_cast<float>(mat.diffuse.blue), static_cast<float>(mat.diffuse.alpha)};
  if (mat.diffuse_map) {
    const texture::Rgba32 texel = texture::sample(mat.diffuse_map->levels(), at.u, at.v, lod);
    for (std::size_t k = 0; k < 4; ++k) diffuse[k] *= texel[k];
  }
  if (diffuse[3] == 0) return std::nullopt;
  interpolate_vectors(tri, weights, at);
  const Vec3 eye = normalized(at.eye);
  Vec3 diffuse_sum{0, 0, 0};
  Vec3 specular_sum{0, 0, 0};
  for (std::size_t k = 0; k < frame.lights.size(); ++k) {
    const FrameLight& light = frame.lights[k];
    const Vec3& lv = at.lights[k];
    const double dist = length(lv);
    if (dist > light.range) continue;
    const Vec3 l = lv / dist;
    const double att = light.constant + light.linear * dist + light.quadratic * dist * dist;
    const double nl = unit(l[2]);
    const double rl =
        mat.specular ? std::pow(unit(-(eye[0] * l[0] + eye[1] * l[1] - eye[2] * l[2])), mat.specular_power) : 0.0;
    const Vec3 c = light.colour / att;
    diffuse_sum = diffuse_sum + c * nl;
    specular_sum = specular_sum + c * rl;
  }
  const Vec3 spec = mat.specular ? Vec3{mat.specular->red, mat.specular->green, mat.specular->blue} : Vec3{0, 0, 0};
  std::array<float, 3> rgb{};
  for (std::size_t k = 0; k < 3; ++k) {
    rgb[k] = static_cast<float>((frame.ambient[k] + diffuse_sum[k]) * diffuse[k] + specular_sum[k] * spec[k]);
  }
  if (mat.self_illumination_map) {
    const texture::Rgba32 glow = texture::sample(mat.self_illumination_map->levels(), at.u, at.v, lod);
    for (std::size_t k = 0; k < 3; ++k) rgb[k] += glow[k];
  }
  const auto opacity = static_cast<float>(mat.opacity);
  return std::array<float, 4>{unit(rgb[0]) * opacity, unit(rgb[1]) * opacity, unit(rgb[2]) * opacity,
                              diffuse[3] * opacity};
}

void draw_triangle(const PreparedFrame& frame, const FrameTriangle& tri, const Band& band, std::uint64_t rows) {
  if (tri.material >= frame.materials.size()) throw std::logic_error("a frame triangle names a missing material");
  const PhongMaterial& mat = *frame.materials[tri.material];
  const auto width = static_cast<std::int64_t>(frame.pixel_width);
  std::array<std::int64_t, 3> X{}, Y{};
  for (std::size_t k = 0; k < 3; ++k) {
    X[k] = fixed(tri.vertices[k].x);
    Y[k] = fixed(tri.vertices[k].y);
  }
  const std::int64_t a = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (a == 0) return;
  const std::int64_t sign = a > 0 ? 1 : -1;
  Edges e;
  e.area = a * sign;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t from = (k + 1) % 3;
    const std::size_t to = (k + 2) % 3;
    e.ax[k] = X[from];
    e.ay[k] = Y[from];
    e.dx[k] = (X[to] - X[from]) * sign;
    e.dy[k] = (Y[to] - Y[from]) * sign;
    // With y growing downward, the oriented left edges go up and the top
    // edges run to the right.
    const bool top_left = e.dy[k] < 0 || (e.dy[k] == 0 && e.dx[k] > 0);
    e.bias[k] = top_left ? 0 : 1;
  }
  const std::int64_t min_x = std::min({X[0], X[1], X[2]});
  const std::int64_t max_x = std::max({X[0], X[1], X[2]});
  const std::int64_t min_y = std::min({Y[0], Y[1], Y[2]});
  const std::int64_t max_y = std::max({Y[0], Y[1], Y[2]});
  const auto y0 = static_cast<std::int64_t>(band.first_row);
  const std::int64_t left = min_x < 256 ? 0 : min_x >> 8;
  const std::int64_t right = std::min((max_x + 255) >> 8, width - 1);
  const std::int64_t top = std::max(y0, min_y >> 8);
  const std::int64_t bottom = std::min((max_y + 255) >> 8, y0 + static_cast<std::int64_t>(rows) - 1);
  if (left > right || top > bottom) return;

  const std::span<const SamplePos> positions =
      frame.samples == 1 ? std::span<const SamplePos>(kOneSample) : std::span<const SamplePos>(kFourSamples);
  const double inv_area = 1.0 / static_cast<double>(e.area);
  // A narrow triangle's few columns are tested sooner than its spans are
  // worked out (a dozen divisions a row): both give the same pixels.
  const bool whole_rows = right - left < kNarrowColumns || g_visit_whole_bounds.load(std::memory_order_relaxed);
  for (std::int64_t py = top; py <= bottom; ++py) {
    const Span span = whole_rows ? Span{left, right} : row_span(e, positions, py, left, right);
    for (std::int64_t px = span.first; px <= span.last; ++px) {
      std::array<std::uint32_t, 4> depth{};
      std::array<bool, 4> pass{};
      bool any = false;
      const std::size_t slot = static_cast<std::size_t>(((py - y0) * width + px) * 4);
      for (std::size_t s = 0; s < positions.size(); ++s) {
        const std::int64_t sx = px * 256 + positions[s].x;
        const std::int64_t sy = py * 256 + positions[s].y;
        std::array<std::int64_t, 3> w{};
        bool inside = true;
        for (std::size_t k = 0; k < 3; ++k) {
          w[k] = e.weight(k, sx, sy) - e.bias[k];
          inside = inside && w[k] >= 0;
        }
        if (!inside) continue;
        double iz = 0;
        for (std::size_t k = 0; k < 3; ++k) iz += static_cast<double>(w[k] + e.bias[k]) * tri.vertices[k].inv_z;
        const double d = (1 - frame.near * iz * inv_area) * frame.depth_scale;
        if (d > 1) continue;
        const double scaled = std::trunc(std::max(d, 0.0) * 16777215 + 0.5);
        const auto D = static_cast<std::uint32_t>(std::min(scaled, 4294967295.0));
        if (D > band.depth[slot + s]) continue;
        depth[s] = D;
        pass[s] = true;
        any = true;
      }
      if (!any) continue;
      const std::optional<std::array<float, 4>> colour = shade(mat, frame, tri, e, px * 256 + 128, py * 256 + 128);
      if (!colour) continue;
      const float alpha = (*colour)[3];
      std::uint32_t packed = 0;
      for (int k = 0; k < 4; ++k) packed |= pack_channel((*colour)[k]) << (8 * k);
      for (std::size_t s = 0; s < positions.size(); ++s) {
        if (!pass[s]) continue;
        band.depth[slot + s] = depth[s];
        std::uint32_t& out = band.samples[slot + s];
        if (alpha >= 1) {
          out = packed;
          continue;
        }
        std::uint32_t blended = 0;
        for (int k = 0; k < 4; ++k) {
          const float old = static_cast<float>(channel(out, k)) / 255.0f;
          blended |= pack_channel(unit(old * (1 - alpha) + (*colour)[static_cast<std::size_t>(k)])) << (8 * k);
        }
        out = blended;
      }
    }
  }
}

void resolve(const Band& band, std::uint64_t samples) {
  const std::uint32_t n = samples == 1 ? 1 : 4;
  for (std::size_t i = 0; i < band.output.size(); ++i) {
    // Samples all alike (the backdrop, a face's inside) average to
    // themselves.
    const std::uint32_t first = band.samples[i * 4];
    if (n == 1 || (band.samples[i * 4 + 1] == first && band.samples[i * 4 + 2] == first &&
                   band.samples[i * 4 + 3] == first)) {
      band.output[i] = rgba_to_argb(first);
      continue;
    }
    std::array<std::uint32_t, 4> sum{};
    for (std::uint32_t s = 0; s < n; ++s) {
      for (int k = 0; k < 4; ++k) sum[static_cast<std::size_t>(k)] += channel(band.samples[i * 4 + s], k);
    }
    for (std::uint32_t& c : sum) c = (c + n / 2) / n;
    band.output[i] = sum[3] << 24 | sum[0] << 16 | sum[1] << 8 | sum[2];
  }
}

void draw_band(const RasterShared& shared, const Band& band) {
  const PreparedFrame& frame = *shared.frame;
  const std::uint64_t rows = band.samples.size() / (frame.pixel_width * 4);
  const auto top = static_cast<float>(static_cast<double>(band.first_row) - 1);
  const auto bottom = static_cast<float>(static_cast<double>(band.first_row + rows) + 1);
  const auto reaches = [&](const FrameTriangle& t) { return !(top > t.max_y) && !(bottom < t.min_y); };
  if (std::none_of(frame.triangles.begin(), frame.triangles.end(), reaches)) {
    std::fill(band.output.begin(), band.output.end(), shared.fill_argb);
    return;
  }
  std::fill(band.samples.begin(), band.samples.end(), frame.fill);
  std::fill(band.depth.begin(), band.depth.end(), kFarDepth);
  for (const FrameTriangle& t : frame.triangles) {
    if (reaches(t)) draw_triangle(frame, t, band, rows);
  }
  resolve(band, frame.samples);
}

}  // namespace

std::uint32_t rgba_to_argb(std::uint32_t rgba) {
  return channel(rgba, 3) << 24 | channel(rgba, 0) << 16 | channel(rgba, 1) << 8 | channel(rgba, 2);
}

void rasterize(RasterShared& shared) {
  if (shared.frame->lights.size() > kFrameLights) throw std::logic_error("a frame has more than three lights");
  for (;;) {
    Band band;
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (shared.bands.empty()) return;
      band = shared.bands.back();
      shared.bands.pop_back();
    }
    draw_band(shared, band);
  }
}

void run_worker(RasterShared* shared) { rasterize(*shared); }

void visit_whole_bounds_for_tests(bool on) { g_visit_whole_bounds.store(on); }

}  // namespace dori_ui::scene3d::raster
