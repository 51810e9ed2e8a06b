#include "paint/window_picture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/ui/ui.hpp"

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

struct WindowPicture {
  WindowPictureLook look;
  double width = 0, height = 0;  // the view's size
  Matrix placed;                 // its units to the window's pixels
  int window_width = 0, window_height = 0;
  dori_canvas::gfx::Image pixels;
  bool same(const WindowPicture& o) const {
    return look.image == o.look.image && look.smooth == o.look.smooth && same_effect(look.effect, o.look.effect) &&
           width == o.width && height == o.height && placed.xx == o.placed.xx && placed.xy == o.placed.xy &&
           placed.yx == o.placed.yx && placed.yy == o.placed.yy && placed.x0 == o.placed.x0 &&
           placed.y0 == o.placed.y0 && window_width == o.window_width && window_height == o.window_height;
  }
};

constexpr std::size_t kKept = 2;

thread_local std::vector<WindowPicture> t_window_pictures;
thread_local std::uint64_t t_made = 0;
// A picture being made draws the node once as the window would, not
// through another kept picture.
thread_local bool t_making = false;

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
  if (look.effect) {
    // Its filter reads what lies in the window, in a whole paint as in a
    // repaint of a part: only a picture reaching out of the window is not
    // kept by the layer cache.
    if (box.left >= 0 && box.top >= 0 && box.right <= window_width && box.bottom <= window_height) return false;
  } else {
    // A picture at its own pixels is a copy already; one that leaves a part
    // of the window bare is drawn over another box in a whole paint.
    const bool scaled = box.width() != picture_width || box.height() != picture_height;
    if (!scaled || box.left > 0 || box.top > 0 || box.right < window_width || box.bottom < window_height) return false;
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
  WindowPicture wanted{look, dst.width(), dst.height(), placed, window_width, window_height, {}};
  auto kept = std::find_if(t_window_pictures.begin(), t_window_pictures.end(),
                           [&](const WindowPicture& p) { return p.same(wanted); });
  if (kept == t_window_pictures.end()) {
    const std::unique_ptr<dori_canvas::gfx::Surface> surface =
        dori_canvas::gfx::Surface::make(window_width, window_height);
    if (!surface) return false;
    surface->canvas().set_matrix(placed);
    t_making = true;
    make(surface->canvas());
    t_making = false;
    wanted.pixels = surface->snapshot();
    ++t_made;
    if (t_window_pictures.size() >= kKept) t_window_pictures.erase(t_window_pictures.begin());
    t_window_pictures.push_back(std::move(wanted));
    kept = std::prev(t_window_pictures.end());
  } else {
    // The least recently drawn goes first.
    std::rotate(kept, std::next(kept), t_window_pictures.end());
    kept = std::prev(t_window_pictures.end());
  }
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

}  // namespace dori_ui::paint
