#include "dori/canvas/gfx/coverage.hpp"

#include <cmath>

#include "cairo_ptr.hpp"

namespace dori_canvas::gfx {

Coverage Coverage::of_stroke(const Path& path, const StrokeStyle& stroke, const Matrix& matrix, int width,
                             int height) {
  Coverage out;
  if (width <= 0 || height <= 0 || path.empty() || !path.finite() || !matrix.finite()) return out;
  if (!(std::isfinite(stroke.width) && stroke.width > 0)) return out;
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return out;
  CairoPtr cr(cairo_create(mask.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return out;
  const cairo_matrix_t m = to_cairo(matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0);
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return out;
  cairo_set_matrix(cr.get(), &m);
  // The settings `Canvas` strokes with, so the coverage is the one it draws.
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  set_stroke_shape(cr.get(), stroke);
  cairo_set_line_width(cr.get(), stroke.width);
  path.emit(cr.get());
  cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
  cairo_stroke(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return out;
  cr.reset();
  cairo_surface_flush(mask.get());
  out.surface_ = std::shared_ptr<cairo_surface_t>(mask.release(), CairoDelete{});
  return out;
}

int Coverage::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }

int Coverage::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

std::size_t Coverage::bytes() const {
  return surface_ ? static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) *
                        static_cast<std::size_t>(height())
                  : 0;
}

}  // namespace dori_canvas::gfx
