#include "dori/ui/paint/fill_cache.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/gfx/target.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "paint/kept_pictures.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Rect;
using dori_canvas::gfx::RRect;

bool gradient(const css::Paint& paint) {
  return std::holds_alternative<std::shared_ptr<const css::LinearGradient>>(paint) ||
         std::holds_alternative<std::shared_ptr<const css::RadialGradient>>(paint);
}

// A radial gradient costs a square root and more a pixel, many times a
// copy of its picture; a linear one about what the copy costs.
bool costly(const css::Paint& paint) {
  return std::holds_alternative<std::shared_ptr<const css::RadialGradient>>(paint);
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

// The picture of the box `r` at the scale (sx, sy), its origin at
// `fraction` within the device pixel, drawn by `draw` with a pixel of slack
// around the box for its edges; `left` and `top` its origin from that
// device pixel. Any thread.
template <class Draw>
dori_canvas::gfx::Image draw_picture(const SlackBox& b, double sx, double sy, double fraction_x, double fraction_y,
                                     Draw&& draw) {
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(b.right - b.left, b.bottom - b.top);
  if (!surface) return {};
  surface->canvas().set_matrix(Matrix{sx, 0, 0, sy, fraction_x - b.left, fraction_y - b.top});
  draw(surface->canvas());
  return dori_canvas::gfx::Surface::into_image(std::move(surface));
}

std::size_t slack_bytes(const SlackBox& b) {
  return std::size_t{4} * static_cast<std::size_t>(b.right - b.left) * static_cast<std::size_t>(b.bottom - b.top);
}

// The picture of the box `r` under the matrix `m` (the one of the canvas
// `now` at rest), as `draw_picture` makes it. Empty when it would not fit
// `budget`, and made only where the clip shows at least half of it: a
// repaint of a small part of the box draws that part alone.
template <class Draw>
dori_canvas::gfx::Image make_picture(const dori_canvas::gfx::Canvas& canvas, const Matrix& now, const Matrix& m,
                                     const Rect& r, double fraction_x, double fraction_y, std::size_t budget,
                                     int& left, int& top, Draw&& draw) {
  const SlackBox b = slack_box(r, m.xx, m.yy, fraction_x, fraction_y);
  left = b.left;
  top = b.top;
  if (slack_bytes(b) > budget) return {};
  const Rect device = on_device(now, m, Rect::xywh(std::floor(m.x0) + b.left, std::floor(m.y0) + b.top,
                                                   b.right - b.left, b.bottom - b.top));
  const Rect clip = canvas.device_clip_bounds();
  const double shown_w = std::min(device.right, clip.right) - std::max(device.left, clip.left);
  const double shown_h = std::min(device.bottom, clip.bottom) - std::max(device.top, clip.top);
  if (!(shown_w > 0) || !(shown_h > 0) || 2 * shown_w * shown_h < device.width() * device.height()) return {};
  return draw_picture(b, m.xx, m.yy, fraction_x, fraction_y, std::forward<Draw>(draw));
}

// The gradient fill's own drawing into its picture.
auto fill_drawing(const css::Paint& paint, const RRect& box) {
  return [&paint, &box](dori_canvas::gfx::Canvas& on) { on.draw_rrect(box, make_paint(paint, box.rect())); };
}

// A kept picture put on the canvas pixel for pixel at the device place
// (x, y), at `alpha`.
void put_picture(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& picture, double x, double y,
                 double alpha = 1) {
  dori_canvas::gfx::Paint copy;
  copy.anti_alias = false;
  copy.color.a = static_cast<float>(alpha);
  canvas.save();
  canvas.reset_matrix();
  canvas.draw_image(picture, x, y, dori_canvas::gfx::Sampling::Nearest, copy);
  canvas.restore();
}

}  // namespace

void frost_through(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass, const Rect& from,
                   const RRect& box) {
  canvas.save();
  canvas.clip_rrect(box, dori_canvas::gfx::ClipOp::Intersect, true);
  canvas.draw_image_rect(glass, from, box.rect(), dori_canvas::gfx::Sampling::Linear, dori_canvas::gfx::Paint{},
                         false);
  canvas.restore();
}

void frost_without_outline(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass, const Rect& from,
                           const Rect& box) {
  const Matrix m = canvas.total_matrix();
  const double gx = 1 / std::abs(m.xx), gy = 1 / std::abs(m.yy);
  const double kx = from.width() / box.width(), ky = from.height() / box.height();
  canvas.draw_image_rect(glass, from.outset(gx * kx, gy * ky), box.outset(gx, gy), dori_canvas::gfx::Sampling::Linear,
                         dori_canvas::gfx::Paint{}, false);
}

std::size_t FillCache::Entry::bytes() const { return picture_bytes(image); }

bool FillCache::draw(dori_canvas::gfx::Canvas& canvas, const css::Paint& paint, const RRect& box,
                     std::uint64_t frame) {
  frame_ = frame;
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
    return same_place(e.scale_x, key.scale_x) && same_place(e.scale_y, key.scale_y) && e.box == key.box &&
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
    int left = 0, top = 0;
    found->image = make_picture(canvas, now, m, r, found->fraction_x, found->fraction_y, budget_, left, top,
                                fill_drawing(paint, box));
    if (!found->image) return false;
    found->offset_x = left;
    found->offset_y = top;
    bytes_ += found->bytes();
    ++made_;
    fit(&*found);
  }

  const Rect at = Rect::xywh(whole_x + found->offset_x, whole_y + found->offset_y, found->image.width(),
                             found->image.height());
  if (rest) {
    dori_canvas::gfx::Paint copy;
    copy.anti_alias = false;
    canvas.save();
    canvas.reset_matrix();
    const Rect whole{0, 0, at.width(), at.height()};
    canvas.draw_image_rect(found->image, whole, on_device(now, m, at), dori_canvas::gfx::Sampling::Linear, copy,
                           false);
    canvas.restore();
  } else {
    put_picture(canvas, found->image, at.left, at.top);
  }
  return true;
}

std::size_t FillCache::FrostEntry::bytes() const { return picture_bytes(image); }

bool FillCache::draw_frost(dori_canvas::gfx::Canvas& canvas, const dori_canvas::gfx::Image& glass,
                           std::uint64_t glass_id, const Rect& from, const RRect& box, std::uint64_t frame,
                           bool outlined, std::optional<std::uint64_t> kept, double alpha) {
  const Matrix m = canvas.total_matrix();
  if (!glass || !axis_aligned(m)) return false;
  const Rect& r = box.rect();
  if (!r.finite() || r.empty() || !from.finite() || m.xx * r.width() * m.yy * r.height() < kMinPixels) return false;
  // Another glass picture: none of the kept frost of the others shows any
  // more, but of the one a switch fades out.
  std::erase_if(frosts_, [&](const FrostEntry& e) {
    const bool gone = e.glass_id != glass_id && e.glass_id != kept;
    if (gone) bytes_ -= e.bytes();
    return gone;
  });
  const double whole_x = std::floor(m.x0);
  const double whole_y = std::floor(m.y0);
  // A picture holding the outline's anti-aliased edge, put through a clip
  // that cuts pixels in part, would have its edge cut a second time, where
  // drawing in place cuts it once: the picture holds none, and the outline
  // is the clip's (`outlined`) or set at each draw.
  const bool edgeless = outlined || !dori_canvas::gfx::clip_on_whole_pixels(canvas);
  FrostEntry key{glass_id, from, box, m.xx, m.yy, m.x0 - whole_x, m.y0 - whole_y, edgeless, {}, 0, 0, frame};
  auto found = std::find_if(frosts_.begin(), frosts_.end(), [&](const FrostEntry& e) {
    return e.glass_id == glass_id && e.edgeless == edgeless && same_place(e.fraction_x, key.fraction_x) &&
           same_place(e.fraction_y, key.fraction_y) &&
           same_place(e.scale_x, key.scale_x) && same_place(e.scale_y, key.scale_y) && e.box == key.box &&
           e.from.left == from.left && e.from.top == from.top && e.from.right == from.right &&
           e.from.bottom == from.bottom;
  });
  if (found == frosts_.end()) {
    note_key(frosts_, bytes_, kMaxKeys, std::move(key));
    return false;
  }
  found->last_used = frame;
  if (!found->image) {
    if (frost_frame_ != frame) {
      frost_frame_ = frame;
      frost_frame_bytes_ = 0;
    }
    // This frame made its share: drawn directly, made in a later frame.
    const double device_bytes = 4 * (m.xx * r.width() + 3) * (m.yy * r.height() + 3);
    if (frost_frame_bytes_ > 0 && frost_frame_bytes_ + device_bytes > static_cast<double>(kFrostBytesPerFrame)) {
      return false;
    }
    int left = 0, top = 0;
    found->image = make_picture(canvas, m, m, r, found->fraction_x, found->fraction_y, budget_, left, top,
                                [&](dori_canvas::gfx::Canvas& on) {
                                  if (edgeless) {
                                    frost_without_outline(on, glass, from, r);
                                  } else {
                                    frost_through(on, glass, from, box);
                                  }
                                });
    if (!found->image) return false;
    found->offset_x = left;
    found->offset_y = top;
    bytes_ += found->bytes();
    frost_frame_bytes_ += found->bytes();
    ++made_;
    fit(&*found);
  }
  const double x = whole_x + found->offset_x, y = whole_y + found->offset_y;
  if (edgeless && !outlined) {
    canvas.save();
    canvas.clip_rrect(box, dori_canvas::gfx::ClipOp::Intersect, true);
    put_picture(canvas, found->image, x, y);
    canvas.restore();
  } else {
    put_picture(canvas, found->image, x, y, alpha);
  }
  return true;
}

std::optional<FillCache::Ahead> FillCache::ahead(const css::Paint& now, const css::Paint& next) const {
  if (!costly(next)) return std::nullopt;
  const Entry* shown = nullptr;
  for (const Entry& e : entries_) {
    if (e.image && css::same_paint(e.paint, now) && (!shown || e.last_used > shown->last_used)) shown = &e;
  }
  if (!shown) return std::nullopt;
  Ahead out{next, shown->box, shown->scale_x, shown->scale_y, shown->fraction_x, shown->fraction_y};
  if (find(out)) return std::nullopt;
  return out;
}

FillCache::Made FillCache::Ahead::make() const {
  const SlackBox b = slack_box(box.rect(), scale_x, scale_y, fraction_x, fraction_y);
  return {draw_picture(b, scale_x, scale_y, fraction_x, fraction_y, fill_drawing(paint, box)), b.left, b.top};
}

bool FillCache::Entry::of(const Ahead& look) const {
  return same_place(fraction_x, look.fraction_x) && same_place(fraction_y, look.fraction_y) &&
         same_place(scale_x, look.scale_x) && same_place(scale_y, look.scale_y) && box == look.box &&
         css::same_paint(paint, look.paint);
}

const FillCache::Entry* FillCache::find(const Ahead& look) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.image && e.of(look); });
  return it == entries_.end() ? nullptr : &*it;
}

void FillCache::keep(const Ahead& look, Made made) {
  if (!made.image || picture_bytes(made.image) > budget_ || find(look)) return;
  // A key noted without its picture takes it; else a key of its own.
  std::erase_if(entries_, [&](const Entry& e) { return !e.image && e.of(look); });
  Entry entry{look.paint, look.box, look.scale_x, look.scale_y, look.fraction_x, look.fraction_y,
              std::move(made.image), made.left, made.top, frame_};
  bytes_ += entry.bytes();
  note_key(entries_, bytes_, kMaxKeys, std::move(entry));
  ++made_;
  fit(&entries_.back());
}

void FillCache::sweep(std::uint64_t frame) {
  frame_ = frame;
  sweep_pictures(entries_, bytes_, frame, kUnusedFrames);
  sweep_pictures(frosts_, bytes_, frame, kUnusedFrames);
  strokes_.sweep(frame);
}

void FillCache::drop_unused_since(std::uint64_t frame) {
  sweep_pictures(entries_, bytes_, frame, 1);
  sweep_pictures(frosts_, bytes_, frame, 1);
  strokes_.drop_unused_since(frame);
}

void FillCache::clear() {
  entries_.clear();
  frosts_.clear();
  bytes_ = 0;
  strokes_.clear();
}

void FillCache::set_budget(std::size_t bytes) {
  budget_ = bytes;
  fit(nullptr);
}

void FillCache::fit(const void* keep) {
  // The keys stay noted: drawn again, their pictures are made again.
  while (bytes_ > budget_) {
    Entry* fill = oldest_picture(entries_, keep);
    FrostEntry* frost = oldest_picture(frosts_, keep);
    if (fill && (!frost || fill->last_used <= frost->last_used)) {
      bytes_ -= fill->bytes();
      fill->image = dori_canvas::gfx::Image{};
    } else if (frost) {
      bytes_ -= frost->bytes();
      frost->image = dori_canvas::gfx::Image{};
    } else {
      return;
    }
  }
}

}  // namespace dori_ui::paint
