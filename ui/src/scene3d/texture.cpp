#include "dori/ui/scene3d/texture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "dori/canvas/gfx/image.hpp"
#include "dori/ui/scene3d/vec.hpp"
#include "scene3d/texture_sampling.hpp"

namespace dori_ui::scene3d::texture {

namespace {

using sampling::after;
using sampling::Split;
using sampling::split;
using sampling::texel;

std::uint64_t clamped(std::int64_t i, std::uint64_t size) {
  if (i < 0) return 0;
  return std::min(static_cast<std::uint64_t>(i), size - 1);
}

}  // namespace

std::shared_ptr<const Texture> from_image(std::uint64_t width, std::uint64_t height,
                                          std::span<const std::uint32_t> pixels) {
  Level base;
  if (width == 0 || height == 0 || pixels.size() / width < height) {
    base.texels.assign(4, 0);
  } else {
    const std::size_t count = width * height;
    base.width = width;
    base.height = height;
    base.texels.resize(count * 4);
    // Premultiplied a run at a time: a copy of the whole picture would be
    // as large as the texels (a skin enlarged for its texels' edges, 1 MiB).
    std::array<std::uint32_t, 1024> run;
    for (std::size_t first = 0; first < count; first += run.size()) {
      const std::size_t n = std::min(run.size(), count - first);
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(first), n, run.begin());
      dori_canvas::gfx::premultiply(run.data(), n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t p = run[k];
        std::uint8_t* t = base.texels.data() + (first + k) * 4;
        t[0] = static_cast<std::uint8_t>(p >> 16);
        t[1] = static_cast<std::uint8_t>(p >> 8);
        t[2] = static_cast<std::uint8_t>(p);
        t[3] = static_cast<std::uint8_t>(p >> 24);
      }
    }
  }
  std::vector<Level> levels;
  levels.push_back(std::move(base));
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(next_level(levels.back()));
  return std::make_shared<const Texture>(std::move(levels));
}

Level next_level(const Level& from) {
  Level to;
  to.width = std::max<std::uint64_t>(1, from.width / 2);
  to.height = std::max<std::uint64_t>(1, from.height / 2);
  to.texels.resize(to.width * to.height * 4);
  const auto w = static_cast<double>(from.width);
  const auto h = static_cast<double>(from.height);
  for (std::uint64_t j = 0; j < to.height; ++j) {
    const Split sy = split(h * (static_cast<double>(j) + 0.5) / static_cast<double>(to.height) - 0.5);
    const std::uint64_t y0 = clamped(sy.whole, from.height);
    const std::uint64_t y1 = clamped(after(sy.whole), from.height);
    const float fy = sy.fraction;
    for (std::uint64_t i = 0; i < to.width; ++i) {
      const Split sx = split(w * (static_cast<double>(i) + 0.5) / static_cast<double>(to.width) - 0.5);
      const std::uint64_t x0 = clamped(sx.whole, from.width);
      const std::uint64_t x1 = clamped(after(sx.whole), from.width);
      const float fx = sx.fraction;
      const std::uint8_t* t00 = texel(from, x0, y0);
      const std::uint8_t* t10 = texel(from, x1, y0);
      const std::uint8_t* t01 = texel(from, x0, y1);
      const std::uint8_t* t11 = texel(from, x1, y1);
      std::uint8_t* out = &to.texels[(j * to.width + i) * 4];
      for (std::size_t c = 0; c < 4; ++c) {
        const float value = ((static_cast<float>(t11[c]) * fx + static_cast<float>(t01[c]) * (1 - fx)) * fy +
                             (static_cast<float>(t10[c]) * fx + static_cast<float>(t00[c]) * (1 - fx)) * (1 - fy)) +
                            0.5f;
        out[c] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
      }
    }
  }
  return to;
}

Rgba32 sample_level(const std::vector<Level>& levels, std::size_t n, double u, double v) {
  return sampling::sample_level(levels, n, u, v);
}

Rgba32 sample(const std::vector<Level>& levels, double u, double v, double lod) {
  return sampling::sample(levels, u, v, lod);
}

}  // namespace dori_ui::scene3d::texture
