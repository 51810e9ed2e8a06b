/*
 * Fills a path with a radial gradient under a turned matrix by turning the path into device space
 * and colouring it from a kept upright picture of the gradient. The draw call checks paint and
 * matrix, looks its key up in a per-thread store, and returns false on a first sighting, so the
 * caller has to paint that one itself. A later draw with the same key makes the picture and from
 * then on copies it. The sweeps and the clear work on the same store, whose byte total must change
 * together with its entries.
 */
#include "paint/turned_fill.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/paint/background.hpp"
#include "paint/kept_pictures.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Rect;

constexpr std::uint64_t kTurnedUnusedFrames = 240;
constexpr std::size_t kTurnedMaxKeys = 8;
// Centres this close within their pixel share a picture: a turn about a
// point off the centre by rounding moves it far less from frame to frame.
constexpr double kTurnedSamePlace = 1e-6;

struct TurnedPicture {
  css::Paint paint;
  double scale = 1;
  double fraction_x = 0, fraction_y = 0;  // the centre within its device pixel
  dori_canvas::gfx::Image image;          // empty while only noted
  int left = 0, top = 0;                  // the picture's origin from that device pixel
  std::uint64_t last_used = 0;
  // An entry that is only noted counts as zero bytes, so it takes none of the budget.
  std::size_t bytes() const {
    return image ? static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(image.height()) : 0;
  }
};

struct TurnedStore {
  std::vector<TurnedPicture> kept;
  std::size_t bytes = 0;
  std::uint64_t made = 0;
};

TurnedStore& turned_store() {
  thread_local TurnedStore s;
  return s;
}

// The gradient upright about its centre, which falls at `fraction` of the
// picture's pixel (-left, -top); none over the budget.
dori_canvas::gfx::Image upright_picture(const css::Paint& paint, const css::RadialGradient& g, double scale,
                                        double fraction_x, double fraction_y, int left, int top, int side) {
  // At four bytes a pixel the budget of 16777216 bytes admits a side of 2048 exactly; 2049 is
  // refused before anything is allocated.
  if (std::size_t{4} * static_cast<std::size_t>(side) * static_cast<std::size_t>(side) > kTurnedFillBudget) return {};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(side, side);
  if (!surface) return {};
  dori_canvas::gfx::Canvas& c = surface->canvas();
  c.set_matrix(Matrix{scale, 0, 0, scale, fraction_x - left - scale * g.center_x, fraction_y - top - scale * g.center_y});
  // Past the picture's edges, so that no edge of the fill falls inside it.
  const double reach = g.radius + 3 / scale;
  const Rect square{g.center_x - reach, g.center_y - reach, g.center_x + reach, g.center_y + reach};
  dori_canvas::gfx::Paint fill = make_paint(paint, square);
  fill.anti_alias = false;
  c.draw_rect(square, fill);
  return dori_canvas::gfx::Surface::into_image(std::move(surface));
}

}  // namespace

bool draw_turned_fill(dori_canvas::gfx::Canvas& canvas, const css::Paint& paint, const dori_canvas::gfx::Path& path,
                      std::uint64_t frame) {
  const auto* radial = std::get_if<std::shared_ptr<const css::RadialGradient>>(&paint);
  if (!radial || !*radial) return false;
  const css::RadialGradient& g = **radial;
  // Written as a negated comparison so that a NaN radius is turned away along with zero and
  // negative ones.
  if (g.center_proportional || g.radius_proportional || g.focus_distance != 0 || !(g.radius > 0)) return false;
  const Matrix& m = canvas.total_matrix();
  // The comparisons are exact: skewed, mirrored and unevenly scaled matrices fail, and so does a
  // half turn whose xy and yx are both zero.
  if (!m.finite() || (m.xy == 0 && m.yx == 0) || m.xx != m.yy || m.xy != -m.yx) return false;
  const double scale = std::hypot(m.xx, m.yx);
  const dori_canvas::gfx::Point centre = m.map({g.center_x, g.center_y});
  if (!(scale > 0) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
  // Floor keeps the fraction in the same range left of the origin too: a centre at -0.25 gives
  // pixel -1 and fraction 0.75.
  const double whole_x = std::floor(centre.x);
  const double whole_y = std::floor(centre.y);
  const double fraction_x = centre.x - whole_x;
  const double fraction_y = centre.y - whole_y;

  TurnedStore& s = turned_store();
  auto found = std::find_if(s.kept.begin(), s.kept.end(), [&](const TurnedPicture& k) {
    return k.scale == scale && std::abs(k.fraction_x - fraction_x) <= kTurnedSamePlace &&
           std::abs(k.fraction_y - fraction_y) <= kTurnedSamePlace && css::same_paint(k.paint, paint);
  });
  if (found == s.kept.end()) {
    // Noted; drawn directly this time.
    note_key(s.kept, s.bytes, kTurnedMaxKeys, TurnedPicture{paint, scale, fraction_x, fraction_y, {}, 0, 0, frame});
    return false;
  }
  found->last_used = frame;
  if (!found->image) {
    const double radius = scale * g.radius;
    // One spare pixel lies on each side: with fraction 0.25 and radius 10, left is -11, the far
    // edge 12 and the side 23.
    const int left = static_cast<int>(std::floor(found->fraction_x - radius)) - 1;
    const int top = static_cast<int>(std::floor(found->fraction_y - radius)) - 1;
    const int side = static_cast<int>(std::ceil(found->fraction_x + radius)) + 1 - left;
    // Drawn with the entry's own fractions, not this call's, so the picture matches the key it is
    // kept under.
    found->image = upright_picture(paint, g, scale, found->fraction_x, found->fraction_y, left, top, side);
    // On failure the entry stays noted without a picture, and the next draw with its key tries
    // again.
    if (!found->image) return false;
    found->left = left;
    found->top = top;
    s.bytes += found->bytes();
    ++s.made;
    fit_pictures(s.kept, s.bytes, kTurnedFillBudget, &*found);
  }

  dori_canvas::gfx::Path device = path;
  device.transform(m);
  dori_canvas::gfx::Paint fill;
  fill.anti_alias = true;
  // The origin is a whole device pixel, so nearest sampling copies pixels one to one: a centre at
  // 100.25 with left -11 puts the picture at 89. Clamp carries its edge pixels on to parts of the
  // path outside it.
  fill.shader = dori_canvas::gfx::Shader::image(found->image, dori_canvas::gfx::TileMode::Clamp,
                                                dori_canvas::gfx::Sampling::Nearest,
                                                Matrix::translate(whole_x + found->left, whole_y + found->top));
  canvas.save();
  // The path already holds the turn; under the old matrix it would be applied twice.
  canvas.reset_matrix();
  canvas.draw_path(device, fill);
  canvas.restore();
  return true;
}

void sweep_turned_fills(std::uint64_t frame) {
  TurnedStore& s = turned_store();
  sweep_pictures(s.kept, s.bytes, frame, kTurnedUnusedFrames);
}

void drop_turned_fills_unused_since(std::uint64_t frame) {
  TurnedStore& s = turned_store();
  sweep_pictures(s.kept, s.bytes, frame, 1);
}

void clear_turned_fills() {
  TurnedStore& s = turned_store();
  s.kept.clear();
  // The count of pictures made is left standing, as it runs for the thread's whole life.
  s.bytes = 0;
}

std::size_t turned_fill_bytes() { return turned_store().bytes; }

std::uint64_t turned_fills_made() { return turned_store().made; }

}  // namespace dori_ui::paint
