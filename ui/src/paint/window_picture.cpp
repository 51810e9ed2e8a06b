#include "paint/window_picture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/mapped_pages.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/backdrop.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Rect;

bool same_effect(const css::EffectPtr& a, const css::EffectPtr& b) {
  if (a == b) return true;
  if (!a || !b || a->value.index() != b->value.index()) return false;
  return std::visit(
      [&](const auto& one) {
        using T = std::decay_t<decltype(one)>;
        if constexpr (std::is_same_v<T, css::PerspectiveTransform>) {
          return false;
        } else {
          return one == std::get<T>(b->value);
        }
      },
      a->value);
}

bool same_box(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  return a.has_value() == b.has_value() &&
         (!a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom));
}

struct WindowPicture {
  WindowPictureLook look;
  double width = 0, height = 0;  // the view's size
  Matrix placed;                 // its units to the window's pixels
  int window_width = 0, window_height = 0;
  std::optional<Rect> shown;  // the window's pixels it is drawn over, where it is clipped
  dori_canvas::gfx::Image pixels;
  bool same(const WindowPicture& o) const {
    return look.image == o.look.image && look.smooth == o.look.smooth && same_effect(look.effect, o.look.effect) &&
           width == o.width && height == o.height && placed.xx == o.placed.xx && placed.xy == o.placed.xy &&
           placed.yx == o.placed.yx && placed.yy == o.placed.yy && placed.x0 == o.placed.x0 &&
           placed.y0 == o.placed.y0 && window_width == o.window_width && window_height == o.window_height &&
           same_box(shown, o.shown);
  }
};

// Which pixel of a picture drawn nearest (and how large it is drawn as)
// each window pixel it shows takes in a whole paint: a column for each
// window column of `shown`, a row for each window row. Nearest sampling
// without a turn picks the column by the window column alone and the row by
// the window row alone.
struct NearestMap {
  int picture_width = 0, picture_height = 0;
  double width = 0, height = 0;  // the view's size
  Matrix placed;                 // its units to the window's pixels
  int window_width = 0, window_height = 0;
  Rect shown;
  std::vector<std::int32_t> columns, rows;
  bool same(const NearestMap& o) const {
    return picture_width == o.picture_width && picture_height == o.picture_height && width == o.width &&
           height == o.height && placed.xx == o.placed.xx && placed.xy == o.placed.xy && placed.yx == o.placed.yx &&
           placed.yy == o.placed.yy && placed.x0 == o.placed.x0 && placed.y0 == o.placed.y0 &&
           window_width == o.window_width && window_height == o.window_height && shown.left == o.shown.left &&
           shown.top == o.shown.top && shown.right == o.shown.right && shown.bottom == o.shown.bottom;
  }
};

constexpr std::size_t kKept = 2;
// The sides an index picture tells apart (12 bits each).
constexpr int kIndexSide = 4096;
// Rows of window pixels worked out at a time from a map.
constexpr int kBand = 32;
// The most device pixels a window's frame takes from each side.
constexpr double kFrame = 4;

thread_local std::vector<WindowPicture> t_window_pictures;
// A few thousand bytes each: kept while the window keeps its size.
thread_local std::vector<NearestMap> t_maps;
// The look a whole paint last drew straight, none of its pixels kept.
thread_local std::optional<WindowPicture> t_drawn_straight;
thread_local std::uint64_t t_made = 0;
thread_local dori::clock::SteadyTime t_last_drawn{};
// A picture being made draws the node once as the window would, not
// through another kept picture.
thread_local bool t_making = false;

// What of the window the node can show, in the window's pixels: the window
// within the clips of the node and of those above it, as a whole paint
// clips it; none where a clip is turned or its edges fall inside pixels.
std::optional<Rect> shown_part(const ui::Ui& ui, node::NodeId id, double scale, const Rect& window) {
  Rect shown = window;
  for (std::optional<node::NodeId> at = id; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) return std::nullopt;
    if (n->clip && ui.live(*n->clip)) {
      const std::optional<dori_canvas::gfx::Path> outline = ui::clip_outline(ui, *n->clip);
      const Matrix m = Matrix::scale(scale, scale) * ui.local_to_window(*at);
      if (!outline || m.xy != 0 || m.yx != 0) return std::nullopt;
      const Rect r = m.map_rect(outline->bounds()).sorted();
      shown = Rect{std::max(shown.left, r.left), std::max(shown.top, r.top), std::min(shown.right, r.right),
                   std::min(shown.bottom, r.bottom)};
    }
    at = n->parent ? n->parent : n->owner;
  }
  const auto whole = [](double v) { return v == std::round(v); };
  if (shown.empty() || !whole(shown.left) || !whole(shown.top) || !whole(shown.right) || !whole(shown.bottom)) {
    return std::nullopt;
  }
  return shown;
}

// The map of `key` (its picture size and placing), read from an index
// picture of the picture's size (each pixel telling its own column and row)
// drawn by `make` as a whole paint draws the picture: through the same
// matrix, and clipped to a row and a column of `shown` that span the same
// box, which fits the sampling's fixed-point matrix to the same middle.
std::optional<NearestMap> work_out_map(NearestMap key, const DrawPicture& make) {
  const int pw = key.picture_width, ph = key.picture_height;
  if (pw < 1 || ph < 1 || pw > kIndexSide || ph > kIndexSide) return std::nullopt;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pw);
  const int window_stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, key.window_width);
  if (stride != pw * 4 || window_stride <= 0) return std::nullopt;
  const dori::MappedPages index_pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(ph));
  const dori::MappedPages window_pixels(static_cast<std::size_t>(window_stride) *
                                        static_cast<std::size_t>(key.window_height));
  if (!index_pixels.data() || !window_pixels.data()) return std::nullopt;
  auto* words = reinterpret_cast<std::uint32_t*>(index_pixels.data());
  for (int y = 0; y < ph; ++y) {
    std::uint32_t* row = words + static_cast<std::ptrdiff_t>(y) * pw;
    for (int x = 0; x < pw; ++x) {
      row[x] = 0xFF000000u | static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
    }
  }
  const int left = static_cast<int>(key.shown.left), top = static_cast<int>(key.shown.top);
  const int right = static_cast<int>(key.shown.right), bottom = static_cast<int>(key.shown.bottom);
  {
    dori_canvas::gfx::Image index = dori_canvas::gfx::Image::adopt(
        cairo_image_surface_create_for_data(index_pixels.data(), CAIRO_FORMAT_ARGB32, pw, ph, stride));
    std::unique_ptr<dori_canvas::gfx::Surface> surface =
        dori_canvas::gfx::Surface::over(window_pixels.data(), key.window_width, key.window_height, window_stride);
    if (!index || !surface) return std::nullopt;
    const Rect cross[] = {Rect{key.shown.left, key.shown.top, key.shown.right, key.shown.top + 1},
                          Rect{key.shown.left, key.shown.top + 1, key.shown.left + 1, key.shown.bottom}};
    surface->canvas().clip_boxes(cross);
    surface->canvas().set_matrix(key.placed);
    t_making = true;
    make(surface->canvas(), index);
    t_making = false;
    cairo_surface_finish(index.surface());
  }
  const auto at = [&](int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, window_pixels.data() + static_cast<std::ptrdiff_t>(y) * window_stride + std::ptrdiff_t{4} * x, 4);
    return p;
  };
  key.columns.reserve(static_cast<std::size_t>(right - left));
  for (int x = left; x < right; ++x) {
    const std::uint32_t p = at(x, top);
    if ((p >> 24) != 0xFF || static_cast<int>(p & 0xFFF) >= pw) return std::nullopt;
    key.columns.push_back(static_cast<std::int32_t>(p & 0xFFF));
  }
  key.rows.reserve(static_cast<std::size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t p = at(left, y);
    if ((p >> 24) != 0xFF || static_cast<int>(p >> 12 & 0xFFF) >= ph) return std::nullopt;
    key.rows.push_back(static_cast<std::int32_t>(p >> 12 & 0xFFF));
  }
  return key;
}

// The window pixels `part` (whole, inside the map's shown box) of the kept
// picture, each taking the picture pixel its map names (a kept pixel for
// each `side` x `side` square), onto the canvas `dx`, `dy` device pixels
// away: a band of rows at a time, no buffer as large as the part.
void draw_by_map(Canvas& canvas, const NearestMap& map, const dori_canvas::gfx::Image& picture, int side,
                 const Rect& part, double dx, double dy, const dori_canvas::gfx::Paint& paint) {
  const int left = static_cast<int>(part.left), top = static_cast<int>(part.top);
  const int right = static_cast<int>(part.right), bottom = static_cast<int>(part.bottom);
  const int shown_left = static_cast<int>(map.shown.left), shown_top = static_cast<int>(map.shown.top);
  std::vector<std::int32_t> columns(static_cast<std::size_t>(right - left));
  for (int x = left; x < right; ++x) {
    columns[static_cast<std::size_t>(x - left)] = map.columns[static_cast<std::size_t>(x - shown_left)] / side;
  }
  dori_canvas::gfx::Image band = dori_canvas::gfx::Image::create(right - left, std::min(kBand, bottom - top));
  if (!band) return;
  const auto* from = reinterpret_cast<const std::uint8_t*>(picture.pixels());
  for (int y0 = top; y0 < bottom; y0 += kBand) {
    const int y1 = std::min(bottom, y0 + kBand);
    for (int y = y0; y < y1; ++y) {
      const std::ptrdiff_t at = map.rows[static_cast<std::size_t>(y - shown_top)] / side;
      const auto* row = reinterpret_cast<const std::uint32_t*>(from + at * picture.stride());
      auto* to = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(band.pixels()) +
                                                  static_cast<std::ptrdiff_t>(y - y0) * band.stride());
      for (std::size_t x = 0; x < columns.size(); ++x) to[x] = row[columns[x]];
    }
    band.mark_dirty();
    canvas.save();
    canvas.clip_rect(Rect{left + dx, y0 + dy, right + dx, y1 + dy});
    canvas.draw_image(band, left + dx, y0 + dy, dori_canvas::gfx::Sampling::Nearest, paint);
    canvas.restore();
  }
}

// Draws the picture drawn nearest over the map's box onto the canvas, the
// window's pixels `dx`, `dy` device pixels away: the parts its clip lets
// through, worked out through the map (made by `make` when none is kept).
// False when no map can be made.
bool draw_nearest(Canvas& canvas, const dori_canvas::gfx::Image& picture, int side, NearestMap key, double dx,
                  double dy, const dori_canvas::gfx::Paint& paint, const DrawPicture& make) {
  auto kept = std::find_if(t_maps.begin(), t_maps.end(), [&](const NearestMap& m) { return m.same(key); });
  if (kept == t_maps.end()) {
    std::optional<NearestMap> made = work_out_map(std::move(key), make);
    if (!made) return false;
    ++t_made;
    if (t_maps.size() >= kKept) t_maps.erase(t_maps.begin());
    t_maps.push_back(std::move(*made));
  } else {
    std::rotate(kept, std::next(kept), t_maps.end());
  }
  const NearestMap& map = t_maps.back();
  const Rect clip = canvas.device_clip_bounds();
  std::vector<Rect> parts;
  for (const Rect& b : canvas.device_clip_boxes()) parts.push_back(b);
  // Boxes that overlap would draw their common pixels twice.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      if (parts[i].intersects(parts[j])) parts.clear();
    }
  }
  if (parts.empty()) parts.push_back(clip);
  canvas.save();
  canvas.reset_matrix();
  for (const Rect& b : parts) {
    const Rect device{std::max(b.left, clip.left), std::max(b.top, clip.top), std::min(b.right, clip.right),
                      std::min(b.bottom, clip.bottom)};
    const Rect part{std::max(map.shown.left, std::floor(device.left - dx)),
                    std::max(map.shown.top, std::floor(device.top - dy)),
                    std::min(map.shown.right, std::ceil(device.right - dx)),
                    std::min(map.shown.bottom, std::ceil(device.bottom - dy))};
    if (part.left < part.right && part.top < part.bottom) draw_by_map(canvas, map, picture, side, part, dx, dy, paint);
  }
  canvas.restore();
  return true;
}

// Whether drawing a picture with no effect straight onto the canvas gives
// the pixels its kept copy would: a paint at the window's own pixels that
// draws all it would hold, its clip reaching just as far (pixman fits its
// fixed-point matrix to the middle of what the draw covers), at full
// opacity, as the picture is made.
bool draws_as_kept(const Canvas& canvas, const std::optional<Rect>& shown, double alpha, double dx, double dy) {
  if (!shown || alpha != 1 || dx != 0 || dy != 0) return false;
  const Rect clip = canvas.device_clip_bounds();
  return clip.left == shown->left && clip.top == shown->top && clip.right == shown->right &&
         clip.bottom == shown->bottom;
}

}  // namespace

bool draw_as_window_paints(ui::Ui& ui, Canvas& canvas, node::NodeId id, const WindowPictureLook& look, const Rect& dst,
                           const dori_canvas::gfx::Image& picture, int side, double alpha, const DrawPicture& make) {
  if (t_making || !picture || side < 1) return false;
  const int picture_width = picture.width() * side, picture_height = picture.height() * side;
  const bool nearest = !look.smooth && !look.effect;
  if (side > 1 && !nearest) return false;
  const std::optional<std::size_t> index = ui.window_of(id);
  if (!index) return false;
  const ui::Window& w = ui.windows()[*index];
  const int window_width = static_cast<int>(std::ceil(w.width * w.scale));
  const int window_height = static_cast<int>(std::ceil(w.height * w.scale));
  const Matrix placed = Matrix::scale(w.scale, w.scale) * ui.local_to_window(id);
  const Rect box = placed.map_rect(dst);
  if (window_width <= 0 || window_height <= 0) return false;
  std::optional<Rect> shown;  // the part a picture with no effect is drawn over
  if (look.effect) {
    // Its filter reads what lies in the window, in a whole paint as in a
    // repaint of a part: only a picture reaching out of the window is not
    // kept by the layer cache.
    if (box.left >= 0 && box.top >= 0 && box.right <= window_width && box.bottom <= window_height) return false;
  } else {
    // A picture at its own pixels is a copy already; one that leaves a part
    // of what the window shows of it bare is drawn over another box in a
    // whole paint. Within a window's frame it is clipped as there.
    // A picture shown over a part of the window only (a card's) is drawn
    // as it is: one changing often would make a window's pixels each time.
    const bool scaled = box.width() != picture_width || box.height() != picture_height;
    shown = shown_part(ui, id, w.scale, Rect{0, 0, double(window_width), double(window_height)});
    if (!scaled || !shown || shown->left > kFrame || shown->top > kFrame || shown->right < window_width - kFrame ||
        shown->bottom < window_height - kFrame || box.left > shown->left || box.top > shown->top ||
        box.right < shown->right || box.bottom < shown->bottom) {
      return false;
    }
  }
  // From the window's pixels to the canvas's: a move by whole pixels.
  const std::optional<Matrix> back = placed.inverse();
  if (!back) return false;
  const Matrix onto = canvas.total_matrix() * *back;
  constexpr double kNear = 1e-9;
  if (std::fabs(onto.xx - 1) > kNear || std::fabs(onto.yy - 1) > kNear || std::fabs(onto.xy) > kNear ||
      std::fabs(onto.yx) > kNear) {
    return false;
  }
  const double dx = std::round(onto.x0);
  const double dy = std::round(onto.y0);
  if (std::fabs(onto.x0 - dx) > kNear || std::fabs(onto.y0 - dy) > kNear) return false;
  dori_canvas::gfx::Paint paint;
  paint.anti_alias = true;
  paint.color.a = static_cast<float>(alpha);
  if (nearest) return draw_nearest(canvas, picture, side, NearestMap{picture_width, picture_height, dst.width(),
                                                                     dst.height(), placed, window_width,
                                                                     window_height, *shown, {}, {}},
                                   dx, dy, paint, make);
  WindowPicture wanted{look, dst.width(), dst.height(), placed, window_width, window_height, shown, {}};
  auto kept = std::find_if(t_window_pictures.begin(), t_window_pictures.end(),
                           [&](const WindowPicture& p) { return p.same(wanted); });
  if (kept == t_window_pictures.end() && draws_as_kept(canvas, shown, alpha, dx, dy) &&
      !(t_drawn_straight && t_drawn_straight->same(wanted))) {
    // A whole paint of all the picture would hold draws it as it would be
    // made: the same pixels, without a window's worth of fresh ones. The
    // next paint that draws it keeps them: paints over all of the window
    // that follow (a fade's frames) copy them instead of scaling it again.
    t_drawn_straight = wanted;
    return false;
  }
  t_drawn_straight.reset();
  if (kept == t_window_pictures.end()) {
    std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(window_width, window_height);
    if (!surface) return false;
    if (shown) surface->canvas().clip_rect(*shown);
    surface->canvas().set_matrix(placed);
    t_making = true;
    make(surface->canvas(), picture);
    t_making = false;
    // The surface's own pixels: a snapshot would copy them.
    wanted.pixels = dori_canvas::gfx::Surface::into_image(std::move(surface));
    ++t_made;
    if (t_window_pictures.size() >= kKept) t_window_pictures.erase(t_window_pictures.begin());
    t_window_pictures.push_back(std::move(wanted));
    kept = std::prev(t_window_pictures.end());
  } else {
    // The least recently drawn goes first.
    std::rotate(kept, std::next(kept), t_window_pictures.end());
    kept = std::prev(t_window_pictures.end());
  }
  t_last_drawn = dori::clock::steady_now();
  canvas.save();
  canvas.reset_matrix();
  canvas.draw_image(kept->pixels, dx, dy, dori_canvas::gfx::Sampling::Nearest, paint);
  canvas.restore();
  return true;
}

dori_canvas::gfx::Image whole_picture(const dori_canvas::gfx::Image& kept, int side, const Rect& part) {
  if (!kept || side < 1) return {};
  if (side == 1) return kept;
  const int width = kept.width() * side, height = kept.height() * side;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return {};
  auto pages = std::make_unique<dori::MappedPages>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  if (!pages->data()) return {};
  if (!part.finite()) return {};
  const auto within = [](double v, int most) { return static_cast<int>(std::clamp(v, 0.0, double(most))); };
  const int left = within(std::floor(part.left), width), right = std::max(left, within(std::ceil(part.right), width));
  const int top = within(std::floor(part.top), height), bottom = std::max(top, within(std::ceil(part.bottom), height));
  const auto* from = reinterpret_cast<const std::uint8_t*>(kept.pixels());
  for (int y = top; y < bottom; ++y) {
    const auto* in =
        reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y / side) * kept.stride());
    auto* row = reinterpret_cast<std::uint32_t*>(pages->data() + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = left; x < right; ++x) row[x] = in[x / side];
  }
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pages->data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  static cairo_user_data_key_t key;
  const auto let_go = [](void* p) { delete static_cast<dori::MappedPages*>(p); };
  if (cairo_surface_set_user_data(surface, &key, pages.get(), let_go) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  (void)pages.release();  // the surface owns them now
  return dori_canvas::gfx::Image::adopt(surface);
}

std::uint64_t window_pictures_made() { return t_made; }

std::size_t window_picture_bytes() {
  std::size_t bytes = 0;
  for (const WindowPicture& p : t_window_pictures) {
    if (p.pixels) bytes += static_cast<std::size_t>(p.pixels.stride()) * static_cast<std::size_t>(p.pixels.height());
  }
  return bytes;
}

void let_go_of_window_pictures() {
  std::vector<WindowPicture>().swap(t_window_pictures);
  t_drawn_straight.reset();
}

bool let_go_of_idle_window_pictures(dori::clock::SteadyTime now) {
  if (t_window_pictures.empty() || now - t_last_drawn < kWindowPictureIdle) return false;
  let_go_of_window_pictures();
  return true;
}

}  // namespace dori_ui::paint
