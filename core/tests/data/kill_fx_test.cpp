/*
 * Covers the kill effects: the built-in list merged with the catalog, names and ownership, and the
 * settings file that holds the equipped effect, volume and colours. The list tests write a catalog
 * or install a backend and then query by id. The file tests go through the setters, compare the
 * stored text or the values read back, and count change notifications. Setters clamp or remove
 * values, and the readers also repair what they find, because a file may hold content the setters
 * would not write.
 */
#include "dori/core/data/kill_fx.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/cosmetics_fixture.hpp"

namespace {

namespace kill_fx = dori_core::data::kill_fx;
namespace fs = std::filesystem;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::count_notifications;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;

TEST(KillFxList, TwentyBuiltInEffectsWithTheirMixedAccents) {
  // The order is part of the check, as the loop below compares the list with this table index by
  // index.
  const std::pair<const char*, const char*> accents[] = {
      {"shatter", "#85d6ff"},
      {"orbital", "#fb8177"},
      {"blackhole", "#9955ff"},
      {"phoenix", "#ff7738"},
      {"reaper", "#52dda7"},
      {"glitch", "#c574e4"},
      {"supernova", "#ff9f6b"},
      {"frostbite", "#88ccff"},
      {"meteor", "#ff7338"},
      {"tornado", "#a9bed9"},
      {"grave", "#a399f8"},
      {"thunder", "#97acff"},
      {"shadow", "#bf2445"},
      {"katana", "#ffa5ca"},
      {"jackpot", "#ffc753"},
      {"voxelbreak", "#5dd8b9"},
      {"lineclear", "#8681f1"},
      {"cuberocket", "#ff7d90"},
      {"gg", "#ffba3a"},
      {"vortex", "#8b5cef"},
  };
  Folders folders;
  // The price is a text on purpose and must still be read as 600. Catalog ids carry the prefix
  // "killfx_", which the lookups below leave out.
  folders.write_catalog(catalog_of({Json{{"id", "killfx_katana"}, {"type", "killfx"}, {"price", "600"}, {"inStore", true}},
                                    Json{{"id", "killfx_free_void"}, {"type", "killfx"}, {"price", 1}}}));
  const auto all = kill_fx::all(folders.env);
  ASSERT_EQ(all.size(), std::size(accents));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, accents[i].first);
    EXPECT_EQ(all[i].accent, accents[i].second) << all[i].id;
  }
  // This effect has no entry in the catalog written above, so 1800 is the price used without one.
  EXPECT_EQ(all[0].price, 1800u);
  EXPECT_EQ(kill_fx::find(folders.env, "katana")->price, 600u);
  ASSERT_EQ(kill_fx::in_store(folders.env).size(), 1u);
  EXPECT_EQ(kill_fx::find(folders.env, "free_void"), std::nullopt) << "free effects are not listed";
}

TEST(KillFxList, NamesColoursAndOwnership) {
  InstalledBackend backend;
  backend->own({"killfx_meteor"});
  Folders folders;
  // Free effects count as owned without the backend listing them. An unknown id is shown as it
  // stands, and a prefixed id is unknown here: "killfx_meteor" is not owned although "meteor" is.
  const struct {
    std::optional<std::string> id;
    const char* name;
    bool owned;
  } cases[] = {
      {std::nullopt, "None", false},   {"free_burst", "Color Burst", true}, {"free_void", "Void Pull", true},
      {"meteor", "Meteor", true},      {"grave", "R.I.P.", false},          {"nowhere", "nowhere", false},
      {"killfx_meteor", "killfx_meteor", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kill_fx::display_name(folders.env, c.id), c.name);
    // An absent id stands for no effect; it has a name but no ownership to ask for, and
    // dereferencing it would be undefined.
    if (c.id) {
      EXPECT_EQ(kill_fx::is_owned(*c.id), c.owned) << *c.id;
    }
  }
  EXPECT_EQ(kill_fx::builtin_colors("grave"), std::pair(0xd8dce6u, 0x8c7cffu));
  EXPECT_EQ(kill_fx::builtin_colors("free_soul"), std::nullopt);
  EXPECT_EQ(kill_fx::free_effect_name("free_confetti"), "Confetti Rain");
  EXPECT_EQ(kill_fx::free_effect_name("meteor"), std::nullopt);
}

class KillFxFile : public cosmetics_test::KindFile {
 protected:
  KillFxFile() : KindFile("cosmetics-killfx.json", kill_fx::changed()) {}
};

TEST_F(KillFxFile, EquippedEffectAndItsKeys) {
  EXPECT_EQ(kill_fx::equipped(data()), std::nullopt);
  EXPECT_EQ(kill_fx::free_color(data()), -53200);
  // The colour is a signed 32-bit number with alpha in the top byte: -53200 has the same bits as
  // 0xFFFF3030, an opaque red.
  EXPECT_EQ(static_cast<std::uint32_t>(kill_fx::free_color(data())), 0xFFFF3030u);
  EXPECT_FLOAT_EQ(kill_fx::volume(data()), 1.0f);
  EXPECT_EQ(kill_fx::colors(data(), "meteor"), 0u);

  ASSERT_TRUE(kill_fx::set_equipped(folders_.env, "free_void"));
  EXPECT_EQ(kill_fx::equipped(data()), "free_void");
  // Equipping also leaves a "killfx" entry in a second file, apart from the settings file.
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("killfx"));
  ASSERT_TRUE(kill_fx::set_volume(folders_.env, 2.0f));
  // 2.0 is clamped to 1.5 before it is written, so the file itself holds the limit.
  EXPECT_EQ(read_file(file()), "{\n  \"effectId\": \"free_void\",\n  \"volume\": 1.5\n}");
  ASSERT_TRUE(kill_fx::set_volume(folders_.env, -1.0f));
  EXPECT_FLOAT_EQ(kill_fx::volume(data()), 0.0f);
  // Equipping nothing removes the member and leaves the volume in place.
  ASSERT_TRUE(kill_fx::set_equipped(folders_.env, std::nullopt));
  EXPECT_EQ(read_file(file()), "{\n  \"volume\": 0.0\n}");
  // Two equips and two volume changes, one notification for each.
  EXPECT_EQ(*notified_, 4);
}

TEST_F(KillFxFile, StoredValuesAsRead) {
  // Numbers may be texts, and wrong types fall back to the defaults. Integers keep their low 32
  // bits: 4294901760 is 0xFFFF0000 and reads as -65536, and 4294967297 is 2^32 + 1 and reads as 1.
  // The value 16777216 needs 25 bits and comes back whole, so colours are not masked to 24.
  const struct {
    const char* content;
    float volume;
    std::int32_t free_color;
    std::uint32_t meteor;
  } cases[] = {
      {R"({"volume": 3, "freeColor": 4294901760, "colors": {"meteor": 16777216}})", 1.5f, -65536, 16777216},
      {R"({"volume": "0.5", "freeColor": "12", "colors": {"meteor": "7"}})", 0.5f, 12, 7},
      {R"({"volume": "NaN", "freeColor": null, "colors": {"meteor": 4294967297}})", 1.0f, -53200, 1},
      {R"({"volume": true, "freeColor": 1.9, "colors": []})", 1.0f, 1, 0},
  };
  for (const auto& c : cases) {
    write_file(file(), c.content);
    EXPECT_FLOAT_EQ(kill_fx::volume(data()), c.volume) << c.content;
    EXPECT_EQ(kill_fx::free_color(data()), c.free_color) << c.content;
    EXPECT_EQ(kill_fx::colors(data(), "meteor"), c.meteor) << c.content;
  }
}

// A colour is stored into the file as it is then (read and written under
// the file's lock, as an equip is): every other member stays.
TEST_F(KillFxFile, AColourChangesOnlyItsOwnMember) {
  write_file(file(), R"({"colors": {"meteor": 3}, "volume": 0.5, "effectId": "phoenix"})");
  ASSERT_TRUE(kill_fx::set_color(folders_.env, "shatter", 7));
  ASSERT_TRUE(kill_fx::set_free_color(folders_.env, -16711936));
  EXPECT_EQ(kill_fx::equipped(data()), std::optional<std::string>("phoenix"));
  EXPECT_EQ(kill_fx::colors(data(), "shatter"), 7u);
  EXPECT_EQ(kill_fx::colors(data(), "meteor"), 3u);
  EXPECT_EQ(kill_fx::free_color(data()), -16711936);
  EXPECT_FLOAT_EQ(kill_fx::volume(data()), 0.5f);
  ASSERT_TRUE(kill_fx::set_color(folders_.env, "meteor", 0));
  // A missing colour also reads as 0, so 0 cannot be stored as a choice of its own.
  EXPECT_EQ(kill_fx::colors(data(), "meteor"), 0u) << "0 removes the choice";
  EXPECT_EQ(kill_fx::colors(data(), "shatter"), 7u);
  EXPECT_EQ(*notified_, 3);
}

TEST_F(KillFxFile, SavingTheWholeFileNotifiesOnlyWhenItWorked) {
  ASSERT_TRUE(kill_fx::save(folders_.env, Json{{"colors", {{"meteor", 3}, {"gone", nullptr}}}, {"freeColor", -1}}));
  // The null member is dropped on writing, here inside the nested object.
  EXPECT_EQ(read_file(file()), "{\n  \"colors\": {\n    \"meteor\": 3\n  },\n  \"freeColor\": -1\n}");
  EXPECT_EQ(*notified_, 1);
  // From here on saves are expected to fail, so the successful save has to come first.
  account_.break_folder(data());
  const auto saved = kill_fx::save(folders_.env, Json::object());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Couldn't save the kill effect settings");
  EXPECT_FALSE(kill_fx::set_volume(folders_.env, 1.0f));
  // Still the one from the first save: neither failed call may announce a change that is not on
  // disk.
  EXPECT_EQ(*notified_, 1);
}

}  // namespace
