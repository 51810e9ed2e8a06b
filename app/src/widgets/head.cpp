#include "dori/launcher/widgets/head.hpp"

#include <algorithm>
#include <cmath>

#include "dori/core/unicode_case.hpp"

namespace dori_launcher::widgets {

namespace {

constexpr std::uint32_t kFaceX = 8;
constexpr std::uint32_t kHatX = 40;
constexpr std::uint32_t kFaceY = 8;
constexpr std::uint32_t kOpaqueHat = 0x80000000u;  // alpha 128
constexpr std::uint32_t kHatShows = 0x0D000000u;   // alpha 13

// The byte length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string head_letter(std::string_view name) {
  if (name.empty()) return "?";
  return dori_core::unicode_case::upper(name.substr(0, sequence_length(static_cast<unsigned char>(name[0]))));
}

std::optional<std::vector<std::uint32_t>> face_pixels(std::span<const std::uint32_t> skin, std::uint32_t width,
                                                      std::uint32_t height, double size) {
  if (width < 64 || height < 16 || skin.size() < static_cast<std::size_t>(width) * height) return std::nullopt;
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return skin[static_cast<std::size_t>(y) * width + x]; };
  bool hat = height > 32;
  for (std::uint32_t y = 0; y < 8 && !hat; ++y) {
    for (std::uint32_t x = 0; x < 8 && !hat; ++x) hat = at(kHatX + x, kFaceY + y) < kOpaqueHat;
  }
  const double rounded = std::round(size);
  const auto n = static_cast<std::uint32_t>(std::max(rounded, 0.0));
  const double s = rounded / 8;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n) * n);
  for (std::uint32_t y = 0; y < n; ++y) {
    const auto sy = std::min(static_cast<std::uint32_t>(std::floor(y / s)), 7u);
    for (std::uint32_t x = 0; x < n; ++x) {
      const auto sx = std::min(static_cast<std::uint32_t>(std::floor(x / s)), 7u);
      std::uint32_t pixel = at(kFaceX + sx, kFaceY + sy);
      if (hat && at(kHatX + sx, kFaceY + sy) >= kHatShows) pixel = at(kHatX + sx, kFaceY + sy);
      out[static_cast<std::size_t>(y) * n + x] = pixel;
    }
  }
  return out;
}

}  // namespace dori_launcher::widgets
