/*
 * Builds immutable gradient and image shaders, turns them into cairo patterns, and validates dash
 * arrays. The factories check their input and return nullptr when it cannot be drawn; gradient
 * stops are normalised at that point, so make_pattern only has to copy stored values into cairo.
 * The local matrix is stored already inverted because a cairo pattern matrix maps from user space
 * to pattern space.
 */
#include "dori/canvas/gfx/paint.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "cairo_ptr.hpp"

namespace dori_canvas::gfx {

namespace {

// Pieces per stop segment whose alpha changes.
constexpr int kAlphaPieces = 8;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// NaN is tested first because std::clamp would hand it straight back.
float clamp01(double v) { return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, 0.0, 1.0)); }

Rgba clamp01(Rgba c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

// Premultiplied mix of two straight colours, back in straight form.
Rgba mix(Rgba a, Rgba b, double t) {
  // Channels are weighted by their alpha and divided by the mixed alpha. Halfway from opaque red
  // to blue at alpha 0.5, alpha is 0.75, red 0.5 / 0.75 = 0.67 and blue 0.25 / 0.75 = 0.33.
  const double alpha = a.a + (b.a - a.a) * t;
  // Avoids dividing by zero when nothing of either colour is left.
  if (alpha <= 0) return {b.r, b.g, b.b, 0};
  auto channel = [&](float ca, float cb) {
    return static_cast<float>((ca * a.a + (cb * b.a - ca * a.a) * t) / alpha);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), static_cast<float>(alpha)};
}

cairo_extend_t to_extend(TileMode t) {
  switch (t) {
    case TileMode::Clamp: return CAIRO_EXTEND_PAD;
    case TileMode::Repeat: return CAIRO_EXTEND_REPEAT;
    case TileMode::Mirror: return CAIRO_EXTEND_REFLECT;
    case TileMode::Decal: return CAIRO_EXTEND_NONE;
  }
  // Reached only by a value outside the enumerators.
  return CAIRO_EXTEND_PAD;
}

}  // namespace

// Turns arbitrary stops into a list that starts at 0, ends at 1 and never steps backwards. Empty
// input stays empty, which the gradient factories refuse beforehand.
std::vector<GradientStop> Shader::cairo_stops(std::span<const GradientStop> stops) {
  std::vector<GradientStop> pinned;
  if (stops.empty()) return pinned;
  double floor = 0;
  for (const GradientStop& s : stops) {
    // An offset below its predecessor is raised to it, so 0.5 followed by 0.2 becomes 0.5 and 0.5,
    // a hard edge. NaN counts as 0 before that.
    const double at = std::max(floor, std::isnan(s.offset) ? 0.0 : std::clamp(s.offset, 0.0, 1.0));
    pinned.push_back({at, clamp01(s.color)});
    floor = at;
  }
  // The end colours are extended outwards: stops at 0.25 and 0.75 become 0, 0.25, 0.75 and 1.
  if (pinned.front().offset > 0) pinned.insert(pinned.begin(), {0.0, pinned.front().color});
  if (pinned.back().offset < 1) pinned.push_back({1.0, pinned.back().color});

  if (pinned.size() == 1) pinned.push_back(pinned.front());

  // Segment by segment: a fully transparent end takes the other end's
  // colour, which is what premultiplied mixing gives; other alpha changes
  // get extra stops so Cairo's straight mixing stays close.
  std::vector<GradientStop> out;
  out.reserve(pinned.size() * 2);
  auto emit = [&out](double at, Rgba c) {
    // Neighbouring segments both emit their shared stop, and an exact repeat is dropped. Two
    // colours at one offset are both kept, since that is how a hard edge is expressed.
    if (out.empty() || out.back().offset != at || !(out.back().color == c)) out.push_back({at, c});
  };
  for (std::size_t i = 0; i + 1 < pinned.size(); ++i) {
    const GradientStop& a = pinned[i];
    const GradientStop& b = pinned[i + 1];
    Rgba left = a.color;
    Rgba right = b.color;
    // A transparent stop between red and blue is emitted twice at its offset, as transparent red
    // for the left segment and transparent blue for the right one. Neither fade then picks up a
    // foreign tint.
    if (left.a == 0) left = {right.r, right.g, right.b, 0};
    if (right.a == 0) right = {a.color.r, a.color.g, a.color.b, 0};
    emit(a.offset, left);
    // A segment of zero length has no room for extra stops, and one with a transparent end already
    // has the same colour at both ends, so plain alpha interpolation is exact there.
    if (a.offset < b.offset && left.a != right.a && left.a > 0 && right.a > 0) {
      // Only the seven inner points are added here; the ends are emitted outside the loop.
      for (int k = 1; k < kAlphaPieces; ++k) {
        const double t = static_cast<double>(k) / kAlphaPieces;
        emit(a.offset + (b.offset - a.offset) * t, mix(left, right, t));
      }
    }
    emit(b.offset, right);
  }
  return out;
}

std::shared_ptr<const Shader> Shader::linear(Point start, Point end, std::span<const GradientStop> stops,
                                             TileMode tile, const Matrix& local) {
  const auto inverse = local.inverse();
  if (stops.empty() || !finite(start) || !finite(end) || !inverse) return nullptr;
  std::shared_ptr<Shader> s(new Shader());
  s->kind_ = Kind::Linear;
  s->stops_ = cairo_stops(stops);
  // Only the first four slots matter for a linear gradient; the conical kind fills all six, as
  // centre and radius twice.
  s->geometry_ = {start.x, start.y, end.x, end.y, 0, 0};
  s->tile_ = tile;
  s->inverse_local_ = *inverse;
  return s;
}

std::shared_ptr<const Shader> Shader::two_point_conical(Point c0, double r0, Point c1, double r1,
                                                        std::span<const GradientStop> stops, TileMode tile,
                                                        const Matrix& local) {
  const auto inverse = local.inverse();
  // A zero radius is accepted, so a gradient may start from a point.
  if (stops.empty() || !finite(c0) || !finite(c1) || !std::isfinite(r0) || !std::isfinite(r1) || r0 < 0 || r1 < 0 ||
      !inverse) {
    return nullptr;
  }
  std::shared_ptr<Shader> s(new Shader());
  s->kind_ = Kind::Conical;
  s->stops_ = cairo_stops(stops);
  s->geometry_ = {c0.x, c0.y, r0, c1.x, c1.y, r1};
  s->tile_ = tile;
  s->inverse_local_ = *inverse;
  return s;
}

std::shared_ptr<const Shader> Shader::image(const Image& image, TileMode tile, Sampling sampling,
                                            const Matrix& local) {
  const auto inverse = local.inverse();
  if (!image || !inverse) return nullptr;
  std::shared_ptr<Shader> s(new Shader());
  s->kind_ = Kind::Image;
  // This shares the surface, so later writes to the source image's pixels also show through the
  // shader.
  s->image_ = image;
  s->tile_ = tile;
  s->sampling_ = sampling;
  s->inverse_local_ = *inverse;
  return s;
}

// Returns a new pattern that the caller owns and must destroy. Alpha is multiplied into the colour
// stops; an image shader has none, so alpha does not change its pattern.
cairo_pattern_t* Shader::make_pattern(double alpha) const {
  cairo_pattern_t* p = nullptr;
  const auto& g = geometry_;
  switch (kind_) {
    case Kind::Linear: p = cairo_pattern_create_linear(g[0], g[1], g[2], g[3]); break;
    case Kind::Conical: p = cairo_pattern_create_radial(g[0], g[1], g[2], g[3], g[4], g[5]); break;
    case Kind::Image:
      p = cairo_pattern_create_for_surface(image_.surface());
      cairo_pattern_set_filter(p, sampling_ == Sampling::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      break;
  }
  for (const GradientStop& s : stops_) {
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
  }
  cairo_pattern_set_extend(p, to_extend(tile_));
  const Matrix& m = inverse_local_;
  const cairo_matrix_t cm = to_cairo(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  cairo_pattern_set_matrix(p, &cm);
  return p;
}

std::optional<Dash> Dash::make(std::span<const double> intervals, double phase) {
  // Intervals come as on and off pairs, so an odd count is refused rather than repeated.
  if (intervals.size() < 2 || intervals.size() % 2 != 0 || !std::isfinite(phase)) return std::nullopt;
  double sum = 0;
  for (double v : intervals) {
    if (!std::isfinite(v) || v < 0) return std::nullopt;
    sum += v;
  }
  // Single zeros are fine, as in {0, 5}, but cairo treats an all-zero dash as an error. The finite
  // test catches a sum that overflowed.
  if (!(sum > 0) || !std::isfinite(sum)) return std::nullopt;
  return Dash{{intervals.begin(), intervals.end()}, phase};
}

}  // namespace dori_canvas::gfx
