#pragma once
// An immediate-mode 2-D drawing context in the manner of a JavaFX
// GraphicsContext: a drawing state with a save stack, and drawing
// operations on a canvas (normally the one of the context's own surface).

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/canvas/font/font.hpp"
#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/paint.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_canvas::image {
class Image;
}

namespace dori_canvas::context {

using color::Color;

struct Stop {
  double offset = 0;  // meant from 0 to 1
  Color color;
};

enum class CycleMethod : std::uint8_t { NoCycle, Reflect, Repeat };

// With `proportional`, coordinates are fractions of the painted shape's
// bounding box; otherwise canvas coordinates.
struct LinearGradient {
  double start_x = 0;
  double start_y = 0;
  double end_x = 0;
  double end_y = 0;
  bool proportional = false;
  CycleMethod cycle = CycleMethod::NoCycle;
  std::vector<Stop> stops;
};

struct RadialGradient {
  double center_x = 0;
  double center_y = 0;
  double radius = 0;
  bool proportional = false;
  CycleMethod cycle = CycleMethod::NoCycle;
  std::vector<Stop> stops;
};

using Paint = std::variant<Color, LinearGradient, RadialGradient>;

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class TextAlign : std::uint8_t { Left, Center, Right };

enum class BlendMode : std::uint8_t {
  SrcOver,
  SrcAtop,
  Add,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Red,    // drawn as source over
  Green,  // drawn as source over
  Blue,   // drawn as source over
};

struct State {
  font::Font font;
  Paint fill = Color{0, 0, 0, 1};
  Paint stroke = Color{0, 0, 0, 1};
  double line_width = 1.0;
  double miter_limit = 10.0;
  double global_alpha = 1.0;
  LineCap line_cap = LineCap::Square;
  LineJoin line_join = LineJoin::Miter;
  TextAlign text_align = TextAlign::Left;
  BlendMode blend_mode = BlendMode::SrcOver;
  bool image_smoothing = true;
};

using gfx::Canvas;

class Context {
 public:
  Context(double width, double height);

  State state;

  // Nothing changes when the size is the same; otherwise a fresh
  // transparent surface of ceil(width) x ceil(height) pixels, or none when
  // a side is below 1.
  void resize(double width, double height);
  double width() const { return width_; }
  double height() const { return height_; }
  // The canvas of the surface; null without one.
  Canvas* canvas() { return surface_ ? &surface_->canvas() : nullptr; }
  // An image of the surface's pixels; empty without a surface.
  gfx::Image snapshot();
  // Draws the surface's pixels onto another canvas at (x, y), nearest,
  // without a copy of them; nothing without a surface.
  void draw_onto(Canvas& target, double x, double y) const;
  // Straight-alpha 0xAARRGGBB words, row-major; empty without a surface.
  std::vector<std::uint32_t> read_pixels() const;
  std::size_t saved_states() const { return stack_.size(); }

  // Saves the canvas, then pushes a copy of the state.
  void save(Canvas& canvas);
  // With nothing saved, does nothing at all.
  void restore(Canvas& canvas);

  // The paint of `paint` under the state's blend mode and global alpha;
  // `bounds` places proportional gradients.
  static gfx::Paint make_paint(const State& state, const Paint& paint, const gfx::Rect& bounds);
  static gfx::Paint stroke_paint(const State& state, const gfx::Rect& bounds);

  static void clear_rect(Canvas& canvas, double x, double y, double w, double h);
  static void fill_rect(Canvas& canvas, const State& state, double x, double y, double w, double h);
  static void stroke_rect(Canvas& canvas, const State& state, double x, double y, double w, double h);
  static void fill_oval(Canvas& canvas, const State& state, double x, double y, double w, double h);
  static void stroke_oval(Canvas& canvas, const State& state, double x, double y, double w, double h);
  static void stroke_line(Canvas& canvas, const State& state, double x1, double y1, double x2, double y2);
  // Degrees, positive counter-clockwise on screen.
  static void stroke_arc(Canvas& canvas, const State& state, double x, double y, double w, double h,
                         double start_angle, double extent);
  // The first `count` points (fewer when a sequence is shorter) as the
  // closed path `fill_polygon` fills; empty under two points.
  static gfx::Path polygon(std::span<const double> xs, std::span<const double> ys, std::size_t count);
  // The first `count` points (fewer when a sequence is shorter); fewer
  // than two points draw nothing.
  static void fill_polygon(Canvas& canvas, const State& state, std::span<const double> xs,
                           std::span<const double> ys, std::size_t count);
  static void stroke_polygon(Canvas& canvas, const State& state, std::span<const double> xs,
                             std::span<const double> ys, std::size_t count);
  static void fill_round_rect(Canvas& canvas, const State& state, double x, double y, double w, double h,
                              double arc_width, double arc_height);
  static void stroke_round_rect(Canvas& canvas, const State& state, double x, double y, double w, double h,
                                double arc_width, double arc_height);
  // y is the baseline; the text is placed by the state's alignment.
  static void fill_text(Canvas& canvas, const State& state, std::string_view text, double x, double y);
  // The source rectangle of the image into the destination one; a
  // negative destination size mirrors the picture on that axis.
  static void draw_image(Canvas& canvas, const State& state, const image::Image& image, double sx, double sy,
                         double sw, double sh, double dx, double dy, double dw, double dh);
  static void draw_image(Canvas& canvas, const State& state, const gfx::Image& image, double sx, double sy,
                         double sw, double sh, double dx, double dy, double dw, double dh);

 private:
  std::vector<State> stack_;
  std::unique_ptr<gfx::Surface> surface_;
  double width_ = 0;
  double height_ = 0;
};

// The additive blender: per channel min(dst + src - max(dst*src.a +
// src*dst.a - src.a*dst.a, 0), 1) on premultiplied colour.
inline gfx::BlendMode add_blender() { return gfx::BlendMode::Add; }

}  // namespace dori_canvas::context
