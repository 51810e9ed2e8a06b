#include "dori/ui/glass/backdrop.hpp"

#include <algorithm>

namespace dori_ui::glass::backdrop {

void box_blur_pass(std::span<const std::uint32_t> src, std::span<std::uint32_t> dst, std::size_t lines,
                   std::size_t length, std::size_t line_step, std::size_t pixel_step) {
  if (lines == 0 || length == 0) return;
  const std::size_t last = (lines - 1) * line_step + (length - 1) * pixel_step;
  if (last >= src.size() || last >= dst.size()) return;
  constexpr long kRadius = 9;
  constexpr std::uint32_t kWindow = 2 * kRadius + 1;
  const auto end = static_cast<long>(length) - 1;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t base = line * line_step;
    auto at = [&](long k) { return src[base + static_cast<std::size_t>(std::clamp(k, 0L, end)) * pixel_step]; };
    std::uint32_t r = 0, g = 0, b = 0;
    for (long k = -kRadius; k <= kRadius; ++k) {
      const std::uint32_t p = at(k);
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
    for (long j = 0; j <= end; ++j) {
      dst[base + static_cast<std::size_t>(j) * pixel_step] = 0xFF000000u | (r / kWindow) << 16 | (g / kWindow) << 8 | b / kWindow;
      const std::uint32_t out = at(j - kRadius);
      const std::uint32_t in = at(j + kRadius + 1);
      r = r - ((out >> 16) & 0xFF) + ((in >> 16) & 0xFF);
      g = g - ((out >> 8) & 0xFF) + ((in >> 8) & 0xFF);
      b = b - (out & 0xFF) + (in & 0xFF);
    }
  }
}

}  // namespace dori_ui::glass::backdrop
