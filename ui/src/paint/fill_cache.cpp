#include "dori/ui/paint/fill_cache.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "paint/kept_pictures.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Rect;
using dori_canvas::gfx::RRect;

constexpr std::uint64_t kUnusedFrames = 240;

bool gradient(const css::Paint& paint) {
  return std::holds_alternative<std::shared_ptr<const css::LinearGradient>>(paint) ||
         std::holds_alternative<std::shared_ptr<const css::RadialGradient>>(paint);
}

// A radial gradient costs a square root and more a pixel, many times a
// copy of its picture; a linear one about what the copy costs.
bool costly(const css::Paint& paint) {
  return std::holds_alternative<std::shared_ptr<const css::RadialGradient>>(paint);
}

bool same_box(const RRect& a, const RRect& b) {
  const Rect& r = a.rect();
  const Rect& s = b.rect();
  return r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom &&
         std::equal(a.radii().begin(), a.radii().end(), b.radii().begin(),
                    [](const auto& p, const auto& q) { return p.x == q.x && p.y == q.y; });
}

// Scales and places within the pixel that tell apart no pixel drawn: the
// matrix at rest worked out through a grow's inverse differs from the one
// painted at rest in the last bits only.
bool same_place(double a, double b) { return std::abs(a - b) <= 1e-9; }

bool axis_aligned(const Matrix& m) { return m.xy == 0 && m.yx == 0 && m.finite() && m.xx > 0 && m.yy > 0; }

// The matrix the canvas's matrix `now` has at rest while a node above grows
// to its size (an entrance's scale on its way to 1); none when nothing
// grows above or the grow leaves the scale as it is.
std::optional<Matrix> at_rest(const Matrix& now) {
  const std::optional<GrowingNode>& growing = GlyphsAtRest::held();
  if (!growing) return std::nullopt;
  const std::optional<Matrix> back = growing->grown.inverse();
  if (!back) return std::nullopt;
  const Matrix rest = growing->rest * (*back * now);
  if (!axis_aligned(rest) || (rest.xx == now.xx && rest.yy == now.yy)) return std::nullopt;
  return rest;
}

// A device box under the matrix `from` where it lies under `to`.
Rect on_device(const Matrix& to, const Matrix& from, const Rect& box) {
  const double sx = to.xx / from.xx;
  const double sy = to.yy / from.yy;
  return Rect::xywh(to.x0 + sx * (box.left - from.x0), to.y0 + sy * (box.top - from.y0), sx * box.width(),
                    sy * box.height());
}

}  // namespace

std::size_t FillCache::Entry::bytes() const {
  return image ? static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(image.height()) : 0;
}

bool FillCache::draw(dori_canvas::gfx::Canvas& canvas, const css::Paint& paint, const RRect& box,
                     std::uint64_t frame) {
  if (!gradient(paint)) return false;
  const Matrix now = canvas.total_matrix();
  if (!axis_aligned(now)) return false;
  // While a node above grows to its size, the picture is the one its paint
  // at rest makes, drawn resampled at the size the grow gives now.
  const std::optional<Matrix> rest = at_rest(now);
  const Matrix m = rest ? *rest : now;
  const Rect& r = box.rect();
  if (!r.finite() || r.empty() || m.xx * r.width() * m.yy * r.height() < kMinPixels) return false;

  const double whole_x = std::floor(m.x0);
  const double whole_y = std::floor(m.y0);
  Entry key{paint, box, m.xx, m.yy, m.x0 - whole_x, m.y0 - whole_y, {}, 0, 0, frame};
  // The same paint over the same box at the same scale, wherever in its pixel.
  const auto same_look = [&](const Entry& e) {
    return same_place(e.scale_x, key.scale_x) && same_place(e.scale_y, key.scale_y) && same_box(e.box, key.box) &&
           css::same_paint(e.paint, key.paint);
  };
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return same_place(e.fraction_x, key.fraction_x) && same_place(e.fraction_y, key.fraction_y) && same_look(e);
  });
  if (found == entries_.end()) {
    const bool moved = std::any_of(entries_.begin(), entries_.end(), same_look);
    note_key(entries_, bytes_, kMaxKeys, std::move(key));
    // Noted, and drawn directly this time; a radial gradient whose look was
    // not seen elsewhere in the pixel (moving) makes its picture at once.
    if (moved || !costly(paint)) return false;
    found = std::prev(entries_.end());
  }
  found->last_used = frame;

  if (!found->image) {
    // The picture with a pixel of slack around the box for its edges.
    const int left = static_cast<int>(std::floor(found->fraction_x + m.xx * r.left)) - 1;
    const int top = static_cast<int>(std::floor(found->fraction_y + m.yy * r.top)) - 1;
    const int right = static_cast<int>(std::ceil(found->fraction_x + m.xx * r.right)) + 1;
    const int bottom = static_cast<int>(std::ceil(found->fraction_y + m.yy * r.bottom)) + 1;
    const auto picture_bytes = std::size_t{4} * static_cast<std::size_t>(right - left) *
                               static_cast<std::size_t>(bottom - top);
    if (picture_bytes > budget_) return false;
    // Made only where the clip shows at least half of it: a repaint of a
    // small part of the box draws that part alone.
    const Rect device = on_device(now, m, Rect::xywh(whole_x + left, whole_y + top, right - left, bottom - top));
    const Rect clip = canvas.device_clip_bounds();
    const double shown_w = std::min(device.right, clip.right) - std::max(device.left, clip.left);
    const double shown_h = std::min(device.bottom, clip.bottom) - std::max(device.top, clip.top);
    if (!(shown_w > 0) || !(shown_h > 0) || 2 * shown_w * shown_h < device.width() * device.height()) return false;
    std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(right - left, bottom - top);
    if (!surface) return false;
    surface->canvas().set_matrix(
        Matrix{m.xx, 0, 0, m.yy, found->fraction_x - left, found->fraction_y - top});
    surface->canvas().draw_rrect(box, make_paint(paint, r));
    found->image = dori_canvas::gfx::Surface::into_image(std::move(surface));
    found->offset_x = left;
    found->offset_y = top;
    bytes_ += found->bytes();
    ++made_;
    fit(&*found);
  }

  dori_canvas::gfx::Paint copy;
  copy.anti_alias = false;
  canvas.save();
  canvas.reset_matrix();
  const Rect at = Rect::xywh(whole_x + found->offset_x, whole_y + found->offset_y, found->image.width(),
                             found->image.height());
  if (rest) {
    const Rect whole{0, 0, at.width(), at.height()};
    canvas.draw_image_rect(found->image, whole, on_device(now, m, at), dori_canvas::gfx::Sampling::Linear, copy,
                           false);
  } else {
    canvas.draw_image(found->image, at.left, at.top, dori_canvas::gfx::Sampling::Nearest, copy);
  }
  canvas.restore();
  return true;
}

void FillCache::sweep(std::uint64_t frame) {
  sweep_pictures(entries_, bytes_, frame, kUnusedFrames);
  strokes_.sweep(frame);
}

void FillCache::clear() {
  entries_.clear();
  bytes_ = 0;
  strokes_.clear();
}

void FillCache::set_budget(std::size_t bytes) {
  budget_ = bytes;
  fit(nullptr);
}

void FillCache::fit(const Entry* keep) {
  // The keys stay noted: drawn again, their pictures are made again.
  fit_pictures(entries_, bytes_, budget_, keep);
}

}  // namespace dori_ui::paint
