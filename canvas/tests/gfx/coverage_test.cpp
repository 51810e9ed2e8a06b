// A stroke's kept coverage drawn in a translucent colour against the same
// stroke drawn directly: rounded boxes, an open side of one (half arcs and
// a line, as a four-colour border draws it), an oval, wider strokes with
// round caps and joins, at scales from 1 to 2, between pixels and moved by
// whole device pixels from where the coverage was made; a filled shape's
// coverage drawn with a colour or a gradient against the shape filled with
// it; black drawn through a black picture's alpha against the picture; and
// what the mask holds when the stroke lies outside it.

#include "dori/canvas/gfx/coverage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_canvas::gfx {
namespace {

constexpr int kCoverageWidth = 640;
constexpr int kCoverageHeight = 420;

// A ground with something different in every pixel, so a colour landing
// one pixel off or one level off shows.
void coverage_ground(Canvas& canvas) {
  canvas.clear({0.10f, 0.09f, 0.12f, 1});
  const GradientStop stops[] = {{0, {0.55f, 0.20f, 0.70f, 0.8f}}, {1, {0.10f, 0.60f, 0.30f, 0.5f}}};
  Paint wash;
  wash.shader = Shader::linear({0, 0}, {kCoverageWidth, kCoverageHeight}, stops, TileMode::Clamp);
  canvas.draw_rect(Rect{0, 0, kCoverageWidth, kCoverageHeight}, wash);
}

// Bytes that differ between two surfaces of the same size, and the largest
// difference.
struct Difference {
  long bytes = 0;
  int most = 0;
};

Difference difference(const Surface& a, const Surface& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const std::size_t row = static_cast<std::size_t>(a.width()) * 4;
    if (std::memcmp(a.rows() + y * a.stride(), b.rows() + y * b.stride(), row) == 0) continue;
    for (int x = 0; x < a.width() * 4; ++x) {
      const int v = std::abs(a.rows()[y * a.stride() + x] - b.rows()[y * b.stride() + x]);
      if (v == 0) continue;
      ++d.bytes;
      d.most = std::max(d.most, v);
    }
  }
  return d;
}

struct Shape {
  const char* name;
  Path path;
  StrokeStyle stroke;
};

std::vector<Shape> shapes() {
  std::vector<Shape> out;
  Path card;
  card.add_rrect(RRect::make({0.5, 0.5, 139.5, 119.5}, 12, 12));
  out.push_back({"card with radius 12", card, {}});
  Path panel;
  panel.add_rrect(RRect::make({0.5, 0.5, 279.5, 159.5}, 22, 22));
  out.push_back({"panel with radius 22", panel, {}});
  // The top side of a four-colour border: the second half of the top-left
  // arc, the edge, the first half of the top-right arc.
  Path side;
  side.add_arc(Rect::xywh(0.5, 0.5, 44, 44), 225, 45);
  side.add_arc(Rect::xywh(279.5 - 44, 0.5, 44, 44), 270, 45, true);
  out.push_back({"the top side of a border", side, {}});
  Path oval;
  oval.add_oval({4, 4, 64, 40});
  out.push_back({"an oval", oval, {1.5, Cap::Round, Join::Round, 4}});
  Path pill;
  pill.add_rrect(RRect::make({1, 1, 99, 31}, 15, 15));
  out.push_back({"a pill stroked 2 wide", pill, {2, Cap::Butt, Join::Miter, 4}});
  return out;
}

TEST(Coverage, DrawnInATranslucentColourItGivesTheStrokesOwnPixels) {
  const double alphas[] = {0.08, 0.12, 0.15, 0.28};
  for (const Shape& shape : shapes()) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
      for (const double fraction : {0.0, 0.25, 0.5}) {
        SCOPED_TRACE(std::string(shape.name) + " at scale " + std::to_string(scale) + ", " +
                     std::to_string(fraction) + " into the pixel");
        // Made once, with a pixel of slack, and drawn at several whole-pixel
        // places as a grid of cards would draw it.
        const Rect box = shape.path.stroke_bounds(shape.stroke);
        const int left = static_cast<int>(std::floor(fraction + scale * box.left)) - 1;
        const int top = static_cast<int>(std::floor(fraction + scale * box.top)) - 1;
        const int width = static_cast<int>(std::ceil(fraction + scale * box.right)) + 1 - left;
        const int height = static_cast<int>(std::ceil(fraction + scale * box.bottom)) + 1 - top;
        const Coverage coverage = Coverage::of_stroke(
            shape.path, shape.stroke, Matrix{scale, 0, 0, scale, fraction - left, fraction - top}, width, height);
        ASSERT_TRUE(coverage);
        EXPECT_EQ(coverage.width(), width);
        for (const int at : {3, 17}) {
          for (const double a : alphas) {
            const Rgba color{1, 1, 1, static_cast<float>(a)};
            auto direct = Surface::make(kCoverageWidth, kCoverageHeight);
            auto kept = Surface::make(kCoverageWidth, kCoverageHeight);
            coverage_ground(direct->canvas());
            coverage_ground(kept->canvas());
            Paint stroke;
            stroke.color = color;
            stroke.style = Paint::Style::Stroke;
            stroke.stroke = shape.stroke;
            direct->canvas().set_matrix(Matrix{scale, 0, 0, scale, at + fraction, 2 * at + fraction});
            direct->canvas().draw_path(shape.path, stroke);
            // Whatever the canvas's matrix, the coverage lands on device pixels.
            kept->canvas().scale(3, 3);
            kept->canvas().draw_coverage(coverage, at + left, 2 * at + top, color);
            const Difference d = difference(*direct, *kept);
            EXPECT_EQ(d.bytes, 0) << "at " << at << ", alpha " << a << ": up to " << d.most << " levels";
          }
        }
      }
    }
  }
}

// A light shaft as the world game draws it (a slanted quad under a
// vertical gradient) and a triangle between pixels.
Path shaft_path() {
  Path shaft;
  shaft.move_to(190.4f, 61.2f);
  shaft.line_to(210.4f, 61.2f);
  shaft.line_to(68.4f, 360);
  shaft.line_to(20.4f, 360);
  shaft.close();
  return shaft;
}

Path triangle_path() {
  Path triangle;
  triangle.move_to(10.25f, 300.5f);
  triangle.line_to(300.75f, 12.3f);
  triangle.line_to(280.1f, 390.9f);
  triangle.close();
  return triangle;
}

// The two filled shapes the tests draw.
struct Fill {
  const char* name;
  Path path;
};

std::vector<Fill> shaft_and_triangle() { return {{"a shaft", shaft_path()}, {"a triangle", triangle_path()}}; }

// The shaft's light: a faint gradient running straight down.
Paint shaft_light() {
  const GradientStop down[] = {{0, {1.0f, 0.882f, 0.843f, 0.047f}}, {1, {1.0f, 0.882f, 0.843f, 0}}};
  Paint light;
  light.shader = Shader::linear({0, 0}, {0, 360}, down, TileMode::Clamp);
  return light;
}

// The path's fill coverage over its box and a pixel round it, and the
// box's device corner.
struct Filled {
  Coverage coverage;
  int left = 0;
  int top = 0;
};

Filled filled(const Path& path) {
  const Rect box = path.bounds();
  const int left = static_cast<int>(std::floor(box.left)) - 1;
  const int top = static_cast<int>(std::floor(box.top)) - 1;
  return {Coverage::of_fill(path, Matrix::translate(-left, -top), static_cast<int>(std::ceil(box.right)) + 1 - left,
                            static_cast<int>(std::ceil(box.bottom)) + 1 - top),
          left, top};
}

TEST(Coverage, OfAFillDrawnWithAPaintGivesTheFillsOwnPixels) {
  const GradientStop across[] = {{0, {0.2f, 0.4f, 0.9f, 0.6f}}, {1, {0.9f, 0.3f, 0.1f, 0.1f}}};
  Paint colour;
  colour.color = {0.9f, 0.8f, 0.3f, 0.3f};
  const Paint vertical = shaft_light();
  Paint diagonal;
  diagonal.shader = Shader::linear({0, 0}, {320, 400}, across, TileMode::Clamp);
  const struct {
    const char* name;
    const Paint* paint;
    int most;  // levels a pixel may differ by
  } paints[] = {{"a colour", &colour, 0},
                {"a vertical gradient", &vertical, 0},
                // Cairo fills a row in pieces, each stepping along the
                // gradient from its own start.
                {"a diagonal gradient", &diagonal, 1}};
  for (const Fill& fill : shaft_and_triangle()) {
    const auto [coverage, left, top] = filled(fill.path);
    ASSERT_TRUE(coverage) << fill.name;
    for (const auto& paint : paints) {
      for (const int at : {0, 7}) {
        auto direct = Surface::make(kCoverageWidth, kCoverageHeight);
        auto kept = Surface::make(kCoverageWidth, kCoverageHeight);
        coverage_ground(direct->canvas());
        coverage_ground(kept->canvas());
        direct->canvas().translate(at, 2 * at);
        direct->canvas().draw_path(fill.path, *paint.paint);
        kept->canvas().translate(at, 2 * at);
        kept->canvas().draw_through(coverage, at + left, 2 * at + top, *paint.paint);
        const Difference d = difference(*direct, *kept);
        EXPECT_LE(d.most, paint.most) << fill.name << " in " << paint.name << " moved by " << at << ": "
                                      << d.bytes << " bytes";
      }
    }
  }
  EXPECT_FALSE(Coverage::of_fill(shaft_path(), Matrix{}, 20, 0));
  EXPECT_FALSE(Coverage::of_fill(Path{}, Matrix{}, 20, 10));
}

// The pixel a fill of `paint` puts in each of `rows` user rows from `top`
// (a gradient running straight down), in runs of rows of one pixel.
std::vector<Canvas::RowsColour> rows_of(const Paint& paint, int top, int rows) {
  auto column = Surface::make(1, rows);
  column->canvas().translate(0, -top);
  column->canvas().draw_rect(Rect{0, static_cast<double>(top), 1, static_cast<double>(top + rows)}, paint);
  std::vector<Canvas::RowsColour> runs;
  for (int y = 0; y < rows; ++y) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, column->rows() + static_cast<std::ptrdiff_t>(y) * column->stride(), 4);
    if (runs.empty() || runs.back().pixel != pixel) {
      runs.push_back({y, y + 1, pixel});
    } else {
      runs.back().bottom = y + 1;
    }
  }
  return runs;
}

TEST(Coverage, RowsOfOneColourEachGiveWhatTheGradientDrawnThroughGives) {
  // Under a faint gradient (a few levels: long runs) and a strong one (a
  // run a row or two).
  const GradientStop strong[] = {{0, {0.2f, 0.4f, 0.9f, 0.9f}}, {0.5, {0.9f, 0.3f, 0.1f, 0.4f}}, {1, {0.9f, 0.8f, 0.1f, 1}}};
  const Paint light = shaft_light();
  Paint bands;
  bands.shader = Shader::linear({0, 30}, {0, 390}, strong, TileMode::Clamp);
  const struct {
    const char* name;
    const Paint* paint;
  } paints[] = {{"a faint gradient", &light}, {"a strong gradient", &bands}};
  for (const Fill& fill : shaft_and_triangle()) {
    const auto [coverage, left, top] = filled(fill.path);
    ASSERT_TRUE(coverage) << fill.name;
    ASSERT_EQ(coverage.row_spans().size(), static_cast<std::size_t>(coverage.height()));
    for (const auto& paint : paints) {
      const std::vector<Canvas::RowsColour> runs = rows_of(*paint.paint, top, coverage.height());
      if (paint.paint == &light) {
        EXPECT_LT(runs.size() * 8, static_cast<std::size_t>(coverage.height())) << fill.name << ": few colours";
      }
      for (const int at : {0, 7, -3}) {
        auto through = Surface::make(kCoverageWidth, kCoverageHeight);
        auto rows = Surface::make(kCoverageWidth, kCoverageHeight);
        coverage_ground(through->canvas());
        coverage_ground(rows->canvas());
        through->canvas().translate(at, 2 * at);
        through->canvas().draw_through(coverage, at + left, 2 * at + top, *paint.paint);
        rows->canvas().translate(at, 2 * at);
        rows->canvas().draw_rows_through(coverage, at + left, 2 * at + top, runs);
        const Difference d = difference(*through, *rows);
        EXPECT_EQ(d.bytes, 0) << fill.name << " in " << paint.name << " moved by " << at << ": up to " << d.most;
      }
    }
  }
}

TEST(Coverage, OfABlackPicturesAlphaDrawnInBlackGivesThePicturesPixels) {
  // A vignette: clear in the middle, darker to the corners.
  auto picture = Surface::make(kCoverageWidth, kCoverageHeight);
  Paint vignette;
  const GradientStop stops[] = {{0.6, {0, 0, 0, 0}}, {1, {0, 0, 0, 0.35f}}};
  const Point middle{kCoverageWidth / 2.0, kCoverageHeight / 2.0};
  vignette.shader = Shader::two_point_conical(middle, 0, middle, 0.75 * kCoverageWidth, stops, TileMode::Clamp);
  picture->canvas().draw_rect(Rect{0, 0, kCoverageWidth, kCoverageHeight}, vignette);
  const Image image = picture->snapshot();
  const Coverage coverage = Coverage::of_alpha(image);
  ASSERT_TRUE(coverage);
  EXPECT_EQ(coverage.width(), kCoverageWidth);
  EXPECT_EQ(coverage.height(), kCoverageHeight);
  auto direct = Surface::make(kCoverageWidth, kCoverageHeight);
  auto kept = Surface::make(kCoverageWidth, kCoverageHeight);
  coverage_ground(direct->canvas());
  coverage_ground(kept->canvas());
  direct->canvas().draw_image(image, 0, 0, Sampling::Nearest, Paint{});
  kept->canvas().draw_coverage(coverage, 0, 0, Rgba{0, 0, 0, 1});
  const Difference d = difference(*direct, *kept);
  EXPECT_EQ(d.bytes, 0) << "up to " << d.most << " levels";
  EXPECT_FALSE(Coverage::of_alpha(Image{}));
}

TEST(Coverage, HoldsWhatFallsInsideItAndNothingForNoSize) {
  Path line;
  line.move_to(-10, 5.5);
  line.line_to(30, 5.5);
  const Coverage coverage = Coverage::of_stroke(line, {}, Matrix{}, 20, 10);
  ASSERT_TRUE(coverage);
  EXPECT_EQ(coverage.height(), 10);
  EXPECT_GE(coverage.bytes(), std::size_t{20 * 10});

  // Drawn opaque-ish over a clear surface: the row under the line, whole
  // across the mask and nothing past its right edge.
  auto surface = Surface::make(40, 12);
  surface->canvas().draw_coverage(coverage, 0, 0, {0, 0, 1, 0.5f});
  const auto alpha_at = [&](int x, int y) { return surface->rows()[y * surface->stride() + x * 4 + 3]; };
  EXPECT_EQ(alpha_at(0, 5), 128);
  EXPECT_EQ(alpha_at(19, 5), 128);
  EXPECT_EQ(alpha_at(20, 5), 0) << "past the mask";
  EXPECT_EQ(alpha_at(5, 4), 0);
  EXPECT_EQ(alpha_at(5, 6), 0);

  EXPECT_FALSE(Coverage::of_stroke(line, {}, Matrix{}, 0, 10));
  EXPECT_FALSE(Coverage::of_stroke(Path{}, {}, Matrix{}, 20, 10));
  EXPECT_FALSE(Coverage::of_stroke(line, {0, Cap::Butt, Join::Miter, 4}, Matrix{}, 20, 10)) << "no width";
  EXPECT_EQ(Coverage{}.bytes(), 0u);
}

}  // namespace
}  // namespace dori_canvas::gfx
