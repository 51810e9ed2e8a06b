/*
 * Checks how the outer layer of a skin becomes raised blocks on the figure. build_player reads the
 * sheet through a table of part boxes; an opaque pixel gives a top quad plus a wall on each open
 * side, and ReliefPalette gives its colour a cell in a 512-pixel texture. The Relief helper builds
 * the body alone, so quad counts and positions can be worked out exactly. The last test covers the
 * mesh builder by itself.
 */
#include "dori/ui/skin3d/player_model.hpp"

#include <gtest/gtest.h>

#include <set>

#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::skin3d::model {
namespace {

using scene3d::SceneNodeId;
using scene3d::Vec3;

// A 64 x 64 (times scale) sheet, transparent but for the pixels given in
// the 64 layout.
SkinPixels sheet(std::uint32_t scale = 1) {
  return {std::vector<std::uint32_t>(std::size_t{64 * scale} * 64 * scale, 0), 64 * scale};
}
void put(SkinPixels& s, int x, int y, std::uint32_t argb) {
  // One pixel of the 64 layout becomes k x k real ones: at scale 2, (24, 40) fills columns 48 and
  // 49 of rows 80 and 81.
  const std::uint32_t k = s.width / 64;
  for (std::uint32_t dy = 0; dy < k; ++dy) {
    for (std::uint32_t dx = 0; dx < k; ++dx) s.pixels[(y * k + dy) * s.width + x * k + dx] = argb;
  }
}

// One part: the body, whose front face reads the outer layer at (20..28,
// 36..48).
std::vector<PartBox> body_only() { return {standard_parts(false)[kBody]}; }

struct Relief {
  // Declared before node, whose initialiser builds into it.
  scene3d::Scene3D scene;
  // Empty when no pixel was opaque. mesh, quads and coords may be called only when it is set.
  std::optional<SceneNodeId> node;
  explicit Relief(const SkinPixels& s, const std::vector<PartBox>& parts = body_only())
      : node(build_player(scene, s, parts)) {}
  const scene3d::Mesh& mesh() const {
    return scene.mesh(std::get<scene3d::MeshView>(scene.node(*node).kind).mesh);
  }
  // A quad is two triangles of three corners, each a point index and a texture index: 12 numbers.
  std::size_t quads() const { return mesh().faces.size() / 12; }
  // The palette entries the blocks use, by their texture coordinates.
  std::set<std::pair<float, float>> coords() const {
    std::set<std::pair<float, float>> out;
    for (std::size_t i = 0; i < mesh().tex_coords.size(); i += 2) out.insert({mesh().tex_coords[i], mesh().tex_coords[i + 1]});
    return out;
  }
};

TEST(PlayerParts, TheTableCentresArmsBySkinAndKeepsTheOrder) {
  const auto classic = standard_parts(false);
  const auto slim = standard_parts(true);
  EXPECT_EQ(classic[kRightArm].x, -6);
  // x is a box's centre. Both arm widths meet the body's side at 4: 6 - 2 for classic, 5.5 - 1.5
  // for slim.
  EXPECT_EQ(classic[kLeftArm].x, 6);
  EXPECT_EQ(classic[kLeftArm].w, 4);
  EXPECT_EQ(slim[kRightArm].x, -5.5);
  EXPECT_EQ(slim[kLeftArm].x, 5.5);
  EXPECT_EQ(slim[kLeftArm].w, 3);
  EXPECT_EQ(classic[kHead].y, -16) << "the top of the head";
  // y is a box's top and grows downward, so the figure runs from -16 to 16.
  EXPECT_EQ(classic[kLeftLeg].y + classic[kLeftLeg].h, 16) << "the soles";
  EXPECT_EQ(classic[kLeftLeg].outer_u, 0);
  EXPECT_EQ(classic[kLeftLeg].outer_v, 48);
}

TEST(PlayerRelief, OpacityDecidesABlockAndNothingOpaqueGivesNothing) {
  SkinPixels empty = sheet();
  scene3d::Scene3D scene;
  // With nothing to draw, the scene must be left as it was: no node, material or mesh.
  EXPECT_FALSE(build_player(scene, empty, standard_parts(false)));
  EXPECT_TRUE(scene.materials.empty()) << "no palette texture";
  EXPECT_TRUE(scene.meshes.empty());

  const struct {
    std::uint32_t alpha;
    bool block;
  } cases[] = {{12, false}, {13, true}, {255, true}};
  // 13 is the lowest alpha that makes a block.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    SkinPixels s = sheet();
    put(s, 24, 40, c.alpha << 24 | 0x336699);
    Relief r(s);
    ASSERT_EQ(r.node.has_value(), c.block);
    if (!c.block) continue;
    // The side towards the body gets no quad, as it cannot be seen.
    EXPECT_EQ(r.quads(), 5u) << "a lone pixel: a top and four walls";
    const auto material = r.scene.materials[std::get<scene3d::MeshView>(r.scene.node(*r.node).kind).material];
    const auto& level = material->diffuse_map->levels()[0];
    EXPECT_EQ(level.width, 512u);
  }
}

TEST(PlayerRelief, PaletteEntriesGoToColoursInTheOrderMetAndStopAt4096) {
  SkinPixels s = sheet();
  // The pixels are one apart, so none touch, and they are met from left to right. 0x40 is above
  // the opacity limit and is dropped from the colour, so the first two share entry 0.
  put(s, 21, 40, 0x40AA0000);
  put(s, 23, 40, 0xFFAA0000);
  put(s, 25, 40, 0xFF00AA00);
  Relief r(s);
  // Cells are 8 pixels wide and the coordinate is the cell's centre: entry 0 at 4, entry 1 at 12.
  EXPECT_EQ(r.coords(), (std::set<std::pair<float, float>>{{4.0f / 512, 4.0f / 512}, {12.0f / 512, 4.0f / 512}}))
      << "two alphas of one colour share the first entry";

  ReliefPalette palette;
  // Each colour equals its index here, so a misplaced entry shows at once.
  for (std::uint32_t i = 0; i < ReliefPalette::kEntries; ++i) ASSERT_EQ(palette.index_of(0xFF000000u | i), i);
  // A full palette falls back to the first entry and does not grow, so indices always stay inside
  // the texture.
  EXPECT_EQ(palette.index_of(0xFF00FFFF), 0u) << "the 4097th colour";
  EXPECT_EQ(palette.colours().size(), ReliefPalette::kEntries);
  EXPECT_EQ(palette.index_of(0x10000005), 5u) << "a known colour keeps its entry";
  // 64 cells make a row, so entry 65 is row 1, column 1, with its centre at 8 + 4 = 12 both ways.
  EXPECT_EQ(ReliefPalette::tex_coord(65), (std::array<double, 2>{12.0f / 512, 12.0f / 512}));
  const std::vector<std::uint32_t> pixels = palette.texture_pixels();
  // The cell's last pixel, (15, 15), shows that it is filled to its far corner.
  EXPECT_EQ(pixels[(8 + 7) * 512 + 8 + 7], 0xFF000041u) << "entry 65's cell";
}

TEST(PlayerRelief, WallsStandOnlyWhereTheSideIsOpen) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> pixels;
    // Tops plus open sides. Two neighbours give 2 + 6, and the full 8 x 12 face gives 96 tops and
    // 40 walls round its rim. Column 19 belongs to the next face, so the pixels at 19 and 20 are
    // two lone blocks of 5.
    std::size_t quads;
  } cases[] = {
      {"a lone pixel", {{24, 40}}, 5},
      {"two side by side share no wall", {{24, 40}, {25, 40}}, 2 + 6},
      {"a pixel on the face's edge keeps that wall though the next face is opaque", {{20, 40}, {19, 40}}, 10},
      {"a full front face", {}, 8 * 12 + 2 * (8 + 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SkinPixels s = sheet();
    // An empty list stands for the whole front face.
    if (c.pixels.empty()) {
      for (int y = 36; y < 48; ++y) {
        for (int x = 20; x < 28; ++x) put(s, x, y, 0xFF808080);
      }
    }
    for (const auto& [x, y] : c.pixels) put(s, x, y, 0xFF808080);
    EXPECT_EQ(Relief(s).quads(), c.quads);
  }
}

TEST(PlayerRelief, BlocksStandOffTheFaceTheyBelongTo) {
  SkinPixels s = sheet();
  put(s, 20, 36, 0xFF808080);  // the front face's top left: the player's right shoulder
  Relief r(s);
  const scene3d::Mesh& m = r.mesh();
  // The top quad: 0.52 in front of the body's front (z = -2), at x -4..-3,
  // y -8..-7.
  for (std::size_t i = 0; i < 12; i += 3) {
    // The front looks towards negative z, so standing off lowers z: -2 - 0.02 - 0.5. The first 12
    // floats are the top quad, which is pushed before its walls.
    EXPECT_FLOAT_EQ(m.points[i + 2], -2.52f);
    EXPECT_TRUE(m.points[i] == -4.0f || m.points[i] == -3.0f) << m.points[i];
    EXPECT_TRUE(m.points[i + 1] == -8.0f || m.points[i + 1] == -7.0f) << m.points[i + 1];
  }
  // A wall runs from 0.02 to 0.52 off the face.
  std::set<float> z;
  // The second quad, the first wall. Its foot starts 0.02 off the face, so it does not lie in the
  // skin's own plane.
  for (std::size_t i = 12; i < 24; i += 3) z.insert(m.points[i + 2]);
  EXPECT_EQ(z, (std::set<float>{-2.02f, -2.52f}));
}

TEST(PlayerRelief, AnHdSkinIsSampledAtTheCentreOfEachBlockAndTheBottomReadsUpward) {
  SkinPixels s = sheet(2);
  s.pixels[(2 * 40 + 1) * 128 + 2 * 24 + 1] = 0xFF112233;  // only (2X+1, 2Y+1) of pixel (24, 40)
  Relief r(s);
  ASSERT_TRUE(r.node);
  EXPECT_EQ(r.quads(), 5u);
  s.pixels[(2 * 40 + 1) * 128 + 2 * 24 + 1] = 0;
  // Moves the only opaque pixel from (49, 81) to (48, 80), the same block's top left corner.
  s.pixels[(2 * 40) * 128 + 2 * 24] = 0xFF112233;
  EXPECT_FALSE(Relief(s).node) << "the block's corner is not read";

  // The body's bottom face reads (28..36, 36..32) upward: its row 32 lies
  // at the back (z = 2).
  SkinPixels b = sheet();
  put(b, 28, 32, 0xFF808080);
  Relief bottom(b);
  const scene3d::Mesh& m = bottom.mesh();
  for (std::size_t i = 0; i < 12; i += 3) {
    // The body ends at y = -8 + 12 = 4, and the block stands 0.52 below that.
    EXPECT_FLOAT_EQ(m.points[i + 1], 4.52f) << "below the body";
    EXPECT_TRUE(m.points[i + 2] == 2.0f || m.points[i + 2] == 1.0f) << m.points[i + 2];
  }
}

TEST(PlayerMesh, PushQuadTurnsAQuadToItsNormalAndSharesOneTexCoord) {
  // Counterclockwise seen from +z: the edge along x crossed with the edge along y points to +z.
  const std::array<Vec3, 4> corners{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};  // faces +z
  const struct {
    std::optional<Vec3> normal;
    // The x of the second point written: corner 1 has 1, and corner 3, which takes its place after
    // a swap, has 0.
    double second_x;
  } cases[] = {{std::nullopt, 1}, {Vec3{0, 0, 1}, 1}, {Vec3{0, 0, -1}, 0}};
  for (const auto& c : cases) {
    MeshBuilder b;
    // Without a normal the corners keep their given order.
    push_quad(b, corners, {0.25, 0.75}, c.normal);
    EXPECT_EQ(b.points[3], c.second_x) << "corners 1 and 3 swap against the normal";
    EXPECT_EQ(b.tex_coords, (std::vector<double>{0.25, 0.75}));
    // Point and texture indices alternate. The texture index stays 0, as the whole quad takes one
    // palette colour.
    EXPECT_EQ(b.faces, (std::vector<std::int32_t>{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}));
  }
  MeshBuilder b;
  push_quad(b, corners, {0.5, 0.5}, std::nullopt);
  push_quad(b, corners, {0.1, 0.2}, std::nullopt);
  EXPECT_EQ(b.faces[12], 4) << "the second quad's points follow the first's";
  // Each quad adds four points but one texture pair, so the two kinds of index advance at
  // different rates.
  EXPECT_EQ(b.faces[13], 1);
  // Takes the builder over and narrows its doubles to the mesh's floats.
  const scene3d::Mesh m = finish(std::move(b));
  EXPECT_EQ(m.points.size(), 24u);
  EXPECT_EQ(m.tex_coords, (std::vector<float>{0.5f, 0.5f, 0.1f, 0.2f}));
  EXPECT_TRUE(m.smoothing_groups.empty());
}

}  // namespace
}  // namespace dori_ui::skin3d::model
