#pragma once
// For the effect renderer's tests: commands in the middle of a 64 x 64
// card; the shipped atlas, and resource folders whose aura/atlas.png holds
// pixels a test chose; and a run on a thread of its own, whose picture
// caches start empty.

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "asset3d/asset_files.hpp"
#include "data/cosmetics_fixture.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace effects_test {

using dori_ui::effects::DrawCmd;
using dori_ui::effects::DrawKind;

// A command at (32, 32).
inline DrawCmd command(DrawKind kind, std::uint32_t style, double size, std::uint32_t color = 0xFFFFFF,
                       double alpha = 1) {
  DrawCmd c;
  c.kind = kind;
  c.style = style;
  c.x = 32;
  c.y = 32;
  c.size = size;
  c.color = color;
  c.alpha = alpha;
  return c;
}

// A glyph command (a streak below 8) of that box at (32, 32).
inline DrawCmd glyph(double number, double width, double height, std::uint32_t color = 0xFFFFFF, double alpha = 1) {
  DrawCmd c = command(DrawKind::Glyph, 0, width, color, alpha);
  c.param1 = height;
  c.param2 = number;
  return c;
}

inline const dori_core::Env& shipped_atlas() {
  static const dori_core::Env env = [] {
    dori_core::Env e;
    e.resources_dir = DORI_UI_RESOURCES_DIR;
    return e;
  }();
  return env;
}

// A fresh resource folder whose atlas is `width` pixels wide, transparent
// but for the pixels `paint` sets.
struct AtlasFolder : cosmetics_test::Folders {
  AtlasFolder(std::uint32_t width, std::uint32_t height,
              const std::function<void(std::vector<std::uint32_t>&)>& paint) {
    std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0);
    paint(pixels);
    write_resource("aura/atlas.png", asset3d_test::png_of(width, height, pixels));
  }
};

// Fills the w x h block at (x, y) of an atlas `width` pixels wide.
inline void fill_block(std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                       std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
  for (std::uint32_t row = y; row < y + h; ++row) {
    for (std::uint32_t col = x; col < x + w; ++col) pixels[std::size_t{row} * width + col] = argb;
  }
}

// Runs `body` on a new thread and waits for it.
inline void on_fresh_thread(const std::function<void()>& body) { std::thread(body).join(); }

}  // namespace effects_test
