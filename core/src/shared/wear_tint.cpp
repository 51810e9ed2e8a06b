/*
 * Recolours the masked part of an ARGB texture in place while keeping its light and shade. tint
 * turns the value into a colour, stretches the mask over the texture to get a weight per pixel,
 * then takes the median brightness of the masked pixels as the level at which the plain colour
 * appears. Darker pixels scale the colour towards black, brighter ones move it towards white.
 */
#include "dori/core/shared/wear_tint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dori_core::shared::wear_tint {

namespace {

// Mask weights up to this leave a pixel alone.
constexpr std::uint32_t kUnmasked = 5;

// floor(c x 255 + 0.5) within 0 ... 255 (truncation is the floor there,
// and much cheaper).
std::uint8_t to_byte(float c) { return static_cast<std::uint8_t>(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f)); }

float luminance(std::uint32_t p) {
  return 0.3f * static_cast<float>((p >> 16) & 0xFF) + 0.59f * static_cast<float>((p >> 8) & 0xFF) +
         0.11f * static_cast<float>(p & 0xFF);
}

// The reference luminance (0 to 1) of the masked pixels: the middle of the
// weighted histogram; none when nothing is masked.
std::optional<float> reference(std::span<const std::uint32_t> texture, const std::vector<std::uint8_t>& weights) {
  std::array<double, 256> bins{};
  double total = 0;
  for (std::size_t i = 0; i < texture.size(); ++i) {
    if (weights[i] <= kUnmasked) continue;
    const double m = weights[i] / 255.0;
    bins[std::min<std::size_t>(static_cast<std::size_t>(luminance(texture[i])), 255)] += m;  // never negative
    total += m;
  }
  if (!(total > 0)) return std::nullopt;
  float median = 0.5f;
  double running = 0;
  for (std::size_t b = 0; b < bins.size(); ++b) {
    running += bins[b];
    // Stops at the first bin where half the weight is reached: weight 1 in bin 100 and 3 in bin
    // 200 give 200.5, about 0.79 after scaling.
    if (running >= total / 2) {
      median = static_cast<float>(b) + 0.5f;
      break;
    }
  }
  // The floor matters for near-black pixels: bin 0 alone would give about 0.002, and tint divides
  // by this value.
  return std::max(median / 255.0f, 0.006f);
}

}  // namespace

bool is_valid(std::uint32_t value) { return (value >= 1 && value <= 360) || (value >> 24) == 1; }

Rgb hue_color(float degrees) {
  const float h = degrees / 60.0f;
  const float sector = std::floor(h);
  const float f = h - sector;
  // No channel falls below 0.15, so hues are not fully saturated: 120 degrees gives 38, 255, 38.
  const float p = 0.15f, q = 1.0f - 0.85f * f, t = 1.0f - 0.85f * (1.0f - f);
  const int which = static_cast<int>(sector) % 6;
  const std::array<std::array<float, 3>, 6> by_sector{
      {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}}};
  const auto& c = by_sector[static_cast<std::size_t>(which < 0 ? which + 6 : which)];
  return {to_byte(c[0]), to_byte(c[1]), to_byte(c[2])};
}

std::optional<Rgb> color_of(std::uint32_t value) {
  if (!is_valid(value)) return std::nullopt;
  if ((value >> 24) == 1) {
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
  }
  // Hues are stored one up, so 1 means 0 degrees and 360 means 359.
  return hue_color(static_cast<float>(std::min<std::uint32_t>(value - 1, 359)));
}

void tint(std::span<std::uint32_t> texture, std::uint32_t width, std::uint32_t height, Pixels mask,
          std::uint32_t value) {
  const std::optional<Rgb> color = color_of(value);
  const std::size_t count = std::min<std::size_t>(texture.size(), std::size_t{width} * height);
  // A width or height of 0 makes count 0, so this return also guards the divisions by them below.
  if (!color || count == 0 || mask.width == 0 || mask.height == 0) return;  // no mask pixel weighs anything
  // The mask stretched over the texture: each column's and row's source
  // worked out once.
  std::vector<std::uint64_t> columns(width);
  for (std::uint32_t x = 0; x < width; ++x) columns[x] = std::uint64_t{x} * mask.width / width;
  std::vector<std::uint8_t> weights(count, 0);
  for (std::size_t i = 0; i < count; i += width) {
    const std::uint64_t row = std::uint64_t{i / width} * mask.height / height * mask.width;
    for (std::size_t x = 0; x < width && i + x < count; ++x) {
      const std::uint64_t at = row + columns[x];
      // The mask's red channel is the weight. A mask with fewer pixels than its size claims leaves
      // the rest at 0, untouched.
      if (at < mask.argb.size()) weights[i + x] = static_cast<std::uint8_t>(mask.argb[at] >> 16);
    }
  }
  const std::optional<float> ref = reference(texture.first(count), weights);
  if (!ref) return;
  const std::array<float, 3> tint_of{color->red / 255.0f, color->green / 255.0f, color->blue / 255.0f};
  for (std::size_t i = 0; i < count; ++i) {
    if (weights[i] <= kUnmasked) continue;
    const std::uint32_t p = texture[i];
    const float r = (luminance(p) / 255.0f) / *ref;
    // The move towards white stops at 0.6, reached when r is about 2.33. With c at 0.2, an r of 2
    // gives e 0.45 and a target of 0.56; an r of 0.5 gives 0.1.
    const float e = std::min((r - 1.0f) * 0.45f, 0.6f);
    const auto m = static_cast<float>(weights[i]);
    std::uint32_t out = p & 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      const float c = tint_of[static_cast<std::size_t>(k)];
      const float target = r <= 1.0f ? c * r : c + (1.0f - c) * e;
      const float c0 = static_cast<float>((p >> shift) & 0xFF) / 255.0f;
      // The weight blends old and new: 255 gives the target, lower weights keep part of the old
      // channel.
      out |= std::uint32_t{to_byte((target - c0) * m / 255.0f + c0)} << shift;
    }
    texture[i] = out;
  }
}

}  // namespace dori_core::shared::wear_tint
