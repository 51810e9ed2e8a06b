// Radial gradients turned with their shapes (rays spinning about their
// common centre), drawn from a kept upright picture of the gradient: the
// pixels of the gradient drawn in place, one picture for every angle of the
// turn, others for another scale or paint, none for what the picture cannot
// stand for, and the byte budget, the sweep and the purge.

#include "paint/turned_fill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/paint/background.hpp"
#include "paint_fixture.hpp"

namespace dori_ui::testing {
namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Path;
using dori_canvas::gfx::Surface;

constexpr double kLength = 260;
constexpr double kHalfWidth = 0.108;

// A ray's glow, as the advent overlay fills its rays: faint warm light at
// the centre, gone at the tips.
css::Paint ray_paint(double radius = kLength, double alpha = 0.34) {
  auto g = std::make_shared<css::RadialGradient>();
  g->stops = {{color::Color{1, 0.8, 0.4, alpha}, 0.0}, {color::Color{0, 0, 0, 0}, 1.0}};
  g->center_x = 0;
  g->center_y = 0;
  g->radius = radius;
  g->center_proportional = false;
  g->radius_proportional = false;
  return css::Paint(std::shared_ptr<const css::RadialGradient>(std::move(g)));
}

// Bands of light and dark a tenth of the radius wide: steep enough that a
// picture laid a pixel off shows.
css::Paint banded_paint() {
  auto g = std::make_shared<css::RadialGradient>(*std::get<std::shared_ptr<const css::RadialGradient>>(ray_paint()));
  g->stops.clear();
  for (int i = 0; i <= 10; ++i) {
    const double v = i % 2 == 0 ? 1.0 : 0.1;
    g->stops.push_back({color::Color{v, v * 0.8, 1 - v, 0.9}, i / 10.0});
  }
  return css::Paint(std::shared_ptr<const css::RadialGradient>(std::move(g)));
}

// The ray at `angle` (radians) from the centre.
Path ray(double angle) {
  Path p;
  p.move_to(0, 0);
  p.line_to(kLength * std::cos(angle - kHalfWidth), kLength * std::sin(angle - kHalfWidth));
  p.line_to(kLength * std::cos(angle + kHalfWidth), kLength * std::sin(angle + kHalfWidth));
  p.close();
  return p;
}

// A turn by `degrees` about the centre at (x, y), at a scale.
Matrix turn(double degrees, double x, double y, double scale) {
  return Matrix::translate(x, y) * Matrix::scale(scale, scale) * Matrix::rotate_degrees(degrees);
}

struct Rays {
  std::unique_ptr<Surface> surface = Surface::make(600, 600);
  // Eight rays under the matrix, each drawn from the kept picture where
  // there is one; how many were.
  int draw(const Matrix& m, const css::Paint& paint, std::uint64_t frame, bool in_place = false) {
    Canvas& c = surface->canvas();
    c.save();
    c.set_matrix(m);
    int kept = 0;
    for (int i = 0; i < 8; ++i) {
      const Path p = ray(i * 2 * M_PI / 8);
      if (!in_place && paint::draw_turned_fill(c, paint, p, frame)) {
        ++kept;
      } else {
        c.draw_path(p, paint::make_paint(paint, p.bounds()));
      }
    }
    c.restore();
    return kept;
  }
  dori_canvas::gfx::Image image() { return surface->snapshot(); }
};

// The largest difference of a premultiplied channel, as the pixels are
// stored and shown (a straight channel of a faint pixel magnifies one step
// of its alpha many times).
int largest_difference(const dori_canvas::gfx::Image& a, const dori_canvas::gfx::Image& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const auto at = [x, y](const dori_canvas::gfx::Image& i) {
        return i.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(i.stride() / 4) +
                          static_cast<std::size_t>(x)];
      };
      for (int shift = 0; shift < 32; shift += 8) most = std::max(most, std::abs(channel(at(a), shift) - channel(at(b), shift)));
    }
  }
  return most;
}

struct Cleared : ::testing::Test {
  void SetUp() override { paint::clear_turned_fills(); }
  void TearDown() override { paint::clear_turned_fills(); }
};

using TurnedFill = Cleared;

TEST_F(TurnedFill, TurnedRaysAreColouredAsTheGradientDrawnInPlace) {
  struct Case {
    const char* name;
    double degrees, x, y, scale;
  };
  const Case cases[] = {
      {"a small turn", 0.4, 300, 300, 1},
      {"a third of a quarter", 30, 300, 300, 1},
      {"the centre between pixels", 137.25, 300.5, 299.25, 1},
      {"at one and a half", 250, 301.3, 300.7, 1.5},
  };
  for (const Case& c : cases) {
   for (const css::Paint& paint : {ray_paint(), banded_paint()}) {
    paint::clear_turned_fills();
    const Matrix m = turn(c.degrees, c.x, c.y, c.scale);
    Rays in_place;
    in_place.draw(m, paint, 1, true);
    Rays first;
    // The first ray notes the key and is drawn in place, the second makes the picture.
    EXPECT_EQ(first.draw(m, paint, 1), 7) << c.name;
    Rays again;
    EXPECT_EQ(again.draw(m, paint, 2), 8) << c.name;
    // Only the gradient's rounding in the turned space may tell them apart.
    EXPECT_LE(largest_difference(again.image(), in_place.image()), 1) << c.name;
   }
  }
}

TEST_F(TurnedFill, OnePictureServesEveryAngleOfTheTurn) {
  const css::Paint paint = ray_paint();
  const std::uint64_t before = paint::turned_fills_made();
  Rays rays;
  rays.draw(turn(0.1, 300, 300, 1), paint, 1);
  ASSERT_EQ(paint::turned_fills_made(), before + 1);
  const std::size_t bytes = paint::turned_fill_bytes();
  EXPECT_GT(bytes, std::size_t{4 * 520 * 520});
  // Turning about a point a rounding off the centre moves it by far less
  // than a pixel: still the same picture.
  for (int step = 1; step <= 20; ++step) {
    Matrix m = turn(0.1 + step * 0.2, 300, 300, 1);
    m.x0 += step * 1e-12;
    EXPECT_EQ(rays.draw(m, paint, 1 + step), 8) << step;
  }
  EXPECT_EQ(paint::turned_fills_made(), before + 1);
  EXPECT_EQ(paint::turned_fill_bytes(), bytes);
  // Another scale, another place within the pixel or another paint: another picture each, once noted.
  rays.draw(turn(3, 300, 300, 2), paint, 30);
  rays.draw(turn(3, 300.5, 300, 1), paint, 30);
  rays.draw(turn(3, 300, 300, 1), ray_paint(kLength, 0.5), 30);
  EXPECT_EQ(paint::turned_fills_made(), before + 4);
}

TEST_F(TurnedFill, WhatOnePictureCannotStandForIsDrawnInPlace) {
  const Path p = ray(0.5);
  const auto declined = [&p](const Matrix& m, const css::Paint& paint) {
    const std::uint64_t before = paint::turned_fills_made();
    auto surface = Surface::make(600, 600);
    surface->canvas().set_matrix(m);
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
      if (paint::draw_turned_fill(surface->canvas(), paint, p, frame)) return false;
    }
    return paint::turned_fills_made() == before;
  };
  auto proportional = std::make_shared<css::RadialGradient>();
  proportional->stops = {{color::Color{1, 1, 1, 1}, 0.0}, {color::Color{0, 0, 0, 0}, 1.0}};
  auto focused = std::make_shared<css::RadialGradient>(*std::get<std::shared_ptr<const css::RadialGradient>>(ray_paint()));
  focused->focus_distance = 0.4;
  EXPECT_TRUE(declined(Matrix::translate(300, 300), ray_paint())) << "upright: its own cache's";
  EXPECT_TRUE(declined(Matrix::translate(300, 300) * Matrix::scale(1, 2) * Matrix::rotate_degrees(20), ray_paint()))
      << "an uneven scale";
  EXPECT_TRUE(declined(turn(20, 300, 300, 1), css::Paint(std::shared_ptr<const css::RadialGradient>(proportional))))
      << "a gradient following the box";
  EXPECT_TRUE(declined(turn(20, 300, 300, 1), css::Paint(std::shared_ptr<const css::RadialGradient>(focused))))
      << "a focus off the centre";
  EXPECT_TRUE(declined(turn(20, 300, 300, 1), css::Paint(color::Color{1, 0, 0, 1}))) << "a colour";
  // Larger than the whole budget.
  EXPECT_TRUE(declined(turn(20, 300, 300, 1), ray_paint(1200))) << "over the budget";
}

TEST_F(TurnedFill, PicturesStayWithinTheBudgetAndGoWhenUnusedOrPurged) {
  const std::uint64_t before = paint::turned_fills_made();
  Rays rays;
  // Pictures of about 4.3 MB each, at eight places within the pixel.
  for (int i = 0; i < 8; ++i) {
    rays.draw(turn(1, 300 + i / 8.0, 300, 2), ray_paint(), static_cast<std::uint64_t>(10 + i));
    EXPECT_LE(paint::turned_fill_bytes(), paint::kTurnedFillBudget) << i;
  }
  EXPECT_EQ(paint::turned_fills_made(), before + 8);
  EXPECT_GT(paint::turned_fill_bytes(), 0u);
  paint::sweep_turned_fills(200);
  EXPECT_GT(paint::turned_fill_bytes(), 0u) << "used within 240 frames";
  paint::sweep_turned_fills(260);
  EXPECT_EQ(paint::turned_fill_bytes(), 0u);
  rays.draw(turn(1, 300, 300, 1), ray_paint(), 300);
  ASSERT_GT(paint::turned_fill_bytes(), 0u);
  paint::clear_turned_fills();
  EXPECT_EQ(paint::turned_fill_bytes(), 0u);
}

}  // namespace
}  // namespace dori_ui::testing
