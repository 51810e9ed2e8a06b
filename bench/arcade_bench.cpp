// The arcade's frame at 1280 x 720: an open arcade drawing the night
// backdrop with its vignette, and a frame of the opening transition (one
// hash and one square per cell), each against a plain repaint of the same
// window (one fill and the blit the card makes), measured in the same run;
// and the step of a closed arcade, which the card does not even call once
// its frame timer is off.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace ctx = dori_canvas::context;

constexpr double kWidth = 1280;
constexpr double kHeight = 720;

void plain_repaint(benchmark::State& state) {
  ctx::Context frame(kWidth, kHeight);
  ctx::Context window(kWidth, kHeight);
  frame.state.fill = ctx::Color{0.07F, 0.06F, 0.08F, 1};
  for (auto _ : state) {
    ctx::Context::fill_rect(*frame.canvas(), frame.state, 0, 0, kWidth, kHeight);
    window.canvas()->draw_image(frame.snapshot(), 0, 0, dori_canvas::gfx::Sampling::Nearest, {});
  }
}
BENCHMARK(plain_repaint)->Unit(benchmark::kMillisecond);

// An open arcade past its opening, one 16 ms step and the card's paint.
void open_arcade_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  ctx::Context window(kWidth, kHeight);
  arcade.resize(kWidth, kHeight);
  arcade.show();
  std::uint64_t now = 1;
  while (arcade.shared.progress >= 0) arcade.step(now += 16'000'000);
  for (auto _ : state) {
    arcade.step(now += 16'000'000);
    arcade.paint(*window.canvas());
  }
}
BENCHMARK(open_arcade_frame)->Unit(benchmark::kMillisecond);

void transition_frame(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  ctx::Context window(kWidth, kHeight);
  arcade.resize(kWidth, kHeight);
  arcade.show();
  arcade.shared.progress = 0.6;
  for (auto _ : state) {
    arcade.frame();
    arcade.paint(*window.canvas());
  }
}
BENCHMARK(transition_frame)->Unit(benchmark::kMillisecond);

void closed_arcade_step(benchmark::State& state) {
  dori_world::arcade::Arcade arcade("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  arcade.resize(kWidth, kHeight);
  std::uint64_t now = 1;
  for (auto _ : state) arcade.step(now += 16'000'000);
}
BENCHMARK(closed_arcade_step)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"open arcade at 1280 x 720", "plain_repaint", "open_arcade_frame"},
                                      {"opening transition at 1280 x 720", "plain_repaint", "transition_frame"}});
}
