#include "dori/ui/skin3d/wear3d.hpp"

#include "asset3d/file_bytes.hpp"
#include "dori/big_endian.hpp"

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

}  // namespace

std::optional<scene3d::Mesh> parse_mesh(std::span<const std::uint8_t> bytes, std::string_view bone, bool slim) {
  dori::BigEndianReader in(bytes);
  if (!in.take(8)) return std::nullopt;
  const std::optional<std::uint32_t> vertices = in.u32();
  if (!vertices || !asset3d::vertices_fit(in, *vertices)) return std::nullopt;
  const BonePlacement& place = placement_of(bone);
  scene3d::Mesh mesh;
  mesh.points.reserve(3 * std::size_t{*vertices});
  mesh.tex_coords.reserve(2 * std::size_t{*vertices});
  for (std::uint32_t i = 0; i < *vertices; ++i) {
    // The count above keeps every vertex within the file.
    auto [x, y, z, u, v] = asset3d::read_vertex(in);
    if (slim && place.squeeze_centre) x = (x - *place.squeeze_centre) * 0.75f + *place.squeeze_centre;
    mesh.points.insert(mesh.points.end(), {x + place.dx, y + place.dy, z});
    mesh.tex_coords.insert(mesh.tex_coords.end(), {u, v});
  }
  const std::optional<std::uint32_t> indices = in.u32();
  if (!indices || *indices > in.left() / 4) return std::nullopt;
  const std::size_t kept = *indices / 3 * 3;
  mesh.faces.reserve(2 * kept);
  for (std::size_t k = 0; k < kept; ++k) {
    const std::int32_t index = *in.i32();
    mesh.faces.insert(mesh.faces.end(), {index, index});
  }
  return mesh;
}

}  // namespace dori_ui::skin3d::wear3d
