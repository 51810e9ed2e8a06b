/*
 * Checks how a catalogue document becomes cape offers, item lists per kind and card file ids, and
 * how the shipped wing lists are read. Most tests write a document into fresh folders, state what
 * the player owns through an installed backend, and compare the loaded result with short texts or
 * counts. The parsed document is cached between calls: install() replaces it, while rewriting the
 * file on disk does not. A test must therefore write its files before the first call that loads
 * them.
 */
#include "dori/core/data/catalog/catalog.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "data/cosmetics_fixture.hpp"

namespace {

namespace catalog = dori_core::data::catalog;
using catalog::CapeOffer;
using cosmetics_test::catalog_of;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori_core::Json;

// "id:name:price:store:source" with source "res", "gif=<id>" or "-".
std::string brief(const CapeOffer& o) {
  std::string source = o.resource_gif ? "res" : o.catalog_gif ? "gif=" + *o.catalog_gif : "-";
  // No expected text contains "both", so an offer that kept a catalogue gif beside its shipped one
  // would fail its case.
  if (o.resource_gif && o.catalog_gif) source = "both";
  return o.id + ":" + o.name + ":" + std::to_string(o.price) + ":" + (o.in_store ? "store" : "-") + ":" + source;
}

// Keeps the order of the offers, so the cases check position as well as content.
std::vector<std::string> briefs(const std::vector<CapeOffer>& offers) {
  std::vector<std::string> out;
  for (const CapeOffer& o : offers) out.push_back(brief(o));
  return out;
}

// The order matters: cases pick single entries by index, and built-in capes keep these places even
// when the catalogue changes their values.
const std::vector<std::string> kBuiltins = {
    "cape_black_pattern:Digitized:900:-:res", "cape_red_code:Codebreaker:1000:-:res",
    "cape_red_lightning:Storm Strike:1200:-:res", "cape_symbols:Rune Weave:950:-:res"};

// New catalogue capes follow the four built-in ones, in the order of their first appearance.
std::vector<std::string> builtins_with(std::vector<std::string> tail) {
  std::vector<std::string> out = kBuiltins;
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// An empty catalog means no file is written at all, which is a different case from a file with
// unusable content.
struct OfferCase {
  const char* name;
  std::optional<Json> catalog;
  std::vector<std::string> owned;
  std::vector<std::string> expected;
};

TEST(CapeOffers, MergeTheBuiltInCapesWithTheCatalogue) {
  // Prices lose their fraction and keep the low 32 bits: 1.9 gives 1, " 12.5 " gives 12, and
  // 4294967303 is 2^32 + 7, so 7. For a built-in cape a price of 0 or -5 falls back to the shipped
  // one, here 1000 and 900. A missing name becomes the id, even for a built-in cape. A repeated id
  // takes the later item whole: the second cape_a has no price, so the earlier 10 becomes 0.
  const OfferCase cases[] = {
      {"no catalogue", std::nullopt, {}, kBuiltins},
      {"a catalogue that is no object", Json::array({1}), {}, kBuiltins},
      {"items that are no array", Json{{"items", "capes"}}, {}, kBuiltins},
      {"a built-in cape from the catalogue, free and TRUE",
       catalog_of({{{"id", "cape_red_code"}, {"type", "cape"}, {"price", 0}, {"inStore", "TRUE"},
                    {"files", {{"gif", "ignored"}}}}}),
       {},
       {kBuiltins[0], "cape_red_code:cape_red_code:1000:store:res", kBuiltins[2], kBuiltins[3]}},
      {"a new cape with an animation",
       catalog_of({{{"id", "cape_night"}, {"type", "cape"}, {"name", "Night"}, {"price", "250"},
                    {"files", {{"gif", "abc"}, {"card", "def"}}}}}),
       {},
       builtins_with({"cape_night:Night:250:-:gif=abc"})},
      {"a repeated id keeps the first place and the later values",
       catalog_of({{{"id", "cape_a"}, {"type", "cape"}, {"name", "First"}, {"price", 10}},
                   {{"id", "cape_b"}, {"type", "cape"}, {"name", "B"}},
                   {{"id", "cape_a"}, {"type", "cape"}, {"name", "Second"}, {"inStore", true}}}),
       {},
       builtins_with({"cape_a:Second:0:store:-", "cape_b:B:0:-:-"})},
      {"a hidden cape for somebody else",
       catalog_of({{{"id", "cape_staff"}, {"type", "cape"}, {"status", "hidden"}}}),
       {"cape_other"},
       kBuiltins},
      {"a hidden cape for its owner",
       catalog_of({{{"id", "cape_staff"}, {"type", "cape"}, {"status", "hidden"}}}),
       {"cape_staff"},
       builtins_with({"cape_staff:cape_staff:0:-:-"})},
      {"a status Hidden hides nothing",
       catalog_of({{{"id", "cape_staff"}, {"type", "cape"}, {"status", "Hidden"}}}),
       {},
       builtins_with({"cape_staff:cape_staff:0:-:-"})},
      {"prices: fraction, negative, past 32 bits, text",
       catalog_of({{{"id", "cape_symbols"}, {"type", "cape"}, {"price", 1.9}},
                   {{"id", "cape_black_pattern"}, {"type", "cape"}, {"price", -5}},
                   {{"id", "cape_c"}, {"type", "cape"}, {"price", 4294967303LL}},
                   {{"id", "cape_d"}, {"type", "cape"}, {"price", " 12.5 "}}}),
       {},
       {"cape_black_pattern:cape_black_pattern:900:-:res", kBuiltins[1], kBuiltins[2],
        "cape_symbols:cape_symbols:1:-:res", "cape_c:cape_c:7:-:-", "cape_d:cape_d:12:-:-"}},
      {"items of other kinds, without an id, or no objects",
       catalog_of({{{"id", "aura_x"}, {"type", "aura"}}, {{"type", "cape"}, {"name", "No id"}}, "cape", 7,
                   {{"id", true}, {"type", "cape"}}}),
       {},
       builtins_with({"true:true:0:-:-"})},
  };
  for (const OfferCase& c : cases) {
    // Fresh folders for each case also mean a fresh cache, since another data folder makes it load
    // again. With shared folders, the first case's document would answer for the rest.
    Folders folders;
    if (c.catalog) folders.write_catalog(*c.catalog);
    InstalledBackend backend;
    backend->own(c.owned);
    EXPECT_EQ(briefs(catalog::load(folders.env)), c.expected) << c.name;
  }
}

TEST(CapeOffers, FindTakesTheOfferOfThatId) {
  Folders folders;
  const auto symbols = catalog::find(folders.env, "cape_symbols");
  ASSERT_TRUE(symbols);
  // With no catalogue written, the offer equals the fourth built-in cape in every field.
  EXPECT_EQ(*symbols, catalog::builtin_capes()[3]);
  EXPECT_EQ(symbols->resource_gif, "/net/dadodivovu/launcher/store/cape/cape_symbols.gif");
  EXPECT_EQ(symbols->description, "Animated arcane symbols drift and glow.");
  // Ids are matched with their case.
  EXPECT_FALSE(catalog::find(folders.env, "CAPE_SYMBOLS"));
}

TEST(CatalogItems, OfOneKindInCatalogueOrder) {
  Folders folders;
  // The kind is compared exactly, so "Aura" is not "aura". The hidden item without an id can
  // belong to nobody and stays out even after the wallet is filled.
  folders.write_catalog(catalog_of({{{"id", "aura_1"}, {"type", "aura"}},
                                    {{"id", "cape_1"}, {"type", "cape"}},
                                    {{"id", "aura_2"}, {"type", "aura"}, {"status", "hidden"}},
                                    {{"type", "aura"}, {"status", "hidden"}},
                                    {{"id", "aura_3"}, {"type", "Aura"}},
                                    {{"id", "aura_4"}, {"type", "aura"}, {"extra", {{"bones", 3}}}}}));
  InstalledBackend backend;
  const auto ids = [&](std::string_view kind) {
    std::vector<std::string> out;
    // An item without an id would show as "?" here, so it could not slip into a list unnoticed.
    for (const Json& item : catalog::items_of_type(folders.env, kind)) out.push_back(item.value("id", "?"));
    return out;
  };
  EXPECT_EQ(ids("aura"), (std::vector<std::string>{"aura_1", "aura_4"}));
  // The same document now yields aura_2 in its catalogue place: ownership is looked up on each
  // call, not frozen when the document is read.
  backend->own({"aura_2"});
  EXPECT_EQ(ids("aura"), (std::vector<std::string>{"aura_1", "aura_2", "aura_4"}));
  EXPECT_EQ(ids("wings"), std::vector<std::string>{});
  // Keys nobody reads here reach the kinds.
  EXPECT_EQ(catalog::items_of_type(folders.env, "aura").back()["extra"]["bones"], 3);
}

// One walk of a catalogue document sorts its items for every kind; a new
// document is walked anew, and the items read from the old one stay
// readable while their list lives.
TEST(CatalogItems, OneWalkServesEveryKindUntilTheCatalogueIsReplaced) {
  Folders folders;
  folders.write_catalog(catalog_of({{{"id", "aura_1"}, {"type", "aura"}},
                                    {{"id", "cape_1"}, {"type", "cape"}},
                                    {{"id", "aura_2"}, {"type", "aura"}},
                                    {{"id", "untyped"}}}));
  InstalledBackend backend;
  // The counter runs on across tests, so the checks below use the difference from this value.
  const std::uint64_t before = catalog::item_reads();
  // This first call does the walk. The list is kept until the end to show that it outlives the
  // document's replacement.
  const catalog::ItemList auras = catalog::items_of_type(folders.env, "aura");
  // The empty kind must find nothing: an item without a type is in no list, not in one named "".
  const struct {
    const char* kind;
    std::size_t count;
  } kinds[] = {{"aura", 2}, {"cape", 1}, {"wings", 0}, {"", 0}};
  for (const auto& k : kinds) EXPECT_EQ(catalog::items_of_type(folders.env, k.kind).size(), k.count) << k.kind;
  EXPECT_EQ(catalog::item_reads() - before, 1u) << "every kind from one walk";

  catalog::install(folders.env, catalog_of({{{"id", "aura_3"}, {"type", "aura"}}}));
  const catalog::ItemList now = catalog::items_of_type(folders.env, "aura");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now.back()["id"], "aura_3");
  EXPECT_EQ(catalog::item_reads() - before, 2u) << "a new document is walked anew";
  ASSERT_EQ(auras.size(), 2u);
  EXPECT_EQ(auras.back()["id"], "aura_2") << "the old document stays while its list does";
}

TEST(CatalogItems, CardFileOfTheFirstCapeThatHasOne) {
  Folders folders;
  // The search goes past an item of another kind, a cape without a card and a cape whose files
  // entry is plain text. The fourth item wins although it is hidden and nobody owns it, so hiding
  // does not apply here as it does in items_of_type(). "later" is not reached.
  folders.write_catalog(catalog_of({{{"id", "cape_x"}, {"type", "wings"}, {"files", {{"card", "wing-card"}}}},
                                    {{"id", "cape_x"}, {"type", "cape"}, {"files", {{"gif", "g"}}}},
                                    {{"id", "cape_x"}, {"type", "cape"}, {"files", "card"}},
                                    {{"id", "cape_x"}, {"type", "cape"}, {"status", "hidden"},
                                     {"files", {{"card", "hidden-card"}}}},
                                    {{"id", "cape_x"}, {"type", "cape"}, {"files", {{"card", "later"}}}}}));
  EXPECT_EQ(catalog::item_file(folders.env, "cape_x"), "hidden-card");
  EXPECT_EQ(catalog::item_file(folders.env, "cape_y"), std::nullopt);
}

TEST(CatalogCache, ACatalogueChangedOnDiskCountsOnlyOnceInstalled) {
  Folders folders;
  folders.write_catalog(catalog_of({{{"id", "cape_one"}, {"type", "cape"}}}));
  // Four built-in capes and one from the catalogue. The sizes below count the same way, so 4 means
  // an empty catalogue.
  ASSERT_EQ(catalog::load(folders.env).size(), 5u);
  folders.write_catalog(catalog_of({}));
  EXPECT_EQ(catalog::load(folders.env).size(), 5u) << "the cache does not watch the disk";
  // Two new capes give 4 + 2 = 6. The document goes into the cache alone and the file on disk
  // stays empty, which the reload further down depends on.
  catalog::install(folders.env, catalog_of({{{"id", "cape_two"}, {"type", "cape"}}, {{"id", "cape_3"}, {"type", "cape"}}}));
  EXPECT_EQ(catalog::load(folders.env).size(), 6u);

  // Another data folder fills the cache from scratch, and so does coming
  // back; the same folder in another spelling is no other folder.
  Folders other;
  // Loading for a second folder pushes out the cached document of the first, and with it the two
  // installed capes.
  EXPECT_EQ(catalog::load(other.env).size(), 4u);
  dori_core::Env same = folders.env;
  // Names the same folder with a "." step in the middle, so comparing the raw paths would take it
  // for another one.
  same.data_dir = folders.env.data_dir.parent_path() / "." / "data";
  EXPECT_EQ(catalog::load(same).size(), 4u) << "filled again from the disk's empty catalogue";
  catalog::install(same, catalog_of({{{"id", "cape_two"}, {"type", "cape"}}}));
  same.data_dir = folders.env.data_dir.string() + "//";
  // If either spelling counted as a new folder, the cache would be filled from the empty file
  // again and give 4 instead of 5.
  EXPECT_EQ(catalog::load(same).size(), 5u);
  EXPECT_EQ(catalog::load(folders.env).size(), 5u);
}

// An empty expected value means that the input does not count as a number.
struct NumberCase {
  const char* name;
  Json value;
  std::optional<double> expected;
};

TEST(CatalogNumber, ReadsNumbersAndNumberTexts) {
  const NumberCase cases[] = {
      {"integer", 3, 3.0},         {"float", 0.25, 0.25},       {"text between blanks", " 1.5 ", 1.5},
      {"exponent text", "2e2", 200.0}, {"boolean", true, std::nullopt}, {"letters", "x1", std::nullopt},
      {"null", nullptr, std::nullopt}, {"array", Json::array({1}), std::nullopt},
  };
  // Each value is wrapped in an object under "k", since number() looks up a key. Booleans are
  // refused, while text is read with blanks around it or with an exponent, so "2e2" is 200.
  for (const NumberCase& c : cases) EXPECT_EQ(catalog::number(Json{{"k", c.value}}, "k"), c.expected) << c.name;
  EXPECT_EQ(catalog::number(Json{{"k", 1}}, "other"), std::nullopt);
  // A document that is no object has no keys, so it gives no number either, just like a missing
  // key.
  EXPECT_EQ(catalog::number(Json::array({1}), "k"), std::nullopt);
}

TEST(ShippedLists, WingModelsAndCollectionsFromTheResourceFolder) {
  Folders folders;
  // "aurora" has just an id and a name and so shows the defaults of the other fields; "ember" sets
  // most of them, some in unusual types. Both lists must be on disk before the cache is filled.
  folders.write_resource("wings/wings.json",
                         R"([{"id": "aurora", "name": "Aurora"},
                             {"id": "ember", "name": "Ember", "style": "bat", "scale": "1.5", "offsetY": -0.25,
                              "price": 4294967396, "collection": "fire", "accent": "#ffaa00", "description": 7}])");
  folders.write_resource("wings/collections.json",
                         R"([{"id": "fire", "name": "Fire", "description": "Hot"}, {"id": 2, "name": "Two", "tag": "NEW"}])");
  // Held to the end of the test, as aurora and ember below are references into the cached list.
  const auto cache = catalog::lock_cache(folders.env);
  ASSERT_EQ(cache->wing_models.size(), 2u);
  const dori_core::data::wings::Wing& aurora = cache->wing_models[0];
  EXPECT_EQ(aurora.id, "aurora");
  EXPECT_EQ(aurora.style, "feathered");
  EXPECT_FLOAT_EQ(aurora.scale, 0.9f);
  EXPECT_EQ(aurora.price, 2500u);
  EXPECT_EQ(aurora.accent, "#ff4d4d");
  EXPECT_TRUE(aurora.shipped);
  EXPECT_TRUE(aurora.in_store);
  EXPECT_FALSE(aurora.glow);
  EXPECT_TRUE(aurora.files.empty());
  EXPECT_EQ(aurora.available_until, std::nullopt);
  const dori_core::data::wings::Wing& ember = cache->wing_models[1];
  EXPECT_EQ(ember.style, "bat");
  EXPECT_FLOAT_EQ(ember.scale, 1.5f);
  EXPECT_FLOAT_EQ(ember.offset_y, -0.25f);
  // 4294967396 is 2^32 + 100, and the part above 32 bits is cut off.
  EXPECT_EQ(ember.price, 100u) << "the low 32 bits";
  EXPECT_EQ(ember.collection, "fire");
  // The number 7 is taken as text, as is the collection id 2 below.
  EXPECT_EQ(ember.description, "7");
  ASSERT_EQ(cache->collections.size(), 2u);
  // A collection without a tag gets "COLLECTION"; a missing description stays empty instead of
  // becoming an empty text.
  EXPECT_EQ(cache->collections[0], (catalog::Collection{"fire", "Fire", "COLLECTION", "Hot"}));
  EXPECT_EQ(cache->collections[1], (catalog::Collection{"2", "Two", "NEW", std::nullopt}));
}

TEST(ShippedLists, OneInvalidElementEmptiesTheWholeList) {
  Folders folders;
  // The second element lacks a name. The valid "aurora" goes with it, so a list is taken whole or
  // not at all.
  folders.write_resource("wings/wings.json", R"([{"id": "aurora", "name": "Aurora"}, {"id": "nameless"}])");
  folders.write_resource("wings/collections.json", R"({"id": "fire", "name": "Fire"})");
  const auto cache = catalog::lock_cache(folders.env);
  EXPECT_TRUE(cache->wing_models.empty());
  EXPECT_TRUE(cache->collections.empty()) << "not an array";
}

}  // namespace
