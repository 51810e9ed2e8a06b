/*
 * Checks the parts that cape and hat scenes are made of, first as numbers and then as pictures.
 * The early tests compare layouts, textures, mesh arrays and scene nodes with values worked out by
 * hand, so a fault shows up at its source. The golden tests then render whole scenes and compare
 * them with stored pictures. Mesh arrays are flat: three floats a point, two a texture coordinate,
 * six integers a triangle, and most indexes below follow from that.
 */
#include "dori/ui/scene3d/blocks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "scene3d/exact_golden.hpp"
#include "scene3d/golden_scenes.hpp"

namespace dori_ui::scene3d {
namespace {

using testing::cape_sheet;

// The layout is the unit in which texture rectangles are measured, not the pixel size: a 44 x 34
// sheet uses the same 22 x 17 units as one of half its size. An empty sheet also gets 22 x 17, and
// 64 x 48 keeps its own size.
TEST(CapeBlocks, LayoutsAndTextureSizes) {
  const std::tuple<std::uint32_t, std::uint32_t, double, double> layouts[] = {
      {22, 17, 22, 17}, {44, 34, 22, 17}, {64, 32, 64, 32}, {64, 64, 64, 64}, {0, 0, 22, 17}, {64, 48, 64, 48}};
  for (const auto& [w, h, tw, th] : layouts) {
    EXPECT_EQ(cape_layout(w, h), std::make_pair(tw, th)) << w << " x " << h;
  }
  // Each expected size is the width doubled and kept within 256 to 1024: 100 gives 200, raised to
  // 256, and 800 gives 1600, cut to 1024. The fraction goes after the doubling: 301.7 gives 603.4
  // and so 603, not 602. A NaN height does not spoil the result.
  const std::tuple<double, double, std::uint32_t> sizes[] = {
      {100, 80, 256}, {300, 200, 600}, {800, 600, 1024}, {300, std::nan(""), 600}, {100.7, 20, 256}, {301.7, 20, 603}};
  for (const auto& [w, h, s] : sizes) EXPECT_EQ(cape_picture_texture_size(w, h), s) << w << " x " << h;
}

// The factor is a whole number, the largest that stays within the limit. 512 / 64 is 8, so 32 rows
// become 256; 2048 / 22 gives 93, and 93 * 22 = 2046.
TEST(CapeBlocks, CapeTextureEnlargesByTheWidthLimit) {
  const std::vector<std::uint8_t> sheet = cape_sheet();
  const auto wide = skin3d::cape_texture({64, 32, sheet}, 512);
  EXPECT_EQ(wide->levels()[0].width, 512u);
  EXPECT_EQ(wide->levels()[0].height, 256u);
  const std::vector<std::uint8_t> alone(22 * 17 * 4, 0xFF);
  const auto narrow = skin3d::cape_texture({22, 17, alone}, 2048);
  EXPECT_EQ(narrow->levels()[0].width, 2046u);
  // A sheet that cannot be used still yields a texture, one pixel wide, so callers get something
  // to draw with. The next one claims 200 x 10 pixels, 8000 bytes, but brings only 1496.
  EXPECT_EQ(skin3d::cape_texture({0, 0, {}}, 512)->levels()[0].width, 1u);
  EXPECT_EQ(skin3d::cape_texture({200, 10, alone}, 64)->levels()[0].width, 1u) << "too few pixels";
  // The enlargement repeats each pixel into a block.
  std::vector<std::uint8_t> two(2 * 4, 0xFF);
  // Bytes 0 and 4 are the first channel of the two pixels, which tells them apart. With a limit of
  // 4 the factor is 2, so each becomes a 2 x 2 block and the picture 4 x 2.
  two[0] = 10;
  two[4] = 20;
  const auto enlarged = skin3d::cape_texture({2, 1, two}, 4);
  const texture::Level& blocks = enlarged->levels()[0];
  ASSERT_EQ(blocks.width, 4u);
  const std::vector<std::uint8_t> row{10, 255, 255, 255, 10, 255, 255, 255, 20, 255, 255, 255, 20, 255, 255, 255};
  // Both rows of the enlarged picture are the same, as the source has just one.
  std::vector<std::uint8_t> rows = row;
  rows.insert(rows.end(), row.begin(), row.end());
  EXPECT_EQ(texture::whole_texels(blocks), rows);
}

TEST(CapeBlocks, BoxMeshFacesCornersAndTheirTextureRectangles) {
  // A cube of side 8 with its texture origin at 0, 0 on a 64 x 64 sheet. It is centred in x and z,
  // from -4 to 4, while y runs from 0 to 8.
  const Mesh box = skin3d::model::box_mesh(0, 0, 8, 8, 8, 64, 64);
  ASSERT_EQ(box.points.size(), 6u * 4 * 3);
  ASSERT_EQ(box.tex_coords.size(), 6u * 4 * 2);
  ASSERT_EQ(box.faces.size(), 6u * 12);
  // Without groups, corners that share a point are smoothed together. As every face has four
  // points of its own, the edges of the box stay hard.
  EXPECT_TRUE(box.smoothing_groups.empty());
  // Two triangles (A, B, C) and (A, C, D) per face, on its own four points.
  for (std::int32_t f = 0; f < 6; ++f) {
    const std::int32_t p = f * 4;
    EXPECT_EQ(std::vector<std::int32_t>(box.faces.begin() + f * 12, box.faces.begin() + f * 12 + 12),
              (std::vector<std::int32_t>{p, p, p + 1, p + 1, p + 2, p + 2, p, p, p + 2, p + 2, p + 3, p + 3}));
  }
  const auto point = [&](std::size_t i) {
    return std::array<float, 3>{box.points[i * 3], box.points[i * 3 + 1], box.points[i * 3 + 2]};
  };
  // Scaled back to texels. Dividing by 64 and multiplying again is exact in float, so these can be
  // compared with ==.
  const auto uv = [&](std::size_t i) { return std::array<float, 2>{box.tex_coords[i * 2] * 64, box.tex_coords[i * 2 + 1] * 64}; };
  // Top: corners 5, 4, 0, 1 and (u + d, v) to (u + d + w, v + d).
  EXPECT_EQ(point(0), (std::array<float, 3>{4, 0, 4}));
  EXPECT_EQ(point(2), (std::array<float, 3>{-4, 0, -4}));
  EXPECT_EQ(uv(0), (std::array<float, 2>{16, 0}));
  EXPECT_EQ(uv(2), (std::array<float, 2>{8, 8}));
  // Bottom, mirrored: corners 2, 3, 7, 6; A at (u + d + 2w, v + d), C at (u + d + w, v).
  EXPECT_EQ(point(4), (std::array<float, 3>{4, 8, -4}));
  EXPECT_EQ(uv(4), (std::array<float, 2>{24, 8}));
  EXPECT_EQ(uv(6), (std::array<float, 2>{16, 0}));
  // Front: corners 1, 0, 3, 2 from (u + d, v + d) to (u + d + w, v + d + h).
  EXPECT_EQ(point(12), (std::array<float, 3>{4, 0, -4}));
  EXPECT_EQ(uv(12), (std::array<float, 2>{16, 8}));
  EXPECT_EQ(uv(14), (std::array<float, 2>{8, 16}));
  // Back: (u + 2d + w, v + d) to (u + 2d + 2w, v + d + h).
  EXPECT_EQ(uv(20), (std::array<float, 2>{32, 8}));
  EXPECT_EQ(uv(22), (std::array<float, 2>{24, 16}));
}

TEST(CapeBlocks, CapeAndLightsAreBuiltAsTheViewersExpect) {
  Scene3D scene;
  const std::vector<std::uint8_t> sheet = cape_sheet();
  const CapeParts cape = add_cape(scene, {64, 32, sheet}, 256);
  // The group comes without a parent; the caller decides where it hangs.
  EXPECT_FALSE(scene.node(cape.group).parent);
  EXPECT_EQ(scene.node(cape.group).children, std::vector<SceneNodeId>{cape.view});
  ASSERT_EQ(scene.node(cape.group).transforms.size(), 2u);
  // The tilt is the second transform of the group. Its place matters, because transforms do not
  // give the same result in another order.
  EXPECT_EQ(scene.node(cape.group).transforms[1], cape.tilt);
  EXPECT_EQ(scene.transform(cape.tilt).kind, NodeTransform::kRotate);
  EXPECT_EQ(scene.transform(cape.tilt).values[0], 9);
  const auto& view = std::get<MeshView>(scene.node(cape.view).kind);
  EXPECT_EQ(view.cull_face, 2);
  EXPECT_EQ(view.material, cape.material);
  EXPECT_EQ(scene.materials[cape.material]->diffuse_map->levels()[0].width, 256u);
  // 64 x 32 layout: the front face's right edge at u = 11 / 64.
  EXPECT_EQ(scene.mesh(view.mesh).tex_coords[12 * 2], 11.0f / 64);

  const SceneNodeId root = scene.add_node(Group{});
  add_viewer_lights(scene, root);
  const std::vector<SceneNodeId>& lights = scene.node(root).children;
  // The order is part of the check, since the lights are looked up by position: ambient first,
  // then the two point lights, the second half as strong as the first.
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(std::get<AmbientLight>(scene.node(lights[0]).kind).red, 150.0 / 255.0);
  EXPECT_EQ(std::get<PointLight>(scene.node(lights[1]).kind).red, 0.52);
  EXPECT_EQ(scene.node(lights[1]).translate, (Vec3{-120, -120, -120}));
  EXPECT_EQ(std::get<PointLight>(scene.node(lights[2]).kind).red, 0.26);
  EXPECT_EQ(scene.node(lights[2]).translate, (Vec3{120, -48, -120}));
}

TEST(CapeBlocks, PartyHatStripes) {
  const std::vector<std::uint32_t> stripes = party_hat_stripes();
  EXPECT_EQ(stripes[0], 0xFFFF4D6Du);
  EXPECT_EQ(stripes[8], 0xFFFFD84Du);
  EXPECT_EQ(stripes[64], 0xFFFF4D6Du);
  Scene3D scene;
  const SceneNodeId hat = add_party_hat(scene, -16.02);
  EXPECT_FALSE(scene.node(hat).parent);
  ASSERT_EQ(scene.node(hat).children.size(), 2u);
  const auto& cone = std::get<MeshView>(scene.node(scene.node(hat).children[0]).kind);
  // The stripes are ARGB words, the texture bytes run red, green, blue, alpha: 0xFFFF4D6D becomes
  // FF 4D 6D FF.
  const texture::Level& texels = scene.materials[cone.material]->diffuse_map->levels()[0];
  EXPECT_EQ(std::vector<std::uint8_t>(texels.texels.begin(), texels.texels.begin() + 4),
            (std::vector<std::uint8_t>{0xFF, 0x4D, 0x6D, 0xFF}));
  EXPECT_EQ(scene.mesh(cone.mesh).faces.size(), 24u * 6);
  const auto& ball = std::get<MeshView>(scene.node(scene.node(hat).children[1]).kind);
  // 33 rings of 64 points make 32 bands of 64 quads. Each quad is two triangles of six integers,
  // 24576 in all.
  EXPECT_EQ(scene.mesh(ball.mesh).points.size(), 33u * 64 * 3);
  EXPECT_EQ(scene.mesh(ball.mesh).faces.size(), 32u * 64 * 2 * 6);
}

TEST(SceneGoldens, CapePicture) {
  const std::vector<std::uint8_t> sheet = cape_sheet();
  const std::optional<image::Image> picture = render_cape_picture({64, 32, sheet}, 100, 80);
  // Stops the test here if nothing was rendered, as the lines below read the picture.
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 100);
  // Zero in every channel, colour included, not merely alpha 0.
  EXPECT_EQ(picture->to_argb()[0], 0u) << "a transparent background";
  EXPECT_TRUE(testing::matches_exactly(picture, "scene3d_cape_100x80"));
}

TEST(SceneGoldens, LitTexturedCubeAndPartyHat) {
  using testing::matches_exactly;
  using testing::picture_of;
  testing::GoldenScene cube = testing::lit_textured_cube();
  // Both checks are EXPECT, so a difference in the cube does not hide one in the hat.
  EXPECT_TRUE(matches_exactly(picture_of(cube.scene, cube.root, cube.camera, 48, 48), "scene3d_cube_48x48"));
  testing::GoldenScene party = testing::party_hat();
  EXPECT_TRUE(matches_exactly(picture_of(party.scene, party.root, party.camera, 48, 48), "scene3d_party_hat_48x48"));
}

}  // namespace
}  // namespace dori_ui::scene3d
