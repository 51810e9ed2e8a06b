#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dori/ui/emote_figure/model.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::skin3d::emote {
namespace {

bool listed(const std::vector<std::uint32_t>& list, std::uint32_t id) { return std::ranges::find(list, id) != list.end(); }

// A bare scene with the particle group, on a known generator.
struct Stage {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId group = scene.add_node(scene3d::Group{});
  std::vector<EmoteParticle> particles;
  Pose pose = emote_figure::rest_pose();
  Stage() { seed_ui_random(11); }

  void spawn(const FxEvent& event, std::uint64_t now = 0, double yaw = 0) {
    spawn_particles(event, pose, yaw, scene, group, now, particles);
  }
};

FxEvent event_with(std::uint32_t count, double radius = 0, double speed = 0) {
  FxEvent e;
  e.shape = "note";
  e.color = "#ffffff";
  e.count = count;
  e.radius = radius;
  e.speed = speed;
  return e;
}

TEST(EmoteParticles, AnEventThrowsAThirdOfItsCountBetweenOneAndSix) {
  for (const auto& [count, thrown] : {std::pair{2u, 1u}, std::pair{9u, 3u}, std::pair{40u, 6u}}) {
    Stage s;
    s.spawn(event_with(count));
    EXPECT_EQ(s.particles.size(), thrown) << count;
    EXPECT_EQ(s.scene.node(s.group).children.size(), thrown);
  }
}

TEST(EmoteParticles, GlyphsSpreadAtLeastHalfAUnitAndRiseByTheirSpeed) {
  struct Case {
    double speed, low, high;
  };
  for (const Case& c : {Case{0, -5, -3}, Case{1, -25, -23}}) {
    Stage s;
    for (int i = 0; i < 10; ++i) s.spawn(event_with(18, 0, c.speed));
    const emote_figure::Point3 chest = emote_figure::anchor_point("chest", s.pose);
    double widest = 0;
    for (const EmoteParticle& p : s.particles) {
      EXPECT_GE(p.drift_y, c.low);
      EXPECT_LE(p.drift_y, c.high);
      EXPECT_LE(std::abs(p.x - chest.x), 0.25);
      EXPECT_LE(std::abs(p.y - (chest.y - 8)), 0.25);
      EXPECT_GE(p.life, 0.9);
      EXPECT_LE(p.life, 1.4);
      widest = std::max(widest, std::abs(p.x - chest.x));
    }
    EXPECT_GT(widest, 0.1) << "a radius of 0 still spreads";
  }
}

TEST(EmoteParticles, AGlyphTurnsWithTheFigureAndSitsInFrontOfIt) {
  const auto [x, z] = turn_with_figure(1, 0, 90);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_DOUBLE_EQ(z, -3);
  const auto [x0, z0] = turn_with_figure(1, 0, 0);
  EXPECT_DOUBLE_EQ(x0, 1);
  EXPECT_DOUBLE_EQ(z0, -2);
}

TEST(EmoteParticles, TheSixtyFirstPushesTheOldestOutInTheSameFrame) {
  Stage s;
  for (std::uint64_t i = 0; i < kMaxParticles; ++i) s.spawn(event_with(1), i);
  const EmoteParticle oldest = s.particles.front();
  const EmoteParticle second = s.particles[1];
  s.spawn(event_with(1), 100);
  ASSERT_EQ(s.particles.size(), kMaxParticles);
  EXPECT_EQ(s.particles.front().node, second.node);
  EXPECT_EQ(s.particles.back().birth, 100u);
  EXPECT_TRUE(listed(s.scene.free_nodes, oldest.node));
  EXPECT_EQ(s.scene.node(s.group).children.size(), kMaxParticles);
}

TEST(EmoteParticles, FadeWithAgeAndLeaveTheSceneWithTheirMeshAndMaterial) {
  Stage s;
  s.spawn(event_with(1), 1'000'000'000);
  const EmoteParticle p = s.particles.front();
  const scene3d::MeshId mesh = std::get<scene3d::MeshView>(s.scene.node(p.node).kind).mesh;
  advance_particles(s.scene, s.particles, 500'000'000);
  EXPECT_EQ(s.scene.materials[p.material]->opacity, 1) << "before its birth it counts as new";
  const auto half = static_cast<std::uint64_t>(1e9 + p.life / 2 * 1e9);
  advance_particles(s.scene, s.particles, half);
  const double age = static_cast<double>(half - p.birth) / 1e9;
  EXPECT_NEAR(s.scene.materials[p.material]->opacity, 1 - age / p.life, 1e-12);
  EXPECT_DOUBLE_EQ(s.scene.node(p.node).translate[0], p.x + p.drift_x * age);
  EXPECT_DOUBLE_EQ(s.scene.node(p.node).translate[1], p.y + p.drift_y * age);
  advance_particles(s.scene, s.particles, static_cast<std::uint64_t>(1e9 + (p.life + 0.01) * 1e9));
  EXPECT_TRUE(s.particles.empty());
  EXPECT_TRUE(listed(s.scene.free_nodes, p.node));
  EXPECT_TRUE(listed(s.scene.free_meshes, mesh));
  EXPECT_TRUE(listed(s.scene.free_materials, p.material));
  EXPECT_TRUE(s.scene.node(s.group).children.empty());
}

TEST(EmoteParticles, AGlyphPictureIsAtLeastOnePixelWideAndAsTallAsTheFont) {
  const dori_canvas::color::Color white{1, 1, 1, 1};
  const GlyphPicture empty = draw_glyph("", white);
  EXPECT_EQ(empty.width, 1u);
  EXPECT_EQ(empty.pixels.size(), empty.height);
  const GlyphPicture note = draw_glyph("\u266a", white);
  EXPECT_GT(note.width, 10u);
  EXPECT_EQ(note.height, empty.height);
  EXPECT_GT(note.ascent, note.height / 2.0);
  EXPECT_TRUE(std::ranges::any_of(note.pixels, [](std::uint32_t p) { return p >> 24 == 0xFF; })) << "drawn";
}

}  // namespace
}  // namespace dori_ui::skin3d::emote
