/*
 * Checks that what a preset asks for arrives in the wing that is built. Each id gets a wing of two
 * square parts, which is shown and animated once with a step of 0; the sprites, their colours and
 * the glow picture are then compared with the preset's own values. The second test looks at the
 * lookup alone: ids that share a row, and ids that have none.
 */
#include "dori/ui/wings3d/presets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "dori/ui/wings3d/atlas.hpp"
#include "wings3d/wing_scene.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using dori_ui::scene3d::SceneNodeId;

// Each channel of the 0xRRGGBB colour between those of the two, give or
// take the rounding.
bool between(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  // Each channel is judged by itself, in either order of the two colours: between 0x10 and 0x20,
  // the values 0x0F to 0x21 pass.
  for (const int shift : {16, 8, 0}) {
    const int v = static_cast<int>((c >> shift) & 0xFF), x = static_cast<int>((a >> shift) & 0xFF),
              y = static_cast<int>((b >> shift) & 0xFF);
    if (v < std::min(x, y) - 1 || v > std::max(x, y) + 1) return false;
  }
  return true;
}

TEST(WingPresets, EveryPresetsLooksReachTheBuiltWing) {
  const char* const ids[] = {"neon",    "neon_white", "neon_red",  "neon_purple", "neon_cyan",  "neon_pink",
                             "katana",  "cobweb",     "wraith",    "nebula",      "raven",      "frost",
                             "ice_star", "phoenix",   "angelic",   "candycane",   "snowdrift",  "shadowfang",
                             "bonedragon", "scifi_circuit"};
  wings3d_test::WingScene s(std::vector<std::string>(std::begin(ids), std::end(ids)));
  // An opaque white atlas: a sprite shows its layer's colour wherever it shows.
  s.folders.write_resource("aura/atlas.png", wings3d_test::png(64, 64, 0xFFFFFFFF));
  // Without this, an atlas cached earlier could be used instead of the white one just written.
  dori_ui::wings3d::reset_atlas_cache();
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    s.folders.write_wing(id, {wings3d_test::square_part(1), wings3d_test::square_part(-1)});
    s.show(id);
    s.wings.clocks.wall = 0.5;  // every pattern shows some of its ramp then
    w3::animate(s.wings, s.scene, 0);
    const auto preset = w3::wing_fx_preset(id);
    ASSERT_TRUE(preset);
    const w3::WingsBuild& b = s.wings.build;

    // Sprites: each part sends every layer's count, each in its layer's colour.
    std::size_t per_part = 0;
    // Both parts carry the full set of sprites: layers of 3 and 5 would make 16 particles.
    for (const w3::FxLayer& layer : preset->layers) per_part += layer.count;
    EXPECT_EQ(b.particles.size(), 2 * per_part);
    for (const SceneNodeId node : b.nodes) {
      const auto& view = std::get<dori_ui::scene3d::MeshView>(s.scene.node(node).kind);
      // The build's nodes hold more than sprites. A sprite's node is known by having exactly two
      // transforms, the second being its particle's; the size is tested first so that the index
      // stays in range.
      const auto particle = std::find_if(b.particles.begin(), b.particles.end(), [&](const w3::Particle& p) {
        return s.scene.node(node).transforms.size() == 2 && s.scene.node(node).transforms[1] == p.transform;
      });
      if (particle == b.particles.end()) continue;
      const auto& texels = s.scene.materials.at(view.material)->diffuse_map->levels().front().texels;
      // The texels are bytes in the order red, green, blue, alpha; the first three are packed as
      // 0xRRGGBB to match the particle's colour.
      const std::uint32_t shown = std::uint32_t{texels[0]} << 16 | std::uint32_t{texels[1]} << 8 | texels[2];
      EXPECT_EQ(shown, particle->colour) << "a sprite in its layer's colour";
    }

    // The glow: present exactly for a tinted preset, painted between its two colours.
    ASSERT_EQ(b.glow.has_value(), preset->tint.has_value());
    if (!preset->tint) continue;
    const w3::FxTint& tint = *preset->tint;
    std::size_t lit = 0;
    for (const std::uint32_t px : b.glow_picture.shown) {
      // A pixel with alpha 0 shows nothing, so its colour is not held to the tint's range.
      if (px >> 24 == 0) continue;
      ++lit;
      EXPECT_TRUE(between(px & 0xFFFFFF, tint.colour_a, tint.colour_b)) << std::hex << px;
    }
    EXPECT_GT(lit, 0u) << "the ramp shows";
  }
}

TEST(WingPresets, SameRowsAndIdsWithout) {
  EXPECT_EQ(w3::wing_fx_preset("neon_white"), w3::wing_fx_preset("neon"));
  const auto katana = w3::wing_fx_preset("katana");
  ASSERT_TRUE(katana);
  // A preset may have sprites without a tint; such a wing is built without a glow.
  EXPECT_FALSE(katana->tint);
  EXPECT_EQ(katana->layers.size(), 1u);
  EXPECT_EQ(katana->emitter, 2);
  EXPECT_EQ(katana->rig_style, 3);
  // The id must match exactly: case, a trailing space or a bare prefix such as "neon_" makes it
  // unknown.
  for (const char* id : {"Neon", "NEON", "neon ", "tentacle", "", "neon_"}) {
    EXPECT_EQ(w3::wing_fx_preset(id), std::nullopt) << id;
  }
}

}  // namespace
