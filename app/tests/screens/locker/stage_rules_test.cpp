// The Locker stage's rules that need no page: the accent and switch text of
// each kind, the name tag's width, the keys kept viewers are found by, the
// worn glove and boot effects with their tints, and where a kill effect sits
// in its card.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

// The table walks kinds 0 to 11 in order, so a new kind needs its own row here. Accents and texts
// may repeat: 0, 4 and 11 share both. The bar follows neither of them: 5, 6, 9 and 10 have none,
// while 7 and 8 have one although their text is a plain noun too.
TEST(LockerStageRules, EachKindHasItsFallbackAccentSwitchTextAndBar) {
  const struct {
    std::uint8_t kind;
    const char* accent;
    const char* second;
    bool bar;
  } cases[] = {
      {0, "#bca6ff", "Skin only", true},   {1, "#5ac8ff", "Cloak only", true}, {2, "#5aa9ff", "Wings only", true},
      {3, "#bca6ff", "Aura only", true},   {4, "#bca6ff", "Skin only", true},  {5, "#8b7cf6", "Emote", false},
      {6, "#ff5c5c", "Kill effect", false}, {7, "#ffb13b", "Headwear", true},  {8, "#ffb13b", "Bodywear", true},
      {9, "#ff3a2a", "Pet", false},        {10, "#8fb4ff", "Shield", false},   {11, "#bca6ff", "Skin only", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fallback_accent(c.kind), c.accent) << int{c.kind};
    EXPECT_EQ(second_segment_text(c.kind), c.second) << int{c.kind};
    EXPECT_EQ(has_segment_bar(c.kind), c.bar) << int{c.kind};
  }
}

TEST(LockerStageRules, TheStyledNameIsItsMeasureAndFourteenAtMost260) {
  // An empty name still gets the 14 that is added to each measure. 246 is the widest measure that
  // fits whole, as 246 + 14 = 260; 900 would give 914 and is cut to 260.
  EXPECT_DOUBLE_EQ(name_tag_width(0), 14);
  EXPECT_DOUBLE_EQ(name_tag_width(100.5), 114.5);
  EXPECT_DOUBLE_EQ(name_tag_width(246), 260);
  EXPECT_DOUBLE_EQ(name_tag_width(900), 260);
}

// The parts of an outfit key come in a fixed order: cloak, wings, aura, effects, skin stem,
// account. An empty part keeps its colon, so a missing stem shows as "::" and no later part moves
// into its place.
TEST(LockerStageRules, OutfitAndCloakKeysNameWhatTheyShow) {
  const std::string uuid = "0123456789abcdef0123456789abcdef";
  OutfitKey nothing;
  nothing.account = uuid;
  EXPECT_EQ(outfit_key(nothing), "outfit:None:None:None:[]::" + uuid);

  OutfitKey odd;
  odd.cloak = R"(a"b\c)";
  odd.aura = "halo";
  // The tint is the largest 32-bit value, to show that it is printed unsigned and not as -1.
  odd.effects = {{"frostgloves", 4294967295u}};
  EXPECT_EQ(outfit_key(odd), R"(outfit:Some("a\"b\\c"):None:Some("halo"):[("frostgloves", 4294967295)]::)")
      << "quotes and backslashes are escaped; signed out leaves the last part empty";

  OutfitKey full;
  full.wings = "angel";
  // Tints go into the key in decimal: 0xFF2626 is 16721446 and 0x123456 is 1193046. The effects
  // keep the order they were given in.
  full.effects = {{"flamegloves", 0xFF2626}, {"voidboots", 0x123456}};
  full.skin_stem = "abc";
  full.account = "u";
  EXPECT_EQ(outfit_key(full), R"(outfit:None:Some("angel"):None:[("flamegloves", 16721446), ("voidboots", 1193046)]:abc:u)");

  OutfitKey tabbed;
  // A tab has a short escape of its own, while control character 1 is written as its hex number in
  // braces.
  tabbed.wings = "a\tb\x01";
  EXPECT_EQ(outfit_key(tabbed), R"(outfit:None:Some("a\tb\u{1}"):None:[]::)");

  EXPECT_EQ(cape_key(std::nullopt, uuid), "cape:null:" + uuid);
  EXPECT_EQ(cape_key(std::string("frost"), uuid), "cape:frost:" + uuid);
  // rfind with position 0 gives 0 only when the text starts with "outfit:", so this proves that a
  // cloak's key has another prefix than an outfit's.
  EXPECT_NE(cape_key(std::string("x"), "u").rfind("outfit:", 0), 0u);
}

TEST(LockerStageRules, WornLimbEffectsAreTheWristsThenTheAnklesWithTheirTints) {
  dori::testsupport::TempDir dir;
  dori_core::Env env;
  env.data_dir = dir.path();
  EXPECT_TRUE(worn_limb_effects(env).empty()) << "no settings file";

  // Each call starts from empty settings and saves them whole, so nothing worn in an earlier call
  // is left over. The colour is stored under the wrist item's id only, which is why the anklet
  // stays untinted below.
  const auto wear = [&](std::optional<std::string> wrist, std::optional<std::string> ankle, std::int32_t colour) {
    dori_core::data::wear::WearSettings settings;
    if (wrist) settings.slots.emplace_back("wrist", *wrist);
    if (ankle) settings.slots.emplace_back("ankle", *ankle);
    if (wrist) dori_core::data::wear::WearSettings::set(settings.colors, *wrist, colour);
    ASSERT_TRUE(dori_core::data::wear::save_settings(dir.path(), settings));
  };
  // 400 gives the same tint as 360, and 0 or a negative number gives 0xFFFFFFFF, the value an
  // effect without a colour has. The two large numbers lose their top byte: 0x7F123456 becomes
  // 0x123456.
  const struct {
    std::int32_t colour;
    std::uint32_t tint;
  } tints[] = {{1, 0xFF2626}, {360, 0xFF262A}, {400, 0xFF262A}, {0, 0xFFFFFFFF}, {-5, 0xFFFFFFFF},
               {0x7F123456, 0x123456}, {0x01ABCDEF, 0xABCDEF}};
  for (const auto& t : tints) {
    wear("fx_frostgloves", "fx_galeboots", t.colour);
    const std::vector<LimbEffect> worn = worn_limb_effects(env);
    ASSERT_EQ(worn.size(), 2u);
    EXPECT_EQ(worn[0], (LimbEffect{"frostgloves", t.tint})) << t.colour;
    EXPECT_EQ(worn[1], (LimbEffect{"galeboots", 0xFFFFFFFFu})) << "the anklet has no colour";
  }

  // The id lacks the "fx_" that the effect ids carry. The anklet then moves up to index 0, so a
  // place in the list doesn't tell which limb it is for.
  wear("bracelet_gold", "fx_voidboots", 5);
  EXPECT_EQ(worn_limb_effects(env), (std::vector<LimbEffect>{{"voidboots", 0xFFFFFFFFu}}))
      << "a wrist item that is no effect counts for nothing";
}

// The second argument divides the scale: 190 for 1, 380 for 2. The first one moves the offset, and
// both cases fit (16 * anchor - 10) * scale + 210: anchor 0 gives -10 and 1.5 gives 14. The offset
// depends on the scale, so a change to the scale shifts the effect too.
TEST(LockerStageRules, AKillEffectIsScaledByItsExtentAndPlacedByItsAnchor) {
  const CardPlacement one = card_placement(0, 1);
  EXPECT_DOUBLE_EQ(one.scale, 783.7306695894642 / 190);
  EXPECT_DOUBLE_EQ(one.offset, -10 * one.scale + 210);
  const CardPlacement wide = card_placement(1.5, 2);
  EXPECT_DOUBLE_EQ(wide.scale, 783.7306695894642 / 380);
  EXPECT_DOUBLE_EQ(wide.offset, 14 * wide.scale + 210);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::view
