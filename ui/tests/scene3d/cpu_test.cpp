#include "dori/ui/scene3d/cpu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::scene3d {
namespace {

using dori::testsupport::ScopedEnv;

TEST(CpuRender, ThreadLimitText) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"+4", 4}, {"4", 4},  {"4x", 6},  {"-4", 6}, {"", 6}, {"+", 6}, {"-", 6},
      {"123456789012345678901", 6},      {"abc", 6}, {"1", 1}, {"0", 0}, {nullptr, 6},
  };
  for (const auto& [text, limit] : cases) {
    EXPECT_EQ(view::parse_render_threads(text), limit) << (text ? text : "(absent)");
  }
  const ScopedEnv env("DORI_3D_THREADS", std::string("+3"));
  view::reset_render_threads_for_tests();
  EXPECT_EQ(view::render_threads(), 3u);
  {
    const ScopedEnv later("DORI_3D_THREADS", std::string("5"));
    EXPECT_EQ(view::render_threads(), 3u) << "read once per run";
  }
  view::reset_render_threads_for_tests();
}

TEST(CpuRender, BandsAndThreadsFollowTheHeight) {
  struct Case {
    std::uint64_t height;
    std::size_t hardware, limit;
    BandPlan plan;
  };
  const Case cases[] = {
      {400, 8, 6, {6, 11, 37}},
      {100, 8, 6, {6, 8, 13}},
      {1, 8, 6, {1, 8, 1}},
      {15, 8, 6, {1, 8, 2}},
      {400, 8, 1, {1, 66, 7}},
      {400, 8, 0, {1, 66, 7}},
      {400, 2, 6, {2, 33, 13}},
  };
  for (const Case& c : cases) {
    const BandPlan plan = plan_bands(c.height, c.hardware, c.limit);
    EXPECT_EQ(plan.threads, c.plan.threads) << c.height << " rows, limit " << c.limit;
    EXPECT_EQ(plan.rows_per_band, c.plan.rows_per_band) << c.height << " rows, limit " << c.limit;
    EXPECT_EQ(plan.bands, c.plan.bands) << c.height << " rows, limit " << c.limit;
  }
  EXPECT_GE(hardware_threads(), 1u);
}

PreparedFrame cube_frame(std::uint64_t width, std::uint64_t height) {
  Scene3D scene;
  const SceneNodeId root = scene.add_node(Group{});
  const SceneNodeId camera = scene.add_node(Camera{40, 1, 100});
  std::vector<std::uint32_t> checks(8 * 8);
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i / 8 + i % 8) % 2) ? 0xFFE0A020 : 0xFF2040C0;
  PhongMaterial material;
  material.diffuse_map = texture::from_image(8, 8, checks);
  material.specular = Rgba{1, 1, 1, 1};
  Mesh cube = box_mesh(2, 2, 2);
  cube.tex_coords = {0, 0, 1, 0, 1, 1, 0, 1};
  for (std::size_t c = 0; c < cube.faces.size() / 2; ++c) cube.faces[c * 2 + 1] = static_cast<std::int32_t>(c % 4);
  const SceneNodeId view = scene.add_node(MeshView{0, scene.add_mesh(cube), scene.add_material(material)});
  scene.node(view).translate = {0, 0, 6};
  scene.node(view).rotate = 30;
  scene.node(view).rotation_axis = {1, 1, 0};
  scene.attach(root, view);
  const SceneNodeId light = scene.add_node(PointLight{1, 1, 1, 50, 1, 0, 0});
  scene.node(light).translate = {-3, -3, 0};
  scene.attach(root, light);
  scene.attach(root, scene.add_node(AmbientLight{0.2, 0.2, 0.2}));
  ViewParams params;
  params.width = static_cast<double>(width);
  params.height = static_cast<double>(height);
  params.camera = camera;
  params.antialias = true;
  params.fill = {0, 0, 0, 0.25};
  return mesh::prepare_frame(scene, root, params);
}

TEST(CpuRender, OneAndSixThreadsGiveTheSamePixels) {
  const PreparedFrame frame = cube_frame(64, 200);
  ASSERT_FALSE(frame.triangles.empty());
  std::vector<std::uint32_t> pictures[2];
  const char* limits[] = {"1", "6"};
  for (std::size_t k = 0; k < 2; ++k) {
    const ScopedEnv env("DORI_3D_THREADS", std::string(limits[k]));
    view::reset_render_threads_for_tests();
    pictures[k] = render_cpu(frame).pixels;
  }
  view::reset_render_threads_for_tests();
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0][0], pictures[0][100 * 64 + 32]) << "the cube is drawn over the fill";
  EXPECT_EQ(pictures[0][0], 0x40000000u) << "the fill";
}

TEST(CpuRender, BuffersAreKeptAndReused) {
  release_render_buffers();
  EXPECT_EQ(kept_buffer_capacity(), 0u);
  const CpuPixels big = render_cpu(cube_frame(100, 100));
  EXPECT_EQ(big.pixels.size(), 10000u);
  const std::size_t capacity = kept_buffer_capacity();
  EXPECT_GE(capacity, 40000u);
  const CpuPixels small = render_cpu(cube_frame(50, 50));
  EXPECT_EQ(small.pixels.size(), 2500u);
  EXPECT_EQ(small.width, 50u);
  EXPECT_EQ(kept_buffer_capacity(), capacity) << "the same buffers";
  release_render_buffers();
  EXPECT_EQ(kept_buffer_capacity(), 0u);
}

TEST(CpuRender, AFrameWithoutACameraIsTransparent) {
  PreparedFrame frame;
  frame.pixel_width = 3;
  frame.pixel_height = 2;
  frame.samples = 0;
  frame.fill = 0xFFFFFFFF;
  const CpuPixels pixels = render_cpu(std::move(frame));
  EXPECT_EQ(pixels.pixels, std::vector<std::uint32_t>(6, 0));
}

TEST(CpuRender, FrameToImageKeepsPremultipliedPixels) {
  const std::uint32_t pixels[] = {0xFF0000FF, 0x80800000};
  const std::optional<image::Image> picture = frame_to_image(2, 1, pixels);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 2);
  EXPECT_EQ(picture->height(), 1);
  // Read back unpremultiplied: opaque blue, and full red at half opacity.
  EXPECT_EQ(picture->to_argb(), (std::vector<std::uint32_t>{0xFF0000FF, 0x80FF0000}));
  EXPECT_NE(frame_to_image(2, 1, pixels)->id(), picture->id());
  EXPECT_FALSE(frame_to_image(0, 1, pixels));
}

}  // namespace
}  // namespace dori_ui::scene3d
