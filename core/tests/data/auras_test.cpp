/*
 * Checks the aura list, the reading of colours, ownership, and the settings file that holds the
 * equipped aura and the look of each aura. The list is built in; a catalogue can change the fields
 * of an entry but neither adds nor moves one. The settings tests compare the getters with the raw
 * text of the file, because values are brought into range when read and stored as given. They also
 * count notifications, which follow a successful save and not a failed one.
 */
#include "dori/core/data/auras.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "data/cosmetics_fixture.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace auras = dori_core::data::auras;
namespace fs = std::filesystem;
using auras::AuraLook;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::count_notifications;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::read_file;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;

TEST(AurasList, ThirtySevenBuiltInAurasWithTheirMixedAccents) {
  const std::pair<const char*, const char*> accents[] = {
      {"orbit", "#8db1ff"},
      {"ember", "#ffaa53"},
      {"frost", "#c1e7ff"},
      {"void", "#a23afb"},
      {"storm", "#d4e382"},
      {"matrix", "#a1f3b8"},
      {"inferno", "#f8b97f"},
      {"bloom", "#b9ce89"},
      {"heartbeat", "#ff7caa"},
      {"aurora", "#76d8ba"},
      {"hologram", "#56c4ff"},
      {"festive", "#c4684b"},
      {"seraph", "#ffe5a8"},
      {"sakura", "#ffc0d9"},
      {"galaxy", "#bbb8ff"},
      {"crystal", "#d7b4ff"},
      {"soul", "#9fe8ed"},
      {"butterfly", "#9acdff"},
      {"bass", "#79bbf3"},
      {"firework", "#ffb576"},
      {"dragon", "#d7c8ee"},
      {"ribbon", "#d79eee"},
      {"raincloud", "#a1c4ff"},
      {"koi", "#ff9f66"},
      {"blades", "#bfdfff"},
      {"lantern", "#ffb863"},
      {"chrono", "#cae0bf"},
      {"pyjama", "#d8cdc2"},
      {"lucky", "#efc879"},
      {"payday", "#87e088"},
      {"cosmos", "#ddc8c2"},
      {"runes", "#a9d5ff"},
      {"toxic", "#92ec44"},
      {"stacker", "#6fd4ba"},
      {"satellite", "#67bff4"},
      {"dominoes", "#5ab6f6"},
      {"isles", "#5fb745"},
  };
  Folders folders;
  const auto all = auras::all(folders.env);
  // The sizes must agree before the loop pairs both lists by index, which also pins the order of
  // the auras.
  ASSERT_EQ(all.size(), std::size(accents));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, accents[i].first);
    EXPECT_EQ(all[i].accent, accents[i].second) << all[i].id;
    EXPECT_EQ(all[i].price, 2000u);
    EXPECT_FALSE(all[i].in_store);
  }
  EXPECT_EQ(all[0].name, "Celestial Orbit");
  EXPECT_EQ(all[0].description, "Three tilted rings of stars circle you, each trailing a comet tail.");
  EXPECT_EQ(all[28].name, "Lucky");
  EXPECT_TRUE(auras::in_store(folders.env).empty());
}

TEST(AurasList, TheCatalogueOverridesInPlace) {
  Folders folders;
  // Catalogue ids carry the prefix "aura_", and the first item with the right id and type wins.
  // Fields an item leaves out keep their built-in value. For ember the price 0 is a real price,
  // the text "TRUE" counts as true and the number 5 becomes the text "5".
  folders.write_catalog(catalog_of(
      {Json{{"id", "aura_orbit"}, {"type", "aura"}},
       Json{{"id", "aura_ember"}, {"type", "aura"}, {"price", 0}, {"inStore", "TRUE"}, {"name", "Embers"},
            {"description", 5}, {"accent", "#010203"}},
       Json{{"id", "aura_ember"}, {"type", "aura"}, {"name", "Second"}},
       Json{{"id", "aura_unknown"}, {"type", "aura"}, {"inStore", true}},
       Json{{"id", "aura_frost"}, {"type", "killfx"}, {"price", 5}},
       Json{{"id", "aura_void"}, {"type", "aura"}, {"price", "1e3"}, {"status", "hidden"}}}));
  const auto all = auras::all(folders.env);
  ASSERT_EQ(all.size(), 37u);
  EXPECT_EQ(all[0].price, 2000u) << "no price";
  const auras::Aura& ember = all[1];
  EXPECT_EQ(ember.name, "Embers") << "the first item of the id";
  EXPECT_EQ(ember.description, "5");
  EXPECT_EQ(ember.accent, "#010203");
  EXPECT_EQ(ember.price, 0u);
  EXPECT_TRUE(ember.in_store);
  EXPECT_EQ(all[2].price, 2000u) << "an item of another kind";
  EXPECT_EQ(all[3].price, 2000u) << "hidden and not owned";
  EXPECT_EQ(auras::find(folders.env, "ember"), ember);
  EXPECT_EQ(auras::find(folders.env, "unknown"), std::nullopt);
  // Just ember is left: the unknown id also says inStore, but it names no built-in aura and so
  // never enters the list.
  ASSERT_EQ(auras::in_store(folders.env).size(), 1u);
}

TEST(AurasColor, TheColourChoiceAsRead) {
  // The results match keeping the low 25 bits. With bit 24 set the rest is a free RGB colour and
  // stays: -5 is 0xFFFFFFFB, which gives 0x1FFFFFB. Without that bit just small numbers such as 10
  // survive, while 12 and 16777215 turn into 0. For -0x2000000 the low 25 bits are already 0.
  const struct {
    std::int32_t stored, read;
  } cases[] = {{16777215, 0},
               {16777216 + 0xFF8800, 16777216 + 0xFF8800},
               {12, 0},
               {10, 10},
               {0, 0},
               {-1, 0x1FFFFFF},
               {0x7F000000 | 0x1000000 | 0x123456, 0x1123456},
               {-5, 0x1FFFFFB},
               {-0x2000000, 0}};
  for (const auto& c : cases) EXPECT_EQ(auras::normalized_color(c.stored), c.read) << c.stored;
}

TEST(AurasOwnership, AskedWithTheAuraPrefix) {
  InstalledBackend backend;
  // The backend owns the prefixed id while is_owned gets the bare one, so the prefix has to be
  // added on the way.
  backend->own({"aura_orbit"});
  EXPECT_TRUE(auras::is_owned("orbit"));
  EXPECT_FALSE(auras::is_owned("ember"));
}

class AurasFile : public cosmetics_test::KindFile {
 protected:
  AurasFile() : KindFile("cosmetics-aura.json", auras::changed()) {}

  // Keeps a tour variable set in the surrounding shell from overriding the equipped aura in these
  // tests.
  ScopedEnv no_tour_{"DORI_LAUNCHER_TOUR", std::nullopt};
};

TEST_F(AurasFile, EquippingAndTakingOff) {
  ASSERT_TRUE(auras::set_equipped(folders_.env, "galaxy"));
  EXPECT_EQ(read_file(file()), "{\n  \"auraId\": \"galaxy\"\n}");
  EXPECT_EQ(auras::equipped(data()), "galaxy");
  // Equipping also records the kind "aura" in the seen file; the copy of its text taken next shows
  // that taking off leaves that file alone.
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("aura"));
  const std::string stamped = read_file(seen());
  ASSERT_TRUE(auras::set_equipped(folders_.env, std::nullopt));
  // Taking off removes the key and does not store a null.
  EXPECT_EQ(read_file(file()), "{}");
  EXPECT_EQ(read_file(seen()), stamped) << "taking off records nothing";
  EXPECT_EQ(auras::equipped(data()), std::nullopt);
  EXPECT_EQ(*notified_, 2);
}

TEST_F(AurasFile, TheTourOverridesTheFile) {
  ASSERT_TRUE(auras::set_equipped(folders_.env, "orbit"));
  {
    // The guards are undone in reverse order at the closing brace, so neither variable leaks into
    // the checks after it.
    ScopedEnv tour_aura("DORI_TOUR_AURA", "galaxy");
    EXPECT_EQ(auras::equipped(data()), "orbit") << "no tour";
    ScopedEnv tour("DORI_LAUNCHER_TOUR", "");
    EXPECT_EQ(auras::equipped(data()), "galaxy") << "an empty tour variable counts";
    ScopedEnv empty_aura("DORI_TOUR_AURA", "");
    // An empty aura variable during a tour gives an empty id, not nullopt and not the "orbit" of
    // the file.
    EXPECT_EQ(auras::equipped(data()), "");
  }
  ScopedEnv tour("DORI_LAUNCHER_TOUR", "1");
  ScopedEnv no_aura("DORI_TOUR_AURA", std::nullopt);
  EXPECT_EQ(auras::equipped(data()), "orbit");
}

TEST_F(AurasFile, LooksAreHeldWhenReadAndStoredAsGiven) {
  write_file(file(), R"({"perAura": {
      "big": {"size": 3, "speed": "2", "density": 0.1, "color": 16777215},
      "small": {"size": 0.1, "speed": 99, "density": "x", "color": 16777216.9},
      "huge": {"size": 1e300, "speed": null, "color": 10},
      "bad": 5}})");
  // Size is held to at most 1.6 and density to at least 0.25, numbers in texts are read, and the
  // colour 16777215 becomes 0.
  EXPECT_EQ(auras::look(data(), "big"), (AuraLook{1.6f, 2.0f, 0.25f, 0}));
  // Size rises from 0.1 to 0.5 and speed falls from 99 to 2.5. The unreadable density takes the
  // default 1, and the fraction of the colour is cut off.
  EXPECT_EQ(auras::look(data(), "small"), (AuraLook{0.5f, 2.5f, 1.0f, 16777216}));
  EXPECT_EQ(auras::look(data(), "huge"), (AuraLook{1.0f, 1.0f, 1.0f, 10})) << "infinite after narrowing";
  EXPECT_EQ(auras::look(data(), "bad"), AuraLook{});
  EXPECT_EQ(auras::look(data(), "none"), AuraLook{});

  ASSERT_TRUE(auras::save_look(folders_.env, "big", AuraLook{3.0f, 1.2f, 1.0f, 0x1FF8800}));
  const Json saved = Json::parse(read_file(file()));
  // The size 3.0 is stored although a read would give 1.6. The speed is written as 1.2, without
  // the extra digits a float shows once widened to double.
  EXPECT_EQ(saved["perAura"]["big"].dump(), R"({"size":3.0,"speed":1.2,"density":1.0,"color":33523712})");
  std::vector<std::string> order;
  for (const auto& [key, value] : saved["perAura"].items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"big", "small", "huge", "bad"})) << "replaced in its place";
  EXPECT_NE(read_file(file()).find("\"speed\": 1.2,"), std::string::npos) << read_file(file());

  write_file(file(), R"({"perAura": {"orbit": {"size": 2}}, "auraId": "orbit"})");
  // A default look is not stored: its entry goes, the emptied perAura stays, and auraId keeps its
  // place.
  ASSERT_TRUE(auras::save_look(folders_.env, "orbit", AuraLook{}));
  EXPECT_EQ(read_file(file()), "{\n  \"perAura\": {},\n  \"auraId\": \"orbit\"\n}");
  // Clearing a look that is already gone still succeeds and still notifies, which makes this the
  // third notification.
  ASSERT_TRUE(auras::save_look(folders_.env, "orbit", std::nullopt));
  EXPECT_EQ(*notified_, 3);
}

TEST_F(AurasFile, AFailedWriteReportsAndNotifiesNobody) {
  account_.break_folder(data());
  // The list is built in full before the loop body runs, so the three saves have failed by the
  // first check.
  for (const auto& saved : {auras::set_equipped(folders_.env, "orbit"), auras::save_look(folders_.env, "orbit", AuraLook{2, 1, 1, 0}),
                            auras::save(folders_.env, Json::object())}) {
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Couldn't save the aura settings");
    EXPECT_TRUE(saved.error().cause);
  }
  EXPECT_EQ(*notified_, 0);
}

// Two writers changing the file at once: each change survives.
TEST_F(AurasFile, ConcurrentChangesAreNotLost) {
  constexpr int kRounds = 40;
  // Each thread saves under its own 40 names, so no save replaces another. Had one save read the
  // file before the other wrote it, and written afterwards, a name would be lost and the count
  // would fall below 80.
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(auras::save_look(folders_.env, "left" + std::to_string(i), AuraLook{2, 1, 1, 0}));
  });
  for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(auras::save_look(folders_.env, "right" + std::to_string(i), AuraLook{2, 1, 1, 0}));
  // The file is read after both writers are done; joining earlier than the loop above would leave
  // nothing concurrent to test.
  other.join();
  const Json saved = Json::parse(read_file(file()));
  EXPECT_EQ(saved["perAura"].size(), 2u * kRounds);
}

}  // namespace
