#include "paint/window_picture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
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

constexpr std::size_t kKept = 2;
// The most device pixels a window's frame takes from each side.
constexpr double kFrame = 4;

thread_local std::vector<WindowPicture> t_window_pictures;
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
                           int picture_width, int picture_height, double alpha,
                           const std::function<void(Canvas&)>& make) {
  if (t_making) return false;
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
    make(surface->canvas());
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
  dori_canvas::gfx::Paint paint;
  paint.anti_alias = true;
  paint.color.a = static_cast<float>(alpha);
  canvas.save();
  canvas.reset_matrix();
  canvas.draw_image(kept->pixels, dx, dy, dori_canvas::gfx::Sampling::Nearest, paint);
  canvas.restore();
  return true;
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
