/*
 * Gives Cairo objects single owners that release them with the matching destroy call, and turns
 * matrices and stroke settings into Cairo's terms.
 */
#pragma once
// Owning handles for Cairo objects.

#include <cairo.h>

#include <cmath>
#include <memory>

#include "dori/canvas/gfx/path.hpp"

namespace dori_canvas::gfx {

// One deleter serves all four kinds of object; the pointer's type picks the destroy call.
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

// The stroke's caps, joins and miter limit (a bad limit stands for 4).
inline void set_stroke_shape(cairo_t* cr, const StrokeStyle& s) {
  // The casts pass the numbers through unchanged, so the cap and join enumerators must be numbered
  // as Cairo's are.
  cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(s.cap));
  cairo_set_line_join(cr, static_cast<cairo_line_join_t>(s.join));
  cairo_set_miter_limit(cr, std::isfinite(s.miter_limit) && s.miter_limit >= 0 ? s.miter_limit : 4.0);
}

}  // namespace dori_canvas::gfx
