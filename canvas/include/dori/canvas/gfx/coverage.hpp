#pragma once
// A stroke's coverage in device pixels, one byte a pixel, kept to be drawn
// again: a translucent colour drawn through it (`Canvas::draw_coverage`)
// lands on every pixel as the same stroke drawn directly in that colour
// at the same place within the pixel puts it there, where the clip holds
// the whole stroke. (Cairo strokes a path the clip cuts with other edge
// pixels; an opaque colour takes another path inside Cairo. Either can
// differ by a level or two at the edges.)

#include <cstddef>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/path.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace dori_canvas::gfx {

class Coverage {
 public:
  Coverage() = default;

  // `path` stroked under `matrix` into a mask of `width` x `height` device
  // pixels; empty when a side is not positive or the mask cannot be made.
  static Coverage of_stroke(const Path& path, const StrokeStyle& stroke, const Matrix& matrix, int width, int height);

  // `path` filled (non-zero) under `matrix`, likewise: a colour, or a
  // gradient that changes only from row to row, drawn through it lands as
  // the path filled with it where the clip holds the whole path (another
  // gradient may differ by a level).
  static Coverage of_fill(const Path& path, const Matrix& matrix, int width, int height);
  // The alpha of each pixel of `image`: a colour drawn through it lands as
  // `image` drawn does where the colour is opaque black and every pixel of
  // `image` is a shade of black (its colour channels zero). Empty when
  // `image` is.
  static Coverage of_alpha(const Image& image);

  // The columns [left, right) of a row that hold any coverage; none when
  // left == right.
  struct Span {
    int left = 0;
    int right = 0;
  };

  explicit operator bool() const { return surface_ != nullptr; }
  // One span a row, worked out as the coverage was made.
  const std::vector<Span>& row_spans() const;
  int width() const;
  int height() const;
  std::size_t bytes() const;
  cairo_surface_t* surface() const { return surface_.get(); }

 private:
  void adopt(cairo_surface_t* mask);

  std::shared_ptr<cairo_surface_t> surface_;
  std::shared_ptr<const std::vector<Span>> spans_;
};

}  // namespace dori_canvas::gfx
