/*
 * Checks how bodywear is read from the catalogue, equipped, stored and previewed. The plain tests
 * call the wear functions on values built in place: an item goes through item_from to get its key,
 * fields and category, and settings go from JSON through settings_from to settings_text. The
 * WearFile tests run the same settings through a real file, where equip loads, changes and saves
 * them, and a notification count shows which calls announce a change. Ids carry the "wear_" prefix
 * in the catalogue and in ownership, while slots, colours and try-on use the key without it.
 */
#include "dori/core/data/wear.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"

namespace {

namespace wear = dori_core::data::wear;
namespace fs = std::filesystem;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::count_notifications;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;
using wear::WearSettings;

// Members in `more` are merged last, so they can replace the three defaults as well as add to
// them.
Json item(const std::string& id, const std::string& slot, Json more = Json::object()) {
  Json out{{"id", id}, {"type", "wear"}, {"slot", slot}};
  out.update(more);
  return out;
}

// Slots match by exact case, and an unknown one falls back to Hats, as "WRIST" and "tail" do. The
// FX categories need "wear_fx_" with its last underscore: "wear_fx" on the wrist is plain Hands.
TEST(WearItems, CategoryOfEachSlot) {
  const struct {
    const char* id;
    const char* slot;
    const char* category;
  } cases[] = {
      {"wear_fx_spark", "wrist", "Hand FX"}, {"wear_fx_spark", "WRIST", "Hats"}, {"wear_band", "wrist", "Hands"},
      {"wear_fx", "wrist", "Hands"},         {"wear_top", "head", "Hats"},       {"wear_elf", "ears", "Ears"},
      {"wear_specs", "face", "Glasses"},     {"wear_oni", "mask", "Masks"},     {"wear_tie", "headband", "Headbands"},
      {"wear_scarf", "neck", "Neck"},        {"wear_boots", "feet", "Shoes"},   {"wear_fx_trail", "ankle", "Foot FX"},
      {"wear_wings", "back", "Back"},        {"wear_tail", "tail", "Hats"},
  };
  for (const auto& c : cases) {
    const auto read = wear::item_from(item(c.id, c.slot));
    ASSERT_TRUE(read) << c.id;
    EXPECT_EQ(wear::slot_category(*read), c.category) << c.id << " in " << c.slot;
  }
  EXPECT_TRUE(wear::is_head_slot("headband"));
  EXPECT_FALSE(wear::is_head_slot("neck"));
  EXPECT_FALSE(wear::is_head_slot("Head"));
}

TEST(WearItems, FieldsOfACatalogueItem) {
  // Refused in turn: an id without the prefix, an item with no slot, and a prefix in the wrong
  // case.
  EXPECT_FALSE(wear::item_from(item("cape_red", "head")));
  EXPECT_FALSE(wear::item_from(Json{{"id", "wear_top"}, {"type", "wear"}}));
  EXPECT_FALSE(wear::item_from(item("Wear_top", "head")));

  const auto plain = wear::item_from(item("wear_top", "head"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->key, "top");
  EXPECT_EQ(plain->name, "top");
  EXPECT_EQ(plain->bone, "head");
  EXPECT_EQ(plain->mirror, std::nullopt);
  EXPECT_EQ(plain->accent, "#ff4d4d");
  EXPECT_EQ(plain->price, 0u);
  EXPECT_FALSE(plain->in_store);

  // An id that is only the prefix is accepted with an empty key. Price and inStore may arrive as
  // strings, and among the files numbers and booleans become text while lists and nulls are
  // dropped.
  const auto full = wear::item_from(item(
      "wear_", "back",
      {{"name", "Cloak"}, {"description", "Long."}, {"model", {{"bone", "body"}, {"mirror", "left"}}},
       {"accent", "#123456"}, {"price", "1500"}, {"inStore", "TRUE"},
       {"files", {{"mesh", "m"}, {"size", 3}, {"big", true}, {"list", {1}}, {"none", nullptr}}}}));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->key, "");
  EXPECT_EQ(full->name, "Cloak");
  EXPECT_EQ(full->bone, "body");
  EXPECT_EQ(full->mirror, "left");
  EXPECT_EQ(full->price, 1500u);
  EXPECT_TRUE(full->in_store);
  EXPECT_EQ(full->files,
            (wear::OrderedMap<std::string>{{"mesh", "m"}, {"size", "3"}, {"big", "true"}}));
  EXPECT_EQ(wear::item_from(item("wear_x", "head", {{"price", -1}}))->price, 4294967295u) << "the low 32 bits";
}

TEST(WearItems, CatalogueItemsInCatalogueOrder) {
  Folders folders;
  // The second entry fails on its id and the last on its type, so "b" and "a" remain, unsorted.
  folders.write_catalog(catalog_of({item("wear_b", "head"), item("cape_red", "head"), item("wear_a", "neck"),
                                    Json{{"id", "wear_c"}, {"type", "hat"}, {"slot", "head"}}}));
  std::vector<std::string> keys;
  for (const auto& w : wear::catalog_items(folders.env)) keys.push_back(w.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

TEST(WearSettingsSet, ZeroRemovesAndAReplacedEntryKeepsItsPlace) {
  using Map = wear::OrderedMap<std::int32_t>;
  const struct {
    const char* key;
    std::int32_t value;
    Map want;
  } cases[] = {
      {"zz", 0, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"b", 0, {{"a", 1}, {"c", 3}}},
      {"b", 9, {{"a", 1}, {"b", 9}, {"c", 3}}},
      {"d", -4, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", -4}}},
  };
  for (const auto& c : cases) {
    Map map = {{"a", 1}, {"b", 2}, {"c", 3}};
    WearSettings::set(map, c.key, c.value);
    EXPECT_EQ(map, c.want) << c.key << " = " << c.value;
    // Zero is never stored, so it reads back as no colour whether the key was removed ("b") or
    // never there ("zz").
    EXPECT_EQ(WearSettings::color_of(map, c.key), c.value == 0 ? std::nullopt : std::optional(c.value));
  }
}

TEST(WearSettingsRead, OneValueOfTheWrongFormEmptiesEverything) {
  // A null slot and an unknown member are skipped without spoiling the rest. 2147483647 is the
  // largest 32-bit value and still fits.
  const WearSettings good = wear::settings_from(Json::parse(
      R"({"slots": {"head": "top", "neck": null}, "colors": {"top": 5}, "offsets": {"top": -8, "x": 2147483647},
          "depths": {}, "other": 1})"));
  EXPECT_EQ(good.slots, (wear::OrderedMap<std::string>{{"head", "top"}}));
  EXPECT_EQ(good.offsets, (wear::OrderedMap<std::int32_t>{{"top", -8}, {"x", 2147483647}}));
  EXPECT_EQ(good.loaded_colors, 1u);
  EXPECT_EQ(good.loaded_offsets, 2u);

  // The array form gives the members by position: slots, colors, offsets, depths. Those past its
  // end stay empty.
  const WearSettings array = wear::settings_from(Json::parse(R"([{"face": "specs"}, {"specs": 3}])"));
  EXPECT_EQ(array.slots, (wear::OrderedMap<std::string>{{"face", "specs"}}));
  EXPECT_EQ(array.colors, (wear::OrderedMap<std::int32_t>{{"specs", 3}}));
  EXPECT_TRUE(array.depths.empty());

  // The first three keep a valid head slot beside one bad number (a fraction, one past the 32-bit
  // maximum, a string), to show that good members are lost too. The array of five has one element
  // too many.
  for (const char* bad : {R"({"slots": {"head": "top"}, "colors": {"hat": 1.5}})",
                          R"({"slots": {"head": "top"}, "colors": {"hat": 2147483648}})",
                          R"({"slots": {"head": "top"}, "depths": {"hat": "3"}})", R"({"slots": {"head": 3}})",
                          R"({"slots": ["top"]})", R"([{}, {}, {}, {}, {}])", R"("text")"}) {
    EXPECT_EQ(wear::settings_from(Json::parse(bad)), WearSettings{}) << bad;
  }
}

// Keys whose Java HashMap buckets differ at capacities 4, 8 and 16:
// "x" 0/0/8, "e" 1/5/5, "b" 2/2/2, "c" 3/3/3.
TEST(WearSettingsOrder, TheNumberMapsFollowAJavaHashMapSizedFromTheLoadedCounts) {
  // A table grows once it is more than three quarters full. With nothing loaded it starts at 16,
  // so 12 entries fit and the 13th doubles it to 32; with 3 loaded it starts at 4, and a fourth
  // entry makes it 8.
  const struct {
    std::size_t loaded, count, capacity;
  } capacities[] = {{0, 0, 16}, {0, 12, 16}, {0, 13, 32}, {1, 1, 2}, {3, 3, 4}, {3, 4, 8},
                    {12, 12, 16}, {13, 13, 32}, {2, 7, 16}};
  for (const auto& c : capacities) {
    EXPECT_EQ(wear::table_capacity(c.loaded, c.count), c.capacity) << c.loaded << " loaded, " << c.count << " now";
  }

  WearSettings loaded = wear::settings_from(Json::parse(R"({"colors": {"b": 1, "e": 2, "x": 3}})"));
  // Relies on Json keeping members in text order; a parser that sorted keys would hide the order
  // being tested.
  const auto colors_of = [](const WearSettings& s) {
    const Json saved = Json::parse(wear::settings_text(s));
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved["colors"].items()) keys.push_back(key);
    return keys;
  };
  EXPECT_EQ(colors_of(loaded), (std::vector<std::string>{"x", "e", "b"})) << "capacity 4";
  // The loaded count stays 3 while the map now holds 4, so the capacity becomes 8 and "e" moves
  // from bucket 1 to 5, behind "b" and "c".
  WearSettings::set(loaded.colors, "c", 4);
  EXPECT_EQ(colors_of(loaded), (std::vector<std::string>{"x", "b", "c", "e"})) << "capacity 8";

  WearSettings fresh;
  // The same keys with a loaded count of 0 use 16 buckets, where "x" falls in 8 and comes last.
  for (const char* key : {"b", "e", "x"}) WearSettings::set(fresh.colors, key, 1);
  EXPECT_EQ(colors_of(fresh), (std::vector<std::string>{"b", "e", "x"})) << "capacity 16";
}

TEST(WearSettingsText, IndentedFourMembersEscaped) {
  WearSettings s;
  // Slots are written in insertion order, unlike the number maps, and empty maps still appear as
  // {}.
  s.slots = {{"head", "top<hat>"}, {"back", "cloak"}};
  WearSettings::set(s.offsets, "top<hat>", -2);
  EXPECT_EQ(wear::settings_text(s),
            "{\n  \"slots\": {\n    \"head\": \"top\\u003chat\\u003e\",\n    \"back\": \"cloak\"\n  },\n"
            "  \"colors\": {},\n  \"offsets\": {\n    \"top\\u003chat\\u003e\": -2\n  },\n  \"depths\": {}\n}");
}

class WearFile : public cosmetics_test::KindFile {
 protected:
  WearFile() : KindFile("cosmetics-wear.json", wear::changed()) {}

  // Decides what the account owns. Nothing is owned until a test calls own().
  InstalledBackend backend_;
};

TEST_F(WearFile, EquipOnlyOwnedItemsAndSaveEveryTime) {
  EXPECT_EQ(wear::load_settings(data()), WearSettings{});
  // Equipping an unowned item succeeds but changes nothing.
  ASSERT_TRUE(wear::equip(data(), "head", "top"));
  EXPECT_EQ(*notified_, 1) << "the unchanged settings are saved and announced";
  EXPECT_EQ(read_file(file()), "{\n  \"slots\": {},\n  \"colors\": {},\n  \"offsets\": {},\n  \"depths\": {}\n}");
  EXPECT_EQ(wear::slot_value(data(), "head"), std::nullopt);

  backend_->own({"wear_top", "wear_scarf"});
  ASSERT_TRUE(wear::equip(data(), "head", "top"));
  ASSERT_TRUE(wear::equip(data(), "neck", "scarf"));
  // Only ownership is checked, not the item's slot, so one scarf can sit on head and neck at once.
  ASSERT_TRUE(wear::equip(data(), "head", "scarf"));
  EXPECT_EQ(wear::load_settings(data()).slots, (wear::OrderedMap<std::string>{{"head", "scarf"}, {"neck", "scarf"}}));
  ASSERT_TRUE(wear::equip(data(), "head", std::nullopt));
  EXPECT_EQ(wear::slot_value(data(), "head"), std::nullopt);
  EXPECT_EQ(wear::slot_value(data(), "neck"), "scarf");
  // One for the unowned attempt, three for the equips and one for emptying the head slot; loading
  // announces nothing.
  EXPECT_EQ(*notified_, 5);
  EXPECT_FALSE(fs::exists(folders_.env.data_dir / "config" / "locker-show.json")) << "wear records no equip time";

  write_file(file(), R"({"slots": {"neck": "scarf"}, "colors": {"scarf": 7, "hat": 1.5}})");
  EXPECT_EQ(wear::slot_value(data(), "neck"), std::nullopt) << "the broken colour loses the slots too";
  write_file(file(), R"({"colors": {"scarf": 7}})");
  EXPECT_EQ(wear::color(data(), "scarf"), 7);
  // An unset colour reads as 0 here, where color_of gives no value.
  EXPECT_EQ(wear::color(data(), "top"), 0);
}

TEST_F(WearFile, AFailedSaveReportsAndAnnouncesNothing) {
  account_.break_folder(data());
  const auto saved = wear::save_settings(data(), WearSettings{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Couldn't save your bodywear");
  EXPECT_TRUE(saved.error().cause);
  // Even emptying a slot has to save, so equip passes the failure on.
  EXPECT_FALSE(wear::equip(data(), "head", std::nullopt));
  EXPECT_EQ(*notified_, 0);
}

TEST_F(WearFile, TryOnAnnouncesEachSetAndAClearThatRemovedEntries) {
  // Try-on state is not tied to a data folder and may be left over from an earlier test. This
  // clear may therefore announce or not, so the count is taken after it.
  wear::clear_try_on();
  const int before = *notified_;
  wear::clear_try_on();
  EXPECT_EQ(*notified_, before) << "nothing to clear";
  EXPECT_EQ(wear::try_on(), std::nullopt);

  wear::set_try_on("head", "crown");
  wear::set_try_on("head", "crown");
  // An entry with no value is kept and differs from no entry: it tries the neck as bare. Repeating
  // "crown" above still announces, which makes three.
  wear::set_try_on("neck", std::nullopt);
  EXPECT_EQ(*notified_, before + 3);
  EXPECT_EQ(wear::try_on(), (wear::TryOn{{"head", "crown"}, {"neck", std::nullopt}}));
  EXPECT_FALSE(fs::exists(file())) << "trying on saves nothing";

  wear::clear_try_on();
  // Two entries removed by one clear give a single announcement.
  EXPECT_EQ(*notified_, before + 4);
  EXPECT_EQ(wear::try_on(), std::nullopt);
}

}  // namespace
