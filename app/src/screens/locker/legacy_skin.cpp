// A saved skin as the 3-D figure reads it: a legacy 64 x 32 skin moved into
// the 64 x 64 layout, with the left arm and leg the right ones mirrored.

#include <algorithm>
#include <filesystem>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/launcher/screens/locker/skins.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

namespace codec = dori_canvas::codec;

constexpr std::uint32_t kSide = 64;

struct Mirror {
  std::uint32_t x, y, width, height, to_x, to_y;
};

// The left leg from the right leg (top, bottom and the four sides), then
// the left arm from the right arm.
constexpr Mirror kLeftLimbs[] = {
    {4, 16, 4, 4, 20, 48},   {8, 16, 4, 4, 24, 48},   {0, 20, 4, 12, 24, 52},  {4, 20, 4, 12, 20, 52},
    {8, 20, 4, 12, 16, 52},  {12, 20, 4, 12, 28, 52}, {44, 16, 4, 4, 36, 48},  {48, 16, 4, 4, 40, 48},
    {40, 20, 4, 12, 40, 52}, {44, 20, 4, 12, 36, 52}, {48, 20, 4, 12, 32, 52}, {52, 20, 4, 12, 44, 52},
};

// Clears the hat area (x 32 to 63, y 0 to 15) when every pixel of it is at
// least half opaque: old skins often filled it with a solid colour.
void clear_solid_hat(std::vector<std::uint32_t>& pixels) {
  const auto opaque = [&](std::uint32_t x, std::uint32_t y) { return pixels[y * kSide + x] >> 24 >= 128; };
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 32; x < kSide; ++x) {
      if (!opaque(x, y)) return;
    }
  }
  for (std::uint32_t y = 0; y < 16; ++y) std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * kSide + 32), 32, 0u);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> upgrade_legacy_png(std::vector<std::uint8_t> bytes) {
  // Only a picture 32 high is decoded, and only one of a skin's width.
  const std::optional<codec::Size> declared = codec::declared_size(bytes);
  if (!declared || declared->height != 32 || declared->width > 4 * kSide) return bytes;
  dori::Result<codec::Pixels> decoded = codec::decode(bytes, codec::Bound{4 * kSide, 32, 1});
  if (!decoded || decoded->height != 32) return bytes;
  std::vector<std::uint32_t> pixels(kSide * kSide, 0);
  const std::uint32_t columns = std::min(decoded->width, kSide);
  for (std::uint32_t y = 0; y < 32; ++y) {
    std::copy_n(decoded->argb.begin() + static_cast<std::ptrdiff_t>(y * decoded->width), columns,
                pixels.begin() + static_cast<std::ptrdiff_t>(y * kSide));
  }
  for (const Mirror& m : kLeftLimbs) {
    for (std::uint32_t y = 0; y < m.height; ++y) {
      for (std::uint32_t x = 0; x < m.width; ++x) {
        pixels[(m.to_y + y) * kSide + m.to_x + m.width - 1 - x] = pixels[(m.y + y) * kSide + m.x + x];
      }
    }
  }
  clear_solid_hat(pixels);
  dori::Result<std::vector<std::uint8_t>> png = codec::encode_png(kSide, kSide, pixels);
  if (!png) return std::nullopt;
  return std::move(*png);
}

std::optional<std::vector<std::uint8_t>> upgrade_legacy_skin(const std::filesystem::path& data_dir,
                                                             const dori_core::data::skin_library::Skin& skin) {
  auto bytes = dori_core::data::skin_library::read_picture(data_dir, skin);
  if (!bytes) return std::nullopt;
  return upgrade_legacy_png(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

}  // namespace dori_launcher::screens::locker::view
