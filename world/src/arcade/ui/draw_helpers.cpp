#include "dori/world/arcade/ui/draw_helpers.hpp"

#include <algorithm>
#include <optional>

#include "dori/canvas/gfx/filters.hpp"
#include "dori/canvas/gfx/path.hpp"

namespace dori_world::arcade::ui {
namespace {

namespace gfx = dori_canvas::gfx;

}  // namespace

gfx::Rgba rgba(const Colour& colour) { return {colour.red, colour.green, colour.blue, colour.opacity}; }

void stroke_round_rect_inside(gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius, double width) {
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
  canvas.translate(x + 10, 22);
  canvas.scale(0.625, 0.625);
  gfx::Paint paint;
  paint.color = rgba(colour);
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
  const auto up = [k](float v) { return static_cast<float>(std::clamp(v + k * (1.0 - v), 0.0, 1.0)); };
  return {up(c.red), up(c.green), up(c.blue), 1.0F};
}

void drop_shadow(gfx::Canvas& canvas, const Box& box, const Colour& colour, double radius, double blur, double spread,
                 double dy) {
  const double g = blur * spread;
  const double sigma = std::max(0.1, (1 - spread) * blur / 3);
  const int layer = canvas.save_layer({1.0, gfx::ImageFilter::blur(sigma, sigma), gfx::BlendMode::SrcOver});
  gfx::Paint paint;
  paint.color = rgba(colour);
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect::xywh(box.x - g, box.y - g + dy, box.w + 2 * g, box.h + 2 * g),
                                     radius + g, radius + g),
                    paint);
  canvas.restore_to_count(layer);
}

}  // namespace dori_world::arcade::ui
