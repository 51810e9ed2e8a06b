// The drawing context: sizing, the state stack, paints and the operations.

#include <gtest/gtest.h>

#include <cstdio>

#include "dori/canvas/context.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "golden_support.hpp"

namespace dori_canvas::context {
namespace {

using testing::pixel_at;

Color rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

TEST(Context, SizingAndPixels) {
  Context c(100, 50);
  ASSERT_NE(c.canvas(), nullptr);
  const auto px = c.read_pixels();
  EXPECT_EQ(px.size(), 5000u);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p == 0; }));
  // Fractional sides are rounded up, so 10.2 gives 11 columns.
  c.resize(10.2, 3.0);
  EXPECT_EQ(c.snapshot().width(), 11);
  EXPECT_EQ(c.snapshot().height(), 3);
  // Marks pixel 0 with the default fill, opaque black. Had the next resize rebuilt the surface,
  // the pixel would read 0 again.
  Context::fill_rect(*c.canvas(), c.state, 0, 0, 5, 3);
  c.resize(10.2, 3.0);  // same size: pixels stay
  EXPECT_EQ(c.read_pixels()[0], 0xff000000u);
  // One side of 0 is enough to leave no surface, even though 0.4 alone would round up to one
  // column.
  c.resize(0.4, 0.0);
  EXPECT_FALSE(c.snapshot());
  EXPECT_TRUE(c.read_pixels().empty());
  Context none(0, 0);
  EXPECT_EQ(none.canvas(), nullptr);
}

TEST(Context, SaveAndRestore) {
  Context c(4, 4);
  Canvas& k = *c.canvas();
  // The state stack is empty here, so this must leave the canvas stack alone as well. The count
  // starts at 1, the bare save makes it 2, and a restore that reached the canvas would bring it
  // back to 1.
  c.restore(k);  // nothing saved: the canvas is not restored either
  k.save();
  c.restore(k);
  EXPECT_EQ(k.save_count(), 2);
  k.restore();
  c.state.fill = rgb(1, 0, 0);
  // Saves the state and the canvas together, so the one restore below has to bring back both the
  // red fill and the matrix from before translate().
  c.save(k);
  c.state.fill = rgb(0, 0, 1);
  k.translate(5, 5);
  c.restore(k);
  EXPECT_EQ(std::get<Color>(c.state.fill), rgb(1, 0, 0));
  EXPECT_EQ(k.total_matrix().x0, 0);
}

TEST(Context, Guards) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing.
    void (*draw)(Canvas&, const State&);
    bool paints;
  };
  // A fill of width 0 has no area, but a stroke of width 0 still draws a line, so the two guards
  // differ; negative sizes are refused by both. NaN needs a row of its own, since it compares
  // false with everything and slips through a test such as w <= 0.
  const Case cases[] = {
      {"fill width 0", [](Canvas& k, const State& s) { Context::fill_rect(k, s, 2, 2, 0, 4); }, false},
      {"stroke width 0", [](Canvas& k, const State& s) { Context::stroke_rect(k, s, 2, 2, 0, 4); }, true},
      {"fill width -1", [](Canvas& k, const State& s) { Context::fill_rect(k, s, 2, 2, -1, 4); }, false},
      {"stroke width -1", [](Canvas& k, const State& s) { Context::stroke_rect(k, s, 2, 2, -1, 4); }, false},
      {"fill NaN", [](Canvas& k, const State& s) { Context::fill_rect(k, s, 2, 2, std::nan(""), 4); }, false},
      {"oval -1", [](Canvas& k, const State& s) { Context::stroke_oval(k, s, 2, 2, -1, 4); }, false},
      {"polygon of one point", [](Canvas& k, const State& s) {
         const double xs[] = {3};
         Context::fill_polygon(k, s, xs, xs, 1);
       }, false},
      {"round rect 0 high", [](Canvas& k, const State& s) { Context::fill_round_rect(k, s, 2, 2, 4, 0, 2, 2); }, false},
  };
  for (const Case& t : cases) {
    // A new context for each case, so that paint from one cannot count for the next.
    Context c(8, 8);
    t.draw(*c.canvas(), c.state);
    const auto px = c.read_pixels();
    const bool painted = std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p != 0; });
    EXPECT_EQ(painted, t.paints) << t.name;
  }
}

TEST(Context, GlobalAlphaAndGradients) {
  Context c(64, 8);
  Canvas& k = *c.canvas();
  c.state.global_alpha = 0.5;
  c.state.fill = rgb(1, 0, 0);
  Context::fill_rect(k, c.state, 0, 0, 8, 8);
  // Row 4, column 4 of a 64-wide picture. 0.5 * 255 is 127.5, hence the tolerance of 1. The next
  // check finds red still at 0xff, which shows that read_pixels() returns straight and not
  // premultiplied colours.
  EXPECT_NEAR(int(c.read_pixels()[4 * 64 + 4] >> 24), 128, 1);
  EXPECT_EQ(c.read_pixels()[4 * 64 + 4] & 0xffffff, 0xff0000u);

  // One stop at 0.5 paints its colour everywhere; a gradient is scaled by
  // the global alpha too.
  c.state.fill = LinearGradient{0, 0, 1, 0, true, CycleMethod::NoCycle, {{0.5, rgb(0, 0, 1)}}};
  Context::fill_rect(k, c.state, 8, 0, 8, 8);
  EXPECT_NEAR(int(c.read_pixels()[4 * 64 + 9] >> 24), 128, 1);
  EXPECT_EQ(c.read_pixels()[4 * 64 + 15] & 0xff, 0xffu);

  // Proportional from (0,0) to (1,0) over x = 20..60; equal points do not fail.
  c.state.global_alpha = 1;
  c.state.fill = LinearGradient{0, 0, 1, 0, true, CycleMethod::NoCycle, {{0, rgb(0, 0, 0)}, {1, rgb(1, 1, 1)}}};
  // Removes the half-transparent fills from above, which would otherwise show beside the new one.
  k.clear({0, 0, 0, 0});
  Context::fill_rect(k, c.state, 20, 0, 40, 8);
  // Colours are taken at pixel centres: column 21 lies 1.5/40 along the ramp, about 10 of 255,
  // column 40 lies 20.5/40 along, about 131, and column 59 lies 39.5/40 along, about 252. The
  // bounds leave a little room around these.
  const auto px = c.read_pixels();
  EXPECT_LT(px[4 * 64 + 21] & 0xff, 12u);
  EXPECT_NEAR(int(px[4 * 64 + 40] & 0xff), 128, 6);
  EXPECT_GT(px[4 * 64 + 59] & 0xff, 243u);
  // Start and end are the same point, so there is no direction to measure along, and the single
  // stop has to fill the area.
  c.state.fill = LinearGradient{10, 10, 10, 10, false, CycleMethod::NoCycle, {{0, rgb(0, 1, 0)}}};
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  EXPECT_EQ(c.read_pixels()[0], 0xff00ff00u);
  // No stops: nothing.
  c.state.fill = RadialGradient{};
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  // The green is left from the fill before, so an unchanged pixel means that the gradient without
  // stops painted nothing.
  EXPECT_EQ(c.read_pixels()[0], 0xff00ff00u);
}

// Straight 0xAARRGGBB words equal within `tolerance` per channel.
::testing::AssertionResult near_pixel(std::uint32_t got, std::uint32_t want, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) > tolerance) {
      // The text takes 8 + 8 + 8 characters and a terminator, 25 bytes, so it fits.
      char text[40];
      std::snprintf(text, sizeof text, "%08x is not %08x", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Context, GradientStopsAreSortedStably) {
  // A gradient from x = 16.5 to 48.5: pixel 32 is at offset 0.5; the ends
  // pad. 0 in a case means "not checked".
  struct Case {
    const char* name;
    std::vector<Stop> stops;
    std::uint32_t left, middle, right;  // pixels 4, 32, 60
  };
  const Color black = rgb(0, 0, 0), red = rgb(1, 0, 0), blue = rgb(0, 0, 1), white = rgb(1, 1, 1);
  // Two stops at 0.5 show their order at the left end, which pads with the first stop: red listed
  // first gives red, blue listed first gives blue. In the last row blue at -0 comes before red at
  // 0, so the middle is halfway from red to white, 0xffff8080. If the two counted as equal, the
  // ramp would start from blue and give 0xff8080ff.
  const Case cases[] = {
      {"reversed", {{1, white}, {0.5, red}, {0, black}}, 0xff000000, 0xffff0000, 0xffffffff},
      {"shuffled", {{0.5, red}, {1, white}, {0, black}}, 0xff000000, 0xffff0000, 0xffffffff},
      {"equal offsets keep their order", {{0.5, red}, {0.75, white}, {0.5, blue}}, 0xffff0000, 0, 0xffffffff},
      {"the other order", {{0.5, blue}, {0.75, white}, {0.5, red}}, 0xff0000ff, 0, 0xffffffff},
      {"clamped before sorting", {{7, blue}, {-3, red}}, 0xffff0000, 0, 0xff0000ff},
      // Total order: -0 before 0, so red starts the ramp to white.
      {"-0 sorts before 0", {{0.0, red}, {-0.0, blue}, {1, white}}, 0, 0xffff8080, 0xffffffff},
  };
  for (const Case& t : cases) {
    Context c(64, 1);
    c.state.fill = LinearGradient{16.5, 0, 48.5, 0, false, CycleMethod::NoCycle, t.stops};
    Context::fill_rect(*c.canvas(), c.state, 0, 0, 64, 1);
    const auto px = c.read_pixels();
    // 0 can stand for "not checked" because the stops here are opaque, so no expected pixel is 0.
    if (t.left != 0) {
      EXPECT_TRUE(near_pixel(px[4], t.left)) << t.name;
    }
    if (t.middle != 0) {
      EXPECT_TRUE(near_pixel(px[32], t.middle)) << t.name;
    }
    if (t.right != 0) {
      EXPECT_TRUE(near_pixel(px[60], t.right)) << t.name;
    }
  }
}

TEST(Context, AddBlendWithTranslucentColours) {
  // Per premultiplied channel: min(d + s - max(d sa + s da - sa da, 0), 1).
  struct Case {
    const char* name;
    gfx::Rgba dst;
    Paint fill;
    double global_alpha;
    const image::Image* picture;  // drawn instead of the fill when set
    std::uint32_t expected;       // straight 0xAARRGGBB
  };
  const gfx::Rgba grey{0.6f, 0.6f, 0.6f, 1};
  const gfx::Rgba translucent_red{1, 0, 0, 0.6f};
  const Color half_grey = rgb(0.6f, 0.6f, 0.6f, 0.5f);
  // 0x66 is 102, or 0.4 of 255. At half global alpha this picture therefore equals the fill of
  // "both translucent", and the two rows expect the same result.
  const auto azure = image::Image::from_pixels(1, 1, {0xff0066ff});
  // Half grey onto grey: d = 0.6, da = 1, s = 0.3, sa = 0.5 gives 0.9 - (0.3 + 0.3 - 0.5) = 0.8,
  // which is 0xcc. For both translucent, alpha is 0.6 + 0.5 - 0.3 = 0.8 and the channels are 0.6,
  // 0.2 and 0.5; divided by 0.8 they are 0.75, 0.25 and 0.625, close to bf, 40 and a0.
  const Case cases[] = {
      {"onto nothing", {0, 0, 0, 0}, rgb(1, 0.5f, 0, 0.5f), 1, nullptr, 0x80ff8000},
      {"half grey onto grey", grey, half_grey, 1, nullptr, 0xffcccccc},
      {"both translucent", translucent_red, rgb(0, 0.4f, 1, 0.5f), 1, nullptr, 0xccbf40a0},
      {"global alpha", grey, rgb(0.6f, 0.6f, 0.6f), 0.5, nullptr, 0xffcccccc},
      {"translucent gradient", grey, LinearGradient{0, 0, 4, 0, false, CycleMethod::NoCycle, {{0, half_grey}}}, 1,
       nullptr, 0xffcccccc},
      {"image at half alpha", translucent_red, rgb(0, 0, 0), 0.5, &azure, 0xccbf40a0},
  };
  for (const Case& t : cases) {
    Context c(4, 4);
    // The backdrop is laid down before the blend mode and global alpha are set, so they act on the
    // second layer only.
    c.canvas()->clear(t.dst);
    c.state.blend_mode = BlendMode::Add;
    c.state.fill = t.fill;
    c.state.global_alpha = t.global_alpha;
    if (t.picture != nullptr) {
      Context::draw_image(*c.canvas(), c.state, *t.picture, 0, 0, 1, 1, 0, 0, 4, 4);
    } else {
      Context::fill_rect(*c.canvas(), c.state, 0, 0, 4, 4);
    }
    EXPECT_TRUE(near_pixel(c.read_pixels()[5], t.expected)) << t.name;
  }
}

TEST(Context, AddBlendMode) {
  Context c(4, 4);
  Canvas& k = *c.canvas();
  c.state.fill = rgb(0.6f, 0.6f, 0.6f);
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  c.state.blend_mode = BlendMode::Add;
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  // 0.6 + 0.6 = 1.2 is cut to 1, so grey added to grey is white.
  EXPECT_EQ(c.read_pixels()[5], 0xffffffffu);
  c.state.blend_mode = BlendMode::Blue;  // drawn as source over
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  // 0.6 * 255 = 153 = 0x99: the opaque grey has replaced the white, with nothing added or mixed.
  EXPECT_EQ(c.read_pixels()[5], 0xff999999u);
}

TEST(Context, ImagesMirroredAndSmoothing) {
  auto img = image::Image::from_pixels(2, 1, {0xffff0000, 0xff0000ff});
  Context c(64, 4);
  Canvas& k = *c.canvas();
  c.state.image_smoothing = false;
  // A width of -32 from x = 64 covers columns 32 to 63 and flips the picture. With smoothing off,
  // the two source pixels meet in a hard edge at column 48, so exact colours can be expected.
  Context::draw_image(k, c.state, img, 0, 0, 2, 1, 64, 0, -32, 4);
  const auto px = c.read_pixels();
  EXPECT_EQ(px[64 + 31], 0u);
  EXPECT_EQ(px[64 + 34], 0xff0000ffu);  // mirrored: blue on the left
  EXPECT_EQ(px[64 + 62], 0xffff0000u);
  // Whatever draw_image() saves on the canvas it must restore as well, or later drawing would
  // inherit the flip.
  EXPECT_EQ(k.save_count(), 1);
  // Zero sizes draw nothing.
  Context::draw_image(k, c.state, img, 0, 0, 0, 1, 0, 0, 8, 4);
  // Row 1, column 0 lies inside the target area but outside the mirrored picture, so it is still
  // empty.
  EXPECT_EQ(c.read_pixels()[64], 0u);
  // An image of no pixels draws nothing.
  image::Image empty(0, 5);
  Context::draw_image(k, c.state, empty, 0, 0, 1, 1, 0, 0, 8, 4);
  EXPECT_EQ(c.read_pixels()[64], 0u);
}

TEST(Context, ShapesGolden) {
  Context c(64, 64);
  Canvas& k = *c.canvas();
  c.state.fill = rgb(0.95f, 0.93f, 0.93f);
  Context::fill_round_rect(k, c.state, 2, 2, 60, 60, 16, 16);
  c.state.stroke = rgb(0.2f, 0.3f, 0.8f);
  c.state.line_width = 3;
  c.state.line_cap = LineCap::Round;
  Context::stroke_arc(k, c.state, 12, 12, 40, 40, 0, 270);
  // Fades from opaque yellow to red with alpha 0, so the golden also covers stops that differ in
  // both colour and alpha.
  c.state.fill = RadialGradient{0.5, 0.5, 0.5, true, CycleMethod::NoCycle, {{0, rgb(1, 1, 0)}, {1, rgb(1, 0, 0, 0)}}};
  Context::fill_oval(k, c.state, 20, 20, 24, 24);
  const double xs[] = {4, 20, 12};
  const double ys[] = {60, 60, 46};
  c.state.fill = rgb(0.1f, 0.6f, 0.2f);
  Context::fill_polygon(k, c.state, xs, ys, 3);
  c.state.line_width = 1;
  // Uses the blue stroke and round cap set for the arc; only the width has changed.
  Context::stroke_line(k, c.state, 40, 58, 60, 48);
  // Comes last because it cuts a hole in what is already drawn: columns 56 to 61 and rows 2 to 7,
  // at the top right corner of the panel.
  Context::clear_rect(k, 56, 2, 6, 6);
  testing::expect_golden(c.snapshot(), "context_shapes");
}

TEST(Context, TextAlignment) {
  Context c(200, 40);
  Canvas& k = *c.canvas();
  c.state.font.size = 20;
  const double width = c.state.font.measure("Hello");
  // Without a usable font the text has no width, and the edges below would have nothing to
  // measure.
  if (width <= 0) GTEST_SKIP() << "no system font";
  // Finds the outermost column with ink, skipping faint edge pixels of alpha 64 or less. With no
  // ink it returns the start value, 200 or -1, which is why the right edge is also checked from
  // below: -1 would pass the upper bound.
  auto ink = [&c](bool left_edge) {
    const auto px = c.read_pixels();
    int edge = left_edge ? 200 : -1;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        if ((px[static_cast<std::size_t>(y * 200 + x)] >> 24) > 64) edge = left_edge ? std::min(edge, x) : std::max(edge, x);
      }
    }
    return edge;
  };
  c.state.text_align = TextAlign::Right;
  Context::fill_text(k, c.state, "Hello", 100, 30);
  EXPECT_LE(ink(false), 100);
  // The last letter may end a little short of its advance width, so a gap of up to 4 pixels is
  // accepted.
  EXPECT_GE(ink(false), 96);
  // ink() scans the whole canvas, so text left from the first alignment would shift the edges.
  k.clear({0, 0, 0, 0});
  c.state.text_align = TextAlign::Center;
  Context::fill_text(k, c.state, "Hello", 100, 30);
  EXPECT_NEAR((ink(true) + ink(false)) / 2.0, 100, 3);
  Context::fill_text(k, c.state, "", 0, 30);  // nothing, no failure
}

}  // namespace
}  // namespace dori_canvas::context
