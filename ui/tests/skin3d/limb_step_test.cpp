/*
 * Drives the step that keeps effect quads on a shown viewer's figure and reads back what it leaves
 * in the scene. Each test starts the step with a sheet and a callback that lists the worn effects,
 * advances the fake clock through pulse, then borrows the SubScene for visibility, points or a
 * picture. Effect time counts from the step's first run, so the opening 16 ms pulse draws t = 0
 * and later pulses add to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "dori/core/env.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "scene3d/exact_golden.hpp"
#include "skin3d/viewer_fixture.hpp"

namespace dori_ui::skin3d::limb_fx {
namespace {

using namespace std::chrono_literals;

// Reads the real sheet from the resources directory set at build time. The golden tests pass
// disc_sheet instead, so their pictures do not depend on the shipped art.
std::shared_ptr<const wings3d::Atlas> shipped_atlas() {
  dori_core::Env env;
  env.resources_dir = DORI_UI_RESOURCES_DIR;
  return wings3d::load_atlas(env);
}

// A 2048 x 2048 sheet whose every 128-pixel cell holds a soft white disc,
// so that every quad shows where it lies.
std::shared_ptr<const wings3d::Atlas> disc_sheet() {
  auto sheet = std::make_shared<wings3d::Atlas>();
  sheet->width = 2048;
  sheet->pixels.resize(2048 * 2048);
  for (std::uint32_t y = 0; y < 2048; ++y) {
    for (std::uint32_t x = 0; x < 2048; ++x) {
      const double dx = static_cast<double>(x % 128) - 64, dy = static_cast<double>(y % 128) - 64;
      // Opaque at the cell's centre, fading to nothing 60 pixels out: 30 pixels away gives 0.5,
      // stored as 127. The cell's rim stays clear, so neighbouring cells do not bleed into each
      // other.
      const double a = std::clamp(1 - std::sqrt(dx * dx + dy * dy) / 60, 0.0, 1.0);
      sheet->pixels[y * 2048 + x] = static_cast<std::uint32_t>(a * 255) << 24 | 0xFFFFFF;
    }
  }
  return sheet;
}

// A still viewer with the effects of the source on its figure.
struct WithEffects : testing::ShownViewer {
  scene3d::SceneNodeId node = 0;
  // How often the step has asked for the effect list.
  int reads = 0;
  explicit WithEffects(std::vector<WornEffect> effects, std::shared_ptr<const wings3d::Atlas> sheet = shipped_atlas(),
                       bool slim = false)
      : ShownViewer(
            [] {
              ViewerOptions o;
              // Turning is off and the yaw fixed, so a change between two runs comes from the
              // effects and pictures can be repeated.
              o.auto_rotate = false;
              o.yaw = 25;
              return o;
            }(),
            testing::test_skin_png(), slim) {
    // The base has already shown the viewer by now, which the step needs. The callback holds this
    // fixture's address and its own copy of the list, so the list outlasts the constructor's
    // argument.
    node = start_limb_step(t.ui, handle(), std::move(sheet),
                           [this, effects] {
                             ++reads;
                             return effects;
                           },
                           slim);
  }
  const scene3d::Mesh& mesh() {
    const scene3d::view::SubScene::Borrow state = handle().sub_scene->borrow();
    return state->scene.mesh(std::get<scene3d::MeshView>(state->scene.node(node).kind).mesh);
  }
  // A copy, so that one run's points can still be compared after a later run.
  std::vector<float> points() { return mesh().points; }
  bool shown() { return handle().sub_scene->borrow()->scene.node(node).visible; }
};

TEST(LimbStep, RunsEvery25MsAtMostAndReadsItsEffectsEverySixthRun) {
  WithEffects v({{"flamegloves", -1}});
  EXPECT_FALSE(v.shown()) << "hidden until the first run";
  v.pulse(16ms);
  EXPECT_TRUE(v.shown());
  EXPECT_EQ(v.reads, 1);
  const std::vector<float> first = v.points();
  v.pulse(20ms);
  EXPECT_EQ(v.points(), first) << "20 ms later: skipped";
  v.pulse(30ms);
  EXPECT_NE(v.points(), first) << "50 ms later: run";
  // Each pulse exceeds 25 ms, so these are runs three to seven. The list is read at runs one and
  // seven.
  for (int i = 0; i < 5; ++i) v.pulse(30ms);
  EXPECT_EQ(v.reads, 2) << "the seventh run reads again";

  WithEffects none({});
  none.pulse(16ms);
  EXPECT_FALSE(none.shown()) << "no effect, no quads";
}

TEST(LimbStep, AnAtlasAboutToOverflowStartsAfreshSoEveryVisibleQuadKeepsATile) {
  // Flames whose tint changes at every read of the list: new keys run after
  // run, more than one atlas holds.
  // A small window: sixty frames are rendered.
  testing::ShownViewer v(
      [] {
        ViewerOptions o;
        o.auto_rotate = false;
        return o;
      }(),
      testing::test_skin_png(), false, 40, 60);
  std::int32_t tint = 0x102030;
  std::vector<WornEffect> effects;
  const scene3d::SceneNodeId node = start_limb_step(v.t.ui, v.handle(), disc_sheet(), [&] {
    // Ten reads in sixty runs take the tint from 0x102030 to 0x7E7A76, so it stays a plain 24-bit
    // colour and never looks like the -1 for no tint.
    tint += 0x0B0907;
    // Kept outside the callback so that the loop below can work out the quads from the very list
    // the step read last.
    effects = {{"flamegloves", tint}};
    return effects;
  }, false);
  std::uint64_t elapsed = 0;
  std::set<std::tuple<std::uint32_t, std::int32_t, long>> keys;
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    v.pulse(run ? 30ms : 16ms);
    if (run) elapsed += 30'000'000;
    // Has to equal the step's own time, because the number of visible quads depends on it. The
    // first run is t = 0 whatever the first pulse's length.
    const float t = static_cast<float>(static_cast<double>(elapsed) / 1e9);
    const std::vector<EffectQuad> quads = figure_quads(effects, t, false);
    // One frame must fit into an empty atlas, or starting afresh would not be enough.
    ASSERT_LE(quads.size(), SpriteAtlas::kTiles);
    std::size_t drawn = 0;
    for (const EffectQuad& q : quads) {
      // The atlas's own rounding: alpha 0.04 becomes level 0, which has no tile and so no points
      // in the mesh.
      const long level = std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 10);
      if (level == 0) continue;
      ++drawn;
      // The same three parts as an atlas key. The mask makes -1 and white one key.
      keys.emplace(q.sprite, static_cast<std::int32_t>(static_cast<std::uint32_t>(q.colour) & 0xFFFFFFu), level);
    }
    const scene3d::view::SubScene::Borrow state = v.handle().sub_scene->borrow();
    // Four corners of three floats make 12 per quad. A quad that found no tile would leave the
    // mesh short.
    EXPECT_EQ(state->scene.mesh(std::get<scene3d::MeshView>(state->scene.node(node).kind).mesh).points.size(),
              drawn * 12);
  }
  // Guards the test itself: with fewer keys the atlas would never have filled and the checks above
  // would prove nothing.
  EXPECT_GT(keys.size(), SpriteAtlas::kTiles) << "more tiles than one atlas holds";
}

TEST(LimbStep, GoldenFlamesOnTheHandsAndWindAtTheFeetAfterOneSecond) {
  for (const char* effect : {"flamegloves", "galeboots"}) {
    SCOPED_TRACE(effect);
    WithEffects v({{effect, -1}}, disc_sheet());
    v.pulse(16ms);
    // One long step draws t = 1 directly, since the quads follow from the time and not from the
    // runs before.
    v.pulse(1000ms);
    EXPECT_TRUE(v.shown());
    // More than 100 floats means at least nine quads.
    EXPECT_GT(v.mesh().points.size(), 100u);
    {
      const scene3d::view::SubScene::Borrow state = v.handle().sub_scene->borrow();
      const auto mat = state->scene.materials[std::get<scene3d::MeshView>(state->scene.node(v.node).kind).material];
      EXPECT_TRUE(mat->diffuse_map && mat->self_illumination_map);
    }
    // Closer, with the hands and feet in the middle.
    {
      // The inner scope ends this borrow before picture takes its own.
      const scene3d::view::SubScene::Borrow state = v.handle().sub_scene->borrow();
      state->scene.node(v.handle().camera).translate = {0, 4, -56};
    }
    EXPECT_TRUE(testing::matches_exactly(v.picture(200, 200), std::string("limb_fx_") + effect + "_t1"));
  }
}

TEST(LimbStep, GoldenBoltsOnSlimHandsAtHalfASecond) {
  // Slim goes to both the viewer and the step, so the arms and the effect's anchors agree.
  WithEffects v({{"voltgloves", -1}}, disc_sheet(), true);
  v.pulse(16ms);
  v.pulse(500ms);
  ASSERT_TRUE(v.shown());
  {
    const scene3d::view::SubScene::Borrow state = v.handle().sub_scene->borrow();
    state->scene.node(v.handle().camera).translate = {0, 0, -60};
  }
  EXPECT_TRUE(testing::matches_exactly(v.picture(200, 240), "limb_fx_voltgloves_t05"));
}

}  // namespace
}  // namespace dori_ui::skin3d::limb_fx
