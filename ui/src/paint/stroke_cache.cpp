#include "dori/ui/paint/stroke_cache.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dori/canvas/gfx/target.hpp"
#include "paint/kept_pictures.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Path;
using dori_canvas::gfx::Rect;
using dori_canvas::gfx::StrokeStyle;

bool same_path(const Path& a, const Path& b) {
  return a.verbs() == b.verbs() &&
         std::equal(a.points().begin(), a.points().end(), b.points().begin(), b.points().end(),
                    [](const auto& p, const auto& q) { return p.x == q.x && p.y == q.y; });
}

bool same_stroke(const StrokeStyle& a, const StrokeStyle& b) {
  return a.width == b.width && a.cap == b.cap && a.join == b.join && a.miter_limit == b.miter_limit;
}

// What the kept coverage can stand for: a plain translucent colour over
// the canvas, stroked with a width of its own (a hairline of width 0
// follows the device pixels, whatever the scale).
bool takes(const Paint& paint) {
  return !paint.shader && !paint.dash && paint.blend == dori_canvas::gfx::BlendMode::SrcOver && paint.anti_alias &&
         paint.style == Paint::Style::Stroke && std::isfinite(paint.stroke.width) && paint.stroke.width > 0 &&
         paint.color.a > 0 && paint.color.a < 1;
}

}  // namespace

bool StrokeCache::draw(dori_canvas::gfx::Canvas& canvas, const Path& path, const Paint& paint, std::uint64_t frame) {
  if (!takes(paint) || path.empty() || !path.finite()) return false;
  const Matrix& m = canvas.total_matrix();
  if (m.xy != 0 || m.yx != 0 || !m.finite() || !(m.xx > 0) || !(m.yy > 0)) return false;
  const Rect device_clip = canvas.device_clip_bounds();
  if (device_clip.empty()) return false;

  const double whole_x = std::floor(m.x0);
  const double whole_y = std::floor(m.y0);
  const double fraction_x = m.x0 - whole_x;
  const double fraction_y = m.y0 - whole_y;
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.scale_x == m.xx && e.scale_y == m.yy && e.fraction_x == fraction_x && e.fraction_y == fraction_y &&
           same_stroke(e.stroke, paint.stroke) && same_path(e.path, path);
  });
  if (found == entries_.end()) {
    note_key(entries_, bytes_, kMaxKeys, Entry{path, paint.stroke, m.xx, m.yy, fraction_x, fraction_y, {}, 0, 0, frame});
    return false;
  }
  found->last_used = frame;

  // The coverage with a pixel of slack around the stroke's box. Cairo
  // strokes a path the clip cuts by the clip's box, which moves the edges'
  // coverage by a level or two: a border the clip does not hold whole, or
  // a clip that is not a region of whole pixels, is stroked in place.
  const Rect b = path.stroke_bounds(paint.stroke);
  if (!b.finite()) return false;
  const auto [left, top, right, bottom] = slack_box(b, m.xx, m.yy, fraction_x, fraction_y);
  const Rect device{whole_x + left, whole_y + top, whole_x + right, whole_y + bottom};
  if (device.left < device_clip.left || device.top < device_clip.top || device.right > device_clip.right ||
      device.bottom > device_clip.bottom) {
    return false;
  }
  if (!dori_canvas::gfx::clip_on_whole_pixels(canvas)) return false;

  if (!found->image) {
    const auto coverage_bytes =
        static_cast<std::size_t>(right - left + 3) * static_cast<std::size_t>(bottom - top);
    if (coverage_bytes > budget_) return false;
    found->image = dori_canvas::gfx::Coverage::of_stroke(
        path, paint.stroke, Matrix{m.xx, 0, 0, m.yy, fraction_x - left, fraction_y - top}, right - left,
        bottom - top);
    if (!found->image) return false;
    found->offset_x = left;
    found->offset_y = top;
    bytes_ += found->bytes();
    ++made_;
    fit_pictures(entries_, bytes_, budget_, &*found);
  }
  canvas.draw_coverage(found->image, static_cast<int>(whole_x) + found->offset_x,
                       static_cast<int>(whole_y) + found->offset_y, paint.color);
  return true;
}

void StrokeCache::sweep(std::uint64_t frame) { sweep_pictures(entries_, bytes_, frame, kUnusedFrames); }

void StrokeCache::drop_unused_since(std::uint64_t frame) { sweep_pictures(entries_, bytes_, frame, 1); }

void StrokeCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

void StrokeCache::set_budget(std::size_t bytes) {
  budget_ = bytes;
  fit_pictures(entries_, bytes_, budget_, static_cast<const Entry*>(nullptr));
}

}  // namespace dori_ui::paint
