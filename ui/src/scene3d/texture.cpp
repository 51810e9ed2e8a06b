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

// Whether the pixels hold a picture of that size, which is not empty.
bool holds_picture(std::uint64_t width, std::uint64_t height, std::span<const std::uint32_t> pixels) {
  return width != 0 && height != 0 && pixels.size() / width >= height;
}

// The picture's premultiplied texels as a level; one transparent texel for
// pixels that hold no picture of that size.
Level picture_level(std::uint64_t width, std::uint64_t height, std::span<const std::uint32_t> pixels) {
  Level base;
  if (!holds_picture(width, height, pixels)) {
    base.texels.assign(4, 0);
    return base;
  }
  const std::size_t count = width * height;
  base.width = width;
  base.height = height;
  base.texels.resize(count * 4);
  // Premultiplied a run at a time: a copy of the whole picture would be as
  // large as the texels.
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
  return base;
}

// The level's texels as sampled, each a factor x factor square of them,
// rows from the top.
std::vector<std::uint8_t> spread(const Level& from, std::uint64_t factor) {
  const std::size_t row = from.width * factor * 4;
  std::vector<std::uint8_t> out(row * from.height * factor);
  for (std::uint64_t y = 0; y < from.height; ++y) {
    std::uint8_t* first = out.data() + y * factor * row;
    for (std::uint64_t x = 0; x < from.width; ++x) {
      for (std::uint64_t k = 0; k < factor; ++k) std::memcpy(first + (x * factor + k) * 4, texel(from, x, y), 4);
    }
    for (std::uint64_t k = 1; k < factor; ++k) std::memcpy(first + k * row, first, row);
  }
  return out;
}

// The levels from the base down to 1 x 1: the base's shift halved away one
// step at a time (halving a level whose texels stand in squares of two or
// more gives each square's own texel), then each half the one before.
std::shared_ptr<const Texture> chain(Level base) {
  std::vector<Level> levels;
  levels.push_back(std::move(base));
  while (levels.back().shift > 0) {
    Level next = levels.back();
    next.width /= 2;
    next.height /= 2;
    --next.shift;
    levels.push_back(std::move(next));
  }
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(next_level(levels.back()));
  return std::make_shared<const Texture>(std::move(levels));
}

}  // namespace

std::shared_ptr<const Texture> from_image(std::uint64_t width, std::uint64_t height,
                                          std::span<const std::uint32_t> pixels) {
  return chain(picture_level(width, height, pixels));
}

std::shared_ptr<const Texture> from_image_enlarged(std::uint64_t width, std::uint64_t height,
                                                   std::span<const std::uint32_t> pixels, std::uint64_t factor) {
  Level base = picture_level(width, height, pixels);
  if (factor <= 1 || !holds_picture(width, height, pixels)) return chain(std::move(base));
  // The factor's odd part is made real, its power of two kept as a shift.
  std::uint32_t shift = 0;
  while (factor % 2 == 0) {
    factor /= 2;
    ++shift;
  }
  if (factor > 1) base = Level{spread(base, factor), base.width * factor, base.height * factor};
  base.width <<= shift;
  base.height <<= shift;
  base.shift = shift;
  return chain(std::move(base));
}

std::vector<std::uint8_t> whole_texels(const Level& level) {
  return level.shift == 0 ? level.texels : spread(level, 1);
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
