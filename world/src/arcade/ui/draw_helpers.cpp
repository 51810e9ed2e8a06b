/*
 * Draws the overlay's basic shapes on a canvas: filled and outlined round rectangles, icons from
 * SVG path data and soft shadows. Most of these build a paint and draw at once. drop_shadow works
 * differently: it derives the blur's sizes, gets a finished picture from a per-thread cache and
 * places that picture under the box.
 */
#include "dori/world/arcade/ui/draw_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/filters.hpp"
#include "dori/canvas/gfx/path.hpp"

namespace dori_world::arcade::ui {
namespace {

namespace gfx = dori_canvas::gfx;
namespace ctx = dori_canvas::context;

struct ShadowKey {
  double w = 0;
  double h = 0;
  double radius = 0;
  double blur = 0;
  double spread = 0;
  gfx::Rgba colour;
  bool operator==(const ShadowKey&) const = default;
};

// A panel's shadow is the same frame after frame while its size stays, and
// blurring it is the costliest part of the overlay: the last few are kept
// per thread, at most 8 MiB of them.
constexpr double kShadowBytes = 8 << 20;

double bytes_of(const gfx::Image& image) { return 4.0 * image.width() * image.height(); }

const gfx::Image& shadow_picture(const ShadowKey& key, double g, double sigma, double edge) {
  thread_local std::vector<std::pair<ShadowKey, gfx::Image>> kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->first == key) {
      // A hit moves to the front and the entries before it shift back by one, which keeps the list
      // ordered by last use.
      std::rotate(kept.begin(), it, it + 1);
      return kept.front().second;
    }
  }
  ctx::Context layer(std::ceil(key.w + 2 * edge), std::ceil(key.h + 2 * edge));
  if (gfx::Canvas* target = layer.canvas()) {
    // The shape is drawn into a layer with a blur filter, and the blur is applied when
    // restore_to_count closes the layer. The snapshot has to come after that.
    const int saved = target->save_layer({1.0, gfx::ImageFilter::blur(sigma, sigma), gfx::BlendMode::SrcOver});
    gfx::Paint paint;
    paint.color = key.colour;
    target->draw_rrect(gfx::RRect::make(gfx::Rect::xywh(edge - g, edge - g, key.w + 2 * g, key.h + 2 * g),
                                        key.radius + g, key.radius + g),
                       paint);
    target->restore_to_count(saved);
  }
  kept.insert(kept.begin(), {key, layer.snapshot()});
  double total = 0;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    total += bytes_of(it->second);
    // Everything from the entry that crosses the limit is dropped, which is the part used longest
    // ago. The front entry stays even if it is over the limit by itself, because it is about to be
    // returned.
    if (total > kShadowBytes && it != kept.begin()) {
      kept.erase(it, kept.end());
      break;
    }
  }
  return kept.front().second;
}

}  // namespace

gfx::Rgba rgba(const Colour& colour) { return {colour.red, colour.green, colour.blue, colour.opacity}; }

void stroke_round_rect_inside(gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius, double width) {
  // A stroke lies half on each side of its path, so the path is moved in by half the width. A box
  // 34 wide with a width of 1 gets a path 33 wide starting at 0.5, and the outline ends flush with
  // the box.
  const double w = box.w - width;
  const double h = box.h - width;
  const double r = std::max(0.0, std::min({radius - width / 2, w / 2, h / 2}));
  gfx::Paint paint;
  paint.color = rgba(colour);
  paint.style = gfx::Paint::Style::Stroke;
  paint.stroke.width = width;
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect::xywh(box.x + width / 2, box.y + width / 2, w, h), r, r), paint);
}

void draw_icon_path(gfx::Canvas& canvas, std::string_view data, bool filled, const Colour& colour, double x) {
  const std::optional<gfx::Path> path = gfx::Path::parse_svg(data);
  if (!path) return;
  canvas.save();
  // Path data is scaled by 0.625 and the stroke with it, so 2.2 comes out as 1.375. The point (4,
  // 9) lands at x + 12.5, 27.625. The height is fixed, so an icon can be moved sideways only.
  canvas.translate(x + 10, 22);
  canvas.scale(0.625, 0.625);
  gfx::Paint paint;
  paint.color = rgba(colour);
  // A filled icon gets the stroke as well, which rounds its corners and makes it slightly larger
  // than the path.
  if (filled) canvas.draw_path(*path, paint);
  paint.style = gfx::Paint::Style::Stroke;
  paint.stroke.width = 2.2;
  paint.stroke.cap = gfx::Cap::Round;
  paint.stroke.join = gfx::Join::Round;
  canvas.draw_path(*path, paint);
  canvas.restore();
}

void fill_round_rect(gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius) {
  gfx::Paint paint;
  paint.color = rgba(colour);
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect::xywh(box.x, box.y, box.w, box.h), radius, radius), paint);
}

Colour whiter(const Colour& c, double k) {
  // Moves each channel the share `k` of its way to 1: 0.2 with k = 0.25 becomes 0.4. The result is
  // opaque whatever the opacity of `c`.
  const auto up = [k](float v) { return static_cast<float>(std::clamp(v + k * (1.0 - v), 0.0, 1.0)); };
  return {up(c.red), up(c.green), up(c.blue), 1.0F};
}

void drop_shadow(gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius, double blur, double spread,
                 double dy) {
  // `spread` is the share of the blur that stays solid. A blur of 50 with a spread of 0.1 grows
  // the shape by 5, blurs it with a sigma of 15 and leaves a margin of 51 for the soft edge.
  const double g = blur * spread;
  const double sigma = std::max(0.1, (1 - spread) * blur / 3);
  const double edge = std::ceil(g + 3 * sigma + 1);
  // The position and `dy` are not in the key, so a box that only moves keeps its picture.
  const ShadowKey key{box.w, box.h, radius, blur, spread, rgba(colour)};
  const gfx::Image& picture = shadow_picture(key, g, sigma, edge);
  if (!picture) return;
  canvas.draw_image(picture, box.x - edge, box.y - edge + dy, gfx::Sampling::Linear, gfx::Paint{});
}

}  // namespace dori_world::arcade::ui
