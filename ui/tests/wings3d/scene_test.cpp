/*
 * Shows wings written to temporary folders in a scene and checks what the build puts there and
 * what each animation step then changes. A test writes a wing's files first, then calls show,
 * which fills wings.build with the ids of the nodes, meshes, materials and transforms it made, and
 * then reads the scene through those ids. The step tests call animate with a chosen time step or
 * set the clocks by hand, so that each expected value can be worked out exactly. Flap curves and
 * tangent frames are checked on their own terms, as a function and as bytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "wings3d/wing_scene.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using dori_ui::scene3d::MeshView;
using wings3d_test::MeshPart;
using wings3d_test::square_part;
using wings3d_test::WingScene;

constexpr double kPi = std::numbers::pi;

TEST(WingBuild, ThePerformanceModeShowsOnlyTheBaseMeshes) {
  WingScene s({"katana", "neon"});
  for (const char* id : {"katana", "neon"}) {
    s.folders.write_wing(id, {square_part(1), square_part(-1)});
  }
  for (const bool performance : {false, true}) {
    // The mode is set before show, because it decides what the build creates. The inner loop also
    // changes the wing every time, so each show is a real build.
    s.performance_mode(performance);
    for (const char* id : {"katana", "neon"}) {
      SCOPED_TRACE(std::string(id) + (performance ? " performance" : ""));
      s.show(id);
      const auto views = s.views_by_material();
      if (performance) {
        // Comparing the whole map rules out any further material: two parts give two views of the
        // base material and nothing else.
        EXPECT_EQ(views, (std::map<dori_ui::scene3d::MaterialId, int>{{s.wings.build.base, 2}}));
        EXPECT_TRUE(s.wings.build.particles.empty());
        EXPECT_FALSE(s.wings.build.glow);
        EXPECT_FALSE(s.wings.build.trim);
        EXPECT_FALSE(s.wings.build.rigs);
      } else {
        EXPECT_GT(views.size(), 1u) << "sprites, glow or trim as well";
        EXPECT_FALSE(s.wings.build.particles.empty());
      }
    }
  }
}

TEST(WingBuild, TentacleGetsRigsOfStyleZeroAndNoLayers) {
  WingScene s({"tentacle"});
  const MeshPart arms = wings3d_test::part_of(wings3d_test::two_arms());
  s.folders.write_wing("tentacle", {arms});
  wings3d_test::LivingBlock block;
  // A valid living block is supplied on purpose, with one delay and code per vertex and one crown
  // flag per triangle, so that a missing living layer is due to the wing and not to missing data.
  block.delays.assign(arms.vertices.size(), 0.25f);
  block.codes.assign(arms.vertices.size(), 9);
  block.crown.assign(arms.indices.size() / 3, 1);
  s.folders.write_living("tentacle", wings3d_test::living_file({block}));
  s.show("tentacle");
  const w3::WingsBuild& b = s.wings.build;
  ASSERT_TRUE(b.rigs);
  ASSERT_TRUE(b.rigs->at(0));
  EXPECT_EQ(b.rigs->at(0)->rig_style, 0);
  EXPECT_FALSE(b.glow);
  EXPECT_FALSE(b.living);
  EXPECT_TRUE(b.particles.empty());
  EXPECT_TRUE(b.mesh_layers.empty()) << "a rigged part does not flex";
  // Every piece follows its part, and those on a branch a joint of it.
  std::size_t jointed = 0;
  for (const auto node : b.nodes) {
    const auto& list = s.scene.node(node).transforms;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], b.part_transforms[0]);
    // A node with two transforms follows its part first and then one joint. Nodes with one
    // transform are pieces that belong to no branch.
    jointed += list.size() == 2;
  }
  EXPECT_GT(jointed, 2u);
  // One table entry for each of a branch's 8 segments.
  EXPECT_EQ(b.joint_tables[0].size(), 8u * b.rigs->at(0)->branch_count);
}

TEST(WingBuild, GlowMaskEmittersAndProfiles) {
  WingScene s({"cobweb", "plain", "amethyst"});
  // Pure grey: its saturation 0 is far below cobweb's 0.55.
  s.folders.write_wing("cobweb", {square_part()});
  // The texture has to be there before show, since the build works out the glow mask from its
  // colours.
  s.folders.write_resource("wings/textures/cobweb.png", wings3d_test::png(4, 2, 0xFF808080));
  s.show("cobweb");
  const w3::WingsBuild& b = s.wings.build;
  ASSERT_TRUE(b.glow);
  // Makes sure the wing's threshold is well above the picture's saturation of 0; otherwise the
  // mask checked below would prove nothing.
  ASSERT_GT(b.tint.saturation_min, 0.04f);
  bool shell_seen = false;
  for (const w3::MeshLayer& layer : b.mesh_layers) {
    if (!layer.shell) continue;
    shell_seen = true;
    const auto& uv = s.scene.mesh(layer.mesh).tex_coords;
    // The odd entries are the v coordinates. Mask 0 points at the middle of the first of the
    // ramp's 16 rows, 0.5 / 16 = 0.03125, so that the lookup does not fall on a row's edge.
    for (std::size_t v = 1; v < uv.size(); v += 2) EXPECT_EQ(uv[v], 0.5f / 16) << "mask 0";
  }
  EXPECT_TRUE(shell_seen);
  // No vertex passes the mask filter: all four emit.
  EXPECT_EQ(b.spawn_lists, (std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3}}));

  const struct {
    const char* id;
    float frequency, amplitude, sweep, twist;
    int curve;
  } cases[] = {{"plain", 1, 1, 1, 0, 0}, {"amethyst", 0.8f, 1.15f, 0.15f, 0, 3}};
  // The plain wing pins the neutral profile, all factors 1 and no twist, and amethyst one that
  // differs in frequency, amplitude, sweep and curve.
  for (const auto& c : cases) {
    s.folders.write_wing(c.id, {square_part()});
    s.show(c.id);
    const w3::MotionProfile& p = s.wings.build.profile;
    EXPECT_EQ(p.frequency, c.frequency) << c.id;
    EXPECT_EQ(p.amplitude, c.amplitude) << c.id;
    EXPECT_EQ(p.sweep, c.sweep) << c.id;
    EXPECT_EQ(p.twist, c.twist) << c.id;
    EXPECT_EQ(p.flap_twist, 0) << c.id;
    EXPECT_EQ(s.wings.build.curve, c.curve) << c.id;
  }
}

TEST(WingBuild, GoldIsMetalWithATrim) {
  WingScene s({"gold", "plain"});
  s.folders.write_wing("gold", {square_part(1), square_part(-1)});
  s.folders.write_wing("plain", {square_part()});
  s.show("gold");
  const w3::WingsBuild& b = s.wings.build;
  const auto& base = *s.scene.materials.at(b.base);
  ASSERT_TRUE(base.specular);
  // The same colour as the trim below: 0xFFF0C4 has the channels 255, 240 and 196.
  EXPECT_EQ(*base.specular, (dori_ui::scene3d::Rgba{1, 240 / 255.0, 196 / 255.0, 1}));
  EXPECT_EQ(base.specular_power, 22);
  ASSERT_TRUE(b.trim);
  EXPECT_EQ(b.trim_colour, 0xFFF0C4u);
  EXPECT_TRUE(b.metallic);
  EXPECT_EQ(s.views_by_material().at(*b.trim), 2) << "one trim shell per part";
  // From here b describes the plain wing, as it refers to the scene's one build, which show
  // replaces. The gold checks must therefore come before this line.
  s.show("plain");
  const auto& plain = *s.scene.materials.at(s.wings.build.base);
  EXPECT_EQ(*plain.specular, (dori_ui::scene3d::Rgba{40 / 255.0, 40 / 255.0, 40 / 255.0, 1}));
  EXPECT_EQ(plain.specular_power, 32);
  EXPECT_FALSE(s.wings.build.trim);
}

// The gears are recognised by their triangle counts, because each is a mesh of its own whose size
// follows from its number of teeth.
TEST(WingBuild, ClockworkAddsTwoGearsPerPart) {
  WingScene s({"clockwork"});
  s.folders.write_wing("clockwork", {square_part(1), square_part(-1)});
  s.show("clockwork");
  const w3::WingsBuild& b = s.wings.build;
  ASSERT_EQ(b.gears.size(), 4u);
  // Ring 2 teeth quads, teeth quads and 4 spokes of 12 triangles each, a
  // decagon hub of 2 x 8 caps and 10 x 2 walls.
  const auto triangles = [](int teeth) { return (2 * teeth + teeth + 4) * 12 + 36; };
  std::vector<std::size_t> gear_triangles;
  for (const auto node : b.nodes) {
    const auto& n = s.scene.node(node);
    // On this wing a gear is a node with two transforms, its part's and its own turn; the other
    // nodes have a different number and are skipped.
    if (n.transforms.size() != 2) continue;
    // A triangle takes six entries in faces, two for each corner.
    gear_triangles.push_back(s.scene.mesh(std::get<MeshView>(n.kind).mesh).faces.size() / 6);
  }
  // The order is fixed as well: for each part the 14-tooth gear comes before the 12-tooth one,
  // which is what lets gears[0] and gears[2] be compared as mirror images below.
  EXPECT_EQ(gear_triangles, (std::vector<std::size_t>{static_cast<std::size_t>(triangles(14)),
                                                      static_cast<std::size_t>(triangles(12)),
                                                      static_cast<std::size_t>(triangles(14)),
                                                      static_cast<std::size_t>(triangles(12))}));
  EXPECT_FLOAT_EQ(b.gears[0].pivot_x, 0.18f);
  EXPECT_FLOAT_EQ(b.gears[2].pivot_x, -0.18f) << "mirrored on the left part";
  EXPECT_FLOAT_EQ(b.gears[1].pivot_y, -0.255f);
}

TEST(WingBuild, ClearEmptiesTheRootAndFreesForTheNextBuild) {
  WingScene s({"neon", "plain"});
  s.folders.write_wing("neon", {square_part(1), square_part(-1)});
  s.folders.write_wing("plain", {square_part()});
  // A node that is no part of the wing, to show at the end that clearing and rebuilding leave it
  // alone.
  const auto other = s.scene.add_node(dori_ui::scene3d::Group{});
  s.show("neon");
  const std::size_t nodes = s.scene.nodes.size(), meshes = s.scene.meshes.size();
  const std::size_t materials = s.scene.materials.size(), transforms = s.scene.transforms.size();
  // A copy, since clear empties the build and the lists of ids are still needed to compare with
  // the freed slots.
  const w3::WingsBuild built = s.wings.build;
  w3::clear(s.scene, s.wings);
  EXPECT_FALSE(s.wings.wing);
  EXPECT_TRUE(s.scene.node(s.wings.root).children.empty());
  // The free lists must hold exactly what the build had made: fewer would leak slots, and more
  // would give away slots still in use.
  EXPECT_EQ(s.scene.free_nodes.size(), built.nodes.size());
  EXPECT_EQ(s.scene.free_meshes.size(), built.meshes.size());
  EXPECT_EQ(s.scene.free_materials.size(), built.materials.size());
  EXPECT_EQ(s.scene.transforms.size(), transforms) << "transform entries stay";
  // A freed node turns into an empty group without transforms, so it no longer refers to a mesh, a
  // material or a transform that the next build may use for something else.
  EXPECT_TRUE(std::holds_alternative<dori_ui::scene3d::Group>(s.scene.node(built.nodes[0]).kind));
  EXPECT_TRUE(s.scene.node(built.nodes[0]).transforms.empty());
  w3::clear(s.scene, s.wings);  // nothing shown: nothing happens
  s.show("neon");
  EXPECT_EQ(s.scene.nodes.size(), nodes) << "freed slots are used again";
  EXPECT_EQ(s.scene.meshes.size(), meshes);
  EXPECT_EQ(s.scene.materials.size(), materials);
  EXPECT_EQ(s.scene.transforms.size(), transforms) << "the cleared build's transform entries are used again";
  EXPECT_FALSE(s.scene.node(other).parent);
  // Switching back and forth takes no more entries than the larger wing.
  for (int i = 0; i < 20; ++i) s.show(i % 2 ? "neon" : "plain");
  // The loop ends on neon, the larger wing, so the count must be the very one from the first
  // build. A leak of a single entry per switch would show as 20 more.
  EXPECT_EQ(s.scene.transforms.size(), transforms);
}

TEST(FlapCurve, EveryKindIsASmoothRepeatingStroke) {
  for (int kind = 0; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    const auto k = static_cast<std::uint8_t>(kind);
    // The time defaults to 2.5, which matters to the last kind alone; the others must ignore it.
    const auto at = [k](double phase, double t = 2.5) {
      return w3::flap_curve(k, static_cast<float>(phase), static_cast<float>(t));
    };
    // These start outside the range of the curve, so the first sample replaces both of them.
    float lowest = 2, highest = -2, largest_step = 0;
    // Phases of whole 1/2048 cycles, exact in single precision after one or
    // three whole cycles too.
    for (int i = 0; i <= 2048; ++i) {
      const double a = i / 2048.0;
      const float v = at(a);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      if (i > 0) largest_step = std::max(largest_step, std::fabs(v - at((i - 1) / 2048.0)));
      // Every cycle is the one before.
      EXPECT_NEAR(at(a + 1), v, 1e-4) << "phase " << a;
      EXPECT_NEAR(at(a + 3), v, 1e-4) << "phase " << a;
    }
    EXPECT_GE(lowest, 0.0f);
    // A stroke may overshoot its full height a little, hence 1.04 and not 1.
    EXPECT_LE(highest, 1.04f);
    EXPECT_GE(highest, 0.99f) << "a whole stroke";
    // No jump a player would see: the steepest curve moves 1% of a stroke
    // per 1/2048 cycle, the hold's flutter ends within 4%.
    EXPECT_LT(largest_step, 0.04f);
    EXPECT_NEAR(at(0.9999), at(0), 0.04) << "a cycle ends where the next starts";
    if (kind < 5) {
      EXPECT_EQ(at(0), 0.0f) << "the stroke starts at rest";
      // Phase 0.3 lies within the stroke, where a dependence on time would show; at phase 0 it
      // could be hidden by the rest position.
      EXPECT_EQ(at(0.3, 0), at(0.3, 100)) << "only the last kind changes with the time";
    }
  }
  EXPECT_NE(w3::flap_curve(5, 0.3f, 0), w3::flap_curve(5, 0.3f, 5)) << "the last kind drifts with the time";
  int still = 0;
  // The comparison with 0 is exact, so the rest has to be truly still and not just close to it.
  // 400 of 1000 evenly spaced phases make the 40%.
  for (int i = 0; i < 1000; ++i) still += w3::flap_curve(3, static_cast<float>(i / 1000.0), 0) == 0;
  EXPECT_EQ(still, 400) << "kind 3 rests for 40% of a cycle";
}

TEST(WingStep, ZeroTimeMovesNoClockButWritesTheFrame) {
  WingScene s({"neon"});
  s.folders.write_wing("neon", {square_part(1), square_part(-1)});
  s.show("neon");
  s.wings.look.color = 121;  // green
  // The ids are read before the step and used after it: animate writes into the entries made by
  // the build.
  const auto part = s.wings.build.part_transforms[0];
  const auto glow = *s.wings.build.glow;
  // A step of 0 still has to write transforms, tint and glow, so a wing shown while time stands
  // still appears posed and coloured.
  w3::animate(s.wings, s.scene, 0);
  EXPECT_EQ(s.wings.clocks.flap, 0);
  EXPECT_EQ(s.wings.clocks.wall, 0);
  EXPECT_EQ(s.wings.clocks.rig_phase, 0);
  EXPECT_NE(s.affine(part), dori_ui::scene3d::kIdentity);
  EXPECT_EQ(s.wings.applied_tint, 0x26FF26);
  // The tint 0x26FF26 split into channels from 0 to 1: red and blue 0x26 / 255, green 255 / 255.
  EXPECT_EQ(s.scene.materials.at(s.wings.build.base)->diffuse, (dori_ui::scene3d::Rgba{0x26 / 255.0, 1, 0x26 / 255.0, 1}));
  ASSERT_TRUE(s.scene.materials.at(glow)->diffuse_map);
  // Both maps must be the same texture, so the glow's lit and self-lit parts cannot drift apart.
  EXPECT_EQ(s.scene.materials.at(glow)->diffuse_map, s.scene.materials.at(glow)->self_illumination_map);
}

TEST(WingStep, PaintedPicturesBecomeTexturesOnlyWhenTheyChange) {
  WingScene s({"neon", "gold"});
  s.folders.write_wing("neon", {square_part(1), square_part(-1)});
  s.folders.write_wing("gold", {square_part(1), square_part(-1)});
  // The member pointer lets one loop body check two different pictures: the glow's ramp of 256 x
  // 16 and the sheen's strip of 256 x 1.
  struct Case {
    const char* id;
    w3::PaintedPicture w3::WingsBuild::*picture;
    std::uint64_t width, height;
  };
  for (const Case& c : {Case{"neon", &w3::WingsBuild::glow_picture, 256, 16},
                        Case{"gold", &w3::WingsBuild::sheen_picture, 256, 1}}) {
    SCOPED_TRACE(c.id);
    s.show(c.id);
    const auto material = std::string(c.id) == "neon" ? *s.wings.build.glow : *s.wings.build.trim;
    const auto map = [&] { return s.scene.materials.at(material)->diffuse_map; };
    for (int i = 0; i < 5; ++i) w3::animate(s.wings, s.scene, 0);
    // The first of the five steps paints and makes the one texture; the other four paint equal
    // pixels and must keep it.
    EXPECT_EQ((s.wings.build.*c.picture).textures, 1u) << "frames that do not move paint the same picture";
    // A sweep of the sheen and several of the neon's glow: 3.2 s at 60 frames a second.
    std::size_t frames_with_a_new_texture = 0;
    for (int i = 0; i < 192; ++i) {
      const auto before = map();
      w3::animate(s.wings, s.scene, 1.0f / 60);
      // The step counts when the material's texture is another one than before, which is compared
      // with the picture's own count below.
      frames_with_a_new_texture += map() != before;
      ASSERT_EQ(map(), s.scene.materials.at(material)->self_illumination_map);
    }
    const w3::PaintedPicture& picture = s.wings.build.*c.picture;
    // The 1 is the texture from the steps of time 0. Each later one must have reached the material
    // in the frame that made it.
    EXPECT_EQ(picture.textures, 1 + frames_with_a_new_texture);
    if (std::string(c.id) == "gold") {
      EXPECT_LT(frames_with_a_new_texture, 130u) << "the strip stays clear between two sweeps";
      // The two limits leave room for the exact length of a sweep: a strip repainted without need
      // would reach 192, and one that never moves would stay at 0.
      EXPECT_GT(frames_with_a_new_texture, 60u) << "the band moves while it sweeps";
    } else {
      EXPECT_EQ(frames_with_a_new_texture, 192u) << "the glow moves on every frame";
      EXPECT_EQ(map()->levels().size(), 1u) << "the ramp is read at its full size only";
    }
    // What the material shows is what was painted last.
    const auto fresh = dori_ui::scene3d::texture::from_image(c.width, c.height, picture.shown);
    EXPECT_EQ(map()->levels().front().texels, fresh->levels().front().texels);
  }
}

TEST(WingStep, ModeChangesEaseAndColourCyclesOnlyOnNeon) {
  WingScene s({"neon", "plain"});
  s.folders.write_wing("neon", {square_part()});
  s.folders.write_wing("plain", {square_part()});
  s.show("plain");
  EXPECT_FLOAT_EQ(s.wings.smoothed.frequency, 0.28f);
  s.wings.mode = 2;
  // Seven steps of 0.05 s make 0.35 s, one time constant of the easing, so 1 - 1/e of the way from
  // 0.28 to 0.95 is done: about 0.70.
  for (int i = 0; i < 7; ++i) w3::animate(s.wings, s.scene, 0.05f);
  EXPECT_NEAR(s.wings.smoothed.frequency, 0.28 + (0.95 - 0.28) * (1 - std::exp(-1.0)), 1e-4);

  s.wings.look.color = 362;
  w3::animate(s.wings, s.scene, 0);
  // -1 stands for no tint, which no colour can equal, as colours run from 0 to 0xFFFFFF.
  EXPECT_EQ(s.wings.applied_tint, -1) << "no tint on another wing";
  s.show("neon");
  // Starting the wall clock at 0 puts the hue at its beginning, whatever the steps before have
  // added.
  s.wings.clocks.wall = 0;
  std::vector<std::int32_t> tints;
  for (int i = 0; i < 4; ++i) {
    w3::animate(s.wings, s.scene, i == 0 ? 0.0f : 0.1f);
    tints.push_back(s.wings.applied_tint);
    // The clock is set 0.1 s short and the next step of 0.1 s brings it to exactly 2, 4 and 6 s.
    // With 8 s a turn these are 90, 180 and 270 degrees.
    s.wings.clocks.wall = 2.0 * (i + 1) - 0.1;  // every 2 s: a quarter turn of the hue
  }
  // Hue 0, 90, 180 and 270 degrees.
  EXPECT_EQ(tints, (std::vector<std::int32_t>{0xFF2626, 0x93FF26, 0x26FFFF, 0x9326FF}));
  s.wings.clocks.wall = 8 - 0.1;
  w3::animate(s.wings, s.scene, 0.1f);
  EXPECT_EQ(s.wings.applied_tint, 0xFF2626) << "a whole turn after 8 s";
}

TEST(WingStep, NoFlapSpeedRestsTheFlapButNotWhatRunsOnWallTime) {
  WingScene s({"katana", "clockwork"});
  s.folders.write_wing("katana", {wings3d_test::part_of(wings3d_test::two_arms())});
  s.folders.write_wing("clockwork", {square_part()});
  for (const char* id : {"katana", "clockwork"}) {
    SCOPED_TRACE(id);
    s.show(id);
    s.wings.look.flap_speed = 0;
    // The frequency eases toward its goal instead of jumping, so it is also set to 0 by hand; what
    // was left of it could otherwise still move the flap during the first steps.
    s.wings.smoothed.frequency = 0;
    const w3::WingClocks before = s.wings.clocks;
    std::vector<dori_ui::scene3d::Affine> particles;
    for (const auto& p : s.wings.build.particles) particles.push_back(s.affine(p.transform));
    // Ten steps of 0.1 s add up to the one second that the wall clock and the sheen must gain.
    for (int i = 0; i < 10; ++i) w3::animate(s.wings, s.scene, 0.1f);
    EXPECT_EQ(s.wings.clocks.flap, before.flap);
    EXPECT_EQ(s.wings.clocks.rig_phase, before.rig_phase);
    EXPECT_EQ(s.wings.clocks.gear, before.gear);
    EXPECT_NEAR(s.wings.clocks.wall, before.wall + 1, 1e-6);
    if (std::string(id) == "katana") {
      ASSERT_TRUE(s.wings.build.rigs);
      EXPECT_NEAR(s.wings.clocks.sheen, before.sheen + 1, 1e-6) << "the sheen runs";
      std::size_t moved = 0;
      // Counts the particles whose transform has changed. One is enough, since a particle hidden
      // at both moments may well look the same.
      for (std::size_t i = 0; i < particles.size(); ++i) moved += s.affine(s.wings.build.particles[i].transform) != particles[i];
      EXPECT_GT(moved, 0u) << "particles run";
    }
  }
}

TEST(WingStep, FadedParticlesHideAndLivingTrianglesShowOneCycle) {
  WingScene s({"phoenix", "plain"});
  s.folders.write_wing("phoenix", {square_part(1), square_part(-1)});
  s.show("phoenix");
  // The first particle: part 0, index 0 of 14, kind 0 living 1.6 s; at
  // lambda 0.003 its fade sin(pi lambda) is below 0.02, at 0.5 it is 1.
  const w3::Particle first = s.wings.build.particles.at(0);
  ASSERT_EQ(first.count, 14u);
  ASSERT_EQ(first.sprite, 0);
  const auto hidden = [&](double lambda) {
    // Solves for the wall time that puts the particle at lambda. Its cycle lasts 1.6 s and index 0
    // of 14 starts 0.5 / 14 into it, so that is taken off; the 1 adds a whole cycle, without which
    // lambda 0.003 would need a negative time.
    s.wings.clocks.wall = (1 + lambda - 0.5 / 14) * 1.6;
    w3::animate(s.wings, s.scene, 0);
    // Hiding a particle means scaling it to 1e-4, not removing its node, so the first entry of its
    // transform tells.
    return s.affine(first.transform)[0] == 1e-4;
  };
  // sin(pi * 0.003) is about 0.0094, below the limit of 0.02; 0.997 mirrors it at the end of the
  // life.
  EXPECT_TRUE(hidden(0.003));
  EXPECT_FALSE(hidden(0.5));
  EXPECT_TRUE(hidden(0.997));

  // A part without vertices has nowhere to start from: its particles stay hidden.
  WingScene none({"phoenix"});
  // The empty part comes first, so its particles have part 0 and the second part keeps the wing
  // from being empty altogether.
  none.folders.write_wing("phoenix", {MeshPart{}, square_part()});
  none.show("phoenix");
  for (const float dt : {0.0f, 0.05f, 0.1f}) {
    w3::animate(none.wings, none.scene, dt);
    for (const auto& p : none.wings.build.particles) {
      if (p.part == 0) {
        EXPECT_EQ(none.affine(p.transform)[0], 1e-4);
      }
    }
  }

  // Living: the corners' delays differ, yet each triangle's corners count
  // from one whole cycle, the earliest of them within its first frame.
  s.folders.write_wing("plain", {square_part()});
  wings3d_test::LivingBlock block;
  // Four vertices, but two triangles: delays and codes go by vertex, crown flags by triangle.
  block.delays = {0.0f, 0.9f, 1.7f, 2.2f};
  block.codes = {1, 2, 3, 4};
  block.crown = {0, 0};
  s.folders.write_living("plain", wings3d_test::living_file({block}));
  s.show("plain");
  ASSERT_TRUE(s.wings.build.living);
  ASSERT_EQ(s.wings.build.living_layers.size(), 1u);
  const w3::LivingLayer layer = s.wings.build.living_layers[0];
  for (int step = 0; step < 40; ++step) {
    w3::animate(s.wings, s.scene, 0.1f);
    const auto& uv = s.scene.mesh(layer.mesh).tex_coords;
    // Two triangles of three corners with two coordinates each. Corners are not shared between
    // triangles, so each triangle can count from its own cycle.
    ASSERT_EQ(uv.size(), 12u);
    for (std::size_t tri = 0; tri < 2; ++tri) {
      // earliest starts at 3, the end of the strip, and base at -1, which means that no corner has
      // set it yet.
      double earliest = 3, base = -1;
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t c = tri * 3 + k;
        // The u coordinate spans three frames, so u * 3 is the corner's place in frames.
        const double frames = uv[2 * c] * 3.0;
        earliest = std::min(earliest, frames);
        // The v coordinate carries the vertex's code as raw bits in a float. It must be compared
        // as bits, since as a number it is close to 0 for small codes.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(uv[2 * c + 1]), block.codes[layer.corners[c]]);
        if (frames > 2.998) continue;  // held at the strip's last frame
        // Adding the delay back gives the moment the corner counts from, and that has to agree
        // within a triangle. With delays 0, 0.9 and 1.7 and a common 2.0, the corners stand at
        // frames 2.0, 1.1 and 0.3. A held corner has lost this value and is left out above.
        const double start = frames + block.delays[layer.corners[c]];
        if (base < 0) base = start;
        EXPECT_NEAR(start, base, 1e-4) << "step " << step << " triangle " << tri;
      }
      EXPECT_GE(earliest, 0);
      // The corner with the longest delay is the earliest, at 0.3 in that example. At 1 or more,
      // the whole triangle would have passed the first frame.
      EXPECT_LT(earliest, 1) << "step " << step;
    }
  }
}

// A flying wing changes its meshes every frame (bent parts, living
// texture coordinates). The frames prepared off the UI thread build their
// tangent frames from those of the frame before; they are what a whole
// build gives, bit for bit.
TEST(WingStep, TangentFramesBuiltFromTheLastFramesAreTheWholeBuilds) {
  namespace scene3d = dori_ui::scene3d;
  WingScene s({"plain"});
  s.folders.write_wing("plain", {wings3d_test::grid_part(8, 1), wings3d_test::grid_part(8, -1)});
  wings3d_test::LivingBlock block;
  // 9 x 9 vertices for a grid of 8 x 8 squares, which makes 128 triangles. The delays repeat every
  // 7 vertices, out of step with the rows of 9, so that neighbouring corners differ.
  for (std::uint32_t v = 0; v < 81; ++v) {
    block.delays.push_back(0.3f * static_cast<float>(v % 7));
    block.codes.push_back(1 + v % 3);
  }
  for (std::size_t t = 0; t < 128; ++t) block.crown.push_back(t % 4 == 0);
  s.folders.write_living("plain", wings3d_test::living_file({block, block}));
  s.show("plain");
  ASSERT_TRUE(s.wings.build.living);
  s.wings.mode = 2;
  const scene3d::SceneNodeId top = s.scene.add_node(scene3d::Group{});
  const scene3d::SceneNodeId camera = s.scene.add_node(scene3d::Camera{});
  s.scene.node(camera).translate = {0, -8, -60};
  s.scene.attach(top, camera);
  s.scene.attach(top, s.wings.root);
  scene3d::ViewParams params;
  params.width = 60;
  params.height = 80;
  params.camera = camera;
  std::size_t changed = 0;
  // The steps must run in order on one scene, because each frame may build on the tangent frames
  // left by the one before.
  for (int step = 0; step < 12; ++step) {
    w3::animate(s.wings, s.scene, 1.0f / 30);
    const scene3d::FrameSource source = scene3d::mesh::take_frame_source(s.scene, top, params, true);
    ASSERT_FALSE(source.items.empty());
    (void)scene3d::mesh::prepare_frame(source);
    for (const scene3d::FrameSource::Item& item : source.items) {
      // An item that arrives without frames has a mesh whose frames still had to be made. They are
      // counted so that the comparison cannot pass on meshes that never changed.
      changed += item.frames == nullptr;
      const std::shared_ptr<const scene3d::mesh::CornerFrames> built = item.copy->built();
      ASSERT_TRUE(built);
      // The reference, built from the item's mesh alone without help from an earlier frame.
      const scene3d::mesh::CornerFrames whole = scene3d::mesh::build_corner_frames(item.copy->mesh());
      // The sizes are compared first, because memcmp reads as many bytes as the whole build has.
      ASSERT_EQ(built->corners.size(), whole.corners.size());
      EXPECT_EQ(std::memcmp(built->corners.data(), whole.corners.data(),
                            whole.corners.size() * sizeof(scene3d::mesh::CornerFrame)),
                0)
          << "step " << step;
    }
  }
  // More than 12 changed meshes in 12 steps, so on average more than one a step.
  EXPECT_GT(changed, 12u) << "meshes changed at every step";
}

}  // namespace
