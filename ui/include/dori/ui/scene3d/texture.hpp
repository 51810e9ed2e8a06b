#pragma once
// 3-D textures: a picture's premultiplied texels and its mip chain, made
// once and shared read-only by materials, frames and render threads, and
// the bilinear and trilinear sampling of the CPU renderer.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dori_ui::scene3d::texture {

struct Level {
  std::vector<std::uint8_t> texels;  // R, G, B, A per kept texel, premultiplied, rows from the top
  std::uint64_t width = 1;           // in texels as sampled
  std::uint64_t height = 1;
  // Each kept texel stands for a square of 2^shift x 2^shift texels (a
  // picture enlarged by whole pixels keeps its own pixels): texels holds
  // (width >> shift) x (height >> shift) of them.
  std::uint32_t shift = 0;
};

// Levels from the picture's size down to 1 x 1, each half the one before.
class Texture {
 public:
  explicit Texture(std::vector<Level> levels) : levels_(std::move(levels)) {}
  const std::vector<Level>& levels() const { return levels_; }

 private:
  std::vector<Level> levels_;
};

using Rgba32 = std::array<float, 4>;

// A texture of the straight-alpha ARGB pixels, rows from the top; an empty
// picture, or fewer pixels than its size holds, gives a 1 x 1 transparent
// texture.
std::shared_ptr<const Texture> from_image(std::uint64_t width, std::uint64_t height,
                                          std::span<const std::uint32_t> pixels);
// The picture with each pixel a factor x factor square (a factor of 0
// counts as 1): the texture `from_image` makes of the enlarged picture,
// texel for texel, its levels larger than the picture keeping each pixel
// once for the power of two in the factor.
std::shared_ptr<const Texture> from_image_enlarged(std::uint64_t width, std::uint64_t height,
                                                   std::span<const std::uint32_t> pixels, std::uint64_t factor);
// The level's texels one for each texel as sampled, rows from the top.
std::vector<std::uint8_t> whole_texels(const Level& level);
// The level half the size of the given one, filtered bilinearly.
Level next_level(const Level& level);
// Bilinear sample of level n (below the level count), coordinates repeating;
// premultiplied channels in 0 ... 1.
Rgba32 sample_level(const std::vector<Level>& levels, std::size_t n, double u, double v);
// Trilinear sample at the level of detail (0: the full-size level).
Rgba32 sample(const std::vector<Level>& levels, double u, double v, double lod);

}  // namespace dori_ui::scene3d::texture
