#pragma once
// A page's first frame in a launcher window: built into the window's root,
// laid out and painted whole, against an empty page's; and the still
// pictures the news benchmarks keep in their picture cache.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"
#include "launcher_window.hpp"

namespace dori_bench {

struct FirstFrames {
  dori_ui::ui::Ui& ui;
  dori_ui::node::NodeId root;
  std::unique_ptr<dori_canvas::gfx::Surface> surface;

  FirstFrames(dori_ui::ui::Ui& u, dori_ui::node::KindTag kind, std::string_view type, int width, int height)
      : ui(u), root(launcher_window(u, kind, type, width, height)),
        surface(dori_canvas::gfx::Surface::make(width, height)) {}

  // The window laid out and painted, whole or where it changed.
  void paint(bool whole) {
    ui.layout();
    if (whole) ui.windows()[0].full_repaint = true;
    ui.repaint_window(0, surface->canvas());
  }
  // The page as the window's content, laid out and painted whole.
  void first_frame(dori_ui::node::NodeId page) {
    ui.replace_children(root, {page});
    paint(true);
  }
  void clear() {
    ui.replace_children(root, {});
    ui.layout();
  }
  // The baseline: an empty page's first frame.
  void empty_pages(benchmark::State& state) {
    for (auto _ : state) {
      first_frame(ui.vbox({}, 0));
      state.PauseTiming();
      clear();
      state.ResumeTiming();
    }
  }
};

// A still picture of the size: a vertical ramp, so no two rows are alike.
inline dori_ui::image::Image ramp(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (y * 255 / height) << 16 | (x * 255 / width);
    }
  }
  return *dori_ui::image::Image::from_argb(width, height, pixels);
}

}  // namespace dori_bench
