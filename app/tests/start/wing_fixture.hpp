#pragma once
// A pair of wings the 3-D viewers can build: their mesh and feather texture
// in the cosmetics files, named by the catalogue.

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::testing {

// A ".vmesh" of two mirrored wing blades, each a fan of four triangles from
// its root at the shoulders.
inline std::string wing_mesh() {
  std::string out = "WINGMESH";
  const auto u32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  const auto f32 = [&](float v) { u32(std::bit_cast<std::uint32_t>(v)); };
  u32(2);
  for (const float side : {-1.0f, 1.0f}) {
    f32(0), f32(0), f32(0), f32(1);
    // In blocks, as the wing files are.
    const float outline[][2] = {{0, 0}, {0.3f, -0.45f}, {0.7f, -0.65f}, {1, -0.3f}, {0.85f, 0.3f}, {0.45f, 0.55f}};
    u32(6);
    for (const auto& [x, y] : outline) {
      f32(side * x), f32(y), f32(0);
      u32(0), u32(0), u32(0);  // bytes no reader looks at
      f32(x), f32((y + 0.65f) / 1.2f);
    }
    u32(12);
    for (std::uint32_t t = 1; t < 5; ++t) u32(0), u32(t), u32(t + 1);
  }
  return out;
}

// Writes the mesh and a striped 32 x 32 feather texture under the data
// folder's cosmetics files; returns their file ids (mesh, texture).
inline std::pair<std::string, std::string> write_wing_files(const std::filesystem::path& data_dir) {
  const std::string mesh_id(64, 'a'), texture_id(64, 'b');
  const std::filesystem::path files = data_dir / "cache" / "cosmetics" / "files";
  dori::testsupport::write_file(files / mesh_id, wing_mesh());
  std::vector<std::uint32_t> feathers(32 * 32);
  for (std::uint32_t i = 0; i < feathers.size(); ++i) feathers[i] = (i / 32) % 4 == 0 ? 0xFFE9F1FFu : 0xFF9CC3F5u;
  const auto texture = dori_canvas::codec::encode_png(32, 32, feathers);
  if (texture) dori::testsupport::write_file(files / texture_id, std::string(texture->begin(), texture->end()));
  return {mesh_id, texture_id};
}

// Writes the wing files and returns the catalogue item of wings `id` called
// `name` that names them.
inline dori_core::Json wing_item(const std::filesystem::path& data_dir, const std::string& id, const std::string& name) {
  const auto [mesh_id, texture_id] = write_wing_files(data_dir);
  return dori_core::Json{{"id", "wings_" + id},
                         {"type", "wings"},
                         {"name", name},
                         {"files", {{"mesh", mesh_id}, {"texture", texture_id}}}};
}

}  // namespace dori_launcher::testing
