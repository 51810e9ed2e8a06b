// A saved look against the real cosmetics stores of a temporary data
// folder: what a capture holds, what wearing writes (with its corrections
// and the owned-items rule), and the active look following the outfit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"

namespace dori_launcher::screens::locker::loadouts {
namespace {

namespace data = dori_core::data;

// The references point into the folders member, which must therefore be declared, and so built,
// before them.
struct LoadoutStores : ::testing::Test {
  cosmetics_test::Folders folders;
  cosmetics_test::Account account;
  cosmetics_test::InstalledBackend backend;
  const dori_core::Env& env = folders.env;
  const std::filesystem::path& dir = folders.env.data_dir;

  void SetUp() override {
    reset_local_state();
    backend->own({"wear_hat", "wear_scarf", "wear_band"});
  }
  // A try-on is held outside the fixture and would otherwise reach the next test.
  void TearDown() override {
    data::wear::clear_try_on();
    reset_local_state();
  }
  // Sets all three maps even when they are empty. An empty map is an instruction to clear, unlike
  // one that is not set, so tests that need the latter reset the field themselves.
  Loadout wearing(TextMap wear, NumberMap colors = {}, NumberMap offsets = {}) {
    Loadout l;
    l.name = "Cosy";
    l.wear = std::move(wear);
    l.wear_colors = std::move(colors);
    l.wear_offsets = std::move(offsets);
    return l;
  }
};

// A capture keeps two kinds of absence apart. Wings not worn are left unset, while the pet, the
// shield and the kill effect are present as empty text.
TEST_F(LoadoutStores, ACaptureHoldsTheAlwaysPresentFieldsAndOnlyWornParts) {
  ASSERT_TRUE(data::wear::equip(dir, "head", "hat"));
  data::wear::WearSettings s = data::wear::load_settings(dir);
  // The colour 0 and the offset 3 go through the same setter, so the difference in the capture
  // comes from the value: 0 means no setting.
  data::wear::WearSettings::set(s.colors, "hat", 0);
  data::wear::WearSettings::set(s.offsets, "hat", 3);
  ASSERT_TRUE(data::wear::save_settings(dir, s));

  const Loadout l = Loadout::capture(env, "Cosy");
  EXPECT_EQ(l.name, "Cosy");
  EXPECT_FALSE(l.wings) << "no wings worn";
  EXPECT_FALSE(l.wings_settings);
  EXPECT_FALSE(l.aura_settings);
  EXPECT_EQ(l.extras, (TextMap{{"pet", ""}, {"shield", ""}}));
  EXPECT_EQ(l.wear, (TextMap{{"head", "hat"}}));
  EXPECT_EQ(l.wear_colors, NumberMap{}) << "a colour 0 is not captured";
  EXPECT_EQ(l.wear_offsets, (NumberMap{{"hat", 3}}));
  EXPECT_EQ(l.kill_fx, "");
  // This asks whether both fields are filled in, not whether the name style is switched on.
  EXPECT_TRUE(l.name_style && l.name_style_on);

  ASSERT_TRUE(data::wings::set_equipped(env, "angel"));
  const Loadout winged = Loadout::capture(env, "W");
  EXPECT_EQ(winged.wings, "angel");
  // The wing settings are captured along with the wings and match what the store gives for that
  // item.
  EXPECT_EQ(winged.wings_settings, data::wings::look(dir, "angel"));
}

// Offsets are clamped, so 12 becomes 8 and -30 becomes -8, but a colour out of range is dropped to
// 0 because the nearest allowed number would be an unrelated colour.
TEST_F(LoadoutStores, WornColoursAndOffsetsAreHeldToTheirRanges) {
  struct Case {
    std::int32_t color, stored_color;
    std::int32_t offset, stored_offset;
  };
  // The rows stand at the edges of two accepted colour ranges: 360 is kept and 361 is not,
  // 0x1000000 and 0x1FFFFFF are kept and 0x2000001 is not.
  const Case cases[] = {{361, 0, 12, 8},         {0x1FFFFFF, 0x1FFFFFF, -30, -8}, {0x1000000, 0x1000000, 0, 0},
                        {360, 360, 8, 8},        {-5, 0, -8, -8},                 {0x2000001, 0, 1, 1}};
  for (const Case& c : cases) {
    (void)wear_into_stores(env, wearing({{"head", "hat"}}, {{"hat", c.color}}, {{"hat", c.offset}}));
    const data::wear::WearSettings s = data::wear::load_settings(dir);
    // A 0 may be stored as no entry at all, so a missing one reads as 0 here. The same lookup
    // serves the offsets below.
    EXPECT_EQ(data::wear::WearSettings::color_of(s.colors, "hat").value_or(0), c.stored_color) << c.color;
    EXPECT_EQ(data::wear::WearSettings::color_of(s.offsets, "hat").value_or(0), c.stored_offset) << c.offset;
  }
}

// Three forms of the wear map are worn in turn: one with a single slot, an empty one and none at
// all. The first two replace the whole outfit; the last leaves it alone.
TEST_F(LoadoutStores, WearingTheWearMapSetsEverySlot) {
  ASSERT_TRUE(data::wear::equip(dir, "neck", "scarf"));
  ASSERT_TRUE(data::wear::equip(dir, "wrist", "band"));
  data::wear::WearSettings s = data::wear::load_settings(dir);
  // Leaves an old colour and depth on the hat, which wearing the look must clear although the look
  // mentions neither.
  data::wear::WearSettings::set(s.colors, "hat", 200);
  data::wear::WearSettings::set(s.depths, "hat", 4);
  ASSERT_TRUE(data::wear::save_settings(dir, s));

  Loadout head_only = wearing({{"head", "hat"}});
  // With no colour map the hat's colour must still go back to 0, so a look does not pick up
  // leftovers from earlier outfits.
  head_only.wear_colors.reset();
  (void)wear_into_stores(env, head_only);
  EXPECT_EQ(current_wear(dir), (TextMap{{"head", "hat"}})) << "the other nine slots are emptied";
  s = data::wear::load_settings(dir);
  EXPECT_FALSE(data::wear::WearSettings::color_of(s.colors, "hat")) << "colour, offset and depth become 0";
  EXPECT_FALSE(data::wear::WearSettings::color_of(s.depths, "hat"));

  Loadout none = wearing({});
  (void)wear_into_stores(env, none);
  EXPECT_TRUE(current_wear(dir).empty()) << "an empty map empties all ten";

  ASSERT_TRUE(data::wear::equip(dir, "neck", "scarf"));
  Loadout without;
  without.name = "Plain";
  (void)wear_into_stores(env, without);
  EXPECT_EQ(current_wear(dir), (TextMap{{"neck", "scarf"}})) << "no map leaves the wear as it is";
}

// Each value is corrected on its own: size 3.0 comes down to 1.6, speed 0.1 goes up to 0.25, the
// NaN density becomes 1 and the colour 11 becomes 0.
TEST_F(LoadoutStores, AnAuraLookIsCorrectedBeforeItIsStored) {
  backend->set_owner(true);
  Loadout l;
  l.name = "Glow";
  l.aura = "orbit";
  l.aura_settings = data::auras::AuraLook{3.0f, 0.1f, std::numeric_limits<float>::quiet_NaN(), 11};
  (void)wear_into_stores(env, l);
  EXPECT_EQ(data::auras::equipped(dir), "orbit");
  EXPECT_EQ(data::auras::look(dir, "orbit"), (data::auras::AuraLook{1.6f, 0.25f, 1.0f, 0}));
  // The counterpart of the colour above: one that is allowed must pass unchanged.
  l.aura_settings = data::auras::AuraLook{1, 1, 1, 0x1FF0000};
  (void)wear_into_stores(env, l);
  EXPECT_EQ(data::auras::look(dir, "orbit").color, 0x1FF0000);
}

// Wings that are not owned are skipped without counting as a failure, so the look still becomes
// active. The rest of the test repeats the wearing with the owner account, which may wear
// everything.
TEST_F(LoadoutStores, WearingSetsTheStoresAndTheActiveNameLeavingUnownedItems) {
  ASSERT_TRUE(data::wings::set_equipped(env, "old"));
  ASSERT_TRUE(data::kill_fx::set_equipped(env, "flames"));
  Loadout l;
  l.name = "Cosy";
  l.wings = "angel";
  l.extras = TextMap{{"pet", ""}};
  (void)wear_into_stores(env, l);
  EXPECT_EQ(data::wings::equipped(dir), "old") << "wings the account does not own stay as they were";
  EXPECT_EQ(data::kill_fx::equipped(dir), "flames") << "no killFx leaves the effect";
  EXPECT_EQ(active_name(dir), "Cosy");
  l.skin = "0123456789abcdef0123456789abcdef";
  EXPECT_FALSE(wear_into_stores(env, l).upload) << "no upload for a skin the library lacks";

  backend->set_owner(true);
  (void)wear_into_stores(env, l);
  EXPECT_EQ(data::wings::equipped(dir), "angel") << "the owner account wears all";
  // Missing parts are not all treated alike: no wings takes the wings off, whereas a missing kill
  // effect above left the old one in place.
  l.wings.reset();
  (void)wear_into_stores(env, l);
  EXPECT_FALSE(data::wings::equipped(dir)) << "a look without wings takes them off";
}

// A cloak with a source is tied to that catalogue item and needs it to be owned; one without a
// source is the player's own and needs nothing.
TEST_F(LoadoutStores, ACloakIsWornOnlyWhenTheAccountMayWearIt) {
  namespace capes = data::cape_library;
  const auto bundle = [&](const char* name, std::optional<std::string> source) {
    auto made = capes::create_animated(env, name, "GIF89a", {}, std::move(source));
    EXPECT_TRUE(made) << name;
    // The expectation above does not stop the test, so a failed creation gives an empty id instead
    // of reading a missing result.
    return made ? made->id : std::string();
  };
  const std::string drawn = bundle("Drawn", std::nullopt);
  const std::string bought = bundle("Bought", "cape_red");
  const std::string other = bundle("Other", "cape_blue");
  backend->own({"cape_red"});
  struct Case {
    const char* what;
    std::optional<std::string> cape;
    bool owner;
    std::optional<std::string> worn;
  };
  // For refused cloaks the expected value is the drawn one, the cloak put on before each case, so
  // it means that nothing changed.
  const Case cases[] = {
      {"a cloak of the player's own", drawn, false, drawn},
      {"an owned catalogue cloak", bought, false, bought},
      {"a catalogue cloak another account bought", other, false, drawn},
      {"a cloak gone from the library", std::string("gone"), false, drawn},
      {"no cloak takes it off", std::nullopt, false, std::nullopt},
      {"the owner account wears any", other, true, other},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(capes::set_equipped(env, drawn));
    backend->set_owner(c.owner);
    Loadout l;
    l.name = "Cosy";
    l.cape = c.cape;
    // A refused or missing cloak is not reported as a failure; only the worn cloak tells that it
    // was passed over.
    EXPECT_FALSE(wear_into_stores(env, l).failure) << c.what;
    EXPECT_EQ(capes::equipped(dir), c.worn) << c.what;
  }
}

TEST_F(LoadoutStores, AFailedWriteIsToldAndTheLookIsNotMadeActive) {
  backend->set_owner(true);
  // Another look is active beforehand, so the test can tell a cleared name from one that was
  // merely not set.
  ASSERT_TRUE(set_active(dir, "Party"));
  // The aura's file cannot be written; the other stores can.
  std::filesystem::create_directories(dir / "config" / "cosmetics-aura.json");
  Loadout l;
  l.name = "Cosy";
  l.aura = "orbit";
  l.wings = "angel";
  const WearOutcome outcome = wear_into_stores(env, l);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(data::wings::equipped(dir), "angel") << "the steps after the failed one still run";
  // The outfit is now a mix of two looks. If "Party" stayed active, the next sync would capture
  // that mix into it and overwrite the saved look.
  EXPECT_EQ(active_name(dir), "") << "a look worn in part is not the active one";
}

// sync_active captures the current outfit into the look that has the active name. The list holds a
// duplicate and a name in other letter case to show that it takes the first exact match only.
TEST_F(LoadoutStores, TheActiveLookFollowsTheOutfit) {
  backend->set_owner(true);
  ASSERT_TRUE(save(dir, {Loadout{.name = "Cosy"}, Loadout{.name = "Cosy"}, Loadout{.name = "cosy"}}));
  const std::string before = file_text(load(dir));
  sync_active(env);
  EXPECT_EQ(file_text(load(dir)), before) << "no active name, nothing written";

  ASSERT_TRUE(set_active(dir, "COSY"));
  sync_active(env);
  EXPECT_EQ(file_text(load(dir)), before) << "letter case counts";

  ASSERT_TRUE(set_active(dir, "Cosy"));
  ASSERT_TRUE(data::wings::set_equipped(env, "angel"));
  sync_active(env);
  std::vector<Loadout> looks = load(dir);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0].wings, "angel") << "the first Cosy follows";
  EXPECT_TRUE(looks[0].wings_settings);
  EXPECT_TRUE(looks[0].extras) << "the keys a capture always has are written";
  EXPECT_FALSE(looks[1].wings) << "the second stays";

  // Follows removals too: the second sync has to drop the wings and their settings, not just add
  // what is newly worn.
  ASSERT_TRUE(data::wings::set_equipped(env, std::nullopt));
  data::wear::set_try_on("head", "hat");
  sync_active(env);
  looks = load(dir);
  EXPECT_FALSE(looks[0].wings);
  EXPECT_FALSE(looks[0].wings_settings) << "taken-off wings leave the look";
  // The hat is only being tried on, so the captured wear map is present but empty.
  EXPECT_EQ(looks[0].wear, TextMap{}) << "a try-on is not captured";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::loadouts
