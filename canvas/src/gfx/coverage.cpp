/*
 * Turns a stroked path, a filled path or an image's alpha into an 8-bit Cairo mask, and records
 * for each row where its nonzero bytes begin and end. Paths are rasterised by `cover`, while
 * `of_alpha` copies the bytes itself; both routes end in `adopt`, which takes ownership of the
 * mask and scans it. When no mask can be made, the result stays empty: sizes of 0 and no spans.
 */
#include "dori/canvas/gfx/coverage.hpp"

#include <cmath>
#include <cstdint>

#include "cairo_ptr.hpp"

namespace dori_canvas::gfx {

namespace {

// `path` under `matrix` into a new mask of `width` x `height`, stroked
// with `stroke` or, without one, filled; with the settings `Canvas` draws
// with, so the coverage is the one it draws.
SurfacePtr cover(const Path& path, const StrokeStyle* stroke, const Matrix& matrix, int width, int height) {
  if (width <= 0 || height <= 0 || path.empty() || !path.finite() || !matrix.finite()) return {};
  // Negating the whole test also refuses a NaN width, along with zero and negative ones.
  if (stroke && !(std::isfinite(stroke->width) && stroke->width > 0)) return {};
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return {};
  CairoPtr cr(cairo_create(mask.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  const cairo_matrix_t m = to_cairo(matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0);
  // Inverted on a copy, since the call overwrites its argument. A singular matrix (a scale of 0,
  // say) would put the context into an error state when set.
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return {};
  // Must come before the path: Cairo transforms points as they are added. The pen is scaled too,
  // so a width of 2 under a 3x scale covers 6 pixels.
  cairo_set_matrix(cr.get(), &m);
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  path.emit(cr.get());
  cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
  if (stroke) {
    set_stroke_shape(cr.get(), *stroke);
    cairo_set_line_width(cr.get(), stroke->width);
    cairo_stroke(cr.get());
  } else {
    cairo_fill(cr.get());
  }
  // Cairo errors stick to the context, so this one check covers all the drawing calls above.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  cr.reset();
  cairo_surface_flush(mask.get());
  return mask;
}

}  // namespace

void Coverage::adopt(cairo_surface_t* mask) {
  if (!mask) return;
  surface_ = std::shared_ptr<cairo_surface_t>(mask, CairoDelete{});
  const int width = cairo_image_surface_get_width(mask);
  const int height = cairo_image_surface_get_height(mask);
  // Rows may be padded, so they are stepped by stride, not width: 5 pixels take 8 bytes.
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(mask));
  const unsigned char* data = cairo_image_surface_get_data(mask);
  auto spans = std::make_shared<std::vector<Span>>(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
    // Spans are half-open: the row 0 0 9 0 7 0 gives {2, 5}, inner zero included. A blank row
    // gives {width, width}, which is empty.
    int left = 0;
    while (left < width && row[left] == 0) ++left;
    int right = width;
    while (right > left && row[right - 1] == 0) --right;
    (*spans)[static_cast<std::size_t>(y)] = {left, right};
  }
  spans_ = std::move(spans);
}

const std::vector<Coverage::Span>& Coverage::row_spans() const {
  static const std::vector<Span> kNone;
  return spans_ ? *spans_ : kNone;
}

Coverage Coverage::of_stroke(const Path& path, const StrokeStyle& stroke, const Matrix& matrix, int width,
                             int height) {
  Coverage out;
  out.adopt(cover(path, &stroke, matrix, width, height).release());
  return out;
}

Coverage Coverage::of_fill(const Path& path, const Matrix& matrix, int width, int height) {
  Coverage out;
  out.adopt(cover(path, nullptr, matrix, width, height).release());
  return out;
}

Coverage Coverage::of_alpha(const Image& image) {
  Coverage out;
  const int width = image.width();
  const int height = image.height();
  if (!image || width <= 0 || height <= 0) return out;
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return out;
  cairo_surface_flush(mask.get());
  unsigned char* into = cairo_image_surface_get_data(mask.get());
  const auto into_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.get()));
  const std::uint32_t* from = image.pixels();
  // The stride is in bytes but `from` steps in 32-bit words: 400 bytes are 100 words.
  const std::size_t words = static_cast<std::size_t>(image.stride()) / 4;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = from + static_cast<std::size_t>(y) * words;
    unsigned char* out_row = into + static_cast<std::size_t>(y) * into_stride;
    for (int x = 0; x < width; ++x) out_row[x] = static_cast<unsigned char>(row[x] >> 24);
  }
  // Tells Cairo that the pixels were written directly, behind its back.
  cairo_surface_mark_dirty(mask.get());
  out.adopt(mask.release());
  return out;
}

int Coverage::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }

int Coverage::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

std::size_t Coverage::bytes() const {
  return surface_ ? static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) *
                            static_cast<std::size_t>(height()) +
                        row_spans().size() * sizeof(Span)
                  : 0;
}

}  // namespace dori_canvas::gfx
