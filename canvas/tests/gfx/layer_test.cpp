// The drawing layer: shapes, gradients, blend modes, clips, layers and the
// guards that keep Cairo out of its error state.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "golden_support.hpp"

namespace dori_canvas::gfx {
namespace {

using testing::expect_golden;
using testing::pixel_at;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Paint fill(Rgba c) {
  Paint p;
  p.color = c;
  return p;
}

Paint stroke(Rgba c, double width) {
  Paint p = fill(c);
  p.style = Paint::Style::Stroke;
  p.stroke.width = width;
  return p;
}

TEST(Layer, Shapes) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.clear({1, 1, 1, 1});
  c.draw_rect({4, 4, 28, 20}, fill({0.9f, 0.2f, 0.2f, 1}));
  c.draw_oval({34, 4, 60, 20}, fill({0.2f, 0.4f, 0.9f, 0.8f}));
  c.draw_rrect(RRect::make({4, 26, 60, 44}, 6, 6), stroke({0.1f, 0.6f, 0.2f, 1}, 3));
  Paint thin = stroke({0, 0, 0, 1}, 0);
  c.draw_line({4, 50}, {60, 60}, thin);
  Path tri;
  tri.add_polygon(std::vector<Point>{{40, 48}, {60, 62}, {30, 62}}, true);
  c.draw_path(tri, fill({0.5f, 0.1f, 0.6f, 0.6f}));
  expect_golden(s->snapshot(), "shapes");
}

// A surface over pixels another owner keeps (a window's framebuffer) draws
// what a surface of its own draws, into those rows and not past their width;
// the pixels stay when it goes.
TEST(Layer, ASurfaceOverBorrowedPixelsDrawsAsItsOwnWould) {
  constexpr int kW = 20;
  constexpr int kH = 12;
  constexpr int kStride = 96;  // rows wider than the picture
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(kStride) * kH, 0xAB);
  const auto draw = [](Canvas& c) {
    c.clear({0, 0, 0, 0});
    c.draw_oval({2, 2, 18, 10}, fill({0.9f, 0.2f, 0.2f, 0.7f}));
    c.draw_line({0, 11}, {19, 0}, stroke({0.1f, 0.6f, 0.2f, 1}, 2));
  };
  auto own = Surface::make(kW, kH);
  draw(own->canvas());
  {
    auto over = Surface::over(rows.data(), kW, kH, kStride);
    ASSERT_TRUE(over);
    draw(over->canvas());
    EXPECT_EQ(over->rows(), rows.data());
  }
  for (int y = 0; y < kH; ++y) {
    SCOPED_TRACE(y);
    const std::uint8_t* row = rows.data() + static_cast<std::ptrdiff_t>(y) * kStride;
    EXPECT_EQ(std::memcmp(row, own->rows() + static_cast<std::ptrdiff_t>(y) * own->stride(), kW * 4), 0);
    for (int x = kW * 4; x < kStride; ++x) ASSERT_EQ(row[x], 0xAB) << "past the width at " << x;
  }
  const struct {
    std::uint8_t* pixels;
    int width, height, stride;
  } refused[] = {{nullptr, kW, kH, kStride}, {rows.data(), 0, kH, kStride}, {rows.data(), kW, 0, kStride},
                 {rows.data(), kW, kH, kW * 4 - 4}, {rows.data(), kW, kH, kW * 4 + 2}};
  for (const auto& r : refused) {
    EXPECT_FALSE(Surface::over(r.pixels, r.width, r.height, r.stride)) << r.width << "x" << r.height << " " << r.stride;
  }
}

// An image over pages of its own starts transparent, draws as a surface of
// its own would (to a level), and holds the pages until it goes; pages fewer than its
// rows need, or a size out of range, give none.
TEST(Layer, AnImageOverPagesOfItsOwnHoldsThemUntilItGoes) {
  constexpr int kW = 30;
  constexpr int kH = 20;
  const auto draw = [](Canvas& c) { c.draw_oval({3, 2, 27, 18}, fill({0.2f, 0.4f, 0.9f, 0.6f})); };
  auto own = Surface::make(kW, kH);
  draw(own->canvas());
  auto pages = std::make_shared<const dori::MappedPages>(std::size_t{kW} * 4 * kH);
  ASSERT_NE(pages->data(), nullptr);
  const std::weak_ptr<const dori::MappedPages> held = pages;
  Image image = Image::on_pages(std::move(pages), kW, kH);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_at(image, 10, 10), 0u) << "transparent";
  auto on = Surface::on(image);
  ASSERT_TRUE(on);
  draw(on->canvas());
  Image drawn = Surface::into_image(std::move(on));
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(drawn.pixels()), held.lock()->data());
  // Pixman may round an anti-aliased edge one level apart where its rows
  // start at another alignment.
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Premultiplied, as drawn.
      const std::uint32_t a = drawn.pixels()[y * drawn.stride() / 4 + x];
      const std::uint32_t b = reinterpret_cast<const std::uint32_t*>(own->rows() + y * own->stride())[x];
      for (int shift = 0; shift < 32; shift += 8) {
        ASSERT_LE(std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)), 1)
            << std::hex << a << " and " << b << " at " << std::dec << x << ", " << y;
      }
    }
  }
  EXPECT_FALSE(held.expired()) << "held while the image lives";
  drawn = Image();
  EXPECT_TRUE(held.expired()) << "let go of with the image";

  const auto short_pages = std::make_shared<const dori::MappedPages>(std::size_t{kW} * 4 * (kH - 1));
  EXPECT_FALSE(Image::on_pages(short_pages, kW, kH)) << "fewer than its rows need";
  EXPECT_FALSE(Image::on_pages(nullptr, kW, kH));
  EXPECT_FALSE(Image::on_pages(short_pages, 0, kH));
  EXPECT_FALSE(Image::on_pages(short_pages, kW, -1));
}

TEST(Layer, GradientsWithTranslucentStops) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.clear({1, 1, 1, 1});
  const GradientStop ramp[] = {{0.0, {1, 0, 0, 0}}, {1.0, {0, 0, 1, 1}}};
  Paint p;
  p.shader = Shader::linear({0, 0}, {64, 0}, ramp, TileMode::Clamp);
  c.draw_rect({0, 0, 64, 30}, p);
  const GradientStop ring[] = {{0.2, {0, 0.6f, 0, 1}}, {0.8, {1, 1, 0, 0.3f}}};
  p.shader = Shader::two_point_conical({32, 47}, 0, {32, 47}, 16, ring, TileMode::Mirror);
  c.draw_rect({0, 32, 64, 64}, p);
  const Image img = s->snapshot();
  expect_golden(img, "gradients");
  // Premultiplied mixing: half way the colour is pure blue at half alpha
  // over white, never the purple of straight mixing.
  const std::uint32_t mid = pixel_at(img, 32, 10);
  EXPECT_LE(int((mid >> 16) & 0xff), int((mid >> 8) & 0xff) + 4);  // red not above green (both from white)
  EXPECT_NEAR(int(mid & 0xff), 255, 3);
}

TEST(Layer, BlendModes) {
  struct Case {
    BlendMode mode;
    Rgba dst;
    Rgba src;
    std::uint32_t expected;  // straight 0xAARRGGBB
  };
  const Case cases[] = {
      {BlendMode::SrcOver, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 1, 1}, 0xff0000ff},
      {BlendMode::Add, {0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1}, 0xffffffff},
      {BlendMode::Add, {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0xff666666},
      {BlendMode::Multiply, {1, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}, 0xff804000},
      {BlendMode::Screen, {0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, 0xffc00000},
      {BlendMode::Darken, {0.2f, 0.8f, 0.5f, 1}, {0.6f, 0.4f, 0.5f, 1}, 0xff336680},
      {BlendMode::Lighten, {0.2f, 0.8f, 0.5f, 1}, {0.6f, 0.4f, 0.5f, 1}, 0xff99cc80},
      {BlendMode::Difference, {1, 1, 1, 1}, {0.25f, 0.5f, 1, 1}, 0xffbf8000},
      {BlendMode::Exclusion, {1, 1, 1, 1}, {0.25f, 0.5f, 1, 1}, 0xffbf8000},
      {BlendMode::SrcATop, {0, 0, 0, 0}, {1, 0, 0, 1}, 0x00000000},
  };
  for (const Case& k : cases) {
    auto s = Surface::make(4, 4);
    s->canvas().clear(k.dst);
    Paint p = fill(k.src);
    p.blend = k.mode;
    s->canvas().draw_rect({0, 0, 4, 4}, p);
    const std::uint32_t got = pixel_at(s->snapshot(), 2, 2);
    for (int shift = 0; shift < 32; shift += 8) {
      EXPECT_NEAR(int((got >> shift) & 0xff), int((k.expected >> shift) & 0xff), 2)
          << "mode " << int(k.mode) << std::hex << " got " << got;
    }
  }
}

TEST(Layer, AdditiveBlenderOnTranslucentColours) {
  // Both sides translucent: Cairo's ADD would saturate, the blender does not.
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.draw_oval({4, 4, 44, 44}, fill({1, 0.3f, 0, 0.6f}));
  Paint add = fill({0, 0.4f, 1, 0.5f});
  add.blend = BlendMode::Add;
  c.draw_oval({20, 20, 60, 60}, add);
  expect_golden(s->snapshot(), "blend_add");
  // Overlap: alpha = sa + da - sa*da.
  EXPECT_NEAR(int(pixel_at(s->snapshot(), 32, 32) >> 24), int(std::lround((0.6 + 0.5 - 0.3) * 255)), 2);
}

TEST(Layer, AdditiveLayerKeepsItsAlpha) {
  // A grey 0.6 layer at alpha 0.5 added onto grey 0.6: 0.6 + 0.3 - 0.1.
  for (const bool filtered : {false, true}) {
    auto s = Surface::make(8, 8);
    Canvas& c = s->canvas();
    c.clear({0.6f, 0.6f, 0.6f, 1});
    c.save_layer({0.5, filtered ? ImageFilter::offset(0, 0) : nullptr, BlendMode::Add});
    c.draw_rect({0, 0, 8, 8}, fill({0.6f, 0.6f, 0.6f, 1}));
    c.restore();
    const std::uint32_t got = pixel_at(s->snapshot(), 4, 4);
    EXPECT_NEAR(int(got & 0xff), 0xcc, 2) << filtered << std::hex << " got " << got;
    EXPECT_EQ(got >> 24, 0xffu) << filtered;
  }
}

TEST(Layer, ClipsInsideAndOutside) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.clear({1, 1, 1, 1});
  c.save();
  c.clip_rrect(RRect::make({8, 8, 56, 56}, 12, 12));
  Path hole;
  hole.add_oval({22, 22, 42, 42});
  c.clip_path(hole, ClipOp::Difference);
  c.draw_rect({0, 0, 64, 64}, fill({0.1f, 0.3f, 0.8f, 1}));
  c.restore();
  c.draw_rect({0, 60, 64, 64}, fill({0.8f, 0.1f, 0.1f, 1}));
  const Image img = s->snapshot();
  expect_golden(img, "clips");
  EXPECT_EQ(pixel_at(img, 32, 32), 0xffffffffu);  // the hole
  EXPECT_EQ(pixel_at(img, 2, 2), 0xffffffffu);    // outside the rounded rect
  EXPECT_EQ(pixel_at(img, 14, 32) & 0xffu, 0xccu);
  EXPECT_EQ(c.save_count(), 1);
}

TEST(Layer, DashedRoundRectBorderStartsAfterTopLeftCorner) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  Paint p = stroke({0, 0, 0, 1}, 2);
  const double dash[] = {6, 4};
  p.dash = Dash::make(dash, 0);
  ASSERT_TRUE(p.dash);
  c.draw_rrect(RRect::make({8, 8, 56, 56}, 10, 10), p);
  const Image img = s->snapshot();
  expect_golden(img, "dashed_rrect");
  // The first dash runs from x = 18 (after the corner) to 24, then a gap.
  EXPECT_GT(pixel_at(img, 20, 8) >> 24, 200u);
  EXPECT_LT(pixel_at(img, 26, 8) >> 24, 60u);
}

TEST(Layer, LayersWithAlphaAndBlur) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.clear({1, 1, 1, 1});
  c.save_layer({0.5, nullptr, BlendMode::SrcOver});
  c.draw_rect({4, 4, 28, 28}, fill({1, 0, 0, 1}));
  c.draw_rect({16, 16, 40, 40}, fill({0, 0, 1, 1}));
  c.restore();
  c.save_layer({1.0, ImageFilter::blur(3, 3), BlendMode::SrcOver});
  c.draw_rect({36, 36, 56, 56}, fill({0, 0.5f, 0, 1}));
  c.restore();
  const Image img = s->snapshot();
  expect_golden(img, "layers_blur");
  // The layer is composited once: the overlap shows blue at half alpha.
  EXPECT_NEAR(int(pixel_at(img, 20, 20) & 0xff), 255, 2);
  EXPECT_NEAR(int((pixel_at(img, 20, 20) >> 16) & 0xff), 128, 2);
}

// A layer given bounds paints what a whole-clip layer paints when the
// drawing stays inside them, its filter still reaching beyond them; it is
// only as big as their device box, and the clip comes back after it.
TEST(Layer, BoundedLayerPaintsLikeAWholeLayer) {
  struct Case {
    const char* name;
    LayerPaint paint;
    Matrix matrix;
  };
  const Case cases[] = {
      {"alpha", {0.5, nullptr, BlendMode::SrcOver}, Matrix::translate(3.5, 2)},
      {"drop shadow", {1, ImageFilter::drop_shadow({0, 0, 0, 0.6f}, 3, 0, 6, 6), BlendMode::SrcOver}, Matrix{}},
      {"blur at scale 2", {0.8, ImageFilter::blur(2, 2), BlendMode::SrcOver}, Matrix::scale(2, 2)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto draw = [&](bool bounded) {
      auto s = Surface::make(80, 80);
      Canvas& c = s->canvas();
      c.clear({1, 1, 1, 1});
      c.concat(k.matrix);
      if (bounded) {
        c.save_layer(k.paint, {10, 10, 30, 24});
        const Rect inside = c.device_clip_bounds();
        const Rect want = k.matrix.map_rect({10, 10, 30, 24});
        EXPECT_EQ(inside.left, std::floor(want.left));
        EXPECT_EQ(inside.right, std::ceil(want.right));
        EXPECT_EQ(inside.bottom, std::ceil(want.bottom));
      } else {
        c.save_layer(k.paint);
      }
      c.draw_rrect(RRect::make({12, 12, 28, 22}, 3, 3), fill({0.9f, 0.2f, 0.2f, 1}));
      c.restore();
      c.draw_rect({0, 30, 80, 34}, fill({0, 0, 1, 1}));
      return s->snapshot();
    };
    const Image whole = draw(false);
    const Image bounded = draw(true);
    int differ = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) differ += pixel_at(whole, x, y) != pixel_at(bounded, x, y);
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST(Layer, BoundedLayerDropsWhatFallsOutside) {
  auto s = Surface::make(40, 20);
  Canvas& c = s->canvas();
  c.save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 1}, 0, 0, 8, 0), BlendMode::SrcOver}, {0, 0, 10, 20});
  c.draw_rect({0, 0, 30, 20}, fill({1, 0, 0, 1}));
  c.restore();
  const Image img = s->snapshot();
  EXPECT_EQ(pixel_at(img, 5, 10), 0xffff0000u);
  // The shadow of the kept part reaches past the bounds; the rest is gone.
  EXPECT_EQ(pixel_at(img, 15, 10), 0xff000000u);
  EXPECT_EQ(pixel_at(img, 25, 10), 0u);
  // A filter spreads into the clip what lies outside it.
  s->canvas().clear({0, 0, 0, 0});
  c.save();
  c.clip_rect({20, 0, 40, 20});
  c.save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 1}, 0, 0, 8, 0), BlendMode::SrcOver}, {0, 0, 16, 20});
  c.draw_rect({0, 0, 16, 20}, fill({1, 0, 0, 1}));
  c.restore();
  EXPECT_EQ(c.device_clip_bounds().left, 20) << "the clip is back";
  c.restore();
  const Image spread = s->snapshot();
  EXPECT_EQ(pixel_at(spread, 22, 10), 0xff000000u);
  EXPECT_EQ(pixel_at(spread, 10, 10), 0u) << "clipped when put back";
  // A box outside the clip leaves nothing to draw in the layer.
  c.save_layer({}, {50, 0, 60, 10});
  EXPECT_TRUE(c.device_clip_bounds().empty());
  c.restore();
  EXPECT_EQ(c.device_clip_bounds().right, 40);
}

TEST(Layer, SaveCountAndRestoreToCount) {
  auto s = Surface::make(8, 8);
  Canvas& c = s->canvas();
  EXPECT_EQ(c.save_count(), 1);
  c.restore();  // nothing saved: ignored
  EXPECT_EQ(c.save(), 1);
  EXPECT_EQ(c.save_layer({}), 2);
  c.translate(3, 4);
  EXPECT_EQ(c.save(), 3);
  EXPECT_EQ(c.save_count(), 4);
  c.restore_to_count(2);
  EXPECT_EQ(c.save_count(), 2);
  EXPECT_EQ(c.total_matrix().x0, 0);
  c.restore_to_count(0);
  EXPECT_EQ(c.save_count(), 1);
}

// Values Cairo would latch as a permanent error: each is refused, and a
// normal drawing afterwards still paints.
TEST(Layer, GuardsKeepTheContextUsable) {
  struct Case {
    const char* name;
    void (*poison)(Canvas&);
  };
  const Case cases[] = {
      {"zero scale", [](Canvas& c) { c.scale(0, 0); c.draw_rect({0, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"NaN scale", [](Canvas& c) { c.scale(kNaN, 1); c.draw_rect({0, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"singular matrix", [](Canvas& c) { c.concat({1, 2, 2, 4, 0, 0}); c.draw_oval({0, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"infinite translate", [](Canvas& c) { c.translate(kInf, 0); c.draw_rect({0, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"NaN rect", [](Canvas& c) { c.draw_rect({kNaN, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"infinite line", [](Canvas& c) { c.draw_line({0, 0}, {kInf, 5}, stroke({1, 0, 0, 1}, 1)); }},
      {"huge path", [](Canvas& c) {
         Path p;
         p.add_polygon(std::vector<Point>{{-1e12, 0}, {1e12, 1e12}, {0, 5}}, true);
         c.draw_path(p, fill({1, 0, 0, 1}));
       }},
      {"bad dash", [](Canvas& c) {
         Paint p = stroke({1, 0, 0, 1}, 1);
         p.dash = Dash{{-1, 2}, 0};
         c.draw_line({0, 0}, {1, 1}, p);
         p.dash = Dash{{0, 0}, 0};
         c.draw_line({0, 0}, {1, 1}, p);
       }},
      {"NaN stroke width", [](Canvas& c) { c.draw_rect({0, 0, 8, 8}, stroke({1, 0, 0, 1}, kNaN)); }},
      {"singular gradient matrix", [](Canvas& c) {
         const GradientStop st[] = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
         Paint p;
         p.shader = Shader::linear({0, 0}, {1, 0}, st, TileMode::Clamp, Matrix::scale(0, 1));
         c.draw_rect({0, 0, 8, 8}, p);
       }},
      {"NaN clip", [](Canvas& c) { c.clip_rect({kNaN, 0, 4, 4}); c.draw_rect({0, 0, 8, 8}, fill({1, 0, 0, 1})); }},
      {"singular warp", [](Canvas& c) {
         c.save_warp(Matrix3{{0, 0, 0, 0, 0, 0, 0, 0, 0}});
         c.draw_rect({0, 0, 8, 8}, fill({1, 0, 0, 1}));
       }},
  };
  for (const Case& k : cases) {
    auto s = Surface::make(16, 16);
    Canvas& c = s->canvas();
    c.save();
    k.poison(c);
    c.restore();
    EXPECT_EQ(cairo_status(c.native()), CAIRO_STATUS_SUCCESS) << k.name;
    c.draw_rect({8, 8, 16, 16}, fill({0, 1, 0, 1}));
    const Image img = s->snapshot();
    EXPECT_EQ(pixel_at(img, 12, 12), 0xff00ff00u) << k.name;
    EXPECT_EQ(pixel_at(img, 2, 2) & 0x00ff0000u, 0u) << k.name;  // the poisoned drawing painted nothing
  }
}

TEST(Layer, HugeRectanglesAreClampedNotDropped) {
  auto s = Surface::make(16, 16);
  s->canvas().draw_rect({-1e12, -1e12, 1e12, 1e12}, fill({0, 0, 1, 1}));
  EXPECT_EQ(pixel_at(s->snapshot(), 8, 8), 0xff0000ffu);
  EXPECT_EQ(cairo_status(s->canvas().native()), CAIRO_STATUS_SUCCESS);
}

TEST(Layer, QuickRejectAgainstTheClip) {
  auto s = Surface::make(32, 32);
  Canvas& c = s->canvas();
  c.clip_rect({0, 0, 16, 16});
  EXPECT_FALSE(c.quick_reject({10, 10, 20, 20}));
  EXPECT_TRUE(c.quick_reject({20, 20, 30, 30}));
  EXPECT_TRUE(c.quick_reject({kNaN, 0, 1, 1}));
  c.translate(-100, 0);
  EXPECT_FALSE(c.quick_reject({100, 0, 101, 1}));
}

// Boxes clip to their union and cull what meets none of them; inside a
// layer with a filter they cull nothing, since the filter sees all of its
// bounds; boxes given again are cut to the ones before; they go with the
// frame they were given in.
TEST(Layer, ClipBoxesClipAndCullButNotInsideAFilter) {
  auto s = Surface::make(60, 20);
  Canvas& c = s->canvas();
  c.save();
  const Rect boxes[] = {{0, 0, 10, 20}, {40, 0, 50, 20}};
  c.clip_boxes(boxes);
  EXPECT_EQ(c.device_clip_bounds().right, 50);
  EXPECT_FALSE(c.quick_reject({5, 5, 8, 8}));
  EXPECT_TRUE(c.quick_reject({20, 5, 30, 8})) << "between the boxes";
  EXPECT_TRUE(c.quick_reject({55, 5, 58, 8})) << "outside both";
  c.draw_rect({0, 0, 60, 20}, fill({0, 0, 1, 1}));
  Image img = s->snapshot();
  EXPECT_EQ(pixel_at(img, 5, 10), 0xff0000ffu);
  EXPECT_EQ(pixel_at(img, 45, 10), 0xff0000ffu);
  EXPECT_EQ(pixel_at(img, 25, 10), 0u) << "between the boxes nothing is drawn";
  EXPECT_EQ(pixel_at(img, 55, 10), 0u);
  // A shadow cast into the first box by a square between the boxes.
  c.clear({0, 0, 0, 0});
  c.save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 1}, 0, 0, -16, 0), BlendMode::SrcOver}, {0, 0, 60, 20});
  EXPECT_FALSE(c.quick_reject({20, 5, 30, 8})) << "a filter sees all of its bounds";
  c.draw_rect({20, 0, 30, 20}, fill({1, 0, 0, 1}));
  c.restore();
  img = s->snapshot();
  EXPECT_EQ(pixel_at(img, 8, 10), 0xff000000u) << "the shadow of what lies between";
  EXPECT_EQ(pixel_at(img, 25, 10), 0u) << "clipped when put back";
  EXPECT_TRUE(c.quick_reject({20, 5, 30, 8})) << "culling again after the layer";
  // Given again: only the common part of each pair.
  const Rect again[] = {{5, 0, 45, 20}};
  c.save();
  c.clip_boxes(again);
  EXPECT_TRUE(c.quick_reject({20, 5, 30, 8}));
  EXPECT_FALSE(c.quick_reject({6, 5, 8, 8}));
  EXPECT_TRUE(c.quick_reject({1, 5, 4, 8}));
  c.restore();
  c.restore();
  EXPECT_FALSE(c.quick_reject({20, 5, 30, 8})) << "the boxes went with their frame";
}

TEST(Layer, SnapshotIsSharedUntilTheCanvasDrawsAgain) {
  auto s = Surface::make(4, 4);
  const Image a = s->snapshot();
  const Image b = s->snapshot();
  EXPECT_EQ(a.surface(), b.surface());
  s->canvas().clear({1, 0, 0, 1});
  const Image c = s->snapshot();
  EXPECT_NE(c.surface(), a.surface());
  EXPECT_EQ(pixel_at(a, 0, 0), 0u);
  EXPECT_EQ(pixel_at(c, 0, 0), 0xffff0000u);
}

TEST(Layer, IntoImageClosesOpenLayersAndKeepsThePixels) {
  auto s = Surface::make(4, 4);
  s->canvas().clear({1, 0, 0, 1});
  s->canvas().save_layer({0.5f, nullptr});
  s->canvas().draw_rect({0, 0, 2, 4}, fill({0, 0, 1, 1}));
  const Image image = Surface::into_image(std::move(s));
  ASSERT_TRUE(image);
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(pixel_at(image, 3, 0), 0xffff0000u);
  const std::uint32_t mixed = pixel_at(image, 0, 0);
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xff), 128, 1) << "the open layer is put back";
  EXPECT_NEAR(static_cast<int>(mixed & 0xff), 128, 1);
  EXPECT_FALSE(Surface::into_image(nullptr));
}

// A surface on an image's own pixels draws over what they hold, in the
// same memory, as a surface that copied them first would; pixels another
// holder shares (a snapshot, a copy of the image) are never drawn on.
TEST(Layer, ASurfaceOnAnImagesPixelsDrawsOverThemInPlace) {
  const auto held = [] {
    auto s = Surface::make(24, 16);
    s->canvas().clear({0.2f, 0.3f, 0.8f, 1});
    s->canvas().draw_oval({3, 2, 15, 12}, fill({0.9f, 0.8f, 0.1f, 0.6f}));
    return Surface::into_image(std::move(s));
  };
  const auto draw = [](Canvas& c) {
    c.draw_rect({6, 4, 20, 9}, fill({0.1f, 0.7f, 0.3f, 0.5f}));
    c.draw_line({0, 15}, {23, 0}, stroke({0.8f, 0.1f, 0.1f, 1}, 2));
  };
  // The picture a copy of the pixels gives.
  auto copied = Surface::make(24, 16);
  Paint copy;
  copy.color.a = 1;
  copy.blend = BlendMode::Src;
  copied->canvas().draw_image(held(), 0, 0, Sampling::Nearest, copy);
  draw(copied->canvas());
  const Image expected = Surface::into_image(std::move(copied));

  Image image = held();
  const std::uint32_t* memory = image.pixels();
  auto on = Surface::on(image);
  ASSERT_TRUE(on);
  EXPECT_FALSE(image) << "taken over";
  draw(on->canvas());
  Image drawn = Surface::into_image(std::move(on));
  EXPECT_EQ(drawn.pixels(), memory) << "drawn where the pixels were";
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) ASSERT_EQ(pixel_at(drawn, x, y), pixel_at(expected, x, y)) << x << "," << y;
  }

  Image shared = held();
  const Image other = shared;
  EXPECT_FALSE(Surface::on(shared)) << "shared with another holder";
  ASSERT_TRUE(shared) << "left as it was";
  EXPECT_EQ(shared.surface(), other.surface());
  Image none;
  EXPECT_FALSE(Surface::on(none));
}

TEST(Layer, ImagesWithSamplingAndStrictSource) {
  Image checker = Image::create(2, 2);
  std::uint32_t* px = checker.pixels();
  const int row = checker.stride() / 4;
  px[0] = 0xffff0000;
  px[1] = 0xff0000ff;
  px[row] = 0xff0000ff;
  px[row + 1] = 0xffff0000;
  checker.mark_dirty();
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  Paint p;
  p.anti_alias = false;
  c.draw_image_rect(checker, {0, 0, 2, 2}, {0, 0, 32, 32}, Sampling::Nearest, p);
  c.draw_image_rect(checker, {0, 0, 2, 2}, {32, 0, 64, 32}, Sampling::Linear, p);
  c.draw_image_rect(checker, {1, 0, 2, 1}, {0, 32, 32, 64}, Sampling::Linear, p);  // blue only
  p.color.a = 0.5f;
  c.draw_image_rect(checker, {0, 0, 2, 2}, {32, 32, 64, 64}, Sampling::Nearest, p);
  const Image img = s->snapshot();
  expect_golden(img, "images");
  EXPECT_EQ(pixel_at(img, 2, 2), 0xffff0000u);
  EXPECT_EQ(pixel_at(img, 1, 33), 0xff0000ffu);  // strict: no red from outside the source
  EXPECT_NEAR(int(pixel_at(img, 40, 40) >> 24), 128, 1);
}

// An image drawn through an opacity over a box whose edges cut through
// device pixels shows, pixel for pixel, what one paint of it through a clip
// of that box shows (the canvas draws its whole pixels and its edges apart),
// at a scale, moved and scaled by the canvas, sampled either way, inside a
// clip of whole pixels or a round one.
TEST(Layer, AnImageThroughAnOpacityShowsWhatOneClippedPaintOfItShows) {
  Image picture = Image::create(37, 23);
  std::uint32_t seed = 11;
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t a = seed >> 24;
      // Premultiplied: no channel over the alpha.
      const auto part = [&](int shift) { return ((seed >> shift) & 0xFF) * a / 255; };
      picture.pixels()[y * picture.stride() / 4 + x] = a << 24 | part(16) << 16 | part(8) << 8 | part(0);
    }
  }
  picture.mark_dirty();
  struct Case {
    const char* name;
    Rect dst;
    double scale;  // of the canvas
    Sampling sampling;
    float alpha;
    bool round = false;  // inside a round clip
  };
  const Case cases[] = {
      {"scaled up, its edges inside pixels", {3.3, 2.6, 47.1, 31.9}, 1, Sampling::Nearest, 0.2f},
      {"smoothed", {3.3, 2.6, 47.1, 31.9}, 1, Sampling::Linear, 0.37f},
      {"scaled down on a canvas at a scale", {1.25, 0.4, 31.7, 18.9}, 1.175, Sampling::Nearest, 0.81f},
      {"on whole pixels", {4, 3, 41, 26}, 1, Sampling::Nearest, 0.5f},
      {"narrower than a pixel", {10.2, 4.1, 10.9, 30.3}, 1, Sampling::Linear, 0.6f},
      {"inside a round clip", {3.3, 2.6, 47.1, 31.9}, 1, Sampling::Nearest, 0.2f, true},
  };
  // The same circle as the canvas's oval of it.
  const auto round_clip = [](cairo_t* cr) {
    cairo_arc(cr, 26, 18, 15.5, 0, 2 * M_PI);
    cairo_clip(cr);
  };
  constexpr int kCols = 64, kRows = 48;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, kCols);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(stride) * kRows), wanted(drawn.size());
    const auto raw = [&](std::vector<std::uint8_t>& pixels) {
      cairo_surface_t* surface =
          cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, kCols, kRows, stride);
      cairo_t* cr = cairo_create(surface);
      cairo_surface_destroy(surface);
      return cr;
    };
    for (std::vector<std::uint8_t>* pixels : {&drawn, &wanted}) {
      cairo_t* cr = raw(*pixels);
      cairo_set_source_rgb(cr, 0.1, 0.5, 0.3);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 0.8, 0.2, 0.1);
      cairo_rectangle(cr, 20, 0, 20, kRows);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
    {
      std::unique_ptr<Surface> on = Surface::over(drawn.data(), kCols, kRows, stride);
      ASSERT_TRUE(on);
      if (c.round) {
        Path round;
        round.add_oval({10.5, 2.5, 41.5, 33.5});
        on->canvas().clip_path(round);
      }
      on->canvas().scale(c.scale, c.scale);
      Paint p;
      p.color.a = c.alpha;
      on->canvas().draw_image_rect(picture, {0, 0, 37, 23}, c.dst, c.sampling, p);
    }
    // The same draw as one paint through a clip of its box.
    cairo_t* cr = raw(wanted);
    if (c.round) round_clip(cr);
    cairo_scale(cr, c.scale, c.scale);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, c.sampling == Sampling::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 37 / c.dst.width(), 23 / c.dst.height());
    cairo_matrix_translate(&m, -c.dst.left, -c.dst.top);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, c.dst.left, c.dst.top, c.dst.width(), c.dst.height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, c.alpha);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    int differ = 0;
    for (std::size_t at = 0; at < drawn.size(); at += 4) differ += std::memcmp(&drawn[at], &wanted[at], 4) != 0;
    EXPECT_EQ(differ, 0) << c.name;
  }
}

TEST(Layer, PerspectiveWarp) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  const std::array<Point, 4> from{{{0, 0}, {64, 0}, {64, 64}, {0, 64}}};
  const std::array<Point, 4> to{{{16, 8}, {48, 8}, {60, 56}, {4, 56}}};
  const auto m = Matrix3::quad_to_quad(from, to);
  ASSERT_TRUE(m);
  c.save_warp(*m);
  c.draw_rect({0, 0, 64, 64}, fill({0.2f, 0.5f, 0.9f, 1}));
  c.draw_rect({0, 0, 32, 32}, fill({0.9f, 0.8f, 0.1f, 1}));
  c.restore();
  const Image img = s->snapshot();
  expect_golden(img, "warp");
  EXPECT_EQ(pixel_at(img, 8, 4) >> 24, 0u);      // outside the trapezoid
  EXPECT_EQ(pixel_at(img, 32, 50) >> 24, 255u);  // inside
}

}  // namespace
}  // namespace dori_canvas::gfx
