// Each built kind three seconds in (90 ticks of 1/30 s from a fixed seed)
// through a card's camera: two runs give the same commands, the sorted
// commands match the JSON fixtures, and each paints as its golden still
// with the shipped atlas (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dori/canvas/context.hpp"
#include "dori/core/json.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura.hpp"
#include "effects/aura/aura_fixture.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/effect_fixture.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

// The size is also written into the golden pictures' names below, and the commands' positions
// depend on it, so a change here means new names and new fixtures.
constexpr double kStillW = 160;
constexpr double kStillH = 120;

using aura_test::card_camera;
using aura_test::CardCamera;

// The plain card camera, or a card frame's own where it differs: lowered
// for pyjama's moon, closer for the shape kinds.
CardCamera camera_for(AuraKind kind) {
  // The test goes by the kinds' numbers: pyjama alone, and whatever is numbered from
  // kFirstShapeKind up, take the card frame's own camera.
  if (kind != kPyjama && kind < kFirstShapeKind) return card_camera(kStillW, kStillH);
  CardCamera c;
  c.list = card_draw_list(kind, kStillW, kStillH);
  c.centre_y = c.list.centre_y;
  // Pixels per unit of the scene at the figure's distance. On a 220 x 300 card the focal length is
  // about 559.8, so a distance of 95 gives 5.89 and the closer 63.33 gives 8.84. The figure is
  // painted with this and centre_y, so both must come from the same list as the commands.
  c.unit = c.list.focal / c.list.distance;
  return c;
}

// The seed, the tick count and the tick length together fix the result, so changing one of them
// invalidates the JSON fixtures and the pictures alike.
std::vector<DrawCmd> three_seconds_in(AuraKind kind, CardCamera& camera) {
  const AuraRef aura = aura_test::seeded(kind, 7);
  const Settings look;
  for (int i = 0; i < 90; ++i) aura->tick(look, aura_test::kFrame);
  aura->draw(look, camera.list);
  // The commands are moved out of the camera, so each call needs a fresh one. Its centre_y and
  // unit stay valid for painting the figure afterwards.
  std::vector<DrawCmd> cmds = std::move(camera.list.cmds);
  cap_and_sort(cmds, 700);
  return cmds;
}

// One command a line.
std::string commands_json(const std::vector<DrawCmd>& cmds) {
  std::string out = "[\n";
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    const DrawCmd& c = cmds[i];
    dori_core::Json j = {{"kind", static_cast<std::uint32_t>(c.kind)}, {"style", c.style}, {"x", c.x},
                         {"y", c.y}, {"depth", c.depth}, {"size", c.size}, {"alpha", c.alpha},
                         {"param1", c.param1}, {"param2", c.param2}, {"color", c.color}};
    // Corners and clip are written only where a command has them, so gaining or losing a clip also
    // changes the text.
    if (c.kind == DrawKind::Quad) j["corners"] = c.corners;
    if (c.clip) j["clip"] = {{"front", c.clip->front_clip}, {"back", c.clip->back_clip}};
    // The last command takes no comma, which keeps the text valid JSON. An empty list gives just
    // the two brackets.
    out += "  " + j.dump() + (i + 1 < cmds.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

// A file that can't be opened reads as an empty string. That never equals the output of
// commands_json, which has its brackets at least, so a missing fixture fails the comparison.
std::string kept_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name goes into the fixture's file name, the picture's name and the test's own name.
// GoogleTest therefore limits it to letters, digits and underscores, and it must be unique within
// its suite.
struct Kept {
  const char* name;
  AuraKind kind;
};

class AuraGolden : public ::testing::TestWithParam<Kept> {};

TEST_P(AuraGolden, CommandsAreReproducedAndKept) {
  CardCamera first_camera = camera_for(GetParam().kind);
  // A second camera, because the first run takes the commands out of the one it is given.
  CardCamera second_camera = camera_for(GetParam().kind);
  const std::string first = commands_json(three_seconds_in(GetParam().kind, first_camera));
  EXPECT_EQ(commands_json(three_seconds_in(GetParam().kind, second_camera)), first) << "the same seed, the same frame";
  const std::string path = std::string(DORI_UI_GOLDEN_DIR) + "/aura_" + GetParam().name + "_commands.json";
  if (const char* update = std::getenv("DORI_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
    // The temporary stream closes at the end of this statement, so the new text is on disk before
    // the comparison below reads it back. In update mode that comparison checks the writing.
    std::ofstream(path) << first;
  }
  EXPECT_EQ(kept_text(path), first) << path;
}

TEST_P(AuraGolden, PaintsAsTheGoldenStill) {
  CardCamera camera = camera_for(GetParam().kind);
  const std::vector<DrawCmd> cmds = three_seconds_in(GetParam().kind, camera);
  dori_canvas::context::Context ctx(kStillW, kStillH);
  auto& canvas = *ctx.canvas();
  // The card's dark ground, then the frame as a card frame paints it.
  ctx.state.fill = dori_canvas::context::Color{0.08f, 0.08f, 0.1f, 1};
  dori_canvas::context::Context::fill_rect(canvas, ctx.state, 0, 0, kStillW, kStillH);
  const dori_core::Env& atlas = effects_test::shipped_atlas();
  aura_fx::render_draw_list(&atlas, canvas, ctx.state, cmds, false, true);
  // The figure goes between the two passes, so what the second pass paints can cover it and what
  // the first painted lies behind it. Swapping these calls would lose the depth around the figure.
  aura_fx::draw_figure(canvas, ctx.state, kStillW / 2, camera.centre_y, camera.unit);
  aura_fx::render_draw_list(&atlas, canvas, ctx.state, cmds, true, true);
  EXPECT_TRUE(testing::matches_golden(ctx.snapshot(), std::string("aura_") + GetParam().name + "_160x120"));
}

// Each entry runs both tests above, so these eleven kinds make 22 cases. The lambda names a case
// after its kind, where GoogleTest would otherwise use its index.
INSTANTIATE_TEST_SUITE_P(FirstKinds, AuraGolden,
                         ::testing::Values(Kept{"orbit", kOrbit}, Kept{"ember", kEmber}, Kept{"frost", kFrost},
                                           Kept{"void", kVoid}, Kept{"inferno", kInferno},
                                           Kept{"storm", kStorm}, Kept{"matrix", kMatrix}, Kept{"bloom", kBloom},
                                           Kept{"heartbeat", kHeartbeat}, Kept{"aurora", kAurora},
                                           Kept{"hologram", kHologram}),
                         [](const ::testing::TestParamInfo<Kept>& tested) { return std::string(tested.param.name); });
// A kind added to one of these lists needs its JSON fixture and its picture written first, or both
// of its cases fail.
INSTANTIATE_TEST_SUITE_P(ShapeAndParticleKinds, AuraGolden,
                         ::testing::Values(Kept{"festive", kFestive}, Kept{"seraph", kSeraph},
                                           Kept{"sakura", kSakura}, Kept{"soul", kSoul}, Kept{"galaxy", kGalaxy},
                                           Kept{"crystal", kCrystal}, Kept{"butterfly", kButterfly}),
                         [](const ::testing::TestParamInfo<Kept>& tested) { return std::string(tested.param.name); });
INSTANTIATE_TEST_SUITE_P(PathAndPondKinds, AuraGolden,
                         ::testing::Values(Kept{"bass", kBass}, Kept{"firework", kFirework}, Kept{"dragon", kDragon},
                                           Kept{"ribbon", kRibbon}, Kept{"raincloud", kRaincloud},
                                           Kept{"koi", kKoi}, Kept{"lantern", kLantern}),
                         [](const ::testing::TestParamInfo<Kept>& tested) { return std::string(tested.param.name); });
// Pyjama is the entry here that camera_for sends to the card frame's own camera, with its centre
// lowered.
INSTANTIATE_TEST_SUITE_P(BladeAndCharmKinds, AuraGolden,
                         ::testing::Values(Kept{"blades", kBlades}, Kept{"chrono", kChrono},
                                           Kept{"pyjama", kPyjama}, Kept{"lucky", kLucky}),
                         [](const ::testing::TestParamInfo<Kept>& tested) { return std::string(tested.param.name); });
// Isles, kind 36, is seen from 95 / 1.5, about 63.3, instead of 95, so the figure in its still is
// one and a half times as large as in a plain one.
INSTANTIATE_TEST_SUITE_P(BlockKinds, AuraGolden,
                         ::testing::Values(Kept{"payday", kPayday}, Kept{"cosmos", kCosmos}, Kept{"runes", kRunes},
                                           Kept{"toxic", kToxic}, Kept{"stacker", kStacker},
                                           Kept{"satellite", kSatellite}, Kept{"dominoes", kDominoes},
                                           Kept{"isles", kIsles}),
                         [](const ::testing::TestParamInfo<Kept>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace dori_ui::effects::aura
