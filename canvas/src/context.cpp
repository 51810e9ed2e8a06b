/*
 * Draws shapes, text and images onto a canvas from a drawing state, and owns an optional pixel
 * surface that follows the context's size. A typical call rejects unusable sizes, rounds its
 * geometry to single precision, builds a paint from the state and hands both to the canvas. The
 * paint is built against the shape's bounding box, because proportional gradients are stretched
 * over that box. The drawing calls read the state they are given as a constant; save and restore
 * instead work on the stored state and must stay in step with the canvas's own stack.
 */
#include "dori/canvas/context.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "dori/canvas/image/pixels.hpp"
#include "font/runs.hpp"
#include "scratch.hpp"

namespace dori_canvas::context {

namespace {

using gfx::Rect;

// Values go to the drawing layer at single precision.
double f32(double v) { return static_cast<double>(static_cast<float>(v)); }

double unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The far edges are sums of already rounded values, rounded once more, so they match what
// single-precision arithmetic would give. Rounding x + w in double precision could land on a
// neighbouring float.
Rect rect32(double x, double y, double w, double h) { return {f32(x), f32(y), f32(f32(x) + f32(w)), f32(f32(y) + f32(h))}; }

// Rounds a size up to whole pixels, so 100.2 needs 101. NaN becomes 0, and the clamp comes before
// the cast because converting an out-of-range double to int is undefined.
int pixels(double v) {
  const double c = std::ceil(v);
  if (std::isnan(c)) return 0;
  return static_cast<int>(std::clamp(c, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

gfx::BlendMode blend(BlendMode mode) {
  // Indexed by the numeric value of the public enum, so the order here must follow that enum's
  // order. A value past the end falls back to SrcOver.
  static constexpr gfx::BlendMode kModes[] = {
      gfx::BlendMode::SrcOver,    gfx::BlendMode::SrcATop,   gfx::BlendMode::Add,        gfx::BlendMode::Multiply,
      gfx::BlendMode::Screen,     gfx::BlendMode::Overlay,   gfx::BlendMode::Darken,     gfx::BlendMode::Lighten,
      gfx::BlendMode::ColorDodge, gfx::BlendMode::ColorBurn, gfx::BlendMode::HardLight,  gfx::BlendMode::SoftLight,
      gfx::BlendMode::Difference, gfx::BlendMode::Exclusion,
  };
  const auto i = static_cast<std::size_t>(mode);
  return i < std::size(kModes) ? kModes[i] : gfx::BlendMode::SrcOver;
}

gfx::TileMode tile(CycleMethod m) {
  switch (m) {
    case CycleMethod::Reflect: return gfx::TileMode::Mirror;
    case CycleMethod::Repeat: return gfx::TileMode::Repeat;
    case CycleMethod::NoCycle: break;
  }
  return gfx::TileMode::Clamp;
}

gfx::Rgba rgba(const Color& c) { return {c.red, c.green, c.blue, c.opacity}; }

// Offsets clamped and stably sorted; the drawing layer adds the ends.
std::vector<gfx::GradientStop> stops(const std::vector<Stop>& in) {
  std::vector<gfx::GradientStop> out;
  out.reserve(in.size());
  for (const Stop& s : in) {
    const double offset = std::isnan(s.offset) ? s.offset : std::clamp(s.offset, 0.0, 1.0);
    out.push_back({f32(offset), rgba(s.color)});
  }
  // The total order of single-precision floats: -NaN, -inf, ..., -0, +0,
  // ..., +inf, +NaN; negatives have all bits but the sign flipped.
  auto key = [](double offset) {
    const auto bits = std::bit_cast<std::int32_t>(static_cast<float>(offset));
    // For a negative float the shift yields 0x7fffffff and the xor flips all bits but the sign;
    // for a positive one it yields 0 and changes nothing. Comparing integers also gives NaN a
    // fixed place, where a plain float comparison would break the ordering the sort requires.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
  };
  std::stable_sort(out.begin(), out.end(), [&key](const gfx::GradientStop& a, const gfx::GradientStop& b) {
    return key(a.offset) < key(b.offset);
  });
  return out;
}

// Proportional gradients are given in fractions of the shape's box. With left 10 and width 200, an
// x of 0.5 lands at 110.
gfx::Matrix local_matrix(bool proportional, const Rect& b) {
  if (!proportional) return {};
  return gfx::Matrix::translate(b.left, b.top) * gfx::Matrix::scale(b.width(), b.height());
}

// Visitor over the paint variant that yields a shader for gradients and null for a plain colour.
// It only refers to the bounds, so it must not outlive the rectangle passed in.
struct ShaderOf {
  const Rect& bounds;
  std::shared_ptr<const gfx::Shader> operator()(const Color&) const { return nullptr; }
  std::shared_ptr<const gfx::Shader> operator()(const LinearGradient& g) const {
    const auto s = stops(g.stops);
    const gfx::Point start{f32(g.start_x), f32(g.start_y)};
    gfx::Point end{f32(g.end_x), f32(g.end_y)};
    // Coinciding end points would leave the gradient without a direction, so the end is nudged
    // along x.
    if (start.x == end.x && start.y == end.y) end.x = f32(end.x + 0.001);
    return gfx::Shader::linear(start, end, s, tile(g.cycle), local_matrix(g.proportional, bounds));
  }
  std::shared_ptr<const gfx::Shader> operator()(const RadialGradient& g) const {
    const auto s = stops(g.stops);
    const gfx::Point c{f32(g.center_x), f32(g.center_y)};
    const double r = std::max(f32(g.radius), f32(0.001));
    // Two circles sharing one centre, with radii 0 and r, make an ordinary radial gradient. The
    // lower limit of 0.001 keeps a zero or negative radius from collapsing it.
    return gfx::Shader::two_point_conical(c, 0, c, r, s, tile(g.cycle), local_matrix(g.proportional, bounds));
  }
};

gfx::Paint fill_paint(const State& s, const Rect& bounds) { return Context::make_paint(s, s.fill, bounds); }

Rect sorted_box(double x1, double y1, double x2, double y2) { return Rect{f32(x1), f32(y1), f32(x2), f32(y2)}.sorted(); }

// Arc sizes are full diameters, capped at the side and then halved into radii. For a width of 100,
// an arc width of 30 gives radius 15 and one of 200 gives 50.
gfx::RRect round_rect(double x, double y, double w, double h, double aw, double ah) {
  return gfx::RRect::make(rect32(x, y, w, h), f32(std::min(aw, w) * 0.5), f32(std::min(ah, h) * 0.5));
}

}  // namespace

Context::Context(double width, double height) { resize(width, height); }

void Context::resize(double width, double height) {
  // An unchanged size keeps the surface and its pixels; any other size drops them.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  const int w = pixels(width);
  const int h = pixels(height);
  // The old surface goes first, so the context does not hold two at once. If either side is below
  // one pixel there is no surface, a case that snapshot, draw_onto and read_pixels each check for.
  surface_.reset();
  if (w >= 1 && h >= 1) surface_ = gfx::Surface::make(w, h);
}

gfx::Image Context::snapshot() { return surface_ ? surface_->snapshot() : gfx::Image{}; }

void Context::draw_onto(Canvas& target, double x, double y) const {
  if (surface_) surface_->draw_onto(target, x, y);
}

std::vector<std::uint32_t> Context::read_pixels() const {
  return surface_ ? surface_->read_pixels() : std::vector<std::uint32_t>{};
}

void Context::save(Canvas& canvas) {
  canvas.save();
  stack_.push_back(state);
}

void Context::restore(Canvas& canvas) {
  // A restore without a matching save is ignored before it touches the canvas, so it cannot undo a
  // canvas save made elsewhere. Pass the same canvas to both calls, or the two stacks drift apart.
  if (stack_.empty()) return;
  state = std::move(stack_.back());
  stack_.pop_back();
  canvas.restore();
}

gfx::Paint Context::make_paint(const State& state, const Paint& paint, const Rect& bounds) {
  gfx::Paint out;
  out.anti_alias = true;
  out.blend = blend(state.blend_mode);
  // Global alpha multiplies a plain colour's own opacity, so 0.5 and 0.5 give 0.25. A gradient
  // keeps the opacities in its stops, and the paint's alpha carries the global part.
  const double alpha = unit(state.global_alpha);
  if (const Color* c = std::get_if<Color>(&paint)) {
    out.color = {c->red, c->green, c->blue, static_cast<float>(unit(c->opacity * alpha))};
    return out;
  }
  out.shader = std::visit(ShaderOf{bounds}, paint);
  // A gradient that cannot be made (no stops, a flat proportional box)
  // paints nothing rather than the black of the bare paint.
  out.color = {0, 0, 0, out.shader ? static_cast<float>(alpha) : 0.0f};
  return out;
}

gfx::Paint Context::stroke_paint(const State& state, const Rect& bounds) {
  gfx::Paint out = make_paint(state, state.stroke, bounds);
  out.style = gfx::Paint::Style::Stroke;
  // A negative or NaN width is refused and leaves the hairline.
  out.stroke.width = state.line_width >= 0 ? f32(state.line_width) : 0.0;
  // The casts carry the numeric value across, so both pairs of enums must list their values in the
  // same order.
  out.stroke.cap = static_cast<gfx::Cap>(state.line_cap);
  out.stroke.join = static_cast<gfx::Join>(state.line_join);
  // The comparison is also false for NaN, so a negative or NaN limit becomes 4.
  out.stroke.miter_limit = state.miter_limit >= 0 ? f32(state.miter_limit) : 4.0;
  return out;
}

// Takes no drawing state, so the global alpha, blend mode and fill have no effect on clearing.
void Context::clear_rect(Canvas& canvas, double x, double y, double w, double h) {
  gfx::Paint p;
  p.blend = gfx::BlendMode::Clear;
  canvas.draw_rect(rect32(x, y, w, h), p);
}

void Context::fill_rect(Canvas& canvas, const State& state, double x, double y, double w, double h) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(w > 0) || !(h > 0)) return;
  const Rect r = rect32(x, y, w, h);
  canvas.draw_rect(r, fill_paint(state, r));
}

void Context::stroke_rect(Canvas& canvas, const State& state, double x, double y, double w, double h) {
  // Unlike a fill, a zero width or height goes through, because an outline can still show when the
  // area is empty.
  if (w < 0 || h < 0) return;
  const Rect r = rect32(x, y, w, h);
  canvas.draw_rect(r, stroke_paint(state, r));
}

void Context::fill_oval(Canvas& canvas, const State& state, double x, double y, double w, double h) {
  if (!(w > 0) || !(h > 0)) return;
  const Rect r = rect32(x, y, w, h);
  canvas.draw_oval(r, fill_paint(state, r));
}

void Context::stroke_oval(Canvas& canvas, const State& state, double x, double y, double w, double h) {
  if (w < 0 || h < 0) return;
  const Rect r = rect32(x, y, w, h);
  canvas.draw_oval(r, stroke_paint(state, r));
}

void Context::stroke_line(Canvas& canvas, const State& state, double x1, double y1, double x2, double y2) {
  // The box is sorted, so a proportional gradient spans the same area whichever end the line
  // starts from.
  canvas.draw_line({f32(x1), f32(y1)}, {f32(x2), f32(y2)}, stroke_paint(state, sorted_box(x1, y1, x2, y2)));
}

void Context::stroke_arc(Canvas& canvas, const State& state, double x, double y, double w, double h,
                         double start_angle, double extent) {
  if (w < 0 || h < 0) return;
  const Rect r = rect32(x, y, w, h);
  gfx::Path path;
  // Both angles change sign, which reverses the sweep: a start of 0 and an extent of 90 become 0
  // and -90. The paint below uses the box of the whole oval, so a gradient does not shift with the
  // angles.
  path.add_arc(r, f32(-start_angle), f32(-extent));
  canvas.draw_path(path, stroke_paint(state, r));
}

gfx::Path Context::polygon(std::span<const double> xs, std::span<const double> ys, std::size_t count) {
  gfx::Path path;
  // The count is capped by both spans, so a count that is too large cannot read past either. Fewer
  // than two points give an empty path, which the callers skip.
  const std::size_t n = std::min({count, xs.size(), ys.size()});
  if (n < 2) return path;
  path.move_to(f32(xs[0]), f32(ys[0]));
  for (std::size_t i = 1; i < n; ++i) path.line_to(f32(xs[i]), f32(ys[i]));
  // The path is closed even for outlines, so stroke_polygon also draws the edge from the last
  // point back to the first.
  path.close();
  return path;
}

void Context::fill_polygon(Canvas& canvas, const State& state, std::span<const double> xs,
                           std::span<const double> ys, std::size_t count) {
  const gfx::Path path = polygon(xs, ys, count);
  if (!path.empty()) canvas.draw_path(path, fill_paint(state, path.bounds()));
}

void Context::stroke_polygon(Canvas& canvas, const State& state, std::span<const double> xs,
                             std::span<const double> ys, std::size_t count) {
  const gfx::Path path = polygon(xs, ys, count);
  if (!path.empty()) canvas.draw_path(path, stroke_paint(state, path.bounds()));
}

void Context::fill_round_rect(Canvas& canvas, const State& state, double x, double y, double w, double h,
                              double arc_width, double arc_height) {
  if (!(w > 0) || !(h > 0)) return;
  canvas.draw_rrect(round_rect(x, y, w, h, arc_width, arc_height), fill_paint(state, rect32(x, y, w, h)));
}

void Context::stroke_round_rect(Canvas& canvas, const State& state, double x, double y, double w, double h,
                                double arc_width, double arc_height) {
  if (w < 0 || h < 0) return;
  canvas.draw_rrect(round_rect(x, y, w, h, arc_width, arc_height), stroke_paint(state, rect32(x, y, w, h)));
}

void Context::fill_text(Canvas& canvas, const State& state, std::string_view text, double x, double y) {
  if (text.empty()) return;
  // The run list is borrowed from a per-thread slot rather than built as a local vector. The lease
  // has to last until drawing ends, since the line below refers to its runs.
  thread_local scratch::Slot<font::Run> slot;
  scratch::Lease<font::Run> lease(slot);
  const std::vector<font::Run>& runs = *lease;
  font::detail::runs_into(state.font, text, *lease);
  double width = 0;
  // The whole width must be known before anything is drawn, because alignment moves the start.
  // With x 100 and width 80, centred text starts at 60 and right-aligned text at 20.
  for (const font::Run& run : runs) width += run.font.measure(text.substr(run.offset, run.length));
  double start = x;
  if (state.text_align == TextAlign::Center) start = x - width / 2;
  if (state.text_align == TextAlign::Right) start = x - width;
  const double size = state.font.size;
  // Here y is the baseline, so the gradient box reaches one font size above it and leaves
  // descenders out.
  const Rect box{f32(start), f32(y - size), f32(start + width), f32(y)};
  const gfx::Paint paint = fill_paint(state, box);
  // Culling box: room for descenders and overhangs.
  const double reach = std::isfinite(size) ? std::fabs(size) : 0;
  // One captured pointer, so the drawing function needs no memory of its own.
  struct Line {
    std::span<const font::Run> runs;
    std::string_view text;
    double start, y;
  } line{runs, text, start, y};
  // The callback holds a reference to a local, so it must run before this call returns. Each run
  // starts where the advances of the earlier ones end.
  canvas.draw_glyphs(paint, box.outset(reach, reach), [&line](cairo_t* cr) {
    double pen = line.start;
    for (const font::Run& run : line.runs) {
      pen += run.font.draw_text(cr, line.text.substr(run.offset, run.length), pen, line.y);
    }
  });
}

void Context::draw_image(Canvas& canvas, const State& state, const image::Image& image, double sx, double sy,
                         double sw, double sh, double dx, double dy, double dw, double dh) {
  draw_image(canvas, state, image.to_gfx_image(), sx, sy, sw, sh, dx, dy, dw, dh);
}

void Context::draw_image(Canvas& canvas, const State& state, const gfx::Image& image, double sx, double sy,
                         double sw, double sh, double dx, double dy, double dw, double dh) {
  if (!image) return;
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
  gfx::Paint paint;
  paint.anti_alias = false;
  paint.blend = blend(state.blend_mode);
  paint.color.a = static_cast<float>(unit(state.global_alpha));
  const gfx::Sampling sampling = state.image_smoothing ? gfx::Sampling::Linear : gfx::Sampling::Nearest;
  const Rect src = rect32(sx, sy, sw, sh);
  // Rectangles with a negative size take the mirrored route below.
  if (dw >= 0 && dh >= 0) {
    canvas.draw_image_rect(image, src, rect32(dx, dy, dw, dh), sampling, paint, true);
    return;
  }
  canvas.save();
  canvas.translate(f32(dx), f32(dy));
  // The origin already sits at dx, dy, so a factor of -1 flips the image about that point. With dx
  // 100 and dw -40, local 0 to 40 lands on 100 down to 60, the same span as dx + dw to dx.
  canvas.scale(dw < 0 ? -1 : 1, dh < 0 ? -1 : 1);
  canvas.draw_image_rect(image, src, Rect{0, 0, f32(std::fabs(dw)), f32(std::fabs(dh))}, sampling, paint, true);
  canvas.restore();
}

}  // namespace dori_canvas::context
