#pragma once
// The player figure's geometry: the standard table of its six body parts,
// and the outer skin layer (hat, jacket, sleeves, trousers) as a relief in
// which every opaque pixel is a small block standing off its box, all the
// blocks one mesh coloured through a palette texture.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"

namespace dori_ui::skin3d::model {

// One body part: inner and outer texture offsets, size and position (the
// box spans y to y + h downward).
using PartBox = scene3d::BoxPart;

enum Part : std::size_t { kHead = 0, kBody, kRightArm, kLeftArm, kRightLeg, kLeftLeg };

// Head, body, right arm, left arm, right leg, left leg; arms 3 wide for a
// slim skin, 4 otherwise.
std::array<PartBox, 6> standard_parts(bool slim);

// A mesh being built, in doubles.
struct MeshBuilder {
  std::vector<double> points;      // x, y, z
  std::vector<double> tex_coords;  // u, v
  std::vector<std::int32_t> faces;  // point and texture index per triangle corner
};

// Appends a quad whose four corners share one texture coordinate. With a
// normal, corners 1 and 3 swap when the quad would face away from it.
void push_quad(MeshBuilder& builder, std::array<scene3d::Vec3, 4> corners, std::array<double, 2> uv,
               const std::optional<scene3d::Vec3>& normal);
// The builder as a mesh of floats.
scene3d::Mesh finish(MeshBuilder builder);

// The relief's colours: a colour (its alpha made opaque) gets the next
// entry while there are fewer than 4096, later new colours entry 0.
class ReliefPalette {
 public:
  static constexpr std::size_t kEntries = 4096;
  std::uint32_t index_of(std::uint32_t argb);
  const std::vector<std::uint32_t>& colours() const { return colours_; }
  // The centre of the entry's 8 x 8 cell in the 512 x 512 palette texture.
  static std::array<double, 2> tex_coord(std::uint32_t index);
  // The palette texture's pixels: each colour over its cell, the rest 0.
  std::vector<std::uint32_t> texture_pixels() const;

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> index_;
  std::vector<std::uint32_t> colours_;
};

// The outer-layer relief of the parts (those whose outer_u is not
// negative) as one mesh view in model space, with its palette material;
// none when no pixel is opaque. Attached nowhere.
std::optional<scene3d::SceneNodeId> build_player(scene3d::Scene3D& scene, const SkinPixels& skin,
                                                 std::span<const PartBox> parts);

}  // namespace dori_ui::skin3d::model
