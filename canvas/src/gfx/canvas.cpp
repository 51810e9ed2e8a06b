/*
 * Draws shapes, images, masks and glyphs onto a Cairo context while keeping its own record of the
 * matrix, the clip and a stack of frames. Saves, layers, warps and difference clips each push a
 * frame, and popping it puts the recorded state back and composites the frame's group, if it has
 * one. Shapes are culled against the clip in device space, noted in the enclosing group's drawn
 * box and then painted through draw_core, which sets the blend mode. Coordinates too large for
 * Cairo's fixed point are cut or dropped beforehand. Helpers at the side give direct access to the
 * pixels of an in-memory target.
 */
#include "dori/canvas/gfx/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cairo_ptr.hpp"
#include "dori/canvas/gfx/target.hpp"

namespace dori_canvas::gfx {

namespace {

// Cairo keeps coordinates in 24.8 fixed point; stay well inside.
constexpr double kLimit = 4194304.0;

// NaN needs its own test because clamp would hand it back unchanged.
double unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

cairo_operator_t to_operator(BlendMode mode) {
  switch (mode) {
    case BlendMode::SrcOver: return CAIRO_OPERATOR_OVER;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Src: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SrcIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SrcATop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DstOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::Add: return CAIRO_OPERATOR_ADD;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
  }
  return CAIRO_OPERATOR_OVER;
}

// A group's pixels come zeroed but untouched from the allocator; the
// first drawing reads them before it writes, and a page read first
// faults twice (the shared zero page, then a copy of it), the second
// time interrupting every core to drop its stale mappings. Writing a
// zero into each page of the group first makes that one fault a
// page. The pixels are zero either way, so the surface's contents do
// not change. The group's bytes come back (0 for one not in memory).
std::size_t push_group(cairo_t* cr) {
  // The group is as large as the current clip, so a tighter clip set before this call means less
  // memory to clear and composite.
  cairo_push_group(cr);
  cairo_surface_t* group = cairo_get_group_target(cr);
  if (cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  unsigned char* data = cairo_image_surface_get_data(group);
  const std::size_t bytes = static_cast<std::size_t>(std::max(cairo_image_surface_get_stride(group), 0)) *
                            static_cast<std::size_t>(std::max(cairo_image_surface_get_height(group), 0));
  constexpr std::size_t kPage = 4096;
  if (!data) return 0;
  // One byte per page is enough to have the page mapped: a group of 40,000 bytes takes ten writes,
  // at 0, 4096 and so on up to 36,864.
  for (std::size_t at = 0; at < bytes; at += kPage) data[at] = 0;
  return bytes;
}

void set_matrix(cairo_t* cr, const Matrix& m) {
  const cairo_matrix_t cm = to_cairo(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  cairo_set_matrix(cr, &cm);
}

// Sets the paint's source; the result is the alpha still to apply through
// a group (images), or a negative number when nothing can be drawn.
double set_source(cairo_t* cr, const Paint& p) {
  // Solid colours and other shaders take the alpha into the source itself and return 1. An image
  // shader is made opaque and its alpha returned, for with_source to apply.
  const double alpha = unit(p.color.a);
  if (p.shader) {
    const bool image = p.shader->kind() == Shader::Kind::Image;
    PatternPtr pattern(p.shader->make_pattern(image ? 1.0 : alpha));
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return -1;
    cairo_set_source(cr, pattern.get());
    return image ? alpha : 1.0;
  }
  cairo_set_source_rgba(cr, unit(p.color.r), unit(p.color.g), unit(p.color.b), alpha);
  return 1.0;
}

// Runs `body` with the paint's source; an image shader with alpha goes
// through a group so the alpha scales it.
template <class Body>
void with_source(cairo_t* cr, const Paint& paint, Body&& body) {
  const double alpha = set_source(cr, paint);
  if (alpha < 0) return;
  if (alpha >= 1) {
    body(cr);
    return;
  }
  // The group inherits the source set above. Drawing inside it uses plain OVER; popping it brings
  // back the caller's operator, which then applies once, when the finished group is painted with
  // the alpha.
  push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  body(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

void apply_stroke(cairo_t* cr, const Paint& p) {
  const StrokeStyle& s = p.stroke;
  set_stroke_shape(cr, s);
  if (p.dash) {
    // Checked again: the fields are public.
    if (auto dash = Dash::make(p.dash->intervals, p.dash->phase)) {
      cairo_set_dash(cr, dash->intervals.data(), static_cast<int>(dash->intervals.size()), dash->phase);
    }
  }
  // Width 0 means a hairline: under the identity matrix a width of 1 is one device pixel at any
  // scale. The path was already transformed when it was built, so changing the matrix does not
  // move it, but dashes are then measured in device pixels too.
  if (s.width == 0) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else {
    cairo_set_line_width(cr, s.width);
    cairo_stroke(cr);
  }
}

// A popped group as an image at its device position.
Placed placed_group(cairo_pattern_t* pattern) {
  cairo_surface_t* s = nullptr;
  if (cairo_pattern_get_surface(pattern, &s) != CAIRO_STATUS_SUCCESS) return {};
  double ox = 0;
  double oy = 0;
  // A group that starts at device (30, 40) carries the offset (-30, -40), which gives the position
  // 30, 40. The offset is read before it is zeroed below; once zeroed, the image counts from its
  // own corner and its place is held in the result alone.
  cairo_surface_get_device_offset(s, &ox, &oy);
  // The pattern owns the surface it lends out, so the image takes a reference of its own.
  Image img = Image::adopt(cairo_surface_reference(s));
  if (!img) return {};
  cairo_surface_set_device_offset(s, 0, 0);
  return {img, static_cast<int>(std::lround(-ox)), static_cast<int>(std::lround(-oy))};
}

// The part of `p` inside the device box `keep` (whole pixels).
Placed crop(const Placed& p, const Rect& keep) {
  if (!p.image) return p;
  // The limits are clamped to a billion before the casts, since the box noted for a full paint
  // reaches 1e18 and would not fit an int. Edges round outwards: for an image 100 wide at x 10, a
  // box from 30.2 to 50.5 keeps pixels 30 to 51.
  const int left = std::max(p.x, static_cast<int>(std::floor(std::max(keep.left, -1e9))));
  const int top = std::max(p.y, static_cast<int>(std::floor(std::max(keep.top, -1e9))));
  const int right = std::min(p.x + p.image.width(), static_cast<int>(std::ceil(std::min(keep.right, 1e9))));
  const int bottom = std::min(p.y + p.image.height(), static_cast<int>(std::ceil(std::min(keep.bottom, 1e9))));
  // A layer that nothing was drawn into has an empty box and ends here without an image, so its
  // filter is not run.
  if (right <= left || bottom <= top) return {};
  if (left == p.x && top == p.y && right == p.x + p.image.width() && bottom == p.y + p.image.height()) return p;
  Placed out{Image::create(right - left, bottom - top), left, top};
  if (!out.image) return {};
  const auto* from = reinterpret_cast<const unsigned char*>(p.image.pixels());
  auto* to = reinterpret_cast<unsigned char*>(out.image.pixels());
  for (int y = top; y < bottom; ++y) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(y - top) * out.image.stride(),
                from + static_cast<std::ptrdiff_t>(y - p.y) * p.image.stride() + static_cast<std::ptrdiff_t>(left - p.x) * 4,
                static_cast<std::size_t>(right - left) * 4);
  }
  out.image.mark_dirty();
  return out;
}

// An empty box is left out of the union; otherwise the zero box a frame starts with would pull the
// result to the origin.
Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

constexpr Rect kEverywhere{-1e18, -1e18, 1e18, 1e18};

// Liang-Barsky: the part of segment a-b inside `box`; false when none.
bool clip_segment(Point& a, Point& b, const Rect& box) {
  // The kept part runs from t0 to t1 along the segment. From (-10, 5) to (30, 5) against a box 0
  // to 20 wide, the left edge gives 10/40 = 0.25 and the right edge 30/40 = 0.75, so the ends
  // become x 0 and x 20.
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside it or not limited by it,
    // and dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  const Point s = a;
  a = {s.x + dx * t0, s.y + dy * t0};
  b = {s.x + dx * t1, s.y + dy * t1};
  return true;
}

// Boxes that do not meet give a result with its edges crossed, so callers test it before use.
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The limit is half of what 24.8 fixed point can hold, about 8.4 million, which leaves room for
// outsets and rounding.
bool huge(const Rect& r) {
  return std::fabs(r.left) > kLimit || std::fabs(r.right) > kLimit || std::fabs(r.top) > kLimit ||
         std::fabs(r.bottom) > kLimit;
}

double stroke_outset(const Paint& p) {
  if (p.style != Paint::Style::Stroke) return 0;
  const double w = p.stroke.width;
  const double miter = p.stroke.join == Join::Miter ? std::max(p.stroke.miter_limit, 1.0) : 1.0;
  // The factor 1.5 covers the corner of a square cap, which reaches about 1.42 half widths from
  // the end point. With a width of 4 and a miter limit of 4 the reach is 2 * 4 + 1 = 9; with round
  // joins it is 2 * 1.5 + 1 = 4.
  return w * 0.5 * std::max(miter, 1.5) + 1;
}

}  // namespace

// Starts from the matrix and clip the context already has, so drawing continues in the caller's
// coordinates. The canvas holds its own reference and drops it in the destructor, after the open
// frames are popped and their layers composited.
Canvas::Canvas(cairo_t* cr) : cr_(cairo_reference(cr)) {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  matrix_ = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  update_clip_bounds();
}

Canvas::~Canvas() {
  while (!frames_.empty()) pop();
  cairo_destroy(cr_);
}

// The state is copied into the frame before anything changes, because pop puts back exactly these
// values. Callers that alter the matrix or clip state for the new frame must do so after this
// call.
void Canvas::push(Frame f) {
  f.matrix = matrix_;
  f.degenerate = degenerate_;
  f.clip_empty = clip_empty_;
  f.clip_bounds = clip_bounds_;
  f.boxes_cull = boxes_cull_;
  // A filter sees all of its bounds: no box culls inside it.
  if (f.bounds && f.layer.filter) boxes_cull_ = false;
  if (f.kind == FrameKind::Save) {
    cairo_save(cr_);
  } else if (f.bounds) {
    // The group takes the size of the clip: clip to the bounds first, and
    // drop that clip again before the group is put back. A filter sees
    // all of the bounds, so what it spreads into the clip from outside
    // shows; the clip applies when the result is put back.
    cairo_save(cr_);
    if (f.layer.filter) cairo_reset_clip(cr_);
    // The bounds are in device pixels, so they are clipped under the identity matrix. The canvas
    // matrix is set again before the group opens, as the group inherits it.
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, f.bounds->left, f.bounds->top, f.bounds->width(), f.bounds->height());
    cairo_clip(cr_);
    if (!degenerate_) gfx::set_matrix(cr_, matrix_);
    largest_layer_ = std::max(largest_layer_, push_group(cr_));
  } else {
    largest_layer_ = std::max(largest_layer_, push_group(cr_));
  }
  const bool bounded = f.bounds.has_value();
  frames_.push_back(std::move(f));
  // The clip to the bounds has shrunk what can be drawn; where the two do not meet, this also
  // marks the clip empty.
  if (bounded) update_clip_bounds();
}

// The base level counts as 1. Hidden frames, pushed by difference clips, are left out, so a save,
// a difference clip and another save give 3 although the stack holds three frames above the base.
int Canvas::save_count() const {
  return 1 + static_cast<int>(std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return !f.hidden; }));
}

// Returns the count from before the save, which is what restore_to_count needs to undo it together
// with anything saved later.
int Canvas::save() {
  const int count = save_count();
  push(Frame{});
  return count;
}

int Canvas::save_layer(const LayerPaint& paint) {
  const int count = save_count();
  Frame f;
  f.kind = FrameKind::Layer;
  f.layer = paint;
  // Kept apart from the frame's restore state because the filter is given it when the layer is
  // popped, by which time the canvas matrix may have been changed.
  f.layer_matrix = matrix_;
  push(std::move(f));
  return count;
}

int Canvas::save_layer(const LayerPaint& paint, const Rect& bounds) {
  const Rect device = matrix_.map_rect(bounds.sorted());
  // Beyond what Cairo holds: the layer takes the clip.
  if (!ready() || !device.finite() || huge(device)) return save_layer(paint);
  const int count = save_count();
  Frame f;
  f.kind = FrameKind::Layer;
  f.layer = paint;
  f.layer_matrix = matrix_;
  // Whole device pixels, so the limit never cuts through one.
  f.bounds = Rect{std::floor(device.left), std::floor(device.top), std::ceil(device.right), std::ceil(device.bottom)};
  push(std::move(f));
  return count;
}

int Canvas::save_warp(const Matrix3& m) {
  const int count = save_count();
  const Matrix3 ctm = Matrix3::from(matrix_);
  const auto ctm_inverse = ctm.inverse();
  if (!ready() || !m.finite() || !m.inverse() || !ctm_inverse) {
    // A warp that cannot be inverted shows nothing. A plain save keeps the restore calls balanced,
    // and the flag is set after the push so that the frame holds the earlier value and popping it
    // makes drawing possible again.
    push(Frame{});
    degenerate_ = true;
    return count;
  }
  Frame f;
  f.kind = FrameKind::Warp;
  // The warp is given in user space but the group holds device pixels, so points go back to user
  // space, through the warp and out again. At a scale of 2, a warp that moves by 5 units becomes
  // one that moves by 10 pixels.
  f.warp = ctm * m * *ctm_inverse;
  push(std::move(f));
  return count;
}

// Pops the innermost visible frame and the hidden ones above it. With a save followed by two
// difference clips, keep is 0 and all three go. When no visible frame is left nothing happens, and
// hidden frames at the base level stay until the destructor.
void Canvas::restore() {
  const auto top = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& f) { return !f.hidden; });
  if (top == frames_.rend()) return;
  const std::size_t keep = static_cast<std::size_t>(frames_.rend() - top) - 1;
  while (frames_.size() > keep) pop();
}

// Counts below 1 are treated as 1, the base level, which has no visible frame left to restore. A
// count at or above the present one does nothing.
void Canvas::restore_to_count(int count) {
  while (save_count() > std::max(count, 1)) restore();
}

void Canvas::pop() {
  // The frame leaves the stack before its group is composited, so that note records the result in
  // the enclosing group and not in the one being closed.
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (f.kind == FrameKind::Save) {
    cairo_restore(cr_);
  } else if (f.kind == FrameKind::Outside) {
    // The excluded path is erased from the group before the group is put back. It was stored in
    // device coordinates, hence the identity matrix, and the clip is reset so that clips set later
    // cannot shield part of the path from being erased.
    cairo_save(cr_);
    cairo_reset_clip(cr_);
    cairo_identity_matrix(cr_);
    f.outside.emit(cr_);
    cairo_set_antialias(cr_, f.outside_aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_fill(cr_);
    cairo_restore(cr_);
    PatternPtr group(cairo_pop_group(cr_));
    cairo_save(cr_);
    cairo_set_source(cr_, group.get());
    cairo_paint(cr_);
    cairo_restore(cr_);
    note(f.drawn);
  } else {
    PatternPtr group(cairo_pop_group(cr_));
    // Balances the extra save that push made for the bounds, so the result is put back under the
    // outer clip alone. It must come after the group is popped.
    if (f.bounds) cairo_restore(cr_);
    matrix_ = f.matrix;
    degenerate_ = f.degenerate;
    clip_empty_ = f.clip_empty;
    // These are put back ahead of the compositing because the test below and the warp need the
    // outer clip, not the layer's.
    clip_bounds_ = f.clip_bounds;
    const double alpha = unit(f.layer.alpha);
    const BlendMode blend = f.layer.blend;
    if (!clip_empty_ && alpha > 0) {
      // A layer without a filter can be painted straight from its group. Filters, warps and
      // additive blending work on pixels and need the group as an image.
      if (!f.layer.filter && f.kind == FrameKind::Layer && blend != BlendMode::Add) {
        cairo_save(cr_);
        cairo_set_source(cr_, group.get());
        cairo_set_operator(cr_, to_operator(blend));
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
        note(f.drawn);
      } else {
        // Cutting to what was drawn keeps the filter and the warp from working over the whole
        // clip. The order matters: the filter sees the unwarped layer, and the warp then moves the
        // filtered result.
        Placed out = crop(placed_group(group.get()), f.drawn);
        if (f.layer.filter && out.image) out = f.layer.filter->apply(out, f.layer_matrix);
        if (f.kind == FrameKind::Warp) out = filters::warp(out, f.warp, clip_bounds_);
        if (out.image) {
          note(Rect{static_cast<double>(out.x), static_cast<double>(out.y),
                    static_cast<double>(out.x + out.image.width()), static_cast<double>(out.y + out.image.height())});
          if (blend == BlendMode::Add) {
            composite_add(cr_, out, alpha);
          } else {
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            cairo_set_source_surface(cr_, out.image.surface(), out.x, out.y);
            cairo_set_operator(cr_, to_operator(blend));
            cairo_paint_with_alpha(cr_, alpha);
            cairo_restore(cr_);
          }
        }
      }
    }
  }
  matrix_ = f.matrix;
  degenerate_ = f.degenerate;
  clip_empty_ = f.clip_empty;
  clip_bounds_ = f.clip_bounds;
  boxes_cull_ = f.boxes_cull;
  // The clip boxes were set at a deeper level than the one now reached and no longer describe the
  // clip. Without a list, culling falls back to the clip bounds, which may let more through but
  // drops nothing that shows.
  if (frames_.size() < boxes_depth_) boxes_.clear();
  // A restore counts as a drawing even for a plain save; code that writes the target's pixels
  // directly inside a save relies on this.
  ++generation_;
}

// Extends the drawn box of the innermost frame that has a group. Plain saves are passed over, and
// outside any group there is nothing to record. A box noted too small would lose pixels when the
// layer is cropped.
void Canvas::note(const Rect& device) {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    if (it->kind != FrameKind::Save) {
      it->drawn = unite(it->drawn, device);
      return;
    }
  }
}

void Canvas::apply_matrix(const Matrix& m) {
  matrix_ = m;
  degenerate_ = !m.usable();
  // A matrix without an inverse would put the Cairo context into an error state that it does not
  // leave. Cairo therefore keeps the last usable matrix while the flag marks the canvas as
  // degenerate.
  if (!degenerate_) gfx::set_matrix(cr_, m);
}

// The new step is multiplied on the right and so acts on points first: after a scale by 2, a
// translation by 5 moves drawing by 10 device pixels.
void Canvas::translate(double dx, double dy) { apply_matrix(matrix_ * Matrix::translate(dx, dy)); }
void Canvas::scale(double sx, double sy) { apply_matrix(matrix_ * Matrix::scale(sx, sy)); }
void Canvas::rotate(double degrees) { apply_matrix(matrix_ * Matrix::rotate_degrees(degrees)); }
void Canvas::concat(const Matrix& m) { apply_matrix(matrix_ * m); }
void Canvas::set_matrix(const Matrix& m) { apply_matrix(m); }

// Reads the clip's extents under the identity matrix, so in device pixels. It can set clip_empty_
// but does not clear it; an empty clip ends when the frame that preceded it is popped.
void Canvas::update_clip_bounds() {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  cairo_restore(cr_);
  clip_bounds_ = {x1, y1, x2, y2};
  if (clip_bounds_.empty()) clip_empty_ = true;
}

Rect Canvas::device_clip_bounds() const { return ready() ? clip_bounds_ : Rect{}; }

// True when no group is open among the frames, so that drawing reaches the target at once and its
// pixels are up to date.
bool Canvas::draws_straight() const {
  return std::all_of(frames_.begin(), frames_.end(), [](const Frame& f) { return f.kind == FrameKind::Save; });
}

Rect target_bounds(const Canvas& canvas) {
  cairo_t* cr = canvas.native();
  if (!cr) return {};
  cairo_save(cr);
  // The reset sits inside a save, so the caller's clip returns afterwards. With no clip, the
  // extents are those of the surface drawn to, which inside a layer is the layer's group.
  cairo_reset_clip(cr);
  cairo_identity_matrix(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  return {x1, y1, x2, y2};
}

namespace {

// The canvas's own ARGB32 surface in memory, when the box (whole device
// pixels) lies inside it; null otherwise.
cairo_surface_t* raster_holding(const Canvas& canvas, const Rect& box) {
  cairo_t* cr = canvas.native();
  cairo_surface_t* target = cr ? cairo_get_target(cr) : nullptr;
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    return nullptr;
  }
  double ox = 0;
  double oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  // The bounds test is written as a negation so that a NaN edge fails it too. A device offset is
  // refused because the box's numbers would then no longer be positions in the surface's memory.
  if (ox != 0 || oy != 0 || !(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height) ||
      box.left != std::floor(box.left) || box.top != std::floor(box.top) || box.right != std::floor(box.right) ||
      box.bottom != std::floor(box.bottom)) {
    return nullptr;
  }
  return target;
}

}  // namespace

// Reads the base surface, so what open layers hold is not in the copy yet. The result is an empty
// image when the target is not a suitable raster or the box leaves it.
Image copy_of_surface(const Canvas& canvas, const Rect& box) {
  cairo_surface_t* target = raster_holding(canvas, box);
  if (!target) return {};
  const int left = static_cast<int>(box.left);
  const int top = static_cast<int>(box.top);
  Image out = Image::create(static_cast<int>(box.right) - left, static_cast<int>(box.bottom) - top);
  if (!out) return out;
  // Drawing that Cairo still holds back must reach memory before the bytes are read.
  cairo_surface_flush(target);
  const unsigned char* from = cairo_image_surface_get_data(target);
  if (!from) return {};
  const int stride = cairo_image_surface_get_stride(target);
  auto* to = reinterpret_cast<unsigned char*>(out.pixels());
  // Copied row by row, as the two surfaces may pad their rows differently.
  for (int y = 0; y < out.height(); ++y) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * out.stride(),
                from + static_cast<std::ptrdiff_t>(y + top) * stride + static_cast<std::ptrdiff_t>(left) * 4,
                static_cast<std::size_t>(out.width()) * 4);
  }
  out.mark_dirty();
  return out;
}

// Lends out the target's own memory for the box, so whatever draws there bypasses this canvas and
// its clip. That is why open groups are refused and the clip must let the whole box through.
std::unique_ptr<Surface> surface_within(Canvas& canvas, const Rect& box) {
  cairo_t* cr = canvas.native();
  cairo_surface_t* target = canvas.draws_straight() && !box.empty() ? raster_holding(canvas, box) : nullptr;
  // The frames show just the groups this canvas opened; one pushed directly on the context is
  // caught by comparing the targets.
  if (!target || cairo_get_group_target(cr) != target) return nullptr;
  // The clip lets every pixel of the box through when one of its boxes
  // holds it (Cairo lists a clip of whole pixels as boxes).
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool held = false;
  for (int i = 0; list->status == CAIRO_STATUS_SUCCESS && !held && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    // One clip rectangle has to hold the whole box. A box from 0 to 20 is refused when the clip is
    // listed as 0 to 10 and 10 to 20, even though together they cover it.
    held = r.x <= box.left && r.y <= box.top && r.x + r.width >= box.right && r.y + r.height >= box.bottom;
  }
  cairo_rectangle_list_destroy(list);
  if (!held) return nullptr;
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) return nullptr;
  const int stride = cairo_image_surface_get_stride(target);
  const int left = static_cast<int>(box.left);
  const int top = static_cast<int>(box.top);
  const int width = static_cast<int>(box.right) - left;
  const int height = static_cast<int>(box.bottom) - top;
  std::unique_ptr<Surface> over =
      Surface::over(data + static_cast<std::ptrdiff_t>(top) * stride + static_cast<std::ptrdiff_t>(left) * 4, width,
                    height, stride);
  if (!over) return nullptr;
  // This reference keeps the pixels alive while the surface over them is in use. The callback
  // gives it back, after telling Cairo that the memory was changed behind its back.
  cairo_surface_reference(target);
  over->when_ended([target, left, top, width, height] {
    cairo_surface_mark_dirty_rectangle(target, left, top, width, height);
    cairo_surface_destroy(target);
  });
  return over;
}

bool clip_on_whole_pixels(const Canvas& canvas) {
  cairo_t* cr = canvas.native();
  if (!cr) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Cairo lists the clip as boxes only when it is a region of whole pixels.
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool whole = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; whole && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
            r.height == std::floor(r.height);
  }
  cairo_rectangle_list_destroy(list);
  return whole;
}

Rect Canvas::clamp_box(double outset) const {
  const auto inverse = matrix_.inverse();
  if (!inverse) return {};
  // The margin is in device pixels: an outset of 9 at a scale of 2 gives 20. Geometry cut to this
  // box gets its new edges far enough out that even their stroke stays out of sight.
  const double margin = 2 + outset * std::max(matrix_.scale_x(), matrix_.scale_y());
  return inverse->map_rect(clip_bounds_.outset(margin, margin));
}

// Tests the box, widened by the outset in user units, against the clip and leaves its device box
// in the last argument. That argument is meaningful when the result is true.
bool Canvas::visible(const Rect& r, double outset, Rect& device) const {
  if (!ready() || !r.finite() || !std::isfinite(outset)) return false;
  device = matrix_.map_rect(r.sorted().outset(outset, outset));
  if (!device.finite()) return false;
  const auto meets = [&device](const Rect& box) {
    // Touching counts as meeting, so a horizontal line, whose box has no height, is not lost.
    return device.left <= box.right && box.left <= device.right && device.top <= box.bottom && box.top <= device.bottom;
  };
  if (!meets(clip_bounds_)) return false;
  // The clip bounds span the gaps between clip boxes. With boxes at 0 to 10 and 90 to 100, a shape
  // at 40 to 50 lies within the bounds but meets neither box and is culled here.
  return !boxes_cull_ || boxes_.empty() || std::any_of(boxes_.begin(), boxes_.end(), meets);
}

bool Canvas::quick_reject(const Rect& r) const {
  Rect device;
  return !visible(r, 0, device) || device.empty();
}

void Canvas::clip_device(const Path& path, ClipOp op, bool anti_alias) {
  // Cairo can intersect a clip but not subtract from it. Later drawing is therefore gathered in a
  // hidden group, from which pop erases the path. The path is transformed now, since the matrix
  // may be different by then.
  if (op == ClipOp::Difference) {
    Frame f;
    f.kind = FrameKind::Outside;
    f.hidden = true;
    f.outside = path;
    f.outside.transform(matrix_);
    f.outside_aa = anti_alias;
    push(std::move(f));
    return;
  }
  const cairo_antialias_t old = cairo_get_antialias(cr_);
  cairo_set_antialias(cr_, anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  path.emit(cr_);
  cairo_clip(cr_);
  // The antialias mode set for the clip's edge must not carry over to later drawing.
  cairo_set_antialias(cr_, old);
  update_clip_bounds();
}

void Canvas::clip_rect(const Rect& r, ClipOp op, bool anti_alias) {
  if (!ready()) {
    // Intersecting with nothing leaves nothing to draw on, while subtracting nothing changes
    // nothing. The same split is made for boxes and paths that are empty or not finite.
    if (op == ClipOp::Intersect) clip_empty_ = true;
    return;
  }
  if (!r.finite()) {
    if (op == ClipOp::Intersect) clip_empty_ = true;
    return;
  }
  Rect box = r.sorted();
  // A box beyond Cairo's range is cut to just outside the present clip, which leaves the visible
  // result the same.
  if (huge(matrix_.map_rect(box))) box = intersect(box, clamp_box(0));
  if (box.empty()) {
    if (op == ClipOp::Intersect) clip_empty_ = true;
    return;
  }
  Path p;
  p.add_rect(box);
  clip_device(p, op, anti_alias);
}

void Canvas::clip_boxes(std::span<const Rect> device_boxes) {
  if (!ready()) return;
  std::vector<Rect> kept;
  for (const Rect& given : device_boxes) {
    if (!given.finite()) continue;
    // Cut to the clip, which keeps them inside what Cairo holds.
    const Rect box = intersect(given.sorted(), clip_bounds_);
    if (boxes_.empty()) {
      if (!box.empty()) kept.push_back(box);
      continue;
    }
    // The new boxes are cut with those already in force, so the list stays as narrow as the clip.
    // Earlier boxes 0 to 10 and 20 to 30 with a new one from 5 to 25 leave 5 to 10 and 20 to 25.
    for (const Rect& before : boxes_) {
      const Rect common = intersect(box, before);
      if (!common.empty()) kept.push_back(common);
    }
  }
  if (kept.empty()) {
    clip_empty_ = true;
    return;
  }
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  for (const Rect& box : kept) cairo_rectangle(cr_, box.left, box.top, box.width(), box.height());
  const cairo_antialias_t old = cairo_get_antialias(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // The winding rule makes overlapping boxes join; under the even-odd rule their overlap would
  // become a hole.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
  cairo_set_antialias(cr_, old);
  if (!degenerate_) gfx::set_matrix(cr_, matrix_);
  update_clip_bounds();
  boxes_ = std::move(kept);
  // The depth tells pop when the list has gone out of force.
  boxes_depth_ = frames_.size();
}

void Canvas::clip_rrect(const RRect& rr, ClipOp op, bool anti_alias) {
  Path p;
  p.add_rrect(rr);
  clip_path(p, op, anti_alias);
}

void Canvas::clip_path(const Path& path, ClipOp op, bool anti_alias) {
  if (!ready() || !path.finite()) {
    if (op == ClipOp::Intersect) clip_empty_ = true;
    return;
  }
  const Rect device = matrix_.map_rect(path.bounds());
  if (!device.finite()) {
    if (op == ClipOp::Intersect) clip_empty_ = true;
    return;
  }
  if (huge(device)) return;  // beyond what Cairo can hold: left unclipped
  clip_device(path, op, anti_alias);
}

template <class Draw>
void Canvas::draw_core(BlendMode blend, Draw&& draw) {
  if (blend == BlendMode::Add) {
    // Additive blending is computed pixel by pixel in composite_add, so the shape is first drawn
    // into a group with plain OVER. Popping that group brings back the context's former state, as
    // the restore does in the other branch.
    largest_layer_ = std::max(largest_layer_, push_group(cr_));
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    draw(cr_);
    PatternPtr group(cairo_pop_group(cr_));
    composite_add(cr_, placed_group(group.get()));
  } else {
    cairo_save(cr_);
    cairo_set_operator(cr_, to_operator(blend));
    draw(cr_);
    cairo_restore(cr_);
  }
  ++generation_;
}

void Canvas::composite_add(cairo_t* cr, const Placed& source, double alpha) {
  if (!source.image) return;
  const auto k = static_cast<float>(unit(alpha));
  // Inside a layer this is the layer's group, so the sum lands where ordinary drawing would.
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, source.image.surface(), source.x, source.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint_with_alpha(cr, k);
    cairo_restore(cr);
    return;
  }
  double ox = 0;
  double oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int tw = cairo_image_surface_get_width(target);
  const int th = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  // Turns the source's device position into one in the target's memory. A group that starts at
  // device x 30 has the offset -30, so a source at 50 goes to column 20.
  const int dx = source.x + static_cast<int>(std::lround(ox));
  const int dy = source.y + static_cast<int>(std::lround(oy));
  const Image& src = source.image;
  const auto* sdata = reinterpret_cast<const unsigned char*>(src.pixels());
  // Both loops start and stop where source and target overlap, since the source may hang over any
  // side and the writes go straight to memory.
  for (int y = std::max(0, -dy); y < src.height() && y + dy < th; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(sdata + static_cast<std::ptrdiff_t>(y) * src.stride());
    auto* d = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y + dy) * stride);
    for (int x = std::max(0, -dx); x < src.width() && x + dx < tw; ++x) {
      const std::uint32_t sp = s[x];
      if (sp == 0) continue;
      const std::uint32_t dp = d[x + dx];
      const float sa = static_cast<float>(sp >> 24) / 255.0f * k;
      const float da = static_cast<float>(dp >> 24) / 255.0f;
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float sc = static_cast<float>((sp >> shift) & 0xff) / 255.0f * k;
        const float dc = static_cast<float>((dp >> shift) & 0xff) / 255.0f;
        // For the alpha channel this comes to da + sa - da * sa, so two halves give 0.75. For
        // colours it adds and holds the sum to what the alphas allow: opaque 0.6 and 0.7 make 1.3,
        // less the excess 0.3, which is 1.
        const float v = std::min(dc + sc - std::max(dc * sa + sc * da - sa * da, 0.0f), 1.0f);
        out |= static_cast<std::uint32_t>(std::lround(std::max(v, 0.0f) * 255.0f)) << shift;
      }
      // Keep premultiplied order valid: no channel above alpha.
      const std::uint32_t a = out >> 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (out >> shift) & 0xff;
        if (c > a) out = (out & ~(0xffu << shift)) | (a << shift);
      }
      d[x + dx] = out;
    }
  }
  // Cairo may hold its own idea of these pixels and has to be told that they were written
  // directly.
  cairo_surface_mark_dirty(target);
}

// The common route for rectangles, lines and paths. The bounds are in user space and leave out the
// stroke, whose reach is added here, and the callback lays down the path once the source is set.
// Shapes still beyond Cairo's range at this point are dropped, so callers cut what they can first.
void Canvas::shape(const Paint& paint, const Rect& user_bounds, const std::function<void(cairo_t*)>& geometry) {
  const bool stroke = paint.style == Paint::Style::Stroke;
  if (stroke && !(std::isfinite(paint.stroke.width) && paint.stroke.width >= 0)) return;
  Rect device;
  if (!visible(user_bounds, stroke_outset(paint), device) || huge(device)) return;
  // The extra pixel covers antialiased edges, which the crop of an enclosing layer would otherwise
  // shave off.
  note(device.outset(1, 1));
  draw_core(paint.blend, [&](cairo_t* cr) {
    with_source(cr, paint, [&](cairo_t* c) {
      cairo_set_antialias(c, paint.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      geometry(c);
      if (stroke) {
        apply_stroke(c, paint);
      } else {
        cairo_fill(c);
      }
    });
  });
}

void Canvas::clear(Rgba color) {
  if (!ready()) return;
  cairo_save(cr_);
  // The fill reaches the whole clip, so an enclosing layer must not be cropped to what was drawn
  // before.
  note(kEverywhere);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, unit(color.r), unit(color.g), unit(color.b), unit(color.a));
  cairo_paint(cr_);
  cairo_restore(cr_);
  ++generation_;
}

void Canvas::draw_paint(const Paint& paint) {
  if (!ready()) return;
  note(kEverywhere);
  draw_core(paint.blend, [&](cairo_t* cr) { with_source(cr, paint, [](cairo_t* c) { cairo_paint(c); }); });
}

void Canvas::draw_rect(const Rect& r, const Paint& paint) {
  if (!ready() || !r.finite()) return;
  Rect box = r.sorted();
  const double outset = stroke_outset(paint);
  if (huge(matrix_.map_rect(box.outset(outset, outset)))) {
    const Rect limit = clamp_box(outset);
    // Only the part near the clip matters; a stroke keeps its far edges.
    box = paint.style == Paint::Style::Stroke ? Rect{std::max(box.left, limit.left), std::max(box.top, limit.top),
                                                     std::min(box.right, limit.right),
                                                     std::min(box.bottom, limit.bottom)}
                                              : intersect(box, limit);
    // Crossed edges mean that the box lies wholly out of reach. A box of zero width is let
    // through, as its outline can still show.
    if (box.right < box.left || box.bottom < box.top) return;
  }
  shape(paint, box, [box](cairo_t* cr) { cairo_rectangle(cr, box.left, box.top, box.width(), box.height()); });
}

void Canvas::draw_rrect(const RRect& rr, const Paint& paint) {
  // A box without rounding goes through draw_rect, which can cut an oversized one to the clip,
  // whereas an oversized path is dropped in shape.
  if (rr.is_rect()) {
    draw_rect(rr.rect(), paint);
    return;
  }
  Path p;
  p.add_rrect(rr);
  draw_path(p, paint);
}

void Canvas::draw_oval(const Rect& oval, const Paint& paint) {
  Path p;
  p.add_oval(oval.sorted());
  draw_path(p, paint);
}

void Canvas::draw_line(Point a, Point b, const Paint& paint) {
  if (!ready()) return;
  const Rect box = Rect{a.x, a.y, b.x, b.y}.sorted();
  const double outset = stroke_outset(paint);
  if (box.finite() && huge(matrix_.map_rect(box.outset(outset, outset)))) {
    // Cutting the segment keeps its direction, where clamping the end points one by one would tilt
    // it.
    if (!clip_segment(a, b, clamp_box(outset))) return;
  }
  Paint stroked = paint;
  // A line has no inside to fill, so it is stroked whatever style the paint asks for.
  stroked.style = Paint::Style::Stroke;
  shape(stroked, Rect{a.x, a.y, b.x, b.y}, [a, b](cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  });
}

void Canvas::draw_path(const Path& path, const Paint& paint) {
  if (!ready() || path.empty() || !path.finite()) return;
  shape(paint, path.bounds(), [&path](cairo_t* cr) { path.emit(cr); });
}

void Canvas::draw_image_rect(const Image& image, const Rect& src, const Rect& dst, Sampling sampling,
                             const Paint& paint, bool strict) {
  if (!image || !ready() || !src.finite() || !dst.finite() || src.empty() || dst.empty()) return;
  // Keep to the image, moving the destination edges in step.
  const Rect whole{0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())};
  const Rect s = intersect(src, whole);
  if (s.empty()) return;
  const double kx = dst.width() / src.width();
  const double ky = dst.height() / src.height();
  // The destination shrinks by the same share as the source. For an image 100 wide, a source from
  // 50 to 150 drawn to 0 to 200 has kx 2; the source is cut to 50 to 100 and the destination to 0
  // to 100.
  Rect d{dst.left + (s.left - src.left) * kx, dst.top + (s.top - src.top) * ky, dst.right - (src.right - s.right) * kx,
         dst.bottom - (src.bottom - s.bottom) * ky};
  // Canvas units to image pixels.
  const Matrix to_image{s.width() / d.width(), 0, 0, s.height() / d.height(), 0, 0};
  Matrix m = Matrix::translate(s.left, s.top) * to_image * Matrix::translate(-d.left, -d.top);
  if (!m.usable()) return;
  Rect device;
  if (!visible(d, 1, device)) return;
  if (huge(device)) {
    // The matrix was worked out from the uncut destination above, so cutting it now shows less of
    // the image without shifting or stretching it.
    d = intersect(d, clamp_box(1));
    if (d.empty()) return;
    device = matrix_.map_rect(d);
  }
  note(device.outset(1, 1));
  SurfacePtr sub;
  cairo_surface_t* source = image.surface();
  const bool integral = s.left == std::floor(s.left) && s.top == std::floor(s.top) && s.right == std::floor(s.right) &&
                        s.bottom == std::floor(s.bottom);
  // Bilinear sampling at the edge of the source box would blend in the pixels beside it. A surface
  // made of the box alone has no such neighbours, and the padding below repeats its own edge
  // instead. Cairo cuts such a surface cleanly on whole pixels, hence the test.
  if (strict && integral && !(s.left == 0 && s.top == 0 && s.right == whole.right && s.bottom == whole.bottom)) {
    sub.reset(cairo_surface_create_for_rectangle(source, s.left, s.top, s.width(), s.height()));
    source = sub.get();
    // The new surface counts from the source box's corner, so the mapping moves by the same
    // amount.
    m = Matrix::translate(-s.left, -s.top) * m;
  }
  PatternPtr pattern(cairo_pattern_create_for_surface(source));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), sampling == Sampling::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  const cairo_matrix_t cm = to_cairo(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  cairo_pattern_set_matrix(pattern.get(), &cm);
  if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return;
  const double alpha = unit(paint.color.a);
  // Through an opacity inside a clip on whole pixels, the box's whole
  // device pixels are drawn through such a clip (one cutting through pixels
  // makes the paint go through a mask of its cover, four times as slow),
  // then the strips its edges cut through: each pixel covered as by one
  // draw. None: one draw through the box.
  std::vector<Rect> parts;
  if (alpha < 1 && paint.anti_alias && matrix_.xy == 0 && matrix_.yx == 0 && clip_on_whole_pixels(*this)) {
    const Rect on_device = matrix_.map_rect(d).sorted();
    // A box from 10.3 to 20.6 has the whole pixels 11 to 20 inside and touches 10 to 21. The
    // strips between are cut back to the box, to 10.3 to 11 and 20 to 20.6, so their pixels keep
    // their partial cover.
    const Rect inner{std::ceil(on_device.left), std::ceil(on_device.top), std::floor(on_device.right),
                     std::floor(on_device.bottom)};
    if (!inner.empty()) {
      parts.push_back(inner);
      const Rect outer{std::floor(on_device.left), std::floor(on_device.top), std::ceil(on_device.right),
                       std::ceil(on_device.bottom)};
      for (const Rect& strip : outside_of(outer, inner)) parts.push_back(intersect(strip, on_device));
    }
  }
  draw_core(paint.blend, [&](cairo_t* cr) {
    // The source is set while the canvas matrix is in force, and Cairo ties it to that space, so
    // the identity matrix set later for the device boxes does not move the image.
    cairo_set_source(cr, pattern.get());
    cairo_set_antialias(cr, paint.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    if (parts.empty()) {
      cairo_rectangle(cr, d.left, d.top, d.width(), d.height());
      if (alpha >= 1) {
        cairo_fill(cr);
      } else {
        // A fill has no alpha of its own to apply, so the box becomes a clip and the image is
        // painted through it.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
      return;
    }
    cairo_identity_matrix(cr);
    for (const Rect& box : parts) {
      // Clips can only shrink, so each box needs its own save; without the restore the second box
      // would be cut with the first and nothing of it would be drawn.
      cairo_save(cr);
      cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
    }
  });
}

void Canvas::draw_image(const Image& image, double x, double y, Sampling sampling, const Paint& paint) {
  const Rect whole{0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())};
  draw_image_rect(image, whole, Rect::xywh(x, y, whole.right, whole.bottom), sampling, paint, false);
}

void Canvas::draw_coverage(const Coverage& coverage, int x, int y, Rgba color) {
  Paint paint;
  paint.color = color;
  draw_through(coverage, x, y, paint);
}

// Besides testing, this notes the mask's box for the enclosing layer, so it is meant to be called
// right before drawing. Positions are device pixels, and a mask that merely touches the clip's
// edge is turned away.
bool Canvas::coverage_shows(const Coverage& coverage, int x, int y) {
  if (!coverage || !ready()) return false;
  const Rect device = Rect::xywh(x, y, coverage.width(), coverage.height());
  const Rect clip = device_clip_bounds();
  if (device.right <= clip.left || device.left >= clip.right || device.bottom <= clip.top || device.top >= clip.bottom) {
    return false;
  }
  note(device);
  return true;
}

void Canvas::draw_through(const Coverage& coverage, int x, int y, const Paint& paint) {
  if (!coverage_shows(coverage, x, y)) return;
  draw_core(paint.blend, [&](cairo_t* cr) {
    with_source(cr, paint, [&](cairo_t* c) {
      // The source keeps the user space it was set in.
      cairo_identity_matrix(c);
      cairo_mask_surface(c, coverage.surface(), x, y);
    });
  });
}

void Canvas::draw_rows_through(const Coverage& coverage, int x, int y, std::span<const RowsColour> runs) {
  if (!coverage_shows(coverage, x, y)) return;
  const std::vector<Coverage::Span>& spans = coverage.row_spans();
  const int rows = static_cast<int>(spans.size());
  draw_core(BlendMode::SrcOver, [&](cairo_t* cr) {
    cairo_identity_matrix(cr);
    for (const RowsColour& run : runs) {
      // A clear colour over anything leaves it.
      const std::uint32_t a = run.pixel >> 24;
      if (a == 0) continue;
      // Run rows count from the top of the coverage and may reach past it at either end, so they
      // are held to the rows that exist.
      const int top = std::max(run.top, 0);
      const int bottom = std::min(run.bottom, rows);
      // Starting with the edges crossed makes the first covered row set both; if all rows of the
      // run are empty they stay crossed and the run is skipped.
      int left = coverage.width();
      int right = 0;
      for (int row = top; row < bottom; ++row) {
        const Coverage::Span& span = spans[static_cast<std::size_t>(row)];
        if (span.left == span.right) continue;
        left = std::min(left, span.left);
        right = std::max(right, span.right);
      }
      if (left >= right) continue;
      cairo_save(cr);
      // The clip keeps each run's colour to its own rows and to the columns they cover, so the
      // mask is not worked through at its full width.
      cairo_rectangle(cr, x + left, y + top, right - left, bottom - top);
      cairo_clip(cr);
      // Cairo premultiplies the colour into the same bytes again.
      const auto channel = [&](int shift) { return static_cast<double>((run.pixel >> shift) & 0xFF) / a; };
      // For the pixel 0x80402010 the alpha is 128 and red is 64 / 128 = 0.5; multiplied by 128 /
      // 255 again, red comes back as 64.
      cairo_set_source_rgba(cr, channel(16), channel(8), channel(0), a / 255.0);
      cairo_mask_surface(cr, coverage.surface(), x, y);
      cairo_restore(cr);
    }
  });
}

void Canvas::draw_glyphs(const Paint& paint, const Rect& bounds, const std::function<void(cairo_t*)>& draw) {
  if (!ready()) return;
  Rect device;
  // Bounds that are not finite mean the extent is unknown: nothing is culled then, and the whole
  // layer is noted as drawn.
  if (bounds.finite() && (!visible(bounds, 0, device) || huge(device))) return;
  note(bounds.finite() ? device.outset(1, 1) : kEverywhere);
  draw_core(paint.blend, [&](cairo_t* cr) {
    with_source(cr, paint, [&](cairo_t* c) {
      cairo_set_antialias(c, paint.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      draw(c);
    });
  });
}

}  // namespace dori_canvas::gfx
