// Paths: the SVG path-data reader, rounded rectangles and bounds.

#include <gtest/gtest.h>

#include <cmath>

#include "dori/canvas/gfx/path.hpp"

namespace dori_canvas::gfx {
namespace {

using V = Path::Verb;

TEST(SvgPath, ValidData) {
  struct Case {
    const char* data;
    std::vector<V> verbs;
    Point last;
  };
  const Case cases[] = {
      {"", {}, {0, 0}},
      {"M10 20", {V::Move}, {10, 20}},
      {"M0,0 L10,0 20,5", {V::Move, V::Line, V::Line}, {20, 5}},
      {"m1 1 2 2 3 3", {V::Move, V::Line, V::Line}, {6, 6}},
      {"M0 0H10V5h-2v-1z", {V::Move, V::Line, V::Line, V::Line, V::Line, V::Close}, {0, 0}},
      {"M0 0C1 1 2 2 3 3S5 5 6 6", {V::Move, V::Cubic, V::Cubic}, {6, 6}},
      {"M0 0Q5 5 10 0T20 0", {V::Move, V::Quad, V::Quad}, {20, 0}},
      {"M0-1.5.5.5", {V::Move, V::Line}, {0.5, 0.5}},
      {"M1e1 2E-1", {V::Move}, {10, 0.2}},
      {"M0 0 L 10 10 Z M 5 5 l 1 1", {V::Move, V::Line, V::Close, V::Move, V::Line}, {6, 6}},
      {"M0 0 z l 3 4", {V::Move, V::Close, V::Move, V::Line}, {3, 4}},
  };
  for (const Case& k : cases) {
    const auto p = Path::parse_svg(k.data);
    ASSERT_TRUE(p) << k.data;
    EXPECT_EQ(p->verbs(), k.verbs) << k.data;
    if (!k.verbs.empty()) {
      EXPECT_NEAR(p->last_point()->x, k.last.x, 1e-9) << k.data;
      EXPECT_NEAR(p->last_point()->y, k.last.y, 1e-9) << k.data;
    }
  }
}

TEST(SvgPath, Arcs) {
  // Compact flags, relative end point, half circle of radius 5.
  const auto p = Path::parse_svg("M0 0a5 5 0 1010 0");
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->last_point()->x, 10, 1e-9);
  const Rect b = p->tight_bounds();
  EXPECT_NEAR(b.width(), 10, 0.05);
  EXPECT_NEAR(b.height(), 5, 0.05);
  EXPECT_NEAR(b.bottom, 5, 0.05);  // sweep flag 0 from left to right goes below (y down)
  // Radii too small are scaled up; a zero radius is a line.
  const auto q = Path::parse_svg("M0 0A1 1 0 0 1 10 0");
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->tight_bounds().height(), 5, 0.05);
  const auto line = Path::parse_svg("M0 0A0 5 0 0 1 10 0");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->verbs().back(), V::Line);
  // An arc without a finite form is refused and leaves the path as it was.
  Path huge;
  huge.move_to(0, 0);
  EXPECT_FALSE(huge.svg_arc_to(1, 1, 0, true, true, 8, 1e308));
  EXPECT_EQ(huge.verbs(), std::vector<V>{V::Move});
  EXPECT_EQ(huge.points().size(), 1u);
}

TEST(SvgPath, MalformedDataGivesNoPath) {
  const char* bad[] = {"L10 10", "10 10", "M", "M10", "M10 10 L5", "M0 0 X 1 1", "M0 0 Z 5 5",
                       "M0 0 A 5 5 0 2 0 10 10", "M0 0 L 1e999 0", "M0 0 L . 0", "M0 0 C 1 2 3 4 5", "M--1 0",
                       // Finite numbers whose arc or sum overflows.
                       "M0 0A1 1 0 118 1e308", "M0 0A1 1 0 0 1 1e308 1e308", "M1e308 0 l1e308 0"};
  for (const char* d : bad) EXPECT_FALSE(Path::parse_svg(d)) << d;
}

TEST(RRect, OverlappingRadiiScaleTogether) {
  const RRect rr = RRect::make({0, 0, 100, 40}, {{{30, 30}, {90, 30}, {10, 10}, {10, 10}}});
  // Top: 30 + 90 = 120 > 100 -> factor 5/6 for every radius.
  EXPECT_NEAR(rr.radii()[0].x, 25, 1e-9);
  EXPECT_NEAR(rr.radii()[1].x, 75, 1e-9);
  EXPECT_NEAR(rr.radii()[2].y, 10.0 * 5 / 6, 1e-9);
  const RRect flat = RRect::make({0, 0, 10, 10}, 0, 5);
  EXPECT_TRUE(flat.is_rect());
}

TEST(RRect, ContourStartsAfterTheTopLeftCornerClockwise) {
  Path p;
  p.add_rrect(RRect::make({10, 10, 50, 40}, 5, 5));
  ASSERT_FALSE(p.points().empty());
  EXPECT_DOUBLE_EQ(p.points()[0].x, 15);
  EXPECT_DOUBLE_EQ(p.points()[0].y, 10);
  EXPECT_EQ(p.verbs()[1], V::Line);
  EXPECT_DOUBLE_EQ(p.points()[1].x, 45);  // along the top edge to the right
  Path left;
  left.add_rrect(RRect::make({10, 10, 50, 40}, 5, 5), Direction::Clockwise, 6);
  EXPECT_DOUBLE_EQ(left.points()[0].x, 10);
  EXPECT_DOUBLE_EQ(left.points()[0].y, 35);
}

TEST(PathBounds, TightAndStroke) {
  Path p;
  p.move_to(0, 0);
  p.cubic_to(0, 20, 10, 20, 10, 0);
  EXPECT_DOUBLE_EQ(p.bounds().bottom, 20);
  EXPECT_NEAR(p.tight_bounds().bottom, 15, 0.01);
  StrokeStyle s;
  s.width = 4;
  EXPECT_NEAR(p.stroke_bounds(s).bottom, 17, 0.1);
  s.width = 0;  // hairline counts one unit
  EXPECT_NEAR(p.stroke_bounds(s).bottom, 15.5, 0.1);
  Path empty;
  EXPECT_TRUE(empty.tight_bounds().empty());
}

TEST(PathBounds, ArcsAndOvals) {
  Path arc;
  arc.add_arc({0, 0, 20, 20}, 0, 90);  // right to bottom, clockwise on screen
  EXPECT_NEAR(arc.points().front().x, 20, 1e-9);
  EXPECT_NEAR(arc.last_point()->y, 20, 1e-9);
  Path no_sweep;
  no_sweep.add_arc({0, 0, 20, 20}, 0, std::nan(""));  // only the move
  EXPECT_EQ(no_sweep.verbs(), std::vector<V>{V::Move});
  Path oval;
  oval.add_oval({0, 0, 20, 10});
  const Rect b = oval.tight_bounds();
  EXPECT_NEAR(b.width(), 20, 0.01);
  EXPECT_NEAR(b.height(), 10, 0.01);
}

}  // namespace
}  // namespace dori_canvas::gfx
