#pragma once
// Owning handles for Cairo objects.

#include <cairo.h>

#include <memory>

namespace dori_canvas::gfx {

struct CairoDelete {
  void operator()(cairo_t* p) const { cairo_destroy(p); }
  void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
  void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDelete>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDelete>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoDelete>;

inline cairo_matrix_t to_cairo(double xx, double yx, double xy, double yy, double x0, double y0) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, xx, yx, xy, yy, x0, y0);
  return m;
}

}  // namespace dori_canvas::gfx
