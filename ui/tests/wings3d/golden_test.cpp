#include <gtest/gtest.h>

#include "dori/ui/scene3d/blocks.hpp"
#include "scene3d/exact_golden.hpp"
#include "wings3d/wing_scene.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using dori_ui::scene3d::SceneNodeId;
using wings3d_test::grid_part;
using wings3d_test::WingScene;

// The wings seen from behind, as the store's stage shows them, lit by the
// viewer lights, in a picture of 160 x 120.
struct Stage : WingScene {
  SceneNodeId top = 0, turned = 0, camera = 0;

  explicit Stage(const std::vector<std::string>& ids) : WingScene(ids) {
    using namespace dori_ui::scene3d;
    turned = scene.add_node(Group{});
    scene.attach(turned, wings.root);
    scene.add_transform(turned, NodeTransform::rotation(180, {0, 0, 0}, {0, 1, 0}));
    camera = scene.add_node(Camera{30, 0.1, 1000});
    scene.node(camera).translate = {0, 0, -70};
    top = scene.add_node(Group{});
    scene.attach(top, turned);
    scene.attach(top, camera);
    add_viewer_lights(scene, top);
  }
  // Framed as the store's stage frames its wings.
  std::optional<dori_ui::image::Image> picture(std::uint32_t width = 160, std::uint32_t height = 120) {
    dori_ui::scene3d::RadialExtent e;
    scene.radial_extent(turned, dori_ui::scene3d::kIdentity, e);
    scene.node(camera).translate = {0, (e.min_y + e.max_y) * 0.5, w3::stage_camera_z(e.radius, e.min_y, e.max_y)};
    return dori_ui::testing::picture_of(scene, top, camera, width, height);
  }
};

// A texture of one colour on its left half and grey on the right.
std::string half_grey(std::uint32_t left, std::uint32_t right = 0xFF808080) {
  std::vector<std::uint32_t> pixels(16 * 16);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 16 < 8 ? left : right;
  const auto bytes = dori_canvas::codec::encode_png(16, 16, pixels);
  return std::string(bytes->begin(), bytes->end());
}

TEST(WingGolden, ATwoPartWingAtRestAndInFlight) {
  Stage s({"plain"});
  s.folders.write_wing("plain", {grid_part(4, 1), grid_part(4, -1)});
  s.folders.write_resource("wings/textures/plain.png", half_grey(0xFFFF7A20));
  s.show("plain");
  w3::animate(s.wings, s.scene, 0);
  EXPECT_TRUE(dori_ui::testing::matches_exactly(s.picture(), "wings_two_parts_rest_160x120"));
  s.wings.mode = 2;
  for (int i = 0; i < 30; ++i) w3::animate(s.wings, s.scene, 1.0f / 60);
  EXPECT_TRUE(dori_ui::testing::matches_exactly(s.picture(), "wings_two_parts_flight_160x120"));
}

TEST(WingGolden, ClockworkGears) {
  Stage s({"clockwork"});
  s.folders.write_wing("clockwork", {grid_part(2, 1), grid_part(2, -1)});
  s.show("clockwork");
  for (int i = 0; i < 10; ++i) w3::animate(s.wings, s.scene, 1.0f / 60);
  EXPECT_TRUE(dori_ui::testing::matches_exactly(s.picture(), "wings_clockwork_160x120"));
}

TEST(WingGolden, AGlowOverTheMaskedTexelsOnly) {
  // Wraith's key is purple (hue 275 degrees, saturation above 0.3) and its
  // glow runs outward from the root: the purple halves get the ramp's
  // brighter rows, the grey ones its clear first row.
  Stage s({"wraith"});
  // Off the part's origin, so that its shells lie a little apart from it.
  s.folders.write_wing("wraith", {grid_part(8, 1, -0.25f), grid_part(8, -1, -0.25f)});
  s.folders.write_resource("wings/textures/wraith.png", half_grey(0xFF9B4DFF));
  s.show("wraith");
  ASSERT_TRUE(s.wings.build.glow);
  w3::animate(s.wings, s.scene, 0);
  const auto glowing = s.picture();
  EXPECT_TRUE(dori_ui::testing::matches_exactly(glowing, "wings_glow_mask_160x120"));
  // The glow shells change the picture.
  for (const SceneNodeId node : s.wings.build.nodes) {
    auto& n = s.scene.node(node);
    if (std::get<dori_ui::scene3d::MeshView>(n.kind).material == *s.wings.build.glow) n.visible = false;
  }
  const std::vector<std::uint32_t> with = glowing->to_argb(), without = s.picture()->to_argb();
  std::size_t changed = 0;
  for (std::size_t i = 0; i < with.size(); ++i) changed += with[i] != without[i];
  EXPECT_GT(changed, 500u);
}

// Hides or shows the mesh views of the material.
void show_material(Stage& s, dori_ui::scene3d::MaterialId material, bool visible) {
  for (const SceneNodeId node : s.wings.build.nodes) {
    auto& n = s.scene.node(node);
    if (std::get<dori_ui::scene3d::MeshView>(n.kind).material == material) n.visible = visible;
  }
}

TEST(WingGolden, TexelsWithoutGlowKeepTheirColourAtEverySize) {
  // Wraith's purple half glows; its grey half must look exactly as it does
  // without the glow shells, however small the wings are drawn (smaller
  // pictures read the ramp from a distance).
  constexpr std::uint32_t kPurple = 0xFF9B4DFF, kGrey = 0xFF808080;
  struct Size {
    std::uint32_t width, height;
  };
  for (const Size size : {Size{160, 120}, Size{64, 48}}) {
    const std::uint32_t width = size.width, height = size.height;
    SCOPED_TRACE(width);
    Stage s({"wraith"});
    s.folders.write_wing("wraith", {grid_part(8, 1, -0.25f), grid_part(8, -1, -0.25f)});
    // Where the grey half shows: the pixels that do not change when the
    // purple half turns grey too.
    s.folders.write_resource("wings/textures/wraith.png", half_grey(kGrey, kGrey));
    s.show("wraith");
    w3::animate(s.wings, s.scene, 0);
    show_material(s, *s.wings.build.glow, false);
    const std::vector<std::uint32_t> all_grey = s.picture(width, height)->to_argb();

    w3::clear_model_cache();
    s.folders.write_resource("wings/textures/wraith.png", half_grey(kPurple, kGrey));
    s.show("wraith");
    for (int i = 0; i < 20; ++i) w3::animate(s.wings, s.scene, 1.0f / 30);
    const std::vector<std::uint32_t> glowing = s.picture(width, height)->to_argb();
    show_material(s, *s.wings.build.glow, false);
    const std::vector<std::uint32_t> plain = s.picture(width, height)->to_argb();
    ASSERT_EQ(glowing.size(), plain.size());
    // A pixel within the grey half or the background, away from its edges
    // (where the shells' outlines and the smoothing of edges differ).
    const auto inside_grey = [&](std::size_t x, std::size_t y) {
      if (x == 0 || y == 0 || x + 1 >= width || y + 1 >= height) return false;
      const std::uint32_t alpha = plain[y * width + x] >> 24;
      if (alpha != 0 && alpha != 0xFF) return false;
      for (std::size_t j = y - 1; j <= y + 1; ++j) {
        for (std::size_t i = x - 1; i <= x + 1; ++i) {
          if (plain[j * width + i] != all_grey[j * width + i] || plain[j * width + i] >> 24 != alpha) return false;
        }
      }
      return true;
    };
    std::size_t grey = 0, bled = 0, lit = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      lit += glowing[i] != plain[i];
      if (!inside_grey(i % width, i / width)) continue;
      ++grey;
      bled += glowing[i] != plain[i];
    }
    EXPECT_GT(grey, plain.size() / 2);
    EXPECT_GT(lit, 0u) << "the purple half glows";
    EXPECT_EQ(bled, 0u) << "of " << grey << " pixels over grey texels or the background";
  }
}

}  // namespace
