#include "dori/ui/skin3d/wear3d.hpp"

#include <bit>
#include <cstring>

namespace dori_ui::skin3d::wear3d {

namespace {

struct BonePlacement {
  std::string_view bone;
  float dx, dy;
  std::optional<float> squeeze_centre;  // arms narrow about it for slim skins
};

constexpr BonePlacement kBones[] = {
    {"rightArm", -5, -6, 1.0f}, {"leftArm", 5, -6, -1.0f}, {"rightLeg", -2, 4, std::nullopt},
    {"leftLeg", 2, 4, std::nullopt}};
constexpr BonePlacement kOtherBone{"", 0, -8, std::nullopt};

const BonePlacement& placement_of(std::string_view bone) {
  for (const BonePlacement& p : kBones) {
    if (p.bone == bone) return p;
  }
  return kOtherBone;
}

std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

float be_float(std::span<const std::uint8_t> bytes, std::size_t at) { return std::bit_cast<float>(be32(bytes, at)); }

}  // namespace

std::optional<scene3d::Mesh> parse_mesh(std::span<const std::uint8_t> bytes, std::string_view bone, bool slim) {
  const std::size_t size = bytes.size();
  if (size < 12) return std::nullopt;
  const std::size_t vertices = be32(bytes, 8);
  if (vertices > size / 32 || 12 + 32 * vertices > size) return std::nullopt;
  const BonePlacement& place = placement_of(bone);
  scene3d::Mesh mesh;
  mesh.points.reserve(3 * vertices);
  mesh.tex_coords.reserve(2 * vertices);
  for (std::size_t i = 0; i < vertices; ++i) {
    const std::size_t at = 12 + 32 * i;
    float x = be_float(bytes, at);
    if (slim && place.squeeze_centre) x = (x - *place.squeeze_centre) * 0.75f + *place.squeeze_centre;
    mesh.points.insert(mesh.points.end(), {x + place.dx, be_float(bytes, at + 4) + place.dy, be_float(bytes, at + 8)});
    mesh.tex_coords.insert(mesh.tex_coords.end(), {be_float(bytes, at + 24), be_float(bytes, at + 28)});
  }
  const std::size_t count_at = 12 + 32 * vertices;
  if (count_at + 4 > size) return std::nullopt;
  const std::size_t indices = be32(bytes, count_at);
  if (indices > size / 4 || count_at + 4 + 4 * indices > size) return std::nullopt;
  const std::size_t kept = indices / 3 * 3;
  mesh.faces.reserve(2 * kept);
  for (std::size_t k = 0; k < kept; ++k) {
    const auto index = static_cast<std::int32_t>(be32(bytes, count_at + 4 + 4 * k));
    mesh.faces.insert(mesh.faces.end(), {index, index});
  }
  return mesh;
}

}  // namespace dori_ui::skin3d::wear3d
