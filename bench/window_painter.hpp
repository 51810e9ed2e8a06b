#pragma once
// A surface of the shell's 1240 x 790 to repaint one window of a Ui on, and
// the benchmark loop of full repaints of whatever the window shows: the
// plain repaint the page benchmarks measure their frames against.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_bench {

// Lets go of the still pixels the window keeps between repaints, so that its
// next full repaint paints every node of what it shows (kept pictures of
// single nodes stay, as in a frame). Without it, a full repaint of a page
// standing still only copies the kept pixels back: a baseline of a copy.
inline void forget_kept_pixels(dori_ui::ui::Ui& ui, std::size_t window) { ui.windows()[window].backdrop.reset(); }

struct WindowPainter {
  dori_ui::ui::Ui& ui;
  std::size_t window = 0;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  // The window repainted whole, or only where it changed.
  void paint(bool full) {
    ui.windows()[window].full_repaint = full;
    ui.repaint_window(window, surface->canvas());
  }
  // A real repaint of the page each time (see forget_kept_pixels).
  void full_repaints(benchmark::State& state) {
    for (auto _ : state) {
      forget_kept_pixels(ui, window);
      paint(true);
    }
  }
};

}  // namespace dori_bench
