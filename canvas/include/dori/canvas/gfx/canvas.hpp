#pragma once
// A drawing canvas over a Cairo context: transforms, clips, layers with
// image filters, perspective layers and shape drawing with paints.
//
// Values that would put Cairo into its permanent error state (singular or
// non-finite transforms, bad dash lists, unusable pattern matrices) never
// reach it: the drawing they concern is skipped, and the canvas goes on
// drawing once they are undone. Geometry that is not finite or lies far
// outside the clip is culled.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/coverage.hpp"
#include "dori/canvas/gfx/filters.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/paint.hpp"
#include "dori/canvas/gfx/path.hpp"

typedef struct _cairo cairo_t;

namespace dori_canvas::gfx {

enum class ClipOp : std::uint8_t { Intersect, Difference };

// How a layer is put back onto the canvas when it is restored.
struct LayerPaint {
  double alpha = 1.0;
  FilterPtr filter;
  BlendMode blend = BlendMode::SrcOver;
};

class Canvas {
 public:
  // Draws through `cr` (takes a reference of its own).
  explicit Canvas(cairo_t* cr);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Each returns the save count before the call. Restoring a layer puts
  // its content back through its paint; a warp layer is drawn through the
  // projective transform `m` (applied in the coordinates of this call).
  int save();
  int save_layer(const LayerPaint& paint);
  // A layer that only holds what is drawn inside `bounds` (canvas units):
  // it is as big as their device box, not as the whole clip. With a
  // filter, it holds all of the bounds, inside the clip or not.
  int save_layer(const LayerPaint& paint, const Rect& bounds);
  int save_warp(const Matrix3& m);
  // Does nothing at save count 1.
  void restore();
  void restore_to_count(int count);
  // 1 with nothing saved.
  int save_count() const;

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double degrees);  // clockwise on screen
  void concat(const Matrix& m);
  void set_matrix(const Matrix& m);
  void reset_matrix() { set_matrix(Matrix{}); }
  const Matrix& total_matrix() const { return matrix_; }

  void clip_rect(const Rect& r, ClipOp op = ClipOp::Intersect, bool anti_alias = false);
  void clip_rrect(const RRect& rr, ClipOp op = ClipOp::Intersect, bool anti_alias = true);
  void clip_path(const Path& path, ClipOp op = ClipOp::Intersect, bool anti_alias = true);
  // Clips to the union of the device boxes (whole pixels): nothing drawn
  // shows outside them, and a drawing that meets none of them is culled
  // (inside a layer with a filter, which sees all of its bounds, they cull
  // nothing). Boxes given again are cut to the ones before.
  void clip_boxes(std::span<const Rect> device_boxes);
  // The device boxes clip_boxes() left (as they were cut then; a later
  // clip may cut them further); none when it was not called, and inside a
  // layer with a filter, which sees all of its bounds. A drawing that works
  // out its own pixels does it box by box, not for their whole span.
  std::span<const Rect> device_clip_boxes() const {
    return boxes_cull_ ? std::span<const Rect>(boxes_) : std::span<const Rect>();
  }
  // True when nothing drawn inside `r` (canvas units) can show.
  bool quick_reject(const Rect& r) const;
  // Device box of the clip; empty when nothing can be drawn.
  Rect device_clip_bounds() const;
  // True when no layer (nor warp, nor clip outside a shape) is open: what
  // is drawn lands on the target's own pixels.
  bool draws_straight() const;

  // Every pixel of the clip set to the colour.
  void clear(Rgba color);
  // The whole clip filled with the paint.
  void draw_paint(const Paint& paint);
  void draw_rect(const Rect& r, const Paint& paint);
  void draw_rrect(const RRect& rr, const Paint& paint);
  void draw_oval(const Rect& oval, const Paint& paint);
  void draw_line(Point a, Point b, const Paint& paint);
  void draw_path(const Path& path, const Paint& paint);
  // The `src` rectangle of the image (image pixels) into `dst`; with
  // `strict`, no pixel outside `src` is sampled. The paint gives the
  // alpha (its colour's), the blend mode and the edge anti-aliasing.
  void draw_image_rect(const Image& image, const Rect& src, const Rect& dst, Sampling sampling, const Paint& paint,
                       bool strict = true);
  void draw_image(const Image& image, double x, double y, Sampling sampling, const Paint& paint);
  // The colour drawn over the canvas through the coverage, its top-left
  // corner at device pixel (x, y), whatever the matrix.
  void draw_coverage(const Coverage& coverage, int x, int y, Rgba color);
  // `paint`'s source, placed in user space, through the coverage at device
  // pixel (x, y).
  void draw_through(const Coverage& coverage, int x, int y, const Paint& paint);
  // Rows of the coverage [top, bottom) and the premultiplied pixel of one
  // colour drawn through them.
  struct RowsColour {
    int top = 0;
    int bottom = 0;
    std::uint32_t pixel = 0;
  };
  // Each run's colour through its rows of the coverage at device pixel
  // (x, y), as far as the coverage reaches in those rows: what
  // draw_through puts down with a paint whose pixel in each row is the
  // run's (a gradient that changes only from row to row), its rows drawn
  // one colour each.
  void draw_rows_through(const Coverage& coverage, int x, int y, std::span<const RowsColour> runs);
  // Glyphs: `draw` fills them onto the context it is given, whose source
  // and operator come from the paint. `bounds` (canvas units) places the
  // text for culling.
  void draw_glyphs(const Paint& paint, const Rect& bounds, const std::function<void(cairo_t*)>& draw);

  // Counts the drawings made so far (snapshots compare it).
  std::uint64_t generation() const { return generation_; }
  // The bytes of the largest layer opened so far.
  std::size_t largest_layer() const { return largest_layer_; }
  cairo_t* native() const { return cr_; }

 private:
  enum class FrameKind : std::uint8_t { Save, Layer, Warp, Outside };
  struct Frame {
    FrameKind kind = FrameKind::Save;
    bool hidden = false;  // opened by a clip-outside, closes with its owner
    Matrix matrix;
    bool degenerate = false;
    bool clip_empty = false;
    Rect clip_bounds;
    LayerPaint layer;
    Matrix layer_matrix;
    Matrix3 warp;
    bool boxes_cull = true;
    Path outside;  // device path for Outside
    bool outside_aa = true;
    Rect drawn;  // device box of what a layer received
    std::optional<Rect> bounds;  // device box a layer is limited to
  };

  bool ready() const { return !degenerate_ && !clip_empty_; }
  void push(Frame f);
  void pop();
  void apply_matrix(const Matrix& m);
  void update_clip_bounds();
  void clip_device(const Path& path, ClipOp op, bool anti_alias);
  // Device box of user-space `r` grown by `outset` user units; false when
  // it cannot show (culled).
  bool visible(const Rect& r, double outset, Rect& device) const;
  // User-space box that covers the clip, for clamping huge geometry.
  Rect clamp_box(double outset) const;
  template <class Draw>
  void draw_core(BlendMode blend, Draw&& draw);
  void shape(const Paint& paint, const Rect& user_bounds, const std::function<void(cairo_t*)>& geometry);
  // `source` scaled by `alpha` through the additive blender.
  void composite_add(cairo_t* cr, const Placed& source, double alpha = 1.0);
  // Grows the drawn box of the innermost layer.
  void note(const Rect& device);
  // Whether the coverage at device pixel (x, y) can show; noted when so.
  bool coverage_shows(const Coverage& coverage, int x, int y);

  cairo_t* cr_ = nullptr;
  std::vector<Frame> frames_;
  Matrix matrix_;
  bool degenerate_ = false;
  bool clip_empty_ = false;
  Rect clip_bounds_;
  // The boxes of clip_boxes(), kept while the frame they were given in is;
  // none when no boxes were given.
  std::vector<Rect> boxes_;
  std::size_t boxes_depth_ = 0;
  bool boxes_cull_ = true;
  std::uint64_t generation_ = 0;
  std::size_t largest_layer_ = 0;
};

}  // namespace dori_canvas::gfx
