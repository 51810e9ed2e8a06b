// The effect renderer: both passes of a frame of 700 mixed commands (every
// glow style, lines, streaks, glyphs, quads with and without a clip, mask
// and colour sprites) onto a 300 x 400 canvas with warm picture caches, with
// the allocations per frame counted, against a plain repaint of the same
// canvas (cleared and filled); and what a process pays once per atlas:
// reading and decoding the shipped atlas, and reducing its alpha to the
// mask map, with the memory each keeps.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/ui/aura_fx/atlas_cells.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "allocations.hpp"
#include "ratio_reporter.hpp"
#include "shipped_resources.hpp"

namespace {

using dori_ui::effects::DrawCmd;
using dori_ui::effects::DrawKind;

constexpr double kWidth = 300;
constexpr double kHeight = 400;
constexpr std::size_t kCommands = 700;

// A frame's worth of commands in the proportions an aura draws them: a
// palette of eight colours, sizes of 2 to 30 pixels, depths either side of
// the figure's plane, sorted back to front.
std::vector<DrawCmd> mixed_frame() {
  constexpr std::uint32_t kPalette[] = {0xFF4D4D, 0xFF8A1F, 0xFFD84D, 0x5CFF7A,
                                        0x3FF0FF, 0x4D7CFF, 0xA65CFF, 0xFFFFFF};
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  const auto next = [&](double range) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * range;
  };
  std::vector<DrawCmd> cmds;
  for (std::size_t i = 0; i < kCommands; ++i) {
    DrawCmd c;
    c.x = next(kWidth);
    c.y = next(kHeight);
    c.depth = next(200) - 100;
    c.size = 2 + next(28);
    c.alpha = 0.3 + next(0.7);
    c.color = kPalette[i % 8];
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
        c.kind = DrawKind::Glow;
        c.style = static_cast<std::uint32_t>(i % 3);
        break;
      case 3:
        c.kind = DrawKind::Glow;
        c.style = dori_ui::effects::kGlowHeart + i % 2;
        break;
      case 4:
        c.kind = DrawKind::Line;
        c.param1 = c.x + next(60) - 30;
        c.param2 = c.y + next(60) - 30;
        c.size = 1 + next(5);
        break;
      case 5:
        c.kind = DrawKind::Glyph;
        c.param1 = c.size * 1.4;
        c.param2 = static_cast<double>(i % 24);  // streaks and characters
        break;
      case 6:
      case 7: {
        c.kind = DrawKind::Quad;
        c.param2 = i % 4 == 0 ? 452 : 30;
        const double w = c.size;
        c.corners = {c.x, c.y, c.x, c.y + w, c.x + w, c.y + w, c.x + w, c.y};
        if (i % 20 == 6) {
          c.depth = 0;
          c.clip = dori_ui::effects::Clip{{c.x, c.y, c.x + w / 2, c.y, c.x + w / 2, c.y + w, c.x, c.y + w},
                                          {c.x + w / 2, c.y, c.x + w, c.y, c.x + w, c.y + w, c.x + w / 2, c.y + w}};
        }
        break;
      }
      default:
        c.kind = DrawKind::Sprite;
        c.style = static_cast<std::uint32_t>(5 + i % 56) | (i % 3 == 0 ? dori_ui::effects::kSpriteFlat : 0u);
        c.param1 = next(6.28);
        break;
    }
    cmds.push_back(std::move(c));
  }
  dori_ui::effects::sort_by_depth(cmds);
  return cmds;
}

void paint_background(dori_canvas::context::Context& ctx) {
  auto& canvas = *ctx.canvas();
  dori_canvas::context::Context::clear_rect(canvas, 0, 0, kWidth, kHeight);
  ctx.state.fill = dori_canvas::context::Color{0.08f, 0.08f, 0.1f, 1};
  dori_canvas::context::Context::fill_rect(canvas, ctx.state, 0, 0, kWidth, kHeight);
}

void plain_repaint(benchmark::State& state) {
  dori_canvas::context::Context ctx(kWidth, kHeight);
  for (auto _ : state) {
    paint_background(ctx);
    benchmark::DoNotOptimize(ctx.canvas());
  }
}

void mixed_pass(benchmark::State& state) {
  const std::vector<DrawCmd> cmds = mixed_frame();
  dori_canvas::context::Context ctx(kWidth, kHeight);
  const dori_core::Env* atlas = &dori_bench::shipped_resources();
  const auto frame = [&] {
    paint_background(ctx);
    dori_ui::aura_fx::render_draw_list(atlas, *ctx.canvas(), ctx.state, cmds, false, false);
    dori_ui::aura_fx::render_draw_list(atlas, *ctx.canvas(), ctx.state, cmds, true, false);
  };
  frame();  // the pictures made once
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    frame();
    allocations += dori_bench::allocations() - before;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void atlas_decode(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    dori_ui::wings3d::reset_atlas_cache();
    const auto atlas = dori_ui::wings3d::load_atlas(dori_bench::shipped_resources());
    bytes = atlas->pixels.size() * sizeof(std::uint32_t);
    benchmark::DoNotOptimize(atlas);
  }
  state.counters["kept_MiB"] = static_cast<double>(bytes) / (1 << 20);
}

void mask_map_reduction(benchmark::State& state) {
  const auto atlas = dori_ui::wings3d::load_atlas(dori_bench::shipped_resources());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const dori_ui::aura_fx::MaskMap map = dori_ui::aura_fx::reduce_alpha(atlas->width, atlas->pixels);
    bytes = map.size();
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["kept_KiB"] = static_cast<double>(bytes) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("plain_repaint_300x400", plain_repaint)->Unit(us);
  benchmark::RegisterBenchmark("passes_700_mixed", mixed_pass)->Unit(us);
  benchmark::RegisterBenchmark("atlas_decode_once", atlas_decode)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("mask_map_once", mask_map_reduction)->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("700 mixed commands", "plain_repaint_300x400", "passes_700_mixed");
  if (const double s = reporter.seconds("passes_700_mixed"); s > 0)
    std::printf("both passes of 700 commands: %.1f %% of a 16 ms frame\n", 100 * s / 0.016);
  benchmark::Shutdown();
  return 0;
}
