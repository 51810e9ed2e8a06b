// A figure wearing a skin with a full outer layer, whose relief blocks each
// take one texel of the palette, drawn by this rasteriser as the reference
// draws it: the idle figure turned all the way round, in its idle cycle,
// waving and in an emote's pose with its limbs bent and swung out, and the
// Locker's figure at its turns.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/bend.hpp"
#include "dori/ui/skin3d/idle_pose.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scene3d/raster_fixture.hpp"
#include "skin3d/viewer_fixture.hpp"

namespace dori_ui::skin3d {
namespace {

namespace raster = scene3d::raster;

// Both layers opaque in random colours, the outer layer in runs of one
// colour (as painted skins are) with holes, so that walls stand inside the
// faces too.
std::vector<std::uint8_t> layered_skin() {
  std::mt19937 random(3);
  std::vector<std::uint32_t> p(64 * 64);
  std::uint32_t run = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (random() % 3 == 0) run = 0xFF000000u | (random() & 0xFFFFFF);
    p[i] = random() % 7 == 0 ? 0 : run;
  }
  const std::string png = testing::png_of(64, 64, p);
  const std::span<const std::uint8_t> bytes = testing::bytes_of(png);
  return {bytes.begin(), bytes.end()};
}

scene3d::ViewParams figure_view(scene3d::SceneNodeId camera, double width, double height) {
  scene3d::ViewParams view;
  view.width = width;
  view.height = height;
  view.camera = camera;
  view.antialias = true;
  return view;
}

// The frame as this rasteriser and the reference draw it, alike; most of
// the relief's pixels from their triangle's one texel.
void expect_drawn_as_reference(const scene3d::PreparedFrame& frame) {
  raster::expect_as_reference(frame, frame.pixel_width);
  const raster::Counts counts = raster::pixels_counted(frame);
  EXPECT_GT(counts.one_texel, counts.shaded / 2);
}

TEST(LayeredFigure, TheIdleFigureInEveryPoseIsDrawnAsTheReferenceDrawsIt) {
  const std::vector<std::uint8_t> skin = layered_skin();
  const auto model = idle::idle_model(skin, false, false);
  ASSERT_TRUE(model);
  const struct {
    const char* what;
    double t, wave, wave_age, yaw;  // the yaw in degrees past the pose's own
    float bend;                     // of every limb, radians, and its direction
  } cases[] = {
      {"the start of the idle cycle", 0, 0, -1, 0, 0},
      {"the idle cycle's head turn, from the side", 3.7, 0, -1, 75, 0},
      {"waving, from behind", 1.1, 1, 1.0, 160, 0},
      {"an emote's bent limbs, from the other side", 6.2, 0, -1, 250, 1.1f},
      {"an emote's bent limbs swung out, from the front", 8.4, 0, -1, -20, -0.7f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene3d::Scene3D scene = model->scene;
    std::array<LimbRecord, 4> limbs = model->limbs;
    idle::Pose pose = idle::idle_pose(c.t, c.wave, c.wave_age, 0);
    if (c.bend != 0) {
      // Arms raised and spread, legs apart, as an emote's frames have them.
      pose.parts[model::kRightArm].z += 110;
      pose.parts[model::kLeftArm].x += 70;
      pose.parts[model::kRightLeg].x += 35;
      pose.parts[model::kLeftLeg].z -= 25;
    }
    for (std::size_t l = 0; l < 4; ++l) idle::apply_limb_bend(scene, limbs[l], c.bend, c.bend / 2);
    for (std::size_t i = 0; i < 6; ++i) {
      const idle::PartPlace& part = pose.parts[i];
      idle::apply_part_pose(scene, model->poses[i], part.position, part.z, part.y, part.x);
    }
    scene.transforms.at(model->yaw) = scene3d::NodeTransform::rotation(pose.yaw + c.yaw, {0, 0, 0}, {0, 1, 0});
    expect_drawn_as_reference(scene3d::mesh::prepare_frame(scene, model->top, figure_view(model->camera, 150, 170)));
  }
}

TEST(LayeredFigure, TheLockersFigureAtItsTurnsIsDrawnAsTheReferenceDrawsIt) {
  const std::vector<std::uint8_t> skin = layered_skin();
  ui::Ui ui;
  for (const double yaw : {25.0, 115.0, 205.0, 295.0}) {
    SCOPED_TRACE(yaw);
    ViewerOptions options;
    options.yaw = yaw;
    options.auto_rotate = false;
    const auto host = create_viewer_with(ui, skin, false, std::move(options));
    ASSERT_TRUE(host);
    const auto viewer = scene3d::view::viewer_handle_of(ui, *host);
    ASSERT_TRUE(viewer);
    const scene3d::view::SubScene::Borrow state = viewer->sub_scene->borrow();
    expect_drawn_as_reference(
        scene3d::mesh::prepare_frame(state->scene, state->root, figure_view(state->camera, 126, 150)));
  }
}

}  // namespace
}  // namespace dori_ui::skin3d
