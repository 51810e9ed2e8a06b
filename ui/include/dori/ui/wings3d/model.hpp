#pragma once
// Wing models: the mesh parts of a wing's big-endian ".vmesh" file and its
// texture, read once and shared by every viewer and picture job through a
// process-wide cache of kModelCacheBytes, the least recently used out.
//
// The mesh file: 8 bytes the reader does not look at, a part count (u32),
// then per part the pivot (3 x f32), the span (f32), a vertex count V
// (u32), V vertices of 32 bytes (x, y, z as f32, 12 skipped bytes, u, v as
// f32), an index count I (u32) and I indices (u32), each below V. Every
// number is big-endian; a count with its top bit set refuses the file, as
// does anything that runs past its end. Bytes after the last part are
// ignored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/core/data/wings/wings.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::wings3d {

// Mesh files larger than this are refused before they are read.
inline constexpr std::size_t kLargestWingFile = dori_core::data::wings::kLargestFile;

struct WingPart {
  // x, y, z per vertex: moved to the part's pivot, scaled by the wing's
  // scale, y and z turned over.
  std::vector<float> positions;
  std::vector<float> uvs;  // u, v per vertex, as stored
  // Per vertex: its distance from the pivot along x over the part's span, at most 1.
  std::vector<float> weights;
  std::vector<std::uint32_t> indices;  // three per triangle, each below the vertex count
  std::int32_t side = 1;               // +1 when the part lies right of its pivot, else -1

  std::size_t vertex_count() const { return positions.size() / 3; }
};

struct WingModel {
  std::vector<WingPart> parts;
  std::vector<std::uint32_t> pixels;  // the texture's straight-alpha 0xAARRGGBB words
  std::shared_ptr<const scene3d::texture::Texture> texture;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The vertex and index counts of each part: what a cached living set or
// rig list must match to be used for a model.
struct PartShape {
  std::size_t vertices = 0;
  std::size_t indices = 0;
  friend bool operator==(const PartShape&, const PartShape&) = default;
};
std::vector<PartShape> shapes_of(std::span<const WingPart> parts);

// The parts of a mesh file for a wing of the given scale; nothing when the
// file is refused.
std::optional<std::vector<WingPart>> parse_wing_mesh(std::span<const std::uint8_t> bytes, float scale);

// The wing's model from "{id}.vmesh" and "textures/{id}.png" (the resource
// folder's copies, else the catalogue wing's files), cached per data
// folder and id; nothing for an unknown wing or a missing, refused or
// undecodable file, and nothing is then cached. Any thread; blocking.
inline constexpr std::uint64_t kModelCacheBytes = std::uint64_t{128} << 20;  // two wings at their largest
std::shared_ptr<const WingModel> load_wings(const dori_core::Env& env, std::string_view wing_id);
void clear_model_cache();
// The bytes a model holds: what the caches weigh.
std::uint64_t bytes_of(const WingModel& model);

}  // namespace dori_ui::wings3d
