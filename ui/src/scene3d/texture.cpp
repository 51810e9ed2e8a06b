#include "dori/ui/scene3d/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dori/canvas/gfx/image.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::texture {

namespace {

// The whole part of x below and the fraction above it.
struct Split {
  std::int64_t whole;
  float fraction;
};

Split split(double x) {
  std::int64_t whole = 0;
  if (x > -4503599627370496.0 && x < 4503599627370496.0) {
    // Below 2^52 the conversion truncates exactly: the floor is at most one
    // less.
    whole = static_cast<std::int64_t>(x);
    if (x < static_cast<double>(whole)) --whole;
  } else {
    whole = saturate_i64(std::floor(x));
  }
  return {whole, static_cast<float>(x - static_cast<double>(whole))};
}

std::uint64_t clamped(std::int64_t i, std::uint64_t size) {
  if (i < 0) return 0;
  return std::min(static_cast<std::uint64_t>(i), size - 1);
}

std::uint64_t wrapped(std::int64_t i, std::uint64_t size) {
  if (i >= 0 && static_cast<std::uint64_t>(i) < size) return static_cast<std::uint64_t>(i);
  const auto n = static_cast<std::int64_t>(size);
  const std::int64_t r = i % n;
  return static_cast<std::uint64_t>(r < 0 ? r + n : r);
}

std::int64_t after(std::int64_t i) { return i == std::numeric_limits<std::int64_t>::max() ? i : i + 1; }

const std::uint8_t* texel(const Level& level, std::uint64_t x, std::uint64_t y) {
  return &level.texels[(y * level.width + x) * 4];
}

// A texel's four channels as floats, in one vector.
using Channels = float __attribute__((vector_size(16)));
using TexelBytes = std::uint8_t __attribute__((vector_size(4)));
Channels channels(const std::uint8_t* t) {
  TexelBytes bytes;
  std::memcpy(&bytes, t, sizeof bytes);
  return __builtin_convertvector(bytes, Channels);
}

}  // namespace

std::shared_ptr<const Texture> from_image(std::uint64_t width, std::uint64_t height,
                                          std::span<const std::uint32_t> pixels) {
  Level base;
  if (width == 0 || height == 0 || pixels.size() / width < height) {
    base.texels.assign(4, 0);
  } else {
    std::vector<std::uint32_t> argb(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(width * height));
    dori_canvas::gfx::premultiply(argb.data(), argb.size());
    base.width = width;
    base.height = height;
    base.texels.resize(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
      const std::uint32_t p = argb[i];
      base.texels[i * 4] = static_cast<std::uint8_t>(p >> 16);
      base.texels[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
      base.texels[i * 4 + 2] = static_cast<std::uint8_t>(p);
      base.texels[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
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
  const Level& level = levels.at(n);
  const Split sx = split(u * static_cast<double>(level.width) - 0.5);
  const Split sy = split(v * static_cast<double>(level.height) - 0.5);
  const std::uint64_t x0 = wrapped(sx.whole, level.width);
  const std::uint64_t x1 = wrapped(after(sx.whole), level.width);
  const std::uint64_t y0 = wrapped(sy.whole, level.height);
  const std::uint64_t y1 = wrapped(after(sy.whole), level.height);
  const float fx = sx.fraction;
  const float fy = sy.fraction;
  const Channels t00 = channels(texel(level, x0, y0));
  const Channels t10 = channels(texel(level, x1, y0));
  const Channels t01 = channels(texel(level, x0, y1));
  const Channels t11 = channels(texel(level, x1, y1));
  // Channel by channel, side by side.
  const Channels mixed = (fy * (t11 * fx + t01 * (1 - fx)) + (1 - fy) * (t10 * fx + t00 * (1 - fx))) / 255.0f;
  return Rgba32{mixed[0], mixed[1], mixed[2], mixed[3]};
}

Rgba32 sample(const std::vector<Level>& levels, double u, double v, double lod) {
  const double last = static_cast<double>(levels.size() - 1);
  const double at = std::isnan(lod) ? 0.0 : std::clamp(lod, 0.0, last);
  const auto n = static_cast<std::size_t>(at);
  const Rgba32 c = sample_level(levels, n, u, v);
  const double f = at - static_cast<double>(n);
  if (f < static_cast<double>(0.0001f) || n + 1 >= levels.size()) return c;
  const Rgba32 next = sample_level(levels, n + 1, u, v);
  const auto t = static_cast<float>(f);
  Rgba32 out{};
  for (std::size_t k = 0; k < 4; ++k) out[k] = c[k] + t * (next[k] - c[k]);
  return out;
}

}  // namespace dori_ui::scene3d::texture
