// The drawing context: sizing, the state stack, paints and the operations.

#include <gtest/gtest.h>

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
  c.resize(10.2, 3.0);
  EXPECT_EQ(c.snapshot().width(), 11);
  EXPECT_EQ(c.snapshot().height(), 3);
  Context::fill_rect(*c.canvas(), c.state, 0, 0, 5, 3);
  c.resize(10.2, 3.0);  // same size: pixels stay
  EXPECT_EQ(c.read_pixels()[0], 0xff000000u);
  c.resize(0.4, 0.0);
  EXPECT_FALSE(c.snapshot());
  EXPECT_TRUE(c.read_pixels().empty());
  Context none(0, 0);
  EXPECT_EQ(none.canvas(), nullptr);
}

TEST(Context, SaveAndRestore) {
  Context c(4, 4);
  Canvas& k = *c.canvas();
  c.restore(k);  // nothing saved: the canvas is not restored either
  k.save();
  c.restore(k);
  EXPECT_EQ(k.save_count(), 2);
  k.restore();
  c.state.fill = rgb(1, 0, 0);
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
    void (*draw)(Canvas&, const State&);
    bool paints;
  };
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
  k.clear({0, 0, 0, 0});
  Context::fill_rect(k, c.state, 20, 0, 40, 8);
  const auto px = c.read_pixels();
  EXPECT_LT(px[4 * 64 + 21] & 0xff, 12u);
  EXPECT_NEAR(int(px[4 * 64 + 40] & 0xff), 128, 6);
  EXPECT_GT(px[4 * 64 + 59] & 0xff, 243u);
  c.state.fill = LinearGradient{10, 10, 10, 10, false, CycleMethod::NoCycle, {{0, rgb(0, 1, 0)}}};
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  EXPECT_EQ(c.read_pixels()[0], 0xff00ff00u);
  // No stops: nothing.
  c.state.fill = RadialGradient{};
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  EXPECT_EQ(c.read_pixels()[0], 0xff00ff00u);
}

TEST(Context, AddBlendMode) {
  Context c(4, 4);
  Canvas& k = *c.canvas();
  c.state.fill = rgb(0.6f, 0.6f, 0.6f);
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  c.state.blend_mode = BlendMode::Add;
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  EXPECT_EQ(c.read_pixels()[5], 0xffffffffu);
  c.state.blend_mode = BlendMode::Blue;  // drawn as source over
  Context::fill_rect(k, c.state, 0, 0, 4, 4);
  EXPECT_EQ(c.read_pixels()[5], 0xff999999u);
}

TEST(Context, ImagesMirroredAndSmoothing) {
  auto img = image::Image::from_pixels(2, 1, {0xffff0000, 0xff0000ff});
  Context c(64, 4);
  Canvas& k = *c.canvas();
  c.state.image_smoothing = false;
  Context::draw_image(k, c.state, img, 0, 0, 2, 1, 64, 0, -32, 4);
  const auto px = c.read_pixels();
  EXPECT_EQ(px[64 + 31], 0u);
  EXPECT_EQ(px[64 + 34], 0xff0000ffu);  // mirrored: blue on the left
  EXPECT_EQ(px[64 + 62], 0xffff0000u);
  EXPECT_EQ(k.save_count(), 1);
  // Zero sizes draw nothing.
  Context::draw_image(k, c.state, img, 0, 0, 0, 1, 0, 0, 8, 4);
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
  c.state.fill = RadialGradient{0.5, 0.5, 0.5, true, CycleMethod::NoCycle, {{0, rgb(1, 1, 0)}, {1, rgb(1, 0, 0, 0)}}};
  Context::fill_oval(k, c.state, 20, 20, 24, 24);
  const double xs[] = {4, 20, 12};
  const double ys[] = {60, 60, 46};
  c.state.fill = rgb(0.1f, 0.6f, 0.2f);
  Context::fill_polygon(k, c.state, xs, ys, 3);
  c.state.line_width = 1;
  Context::stroke_line(k, c.state, 40, 58, 60, 48);
  Context::clear_rect(k, 56, 2, 6, 6);
  testing::expect_golden(c.snapshot(), "context_shapes");
}

TEST(Context, TextAlignment) {
  Context c(200, 40);
  Canvas& k = *c.canvas();
  c.state.font.size = 20;
  const double width = c.state.font.measure("Hello");
  if (width <= 0) GTEST_SKIP() << "no system font";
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
  EXPECT_GE(ink(false), 96);
  k.clear({0, 0, 0, 0});
  c.state.text_align = TextAlign::Center;
  Context::fill_text(k, c.state, "Hello", 100, 30);
  EXPECT_NEAR((ink(true) + ink(false)) / 2.0, 100, 3);
  Context::fill_text(k, c.state, "", 0, 30);  // nothing, no failure
}

}  // namespace
}  // namespace dori_canvas::context
