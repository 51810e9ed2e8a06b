// SVG path data (the icons' "d" attribute): the reader, the path's boxes,
// and filling and stroking it on a small surface.

#include "dori/canvas/gfx/surface.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gfx = dori_canvas::gfx;
  const auto path = gfx::Path::parse_svg(dori_fuzz::text_of(data, size));
  if (!path) return 0;
  gfx::Paint stroke;
  stroke.style = gfx::Paint::Style::Stroke;
  stroke.stroke.width = 2;
  (void)path->bounds();
  (void)path->tight_bounds();
  (void)path->stroke_bounds(stroke.stroke);

  static const auto surface = gfx::Surface::make(24, 24);
  gfx::Canvas& canvas = surface->canvas();
  canvas.clear(gfx::Rgba{});
  canvas.draw_path(*path, gfx::Paint{});
  canvas.draw_path(*path, stroke);
  return 0;
}
