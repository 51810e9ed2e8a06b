#pragma once
// The CPU renderer's texture sampling, inline so that the rasteriser's
// loops take it in: the public `texture::sample` and `texture::sample_level`
// are these.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <emmintrin.h>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"

namespace dori_ui::scene3d::texture::sampling {

// The whole part of x below and the fraction above it.
struct Split {
  std::int64_t whole;
  float fraction;
};

inline Split split(double x) {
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

inline std::uint64_t wrapped(std::int64_t i, std::uint64_t size) {
  if (i >= 0 && static_cast<std::uint64_t>(i) < size) return static_cast<std::uint64_t>(i);
  const auto n = static_cast<std::int64_t>(size);
  const std::int64_t r = i % n;
  return static_cast<std::uint64_t>(r < 0 ? r + n : r);
}

inline std::int64_t after(std::int64_t i) { return i == std::numeric_limits<std::int64_t>::max() ? i : i + 1; }

inline const std::uint8_t* texel(const Level& level, std::uint64_t x, std::uint64_t y) {
  const std::uint32_t s = level.shift;
  return &level.texels[((y >> s) * (level.width >> s) + (x >> s)) * 4];
}

// A texel's four channels as floats, in one vector: its bytes widened to
// 32-bit lanes (a conversion of four bytes at once would be made one byte
// at a time) and converted, each exactly.
using Channels = float __attribute__((vector_size(16)));
inline Channels channels(const std::uint8_t* t) {
  std::int32_t bits = 0;
  std::memcpy(&bits, t, sizeof bits);
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero);
  return reinterpret_cast<Channels>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
}

inline Rgba32 sample_level(const std::vector<Level>& levels, std::size_t n, double u, double v) {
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

inline Rgba32 sample(const std::vector<Level>& levels, double u, double v, double lod) {
  const double last = static_cast<double>(levels.size() - 1);
  const double at = std::isnan(lod) ? 0.0 : std::clamp(lod, 0.0, last);
  const auto n = static_cast<std::size_t>(at);
  const Rgba32 c = sampling::sample_level(levels, n, u, v);
  const double f = at - static_cast<double>(n);
  if (f < static_cast<double>(0.0001f) || n + 1 >= levels.size()) return c;
  const Rgba32 next = sampling::sample_level(levels, n + 1, u, v);
  const auto t = static_cast<float>(f);
  Rgba32 out{};
  for (std::size_t k = 0; k < 4; ++k) out[k] = c[k] + t * (next[k] - c[k]);
  return out;
}

}  // namespace dori_ui::scene3d::texture::sampling
