// One 1280x800 frame of a typical launcher page drawn through the drawing
// context and its layer: 12 rounded panels with gradients and drop
// shadows, 200 text runs, 20 images; against one plain fill of the frame.
// And the sign-in window's card (440 x 560, its wide spread shadow) drawn
// through its shadow layer, against the same card drawn alone. And a step
// of the backdrop's fade over the window: one pass against two drawings.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/blend.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace ctx = dori_canvas::context;
namespace gfx = dori_canvas::gfx;
using dori_canvas::color::Color;

constexpr double kWidth = 1280;
constexpr double kHeight = 800;

dori_canvas::image::Image make_icon(std::uint32_t seed) {
  std::vector<std::uint32_t> px(64 * 64);
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const std::uint32_t a = ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900) ? 0xffu : 0x40u;
      px[y * 64 + x] = (a << 24) | (((x * 4 + seed) & 0xff) << 16) | (((y * 4) & 0xff) << 8) | (seed * 37 & 0xff);
    }
  }
  return dori_canvas::image::Image::from_pixels(64, 64, std::move(px));
}

struct Page {
  ctx::Context context{kWidth, kHeight};
  std::vector<dori_canvas::image::Image> icons;
  std::vector<std::string> labels;
  gfx::FilterPtr shadow = gfx::ImageFilter::drop_shadow({0, 0, 0, 0.35f}, 4, 0, 0, 3);

  Page() {
    for (std::uint32_t i = 0; i < 20; ++i) icons.push_back(make_icon(i * 13));
    for (int i = 0; i < 200; ++i) labels.push_back("Fabric 0.16." + std::to_string(i) + " - Minecraft 1.21");
  }

  void frame() {
    gfx::Canvas& canvas = *context.canvas();
    ctx::State& s = context.state;
    ctx::Context::clear_rect(canvas, 0, 0, kWidth, kHeight);
    s.fill = ctx::LinearGradient{0, 0, 0, 1, true, ctx::CycleMethod::NoCycle,
                                 {{0, Color::web("#F4EFEE", 1)}, {1, Color::web("#D8CFCD", 1)}}};
    ctx::Context::fill_rect(canvas, s, 0, 0, kWidth, kHeight);
    for (int i = 0; i < 12; ++i) {
      const double x = 24 + (i % 4) * 312;
      const double y = 24 + (i / 4) * 256;
      context.save(canvas);
      canvas.save_layer({1.0, shadow, gfx::BlendMode::SrcOver});
      s.fill = ctx::LinearGradient{0, 0, 0, 1, true, ctx::CycleMethod::NoCycle,
                                   {{0, Color::web("#FFFFFF", 0.95)}, {1, Color::web("#9C8C89", 0.6)}}};
      ctx::Context::fill_round_rect(canvas, s, x, y, 288, 232, 24, 24);
      canvas.restore();
      context.restore(canvas);
    }
    s.fill = Color::web("#202020", 1);
    for (int i = 0; i < 200; ++i) {
      const double x = 40 + (i % 4) * 312;
      const double y = 60 + (i / 4) * 14.5;
      ctx::Context::fill_text(canvas, s, labels[static_cast<std::size_t>(i)], x, y);
    }
    for (int i = 0; i < 20; ++i) {
      const double x = 40 + (i % 10) * 122;
      const double y = 700 + (i / 10) * 44;
      ctx::Context::draw_image(canvas, s, icons[static_cast<std::size_t>(i)], 0, 0, 64, 64, x, y, 40, 40);
    }
  }
};

Page* page = nullptr;

void plain_fill(benchmark::State& state) {
  gfx::Canvas& canvas = *page->context.canvas();
  gfx::Paint paint;
  paint.color = {0.9f, 0.9f, 0.9f, 1};
  for (auto _ : state) {
    canvas.draw_rect({0, 0, kWidth, kHeight}, paint);
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(plain_fill)->Unit(benchmark::kMicrosecond);

void launcher_page(benchmark::State& state) {
  for (auto _ : state) {
    page->frame();
    benchmark::DoNotOptimize(page->context.canvas()->generation());
  }
}
BENCHMARK(launcher_page)->Unit(benchmark::kMillisecond);

// The sign-in card: a rounded opaque box under a shadow of radius 40
// (sigma 13.3), spread 0.15, 12 down.
void sign_in_card(gfx::Canvas& canvas, const gfx::FilterPtr& shadow) {
  canvas.clear({0, 0, 0, 0});
  gfx::Paint fill;
  fill.color = {0.09f, 0.1f, 0.12f, 1};
  if (shadow) canvas.save_layer({1.0, shadow, gfx::BlendMode::SrcOver}, gfx::Rect{0, 0, 552, 696});
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect{56, 56, 496, 616}, 18, 18), fill);
  if (shadow) canvas.restore();
}

void card_alone(benchmark::State& state) {
  gfx::Canvas& canvas = *page->context.canvas();
  for (auto _ : state) {
    sign_in_card(canvas, nullptr);
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(card_alone)->Unit(benchmark::kMicrosecond);

void card_with_spread_shadow(benchmark::State& state) {
  gfx::Canvas& canvas = *page->context.canvas();
  const gfx::FilterPtr shadow = gfx::ImageFilter::drop_shadow({0, 0, 0, 0.55f}, 40.0 / 3, 0.15, 0, 12);
  for (auto _ : state) {
    sign_in_card(canvas, shadow);
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(card_with_spread_shadow)->Unit(benchmark::kMicrosecond);

// The profile settings dialog's shadow plate: 940 x 650, radius 18, a
// shadow of radius 36 (sigma 12), spread 0.2, 10 down, in a layer as large
// as the plate with the shadow's reach.
void settings_plate(benchmark::State& state) {
  gfx::Canvas& canvas = *page->context.canvas();
  const gfx::FilterPtr shadow = gfx::ImageFilter::drop_shadow({0, 0, 0, 0.55f}, 12, 0.2, 0, 10);
  gfx::Paint fill;
  fill.color = {0.08f, 0.07f, 0.09f, 1};
  for (auto _ : state) {
    canvas.clear({0, 0, 0, 0});
    canvas.save_layer({1.0, shadow, gfx::BlendMode::SrcOver}, gfx::Rect{0, 0, 1044, 754});
    canvas.draw_rrect(gfx::RRect::make(gfx::Rect{52, 52, 992, 702}, 18, 18), fill);
    canvas.restore();
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(settings_plate)->Unit(benchmark::kMicrosecond);

// A step of the backdrop's fade over a whole 1280 x 800 window: the kept
// pixels copied in and the picture of the look being left drawn over them
// at its opacity, inside the backdrop's clip a pixel inside the window;
// as two drawings, and as the one pass the window paints it with.
struct FadeStep {
  gfx::Image below = gfx::Image::create(1280, 800);
  gfx::Image above = gfx::Image::create(1278, 798);
  std::unique_ptr<gfx::Surface> window = gfx::Surface::make(1280, 800);
  std::vector<gfx::Rect> within{{1, 1, 1279, 799}};
  gfx::Rect box{0, 0, 1280, 800};
  FadeStep() {
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 1280; ++x) {
        below.pixels()[y * (below.stride() / 4) + x] = 0xff000000u | static_cast<std::uint32_t>(x * 97 + y * 31);
      }
    }
    for (int y = 0; y < 798; ++y) {
      for (int x = 0; x < 1278; ++x) {
        const auto a = static_cast<std::uint32_t>((x * 7 + y) & 0xff);
        above.pixels()[y * (above.stride() / 4) + x] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | a / 4;
      }
    }
    below.mark_dirty();
    above.mark_dirty();
  }
};

void fade_copy_then_draw(benchmark::State& state) {
  FadeStep f;
  gfx::Canvas& canvas = f.window->canvas();
  double alpha = 0.3;
  for (auto _ : state) {
    gfx::Paint copy;
    copy.blend = gfx::BlendMode::Src;
    canvas.draw_image_rect(f.below, f.box, f.box, gfx::Sampling::Nearest, copy);
    canvas.save();
    canvas.clip_boxes(f.within);
    gfx::Paint faded;
    faded.color.a = static_cast<float>(alpha);
    canvas.draw_image(f.above, 1, 1, gfx::Sampling::Nearest, faded);
    canvas.restore();
    alpha = alpha < 0.9 ? alpha + 0.01 : 0.3;
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(fade_copy_then_draw)->Unit(benchmark::kMicrosecond);

void fade_over_copy(benchmark::State& state) {
  FadeStep f;
  gfx::Canvas& canvas = f.window->canvas();
  double alpha = 0.3;
  for (auto _ : state) {
    if (!gfx::draw_over_copy(canvas, f.box, {&f.below, 0, 0}, {&f.above, 1, 1}, alpha, &f.within)) {
      state.SkipWithError("the one pass refused the step");
      break;
    }
    alpha = alpha < 0.9 ? alpha + 0.01 : 0.3;
    benchmark::DoNotOptimize(canvas.generation());
  }
}
BENCHMARK(fade_over_copy)->Unit(benchmark::kMicrosecond);

// The Store hero card's glow: a radial gradient of the accent over a
// rounded 1074 x 384 box (the card at the tour's window), drawn into a
// cleared surface of its size, against copying a picture of that size.
struct Glow {
  std::unique_ptr<gfx::Surface> surface = gfx::Surface::make(1076, 386);
  gfx::Image picture;
  gfx::RRect box = gfx::RRect::make(gfx::Rect{1, 1, 1075, 385}, 20, 20);
  gfx::Paint paint;
  Glow() {
    const gfx::Rect r = box.rect();
    const gfx::GradientStop stops[] = {{0, {1.0f, 0.3f, 0.3f, 0x55 / 255.0f}}, {1, {1.0f, 0.3f, 0.3f, 0}}};
    paint.anti_alias = true;
    paint.shader = gfx::Shader::two_point_conical({0.72, 0.58}, 0, {0.72, 0.58}, 0.55, stops, gfx::TileMode::Clamp,
                                                  gfx::Matrix{r.width(), 0, 0, r.height(), r.left, r.top});
    std::unique_ptr<gfx::Surface> s = gfx::Surface::make(1076, 386);
    s->canvas().draw_rrect(box, paint);
    picture = gfx::Surface::into_image(std::move(s));
  }
};

void glow_picture_copy(benchmark::State& state) {
  Glow g;
  for (auto _ : state) {
    g.surface->canvas().clear({0, 0, 0, 0});
    gfx::Paint copy;
    copy.anti_alias = false;
    g.surface->canvas().draw_image(g.picture, 0, 0, gfx::Sampling::Nearest, copy);
    benchmark::DoNotOptimize(g.surface->canvas().generation());
  }
}
BENCHMARK(glow_picture_copy)->Unit(benchmark::kMicrosecond);

void glow_drawn(benchmark::State& state) {
  Glow g;
  for (auto _ : state) {
    g.surface->canvas().clear({0, 0, 0, 0});
    g.surface->canvas().draw_rrect(g.box, g.paint);
    benchmark::DoNotOptimize(g.surface->canvas().generation());
  }
}
BENCHMARK(glow_drawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Page p;
  page = &p;
  if (dori_canvas::font::Font{}.measure("Fabric") <= 0) std::printf("no system font: the text runs draw nothing\n");
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("launcher page frame", "plain_fill", "launcher_page");
  reporter.print_ratio("the sign-in card through its spread shadow", "card_alone", "card_with_spread_shadow");
  reporter.print_ratio("a fade step: two drawings against one pass", "fade_over_copy", "fade_copy_then_draw");
  reporter.print_ratio("the hero's glow drawn against its picture copied", "glow_picture_copy", "glow_drawn");
  benchmark::Shutdown();
  return 0;
}
