#include "dori/ui/scene3d/raster.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::raster {

namespace {

std::atomic<bool> g_reference{false};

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

// 0.5 ... 255.5 before the conversion, which truncates.
std::uint32_t pack_channel(double x) { return static_cast<std::uint32_t>(unit(x) * 255 + 0.5); }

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

// The level of detail from the texture coordinates at the pixel's centre and
// at the centres of the next pixel to the right and below.
double level_of_detail(const texture::Texture& tex, const Interpolated& at, std::array<double, 2> right,
                       std::array<double, 2> below) {
  const texture::Level& base = tex.levels().front();
  const auto w = static_cast<double>(base.width);
  const auto h = static_cast<double>(base.height);
  const double dxu = (right[0] - at.u) * w, dxv = (right[1] - at.v) * h;
  const double dyu = (below[0] - at.u) * w, dyv = (below[1] - at.v) * h;
  const double mx = dxu * dxu + dxv * dxv;
  const double my = dyu * dyu + dyv * dyv;
  const double m = std::isnan(mx) ? my : std::isnan(my) ? mx : std::max(mx, my);
  return m > 1 ? 0.5 * std::log2(m) : 0.0;
}

// The texture whose size sets the level of detail: the diffuse map, else
// the self-illumination map; none without either.
const texture::Texture* sized_by(const PhongMaterial& mat) {
  return mat.diffuse_map ? mat.diffuse_map.get() : mat.self_illumination_map.get();
}

// The material's diffuse colour, times the diffuse map's texel.
std::array<float, 4> diffuse_colour(const PhongMaterial& mat, const Interpolated& at, double lod) {
  std::array<float, 4> diffuse{static_cast<float>(mat.diffuse.red), static_cast<float>(mat.diffuse.green),
                               static_cast<float>(mat.diffuse.blue), static_cast<float>(mat.diffuse.alpha)};
  if (mat.diffuse_map) {
    const texture::Rgba32 texel = texture::sample(mat.diffuse_map->levels(), at.u, at.v, lod);
    for (std::size_t k = 0; k < 4; ++k) diffuse[k] *= texel[k];
  }
  return diffuse;
}

// Adds what the light gives along the vector towards it, of that length,
// to the sums.
void add_light(const FrameLight& light, const PhongMaterial& mat, const Vec3& eye, const Vec3& lv, double dist,
               Vec3& diffuse_sum, Vec3& specular_sum) {
  const Vec3 l = lv / dist;
  const double att = light.constant + light.linear * dist + light.quadratic * dist * dist;
  const double nl = unit(l[2]);
  const double rl =
      mat.specular ? std::pow(unit(-(eye[0] * l[0] + eye[1] * l[1] - eye[2] * l[2])), mat.specular_power) : 0.0;
  const Vec3 c = light.colour / att;
  diffuse_sum = diffuse_sum + c * nl;
  specular_sum = specular_sum + c * rl;
}

// The pixel's premultiplied colour from its diffuse colour and the lights'
// sums.
std::array<float, 4> lit_colour(const PhongMaterial& mat, const PreparedFrame& frame,
                                const std::array<float, 4>& diffuse, const Vec3& diffuse_sum, const Vec3& specular_sum,
                                const Interpolated& at, double lod) {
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

// The shaded, premultiplied colour of the pixel; nothing when the diffuse
// alpha is 0. A clear texel (most of a sprite, the bare parts of a skin's
// outer layer) is known before the lighting's vectors are worked out.
std::optional<std::array<float, 4>> shade(const PhongMaterial& mat, const PreparedFrame& frame,
                                          const FrameTriangle& tri, const Edges& e, std::int64_t cx,
                                          std::int64_t cy) {
  const std::array<double, 3> weights = corner_weights(tri, e, cx, cy);
  Interpolated at;
  interpolate_uv(tri, weights, at);
  double lod = 0.0;
  if (const texture::Texture* sized = sized_by(mat)) {
    const Interpolated right = interpolate(tri, e, cx + 256, cy);
    const Interpolated below = interpolate(tri, e, cx, cy + 256);
    lod = level_of_detail(*sized, at, {right.u, right.v}, {below.u, below.v});
  }
  const std::array<float, 4> diffuse = diffuse_colour(mat, at, lod);
  if (diffuse[3] == 0) return std::nullopt;
  interpolate_vectors(tri, weights, at);
  const Vec3 eye = normalized(at.eye);
  Vec3 diffuse_sum{0, 0, 0};
  Vec3 specular_sum{0, 0, 0};
  for (std::size_t k = 0; k < frame.lights.size(); ++k) {
    const Vec3& lv = at.lights[k];
    const double dist = length(lv);
    if (dist > frame.lights[k].range) continue;
    add_light(frame.lights[k], mat, eye, lv, dist, diffuse_sum, specular_sum);
  }
  return lit_colour(mat, frame, diffuse, diffuse_sum, specular_sum, at, lod);
}

// A triangle set up for one band: its edges, the pixels of its bounds that
// lie in the band, and what every pixel of it shares.
struct Setup {
  Edges e;
  std::int64_t left = 0, right = 0, top = 0, bottom = 0;
  std::span<const SamplePos> positions;
  double inv_area = 0;
  const PhongMaterial* material = nullptr;
};

std::optional<Setup> set_up(const PreparedFrame& frame, const FrameTriangle& tri, const Band& band,
                            std::uint64_t rows) {
  if (tri.material >= frame.materials.size()) throw std::logic_error("a frame triangle names a missing material");
  Setup t;
  t.material = frame.materials[tri.material].get();
  const auto width = static_cast<std::int64_t>(frame.pixel_width);
  std::array<std::int64_t, 3> X{}, Y{};
  for (std::size_t k = 0; k < 3; ++k) {
    X[k] = fixed(tri.vertices[k].x);
    Y[k] = fixed(tri.vertices[k].y);
  }
  const std::int64_t a = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (a == 0) return std::nullopt;
  const std::int64_t sign = a > 0 ? 1 : -1;
  Edges& e = t.e;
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
  t.left = min_x < 256 ? 0 : min_x >> 8;
  t.right = std::min((max_x + 255) >> 8, width - 1);
  t.top = std::max(y0, min_y >> 8);
  t.bottom = std::min((max_y + 255) >> 8, y0 + static_cast<std::int64_t>(rows) - 1);
  if (t.left > t.right || t.top > t.bottom) return std::nullopt;
  t.positions = frame.samples == 1 ? std::span<const SamplePos>(kOneSample) : std::span<const SamplePos>(kFourSamples);
  t.inv_area = 1.0 / static_cast<double>(e.area);
  return t;
}

// A depth beyond every depth slot: the sample lies beyond the far plane.
constexpr std::uint64_t kBeyondFar = std::uint64_t{1} << 32;

// The depth of a covered sample from its three edge values (the bias
// taken off), or kBeyondFar.
[[gnu::always_inline]] inline std::uint64_t sample_depth(const PreparedFrame& frame, const FrameTriangle& tri,
                                                         const Setup& t, const std::array<std::int64_t, 3>& w) {
  double iz = 0;
  for (std::size_t k = 0; k < 3; ++k) iz += static_cast<double>(w[k] + t.e.bias[k]) * tri.vertices[k].inv_z;
  const double d = (1 - frame.near * iz * t.inv_area) * frame.depth_scale;
  if (d > 1) return kBeyondFar;
  const double scaled = std::max(d, 0.0) * 16777215 + 0.5;
  // Up to 16777215.5 the conversion's truncation is all there is to do.
  if (scaled < 16777216.0) return static_cast<std::uint32_t>(scaled);
  return static_cast<std::uint32_t>(std::min(std::trunc(scaled), 4294967295.0));
}

// What passed the depth test at one pixel: each sample's new depth.
struct Passed {
  std::array<std::uint32_t, 4> depth{};
  std::array<bool, 4> pass{};
  bool any = false;
};

// Writes the shaded colour and the new depths into the samples that passed.
void write_samples(const Band& band, std::size_t slot, std::size_t samples, const Passed& passed,
                   const std::array<float, 4>& colour) {
  const float alpha = colour[3];
  std::uint32_t packed = 0;
  for (int k = 0; k < 4; ++k) packed |= pack_channel(colour[static_cast<std::size_t>(k)]) << (8 * k);
  for (std::size_t s = 0; s < samples; ++s) {
    if (!passed.pass[s]) continue;
    band.depth[slot + s] = passed.depth[s];
    std::uint32_t& out = band.samples[slot + s];
    if (alpha >= 1) {
      out = packed;
      continue;
    }
    std::uint32_t blended = 0;
    for (int k = 0; k < 4; ++k) {
      const float old = static_cast<float>(channel(out, k)) / 255.0f;
      blended |= pack_channel(unit(old * (1 - alpha) + colour[static_cast<std::size_t>(k)])) << (8 * k);
    }
    out = blended;
  }
}

// The reference: every pixel of the bounds, each sample's edges worked out
// anew and each covered pixel shaded from scratch.
void draw_triangle_reference(const PreparedFrame& frame, const FrameTriangle& tri, const Setup& t, const Band& band) {
  const auto width = static_cast<std::int64_t>(frame.pixel_width);
  const auto y0 = static_cast<std::int64_t>(band.first_row);
  for (std::int64_t py = t.top; py <= t.bottom; ++py) {
    for (std::int64_t px = t.left; px <= t.right; ++px) {
      Passed passed;
      const std::size_t slot = static_cast<std::size_t>(((py - y0) * width + px) * 4);
      for (std::size_t s = 0; s < t.positions.size(); ++s) {
        const std::int64_t sx = px * 256 + t.positions[s].x;
        const std::int64_t sy = py * 256 + t.positions[s].y;
        std::array<std::int64_t, 3> w{};
        bool inside = true;
        for (std::size_t k = 0; k < 3; ++k) {
          w[k] = t.e.weight(k, sx, sy) - t.e.bias[k];
          inside = inside && w[k] >= 0;
        }
        if (!inside) continue;
        const std::uint64_t D = sample_depth(frame, tri, t, w);
        if (D > band.depth[slot + s]) continue;
        passed.depth[s] = static_cast<std::uint32_t>(D);
        passed.pass[s] = true;
        passed.any = true;
      }
      if (!passed.any) continue;
      const std::optional<std::array<float, 4>> colour =
          shade(*t.material, frame, tri, t.e, px * 256 + 128, py * 256 + 128);
      if (colour) write_samples(band, slot, t.positions.size(), passed, *colour);
    }
  }
}

// What the lights give every pixel of a band alike: a light whose
// attenuation does not change with distance has the same colour over
// attenuation everywhere, worked out once.
struct BandLights {
  std::array<std::optional<Vec3>, kFrameLights> colour;
};

BandLights band_lights(const PreparedFrame& frame) {
  BandLights out;
  for (std::size_t k = 0; k < frame.lights.size(); ++k) {
    const FrameLight& light = frame.lights[k];
    if (light.linear != 0 || light.quadratic != 0) continue;
    // What constant + linear * dist + quadratic * dist * dist is for any
    // finite distance, term by term.
    const double att = light.constant + 0.0 + 0.0;
    const Vec3 c = light.colour / att;
    if (std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2])) out.colour[k] = c;
  }
  return out;
}

// The perspective-correct corner weights and texture coordinates at pixel
// centres of two rows, each worked out once for every use: a pixel's own,
// and its left neighbour's and upper neighbour's level of detail.
struct Centre {
  std::array<double, 3> weights{};
  double u = 0, v = 0;
};

class Centres {
 public:
  // Forgets what was worked out (a new triangle).
  void start(std::int64_t left, std::int64_t right) {
    left_ = left;
    const auto n = static_cast<std::size_t>(right - left + 2);
    for (Row& row : rows_) {
      row.at.resize(n);
      row.known.assign(n, 0);
      row.y = std::numeric_limits<std::int64_t>::min();
    }
  }
  const Centre& at(const FrameTriangle& tri, const Edges& e, std::int64_t px, std::int64_t py) {
    Row& row = row_of(py);
    const auto i = static_cast<std::size_t>(px - left_);
    if (!row.known[i]) {
      Centre& c = row.at[i];
      c.weights = corner_weights(tri, e, px * 256 + 128, py * 256 + 128);
      Interpolated uv;
      interpolate_uv(tri, c.weights, uv);
      c.u = uv.u;
      c.v = uv.v;
      row.known[i] = 1;
    }
    return row.at[i];
  }

 private:
  struct Row {
    std::vector<Centre> at;
    std::vector<std::uint8_t> known;
    std::int64_t y = 0;
  };
  // The row's entries: a pixel asks for its own row and the one below,
  // which the two slots hold by the row's parity.
  Row& row_of(std::int64_t py) {
    Row& row = rows_[static_cast<std::size_t>(py & 1)];
    if (row.y != py) {
      row.y = py;
      std::fill(row.known.begin(), row.known.end(), std::uint8_t{0});
    }
    return row;
  }

  std::array<Row, 2> rows_;
  std::int64_t left_ = 0;
};

Centres& centres() {
  thread_local Centres kept;
  return kept;
}

// What `shade` gives, from the centres worked out once, with the eye vector
// only for a highlight, only the frame's lights interpolated and the
// distance-free attenuations taken from the band.
std::optional<std::array<float, 4>> shade_fast(const PhongMaterial& mat, const PreparedFrame& frame,
                                               const BandLights& band_light, const FrameTriangle& tri, const Edges& e,
                                               Centres& centres, std::int64_t px, std::int64_t py) {
  const Centre& here = centres.at(tri, e, px, py);
  Interpolated at;
  at.u = here.u;
  at.v = here.v;
  double lod = 0.0;
  if (const texture::Texture* sized = sized_by(mat)) {
    const Centre& right = centres.at(tri, e, px + 1, py);
    const Centre& below = centres.at(tri, e, px, py + 1);
    lod = level_of_detail(*sized, at, {right.u, right.v}, {below.u, below.v});
  }
  const std::array<float, 4> diffuse = diffuse_colour(mat, at, lod);
  if (diffuse[3] == 0) return std::nullopt;
  const std::array<double, 3>& w = here.weights;
  Vec3 eye{0, 0, 0};
  if (mat.specular) {
    for (std::size_t k = 0; k < 3; ++k) at.eye = at.eye + tri.vertices[k].eye * w[k];
    eye = normalized(at.eye);
  }
  Vec3 diffuse_sum{0, 0, 0};
  Vec3 specular_sum{0, 0, 0};
  for (std::size_t n = 0; n < frame.lights.size(); ++n) {
    const FrameLight& light = frame.lights[n];
    Vec3 lv{0, 0, 0};
    for (std::size_t k = 0; k < 3; ++k) lv = lv + tri.vertices[k].lights[n] * w[k];
    const double dist = length(lv);
    if (dist > light.range) continue;
    const std::optional<Vec3>& fixed_colour = band_light.colour[n];
    if (fixed_colour && std::isfinite(dist) && !mat.specular) {
      // Without a highlight only the normal component of the direction
      // counts, and the specular sum stays 0.
      diffuse_sum = diffuse_sum + *fixed_colour * unit(lv[2] / dist);
      continue;
    }
    add_light(light, mat, eye, lv, dist, diffuse_sum, specular_sum);
  }
  return lit_colour(mat, frame, diffuse, diffuse_sum, specular_sum, at, lod);
}

// Four lanes, one a sample of the pixel, in the compiler's vector
// extensions (SSE2 pairs on every x86-64 processor). The functions taking
// them never leave this file, so how a vector is passed is of no concern.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
using Lanes = std::int64_t __attribute__((vector_size(32)));
using UnsignedLanes = std::uint64_t __attribute__((vector_size(32)));
using DoubleLanes = double __attribute__((vector_size(32)));

Lanes all_lanes(std::int64_t v) { return Lanes{v, v, v, v}; }
DoubleLanes all_lanes(double v) { return DoubleLanes{v, v, v, v}; }

// The doubles of integers of magnitude below 2^51, exactly: added to the
// bits of 1.5 * 2^52 they are its mantissa.
constexpr std::int64_t kBelow51 = std::int64_t{1} << 51;
DoubleLanes exact_doubles(Lanes v) {
  constexpr std::uint64_t kMagicBits = 0x4338000000000000;
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  const UnsignedLanes bits =
      reinterpret_cast<UnsignedLanes>(v) + UnsignedLanes{kMagicBits, kMagicBits, kMagicBits, kMagicBits};
  return reinterpret_cast<DoubleLanes>(bits) - all_lanes(kMagic);
}

// What `sample_depth` gives each of the four samples, the lanes outside the
// triangle left to the caller: 0 ... 16777215.5 before truncation, or
// beyond 16777216 (also not a number) when the scalar rules decide.
struct DepthLanes {
  DoubleLanes d;       // the depth
  DoubleLanes scaled;  // max(d, 0) * 16777215 + 0.5
};

// The three edge values of each lane are weights of an inside sample (at
// most the area, so below 2^51): their doubles are exact.
DepthLanes depth_lanes(const PreparedFrame& frame, const FrameTriangle& tri, const Setup& t,
                       const std::array<Lanes, 3>& w) {
  DoubleLanes iz = all_lanes(0.0);
  for (std::size_t k = 0; k < 3; ++k) {
    iz = iz + exact_doubles(w[k] + all_lanes(t.e.bias[k])) * all_lanes(tri.vertices[k].inv_z);
  }
  DepthLanes out;
  out.d = (all_lanes(1.0) - all_lanes(frame.near) * iz * all_lanes(t.inv_area)) * all_lanes(frame.depth_scale);
  // max(d, 0): 0 where d is below it, d itself otherwise (-0 and NaN too).
  const Lanes below = out.d < all_lanes(0.0);
  const DoubleLanes at_least_0 = reinterpret_cast<DoubleLanes>(reinterpret_cast<Lanes>(out.d) & ~below);
  out.scaled = at_least_0 * all_lanes(16777215.0) + all_lanes(0.5);
  return out;
}

// The same pixels as the reference: each row's span only, the edge values
// stepped from pixel to pixel, the four samples' coverage and depth worked
// out side by side, and the centres shared between neighbours.
void draw_triangle_fast(const PreparedFrame& frame, const BandLights& lights, const FrameTriangle& tri, const Setup& t,
                        const Band& band) {
  const auto width = static_cast<std::int64_t>(frame.pixel_width);
  const auto y0 = static_cast<std::int64_t>(band.first_row);
  const Edges& e = t.e;
  const std::size_t samples = t.positions.size();
  // Larger areas (triangles thousands of pixels wide) take the scalar way.
  const bool exact_lanes = e.area < kBelow51;
  Centres& memo = centres();
  memo.start(t.left, t.right);
  // A narrow triangle's few columns are tested sooner than its spans are
  // worked out (a dozen divisions a row): both give the same pixels.
  const bool whole_rows = t.right - t.left < kNarrowColumns;
  std::array<Lanes, 3> step{};
  for (std::size_t k = 0; k < 3; ++k) step[k] = all_lanes(-e.dy[k] * 256);
  for (std::int64_t py = t.top; py <= t.bottom; ++py) {
    const Span span = whole_rows ? Span{t.left, t.right} : row_span(e, t.positions, py, t.left, t.right);
    if (span.first > span.last) continue;
    // Edge k's value, the bias taken off, at sample s of the pixel; a lane
    // without a sample stays outside.
    std::array<Lanes, 3> w{};
    for (std::size_t k = 0; k < 3; ++k) {
      w[k] = all_lanes(std::numeric_limits<std::int64_t>::min() / 2);
      for (std::size_t s = 0; s < samples; ++s) {
        w[k][s] = e.weight(k, span.first * 256 + t.positions[s].x, py * 256 + t.positions[s].y) - e.bias[k];
      }
    }
    std::size_t slot = static_cast<std::size_t>(((py - y0) * width + span.first) * 4);
    for (std::int64_t px = span.first; px <= span.last; ++px, slot += 4) {
      const Lanes inside = (w[0] >= 0) & (w[1] >= 0) & (w[2] >= 0);
      if ((inside[0] | inside[1] | inside[2] | inside[3]) != 0) {
        Passed passed;
        if (exact_lanes) {
          const DepthLanes depth = depth_lanes(frame, tri, t, w);
          for (std::size_t s = 0; s < samples; ++s) {
            if (inside[s] == 0 || depth.d[s] > 1) continue;
            const double scaled = depth.scaled[s];
            const std::uint32_t D = scaled < 16777216.0
                                        ? static_cast<std::uint32_t>(scaled)
                                        : static_cast<std::uint32_t>(std::min(std::trunc(scaled), 4294967295.0));
            if (D > band.depth[slot + s]) continue;
            passed.depth[s] = D;
            passed.pass[s] = true;
            passed.any = true;
          }
        } else {
          for (std::size_t s = 0; s < samples; ++s) {
            if (inside[s] == 0) continue;
            const std::uint64_t D = sample_depth(frame, tri, t, {w[0][s], w[1][s], w[2][s]});
            if (D > band.depth[slot + s]) continue;
            passed.depth[s] = static_cast<std::uint32_t>(D);
            passed.pass[s] = true;
            passed.any = true;
          }
        }
        if (passed.any) {
          const std::optional<std::array<float, 4>> colour =
              shade_fast(*t.material, frame, lights, tri, e, memo, px, py);
          if (colour) write_samples(band, slot, samples, passed, *colour);
        }
      }
      for (std::size_t k = 0; k < 3; ++k) w[k] += step[k];
    }
  }
}

// Resolves the columns first ... last of every row of the band.
void resolve(const Band& band, std::uint64_t samples, std::size_t width, std::size_t first, std::size_t last) {
  const std::uint32_t n = samples == 1 ? 1 : 4;
  for (std::size_t row = 0; row < band.output.size() / width; ++row) {
    for (std::size_t i = row * width + first; i <= row * width + last; ++i) {
      // Samples all alike (the backdrop, a face's inside) average to
      // themselves.
      const std::uint32_t one = band.samples[i * 4];
      if (n == 1 || (band.samples[i * 4 + 1] == one && band.samples[i * 4 + 2] == one &&
                     band.samples[i * 4 + 3] == one)) {
        band.output[i] = rgba_to_argb(one);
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
}

// The triangles that reach a band, set up, and the columns their bounds
// span; kept by each thread for its next band.
struct BandWork {
  std::vector<std::pair<const FrameTriangle*, Setup>> triangles;
  std::int64_t first = 0, last = -1;
};

BandWork& band_work() {
  thread_local BandWork work;
  return work;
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
  BandWork& work = band_work();
  work.triangles.clear();
  work.first = std::numeric_limits<std::int64_t>::max();
  work.last = -1;
  for (const FrameTriangle& tri : frame.triangles) {
    if (!reaches(tri)) continue;
    const std::optional<Setup> t = set_up(frame, tri, band, rows);
    if (!t) continue;
    work.first = std::min(work.first, t->left);
    work.last = std::max(work.last, t->right);
    work.triangles.emplace_back(&tri, *t);
  }
  // Columns no triangle's bounds reach keep the fill in all their samples,
  // which resolves to the fill: only the others are cleared and resolved.
  std::fill(band.output.begin(), band.output.end(), shared.fill_argb);
  if (work.triangles.empty()) return;
  const auto width = static_cast<std::size_t>(frame.pixel_width);
  const auto first = static_cast<std::size_t>(work.first), last = static_cast<std::size_t>(work.last);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t from = (row * width + first) * 4, count = (last + 1 - first) * 4;
    std::fill_n(band.samples.begin() + static_cast<std::ptrdiff_t>(from), count, frame.fill);
    std::fill_n(band.depth.begin() + static_cast<std::ptrdiff_t>(from), count, kFarDepth);
  }
  const bool reference = g_reference.load(std::memory_order_relaxed);
  const BandLights lights = band_lights(frame);
  for (const auto& [tri, t] : work.triangles) {
    if (reference) {
      draw_triangle_reference(frame, *tri, t, band);
    } else {
      draw_triangle_fast(frame, lights, *tri, t, band);
    }
  }
  resolve(band, frame.samples, width, first, last);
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

void use_reference_for_tests(bool on) { g_reference.store(on); }

}  // namespace dori_ui::scene3d::raster
