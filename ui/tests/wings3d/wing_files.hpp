#pragma once
// Writers of the wing files the tests read (".vmesh" meshes, "DRW5" living
// files, PNG pictures), meshes made in code for the rigs, and folders that
// list a few shipped wings.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "asset3d/asset_files.hpp"
#include "data/cosmetics_fixture.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/json.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace wings3d_test {

using asset3d_test::BigEndianWriter;

struct MeshVertex {
  float x, y, z;
  float u = 0, v = 0;
};

struct MeshPart {
  std::array<float, 3> pivot{};
  float span = 1;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// A ".vmesh" file of the parts; its first 8 bytes are `head`.
inline std::string vmesh(const std::vector<MeshPart>& parts, const std::string& head = "WINGMESH") {
  BigEndianWriter w;
  w.raw(head).u32(static_cast<std::uint32_t>(parts.size()));
  for (const MeshPart& p : parts) {
    w.f32(p.pivot[0]).f32(p.pivot[1]).f32(p.pivot[2]).f32(p.span).u32(static_cast<std::uint32_t>(p.vertices.size()));
    for (const MeshVertex& v : p.vertices) w.vertex(v.x, v.y, v.z, v.u, v.v);
    w.u32(static_cast<std::uint32_t>(p.indices.size()));
    for (const std::uint32_t i : p.indices) w.u32(i);
  }
  return w.bytes();
}

// One triangle: three vertices, indices 0 1 2.
inline MeshPart triangle_part() {
  MeshPart p;
  p.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  p.indices = {0, 1, 2};
  return p;
}

struct LivingBlock {
  std::vector<float> delays;
  std::vector<std::uint32_t> codes;
  std::vector<std::uint8_t> crown;  // one flag byte per triangle
};

// A living file; `parts` stands in the header (the blocks' count when -1).
inline std::string living_file(const std::vector<LivingBlock>& blocks, std::int64_t parts = -1,
                               const std::string& magic = "DRW5") {
  BigEndianWriter w;
  w.raw(magic).u32(static_cast<std::uint32_t>(parts < 0 ? static_cast<std::int64_t>(blocks.size()) : parts));
  for (const LivingBlock& b : blocks) {
    w.u32(static_cast<std::uint32_t>(b.delays.size())).u32(static_cast<std::uint32_t>(b.crown.size()));
    for (const float d : b.delays) w.f32(d);
    for (const std::uint32_t c : b.codes) w.u32(c);
    for (std::size_t i = 0; i < b.delays.size(); ++i) w.u32(0x7777);
    w.raw(std::string(b.crown.begin(), b.crown.end()));
  }
  return w.bytes();
}

// A PNG of one colour.
inline std::string png(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0xFF336699) {
  return asset3d_test::png_of(width, height, std::vector<std::uint32_t>(std::size_t{width} * height, argb));
}

// Fresh data and resource folders whose shipped wing list holds the ids,
// each of the given scale. Model, living-texture and rig caches start empty.
class WingFolders : public cosmetics_test::Folders {
 public:
  explicit WingFolders(const std::vector<std::string>& ids, double scale = 1.0) {
    dori_core::Json list = dori_core::Json::array();
    for (const std::string& id : ids) list.push_back({{"id", id}, {"name", id}, {"scale", scale}});
    write_resource("wings/wings.json", list.dump());
    dori_ui::wings3d::clear_model_cache();
    dori_ui::wings3d::clear_living_cache();
    dori_ui::wings3d::clear_rig_cache();
    dori_ui::wings3d::clear_assets_cache();
  }
  // The wing's mesh and texture in the resource folder.
  void write_wing(const std::string& id, const std::vector<MeshPart>& parts) const {
    write_resource("wings/" + id + ".vmesh", vmesh(parts));
    write_resource("wings/textures/" + id + ".png", png(4, 2));
  }
  void write_living(const std::string& id, const std::string& file) const {
    write_resource("wings/textures/living/" + id + "_living.bin", file);
    write_resource("wings/textures/living/" + id + "_energy.png", png(2, 2, 0xFFFF0000));
    write_resource("wings/textures/living/" + id + "_crown.png", png(2, 2, 0xFF00FF00));
  }
  void remove_resource(const std::string& relative) const { std::filesystem::remove(env.resources_dir / relative); }
};

// Meshes made in code for the rigs: strips of unit squares, each square two
// triangles, one unit wide along z.
struct Mesh {
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;

  std::uint32_t vertex(float x, float y, float z) {
    positions.insert(positions.end(), {x, y, z});
    return static_cast<std::uint32_t>(positions.size() / 3 - 1);
  }
  std::array<float, 3> at(std::size_t v) const { return {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; }
};

// A strip of `length` squares from `from` along the unit direction `dir`:
// rows i = 0 ... length at from + i dir, each of the vertices at z - 0.5
// and z + 0.5 (in that order). Returns the rows' vertices, two per row.
inline std::vector<std::uint32_t> strip(Mesh& m, std::array<float, 3> from, std::array<float, 3> dir, int length) {
  std::vector<std::uint32_t> rows;
  for (int i = 0; i <= length; ++i) {
    const auto s = static_cast<float>(i);
    const float x = from[0] + dir[0] * s;
    const float y = from[1] + dir[1] * s;
    const float z = from[2] + dir[2] * s;
    rows.push_back(m.vertex(x, y, z - 0.5f));
    rows.push_back(m.vertex(x, y, z + 0.5f));
  }
  for (std::size_t r = 0; r + 2 < rows.size(); r += 2) {
    m.indices.insert(m.indices.end(), {rows[r], rows[r + 1], rows[r + 3], rows[r], rows[r + 3], rows[r + 2]});
  }
  return rows;
}

struct Arm {
  double degrees;  // in the x-y plane, from +x toward +y
  int length;
};

// Arms from a centre vertex at the origin, each starting one unit out with
// its first row joined to the centre by a triangle.
inline Mesh star(const std::vector<Arm>& arms) {
  Mesh m;
  const std::uint32_t centre = m.vertex(0, 0, 0);
  for (const Arm& arm : arms) {
    const double a = arm.degrees * std::numbers::pi / 180.0;
    const std::array<float, 3> dir{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f};
    const auto rows = strip(m, dir, dir, arm.length - 1);
    m.indices.insert(m.indices.end(), {centre, rows[0], rows[1]});
  }
  return m;
}

// Two arms of `length` squares along x joined at the origin; the right
// arm's first row is a copy of the left arm's last row moved by `seam`.
inline Mesh two_arms(std::array<float, 3> seam = {0, 0, 0}, int length = 10) {
  Mesh m;
  strip(m, {static_cast<float>(-length), 0, 0}, {1, 0, 0}, length);
  const std::size_t first = m.positions.size() / 3;
  strip(m, seam, {1, 0, 0}, length);
  for (std::size_t v = first + 2; v < m.positions.size() / 3; ++v) {
    for (std::size_t c = 0; c < 3; ++c) m.positions[3 * v + c] -= seam[c];
  }
  return m;
}

// The mesh as a part of a wing mesh file.
inline MeshPart part_of(const Mesh& m) {
  MeshPart p;
  for (std::size_t v = 0; v < m.positions.size() / 3; ++v) {
    p.vertices.push_back({m.positions[3 * v], m.positions[3 * v + 1], m.positions[3 * v + 2]});
  }
  p.indices = m.indices;
  return p;
}

}  // namespace wings3d_test
