#include "dori/ui/wings3d/presets.hpp"

#include <gtest/gtest.h>

namespace {

namespace w3 = dori_ui::wings3d;

struct Row {
  const char* id;
  std::vector<w3::FxLayer> layers;
  bool tinted;
  float hue_degrees, range_degrees;  // a hue of -1 takes any hue
  float s0, s1, v0, v1;
  std::uint32_t a, b;
  float strength;
  int pattern, emitter, style;
};

TEST(WingPresets, EveryRowOfTheTable) {
  const Row rows[] = {
      {"neon", {{0xffffff, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0xffffff, 0xffffff, 0.95f, 2, 2, 3},
      {"neon_white", {{0xffffff, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0xffffff, 0xffffff, 0.95f, 2, 2, 3},
      {"neon_red", {{0xff4040, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0xff4040, 0xffffff, 0.95f, 2, 2, 3},
      {"neon_purple", {{0xb45aff, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0xb45aff, 0xffffff, 0.95f, 2, 2, 3},
      {"neon_cyan", {{0x40f0ff, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0x40f0ff, 0xffffff, 0.95f, 2, 2, 3},
      {"neon_pink", {{0xff5ac8, 6, 4}}, true, -1, 0, 0, 1, 0.15f, 1, 0xff5ac8, 0xffffff, 0.95f, 2, 2, 3},
      {"katana", {{0xffffff, 3, 4}}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3},
      {"cobweb", {{0xff7a20, 10, 0}}, true, 22, 20, 0.55f, 1, 0.45f, 1, 0xffb040, 0xff3a00, 0.9f, 4, 1, 2},
      {"wraith", {}, true, 275, 40, 0.3f, 1, 0.45f, 1, 0xd49bff, 0x9b4dff, 0.6f, 1, 2, 6},
      {"nebula", {{0xe0d0ff, 10, 5}}, true, -1, 0, 0, 1, 0, 1, 0xa060ff, 0x4a8cff, 0.55f, 5, 0, 4},
      {"raven", {{0x1a1a24, 4, 3}}, true, -1, 0, 0, 1, 0, 0.45f, 0x3a7bff, 0x9a4bff, 0.7f, 3, 0, 2},
      {"frost", {{0xffffff, 14, 2}, {0xc8f0ff, 6, 5}}, true, 195, 30, 0.15f, 1, 0.6f, 1, 0xe0f8ff, 0x8fe4ff, 0.85f,
       8, 0, 4},
      {"ice_star", {{0xd8f4ff, 12, 5}, {0xffffff, 6, 2}}, true, -1, 0, 0, 0.35f, 0.78f, 1, 0xe6f8ff, 0xa8e6ff, 0.8f,
       8, 0, 4},
      {"phoenix", {{0xff9a30, 14, 0}, {0xffb040, 8, 1}}, true, 28, 34, 0.5f, 1, 0.45f, 1, 0xffd848, 0xff3a0a, 0.85f,
       0, 1, 1},
      {"angelic", {{0xffffff, 5, 3}, {0xffe38a, 8, 5}}, true, 47, 14, 0.35f, 1, 0.5f, 1, 0xffe9a0, 0xffffff, 0.9f, 9,
       0, 2},
      {"candycane", {{0xffffff, 12, 2}}, true, 48, 22, 0.5f, 1, 0.6f, 1, 0xffe060, 0xff3030, 0.95f, 6, 0, 2},
      {"snowdrift", {{0xffffff, 18, 2}, {0xe0f6ff, 6, 5}}, true, -1, 0, 0, 0.25f, 0.82f, 1, 0xffffff, 0xcfefff, 0.8f,
       8, 0, 2},
      {"shadowfang", {}, true, 280, 30, 0.35f, 1, 0.35f, 1, 0xc070ff, 0x8030ff, 0.9f, 1, 1, 5},
      {"bonedragon", {}, true, 105, 40, 0.3f, 1, 0.35f, 1, 0x9cff6a, 0x3aff40, 0.9f, 1, 1, 5},
      {"scifi_circuit", {{0x5cf4ff, 5, 4}}, true, 188, 26, 0.35f, 1, 0.4f, 1, 0x5cf4ff, 0xffffff, 0.95f, 7, 1, 3},
  };
  for (const Row& r : rows) {
    const auto preset = w3::wing_fx_preset(r.id);
    ASSERT_TRUE(preset) << r.id;
    EXPECT_EQ(preset->layers, r.layers) << r.id;
    EXPECT_EQ(preset->emitter, r.emitter) << r.id;
    EXPECT_EQ(preset->rig_style, r.style) << r.id;
    ASSERT_EQ(preset->tint.has_value(), r.tinted) << r.id;
    if (!r.tinted) continue;
    const w3::FxTint& t = *preset->tint;
    if (r.hue_degrees < 0) {
      EXPECT_EQ(t.hue, -1.0f) << r.id << ": any hue";
    } else {
      EXPECT_FLOAT_EQ(t.hue * 360.0f, r.hue_degrees) << r.id;
    }
    EXPECT_FLOAT_EQ(t.hue_range * 360.0f, r.range_degrees) << r.id;
    EXPECT_EQ(t.saturation_min, r.s0) << r.id;
    EXPECT_EQ(t.saturation_max, r.s1) << r.id;
    EXPECT_EQ(t.value_min, r.v0) << r.id;
    EXPECT_EQ(t.value_max, r.v1) << r.id;
    EXPECT_EQ(t.colour_a, r.a) << r.id;
    EXPECT_EQ(t.colour_b, r.b) << r.id;
    EXPECT_EQ(t.strength, r.strength) << r.id;
    EXPECT_EQ(t.pattern, r.pattern) << r.id;
  }
}

TEST(WingPresets, SameRowsAndIdsWithout) {
  EXPECT_EQ(w3::wing_fx_preset("neon_white"), w3::wing_fx_preset("neon"));
  const auto katana = w3::wing_fx_preset("katana");
  ASSERT_TRUE(katana);
  EXPECT_FALSE(katana->tint);
  EXPECT_EQ(katana->layers.size(), 1u);
  EXPECT_EQ(katana->emitter, 2);
  EXPECT_EQ(katana->rig_style, 3);
  for (const char* id : {"Neon", "NEON", "neon ", "tentacle", "", "neon_"}) {
    EXPECT_EQ(w3::wing_fx_preset(id), std::nullopt) << id;
  }
}

}  // namespace
