/*
 * Checks how shields are read from the catalogue, matched against ownership and equipped. The list
 * tests write a catalogue into test folders and read it back, so defaults and refusals show up in
 * the parsed values. The equip tests compare the exact text of the saved file and count change
 * notifications, because a save must keep unrelated keys and a failed one must stay silent.
 */
#include "dori/core/data/shields.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"

namespace {

namespace shields = dori_core::data::shields;
namespace fs = std::filesystem;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::count_notifications;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;

// Keys in `more` win over the id and type set here, since update overwrites what is already there.
Json shield(const std::string& id, Json more = Json::object()) {
  Json out{{"id", id}, {"type", "shield"}};
  out.update(more);
  return out;
}

const Json kModel = {{"tex", {32, 32}}, {"boxes", {{{"from", {0, 0, 0}}, {"to", {8, 12, 1}}}}}};

TEST(ShieldsList, CatalogueItemsWithThePrefix) {
  Folders folders;
  // Five items go in and three come out: "shieldkite" lacks the underscore of the prefix and
  // "shield_round" has another type. The bare "shield_" stays, with an empty id.
  folders.write_catalog(catalog_of(
      {shield("shieldkite"), shield("shield_kite", {{"model", kModel}, {"status", "new"}}),
       shield("shield_"), shield("shield_tower", {{"name", "Tower"}, {"price", 0}, {"inStore", "TRUE"},
                                                  {"accent", "#000000"}, {"description", "Tall."},
                                                  {"files", {{"preview", "p"}, {"n", 3}, {"list", {1}}}},
                                                  {"model", {{"tex", {0, 1}}}}}),
       Json{{"id", "shield_round"}, {"type", "aura"}}}));
  const auto all = shields::all(folders.env);
  ASSERT_EQ(all.size(), 3u);
  const shields::Shield& kite = all[0];
  EXPECT_EQ(kite.id, "kite");
  EXPECT_EQ(kite.name, "shield_kite") << "without a name, the whole catalogue id";
  EXPECT_EQ(kite.price, 1500u);
  EXPECT_EQ(kite.accent, "#8fb4ff");
  EXPECT_EQ(kite.status, "new");
  ASSERT_TRUE(kite.model);
  EXPECT_EQ(kite.model->boxes.size(), 1u);
  EXPECT_FALSE(kite.in_store);
  EXPECT_EQ(all[1].id, "");
  const shields::Shield& tower = all[2];
  // A price of 0 is kept, unlike a missing one, which reads as 1500. The text "TRUE" counts as
  // true.
  EXPECT_EQ(tower.price, 0u);
  EXPECT_TRUE(tower.in_store);
  // The number 3 turns into text, while the list is dropped.
  EXPECT_EQ(tower.files, (std::vector<std::pair<std::string, std::string>>{{"preview", "p"}, {"n", "3"}}));
  EXPECT_EQ(tower.model, std::nullopt) << "a model the reader refuses is none";
  EXPECT_EQ(shields::file(tower, "preview"), "p");
  EXPECT_EQ(shields::file(tower, "Preview"), std::nullopt);

  EXPECT_EQ(shields::in_store(folders.env).size(), 1u);
  EXPECT_EQ(shields::find(folders.env, "tower"), tower);
  EXPECT_EQ(shields::display_name(folders.env, "tower"), "Tower");
  EXPECT_EQ(shields::display_name(folders.env, "gone"), "gone");
  EXPECT_EQ(shields::display_name(folders.env, std::nullopt), "None");
}

TEST(ShieldsList, OwnershipAsksForTheShieldPrefix) {
  InstalledBackend backend;
  // The backend holds the full catalogue id, while is_owned takes the short one without the
  // prefix.
  backend->own({"shield_kite"});
  EXPECT_TRUE(shields::is_owned("kite"));
  EXPECT_FALSE(shields::is_owned("tower"));
}

class ShieldsFile : public cosmetics_test::KindFile {
 protected:
  ShieldsFile() : KindFile("cosmetics-shield.json", shields::changed()) {}
};

TEST_F(ShieldsFile, EquippingKeepsOtherKeysAndTakingOffRemovesTheId) {
  write_file(file(), R"({"other": {"a": null, "b": "x&y"}, "shieldId": null})");
  ASSERT_TRUE(shields::set_equipped(folders_.env, "kite"));
  // Saving drops the null under "a" and escapes the ampersand, but keeps the rest of "other" and
  // its place before the id.
  EXPECT_EQ(read_file(file()), "{\n  \"other\": {\n    \"b\": \"x\\u0026y\"\n  },\n  \"shieldId\": \"kite\"\n}");
  EXPECT_EQ(shields::equipped(folders_.env.data_dir), "kite");
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("shield"));
  const std::string stamped = read_file(seen());
  ASSERT_TRUE(shields::set_equipped(folders_.env, std::nullopt));
  EXPECT_EQ(read_file(file()), "{\n  \"other\": {\n    \"b\": \"x\\u0026y\"\n  }\n}");
  // Taking off must not touch the seen file that equipping stamped.
  EXPECT_EQ(read_file(seen()), stamped);
  EXPECT_EQ(shields::equipped(folders_.env.data_dir), std::nullopt);
  EXPECT_EQ(*notified_, 2);
}

TEST_F(ShieldsFile, AFailedWriteNotifiesNobody) {
  account_.break_folder(folders_.env.data_dir);
  const auto saved = shields::set_equipped(folders_.env, "kite");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Couldn't save the shield.");
  EXPECT_TRUE(saved.error().cause);
  EXPECT_EQ(*notified_, 0);
}

}  // namespace
