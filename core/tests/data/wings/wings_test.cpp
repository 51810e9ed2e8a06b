#include "dori/core/data/wings/wings.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace wings = dori_core::data::wings;
namespace fs = std::filesystem;
using cosmetics_test::catalog_of;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;
using wings::Wing;
using wings::WingLook;

constexpr const char* kShipped = R"([{"id": "aurora", "name": "Aurora", "collection": "c1"},
                                     {"id": "ember", "name": "Ember", "price": 900, "style": "bat"}])";

std::vector<std::string> ids(const std::vector<Wing>& list) {
  std::vector<std::string> out;
  for (const Wing& w : list) out.push_back(w.id);
  return out;
}

Json wing_item(const std::string& id, Json fields = Json::object()) {
  Json item{{"id", id}, {"type", "wings"}};
  for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = it.value();
  return item;
}

class WingsList : public ::testing::Test {
 protected:
  WingsList() { folders_.write_resource("wings/wings.json", kShipped); }
  Folders folders_;
};

TEST_F(WingsList, ACatalogueItemOverlaysTheShippedModelInItsPlace) {
  folders_.write_catalog(catalog_of({wing_item("wings_aurora", {{"name", "Aurora Prime"}, {"inStore", false}})}));
  const auto aurora = wings::find(folders_.env, "aurora");
  ASSERT_TRUE(aurora);
  EXPECT_EQ(aurora->name, "Aurora Prime");
  EXPECT_EQ(aurora->price, 2500u);
  EXPECT_EQ(aurora->style, "feathered");
  EXPECT_TRUE(aurora->shipped);
  EXPECT_FALSE(aurora->in_store);
  EXPECT_EQ(aurora->collection, "") << "not inherited";
  EXPECT_EQ(ids(*wings::list(folders_.env)), (std::vector<std::string>{"aurora", "ember"}));
}

TEST_F(WingsList, ANewCatalogueWingTakesTheDefaults) {
  folders_.write_catalog(catalog_of({wing_item("wings_storm"), wing_item("wings_", {{"name", "Blank"}})}));
  const auto storm = wings::find(folders_.env, "storm");
  ASSERT_TRUE(storm);
  EXPECT_EQ(storm->name, "storm");
  EXPECT_EQ(storm->price, 0u);
  EXPECT_FLOAT_EQ(storm->scale, 0.9f);
  EXPECT_FLOAT_EQ(storm->offset_y, 0.0f);
  EXPECT_EQ(storm->accent, "#ff4d4d");
  EXPECT_EQ(storm->style, "feathered");
  EXPECT_FALSE(storm->shipped);
  EXPECT_TRUE(wings::find(folders_.env, ""));
}

TEST_F(WingsList, OnlyItemsOfTypeWingsWithTheWingsPrefixAreWings) {
  folders_.write_catalog(catalog_of({{{"id", "wings_fake"}, {"type", "aura"}},
                                     {{"id", "wing_short"}, {"type", "wings"}},
                                     {{"id", "wings_ok"}, {"type", "wings"}, {"status", "hidden"}},
                                     "wings_text"}));
  EXPECT_EQ(ids(*wings::list(folders_.env)), (std::vector<std::string>{"aurora", "ember", "ok"}));
}

TEST_F(WingsList, APriceCountsOnlyWhenItsLow32BitsArePositive) {
  const struct {
    Json price;
    std::uint32_t expected;
  } cases[] = {{0, 900}, {-5, 900}, {4294967296LL, 900}, {"1200", 1200}, {12.9, 12}, {"free", 900}};
  for (const auto& c : cases) {
    Folders folders;
    folders.write_resource("wings/wings.json", kShipped);
    folders.write_catalog(catalog_of({wing_item("wings_ember", {{"price", c.price}})}));
    EXPECT_EQ(wings::find(folders.env, "ember")->price, c.expected) << c.price.dump();
  }
}

TEST_F(WingsList, FieldsOfTheCatalogueItem) {
  folders_.write_catalog(catalog_of({wing_item("wings_ember", {{"scale", "1.5"},
                                                               {"offsetY", -0.5},
                                                               {"glow", "TRUE"},
                                                               {"inStore", "true "},
                                                               {"availableUntil", 1.7e12},
                                                               {"accent", "#123456"},
                                                               {"description", 4},
                                                               {"files", {{"mesh", "m"}, {"skip", {1}}, {"texture", 5}}}})}));
  const auto ember = wings::find(folders_.env, "ember");
  ASSERT_TRUE(ember);
  EXPECT_EQ(ember->style, "bat") << "the base's";
  EXPECT_FLOAT_EQ(ember->scale, 1.5f);
  EXPECT_FLOAT_EQ(ember->offset_y, -0.5f);
  EXPECT_TRUE(ember->glow);
  EXPECT_FALSE(ember->in_store) << "\"true \" is not true";
  EXPECT_EQ(ember->available_until, 1'700'000'000'000);
  EXPECT_EQ(ember->accent, "#123456");
  EXPECT_EQ(ember->description, "4");
  EXPECT_EQ(ember->files, (std::vector<std::pair<std::string, std::string>>{{"mesh", "m"}, {"texture", "5"}}));
}

TEST(WingsSort, ByCollectionThenByUtf16Name) {
  Folders folders;
  folders.write_resource("wings/collections.json", R"([{"id": "c1", "name": "One"}, {"id": "c2", "name": "Two"}])");
  folders.write_resource("wings/wings.json", R"([
      {"id": "free-b", "name": "b"},
      {"id": "c2-a", "name": "alpha", "collection": "c2"},
      {"id": "c1-lower", "name": "apple", "collection": "c1"},
      {"id": "c1-upper", "name": "Zebra", "collection": "c1"},
      {"id": "c1-longer", "name": "applez", "collection": "c1"},
      {"id": "c1-astral", "name": "\ud83d\ude00", "collection": "c1"},
      {"id": "c1-cjk", "name": "\uffee", "collection": "c1"},
      {"id": "free-a", "name": "a", "collection": "gone"}])");
  EXPECT_EQ(ids(*wings::list(folders.env)), (std::vector<std::string>{"c1-upper", "c1-lower", "c1-longer", "c1-astral",
                                                                      "c1-cjk", "c2-a", "free-a", "free-b"}));
}

TEST(WingsCollections, TheCataloguesListReplacesTheShippedOneUnlessEmpty) {
  const struct {
    const char* name;
    Json collections;
    std::vector<std::string> expected;
  } cases[] = {
      {"no key", nullptr, {"shipped"}},
      {"an empty array", Json::array(), {"shipped"}},
      {"not an array", "c", {"shipped"}},
      {"all without names", Json::array({{{"id", "x"}}, {{"id", "y"}}}), {}},
      {"one good", Json::array({{{"id", "x"}}, {{"id", "new"}, {"name", "New"}}}), {"new"}},
  };
  for (const auto& c : cases) {
    Folders folders;
    folders.write_resource("wings/collections.json", R"([{"id": "shipped", "name": "Shipped"}])");
    Json document = catalog_of({});
    if (!c.collections.is_null()) document["collections"] = c.collections;
    folders.write_catalog(document);
    std::vector<std::string> got;
    const wings::Lists lists = wings::all(folders.env);
    for (const auto& col : *lists.collections) got.push_back(col.id);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(WingsStore, OfferedWingsAndTheirCollections) {
  Folders folders;
  folders.write_resource("wings/collections.json",
                         R"([{"id": "c1", "name": "One"}, {"id": "c2", "name": "Two"}, {"id": "c3", "name": "Three"}])");
  folders.write_resource("wings/wings.json", R"([{"id": "a", "name": "A", "collection": "c3"},
                                                  {"id": "b", "name": "B", "collection": "c1"}])");
  folders.write_catalog(catalog_of({wing_item("wings_c", {{"collection", "c2"}, {"inStore", false}})}));
  EXPECT_EQ(ids(wings::in_store(folders.env)), (std::vector<std::string>{"b", "a"}));
  std::vector<std::string> offered;
  for (const auto& c : wings::store_collections(folders.env)) offered.push_back(c.id);
  EXPECT_EQ(offered, (std::vector<std::string>{"c1", "c3"}));
  EXPECT_EQ(wings::collection(folders.env, "c2")->name, "Two");
  EXPECT_FALSE(wings::collection(folders.env, "c9"));
}

TEST(WingsLists, BuiltOncePerCatalogue) {
  Folders folders;
  folders.write_resource("wings/wings.json", kShipped);
  const auto first = wings::list(folders.env);
  EXPECT_EQ(wings::list(folders.env), first) << "the same shared list";
  dori_core::data::catalog::install(folders.env, catalog_of({wing_item("wings_new")}));
  const auto second = wings::list(folders.env);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->size(), 3u);
  EXPECT_EQ(first->size(), 2u) << "a reader keeps the list it took";
}

TEST(WingsLists, WithNothingShippedAndNoCatalogue) {
  Folders folders;
  EXPECT_TRUE(wings::list(folders.env)->empty());
  EXPECT_TRUE(wings::all(folders.env).collections->empty());
  EXPECT_FALSE(wings::find(folders.env, "aurora"));
  EXPECT_FALSE(wings::file(folders.env, "aurora.vmesh"));
  EXPECT_EQ(wings::preview_image(folders.env, "aurora"), dori_core::data::catalog::PLACEHOLDER_PNG);
}

class WingFiles : public ::testing::Test {
 protected:
  WingFiles() {
    folders_.write_catalog(catalog_of({wing_item(
        "wings_storm", {{"files", {{"mesh", id_of(kMesh)}, {"preview", id_of(kPreview)}, {"texture", id_of(kTexture)}}}})}));
  }
  static std::string id_of(const std::string& bytes) { return dori_core::download::sha256_hex(bytes); }
  void serve(const std::string& bytes, bool provisional) {
    Reply r = Reply::text(bytes);
    if (provisional) r.headers.emplace_back("X-Dori-Preview", "yes");
    server_.route("GET", "/v1/assets/file/" + id_of(bytes), r);
  }

  inline static const std::string kMesh = "GIF89a mesh bytes";  // a picture signature, still a mesh
  inline static const std::string kPreview = std::string("\x89PNG\r\n\x1a\n", 8) + "preview";
  inline static const std::string kTexture = std::string("\x89PNG\r\n\x1a\n", 8) + "texture";
  FixtureServer server_;
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
  InstalledBackend backend_;
};

TEST_F(WingFiles, CatalogueFilesByTheNamesEnding) {
  serve(kPreview, true);
  serve(kTexture, false);
  EXPECT_EQ(wings::file(folders_.env, "textures/storm_preview.png"), kPreview) << "a provisional picture will do";
  EXPECT_EQ(wings::preview_image(folders_.env, "storm"), kPreview);
  EXPECT_EQ(wings::file(folders_.env, "textures/storm.png"), kTexture);
  EXPECT_EQ(wings::file(folders_.env, "storm.txt"), std::nullopt);
  EXPECT_EQ(wings::file(folders_.env, "textures/other.png"), std::nullopt);
}

TEST_F(WingFiles, AMeshRefusesAProvisionalFile) {
  serve(kMesh, true);
  EXPECT_EQ(wings::file(folders_.env, "storm.vmesh"), std::nullopt);
  // Once the provisional file is old, the verified one comes.
  const fs::path preview = folders_.env.data_dir / "cache/cosmetics/files" / (id_of(kMesh) + ".preview");
  ASSERT_TRUE(fs::exists(preview));
  fs::last_write_time(preview, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  serve(kMesh, false);
  EXPECT_EQ(wings::file(folders_.env, "storm.vmesh"), kMesh);
}

TEST_F(WingFiles, TheResourceFolderComesFirstAndStaysClosed) {
  folders_.write_resource("wings/storm.vmesh", "shipped mesh");
  folders_.write_resource("wings/notes.txt", "notes");
  write_file(folders_.resources.path() / "secret.png", "outside");
  EXPECT_EQ(wings::file(folders_.env, "storm.vmesh"), "shipped mesh");
  EXPECT_EQ(wings::file(folders_.env, "notes.txt"), "notes");
  EXPECT_EQ(wings::file(folders_.env, "../secret.png"), std::nullopt);
  EXPECT_EQ(wings::file(folders_.env, (folders_.resources.path() / "secret.png").string()), std::nullopt);
  EXPECT_EQ(wings::preview_image(folders_.env, "../../secret"), dori_core::data::catalog::PLACEHOLDER_PNG);
  EXPECT_TRUE(server_.requests().empty());
}

// A file past the largest any wing reader takes is refused by its size,
// not read and then refused.
TEST_F(WingFiles, AFilePastTheLargestWingFileIsRefusedBeforeItIsRead) {
  folders_.write_resource("wings/huge.vmesh", std::string(wings::kLargestFile + 1, '\0'));
  folders_.write_resource("wings/whole.vmesh", std::string(wings::kLargestFile, '\0'));
  EXPECT_EQ(wings::file(folders_.env, "huge.vmesh"), std::nullopt);
  EXPECT_EQ(wings::file(folders_.env, "whole.vmesh").value_or("").size(), wings::kLargestFile);
}

class WingsFile : public ::testing::Test {
 protected:
  WingsFile() {
    dori_core::data::cape_library::set_player(std::nullopt);
    wings::changed().subscribe([count = notified_] { ++*count; });
  }
  fs::path file() const { return folders_.env.data_dir / "config" / "cosmetics-wings.json"; }
  fs::path seen() const { return folders_.env.data_dir / "config" / "locker-show.json"; }

  Folders folders_;
  std::shared_ptr<int> notified_ = std::make_shared<int>(0);
};

TEST_F(WingsFile, WearingAndTakingOffAPair) {
  ASSERT_TRUE(wings::set_equipped(folders_.env, std::nullopt));
  EXPECT_EQ(read_file(file()), "{}");
  EXPECT_FALSE(fs::exists(seen())) << "taking off records nothing";
  EXPECT_EQ(wings::equipped(folders_.env.data_dir), std::nullopt);

  ASSERT_TRUE(wings::set_equipped(folders_.env, "aurora"));
  EXPECT_EQ(read_file(file()), "{\n  \"wingsId\": \"aurora\"\n}");
  EXPECT_EQ(wings::equipped(folders_.env.data_dir), "aurora");
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("wings"));
  EXPECT_EQ(*notified_, 2);

  write_file(file(), R"({"wingsId": 42, "kept": {"x": null, "y": 1}})");
  EXPECT_EQ(wings::equipped(folders_.env.data_dir), "42");
  ASSERT_TRUE(wings::set_equipped(folders_.env, std::nullopt));
  EXPECT_EQ(read_file(file()), "{\n  \"kept\": {\n    \"y\": 1\n  }\n}");
}

TEST_F(WingsFile, LooksAreSavedPerPairAndReadBack) {
  WingLook custom;
  custom.scale = 1.25f;
  custom.color = -1;
  WingLook other;
  other.spread = 0.1f;
  ASSERT_TRUE(wings::set_look(folders_.env, "aurora", custom));
  ASSERT_TRUE(wings::set_look(folders_.env, "ember", other));
  EXPECT_EQ(wings::look(folders_.env.data_dir, "aurora"), custom);
  EXPECT_EQ(wings::look(folders_.env.data_dir, "ember"), other);
  const Json saved = Json::parse(read_file(file()));
  EXPECT_EQ(saved["perWing"]["aurora"].dump(),
            R"({"scale":1.25,"offsetY":0.0,"offsetZ":0.0,"spread":6.0,"flapSpeed":1.0,"flapStrength":1.0,"color":-1})");
  EXPECT_NE(read_file(file()).find("\"spread\": 0.1,"), std::string::npos) << read_file(file());

  // The default look removes the entry; the others keep their order.
  ASSERT_TRUE(wings::set_look(folders_.env, "aurora", WingLook{}));
  ASSERT_TRUE(wings::set_look(folders_.env, "zephyr", custom));
  ASSERT_TRUE(wings::set_look(folders_.env, "missing", std::nullopt));
  EXPECT_EQ(wings::look(folders_.env.data_dir, "aurora"), WingLook{});
  std::vector<std::string> order;
  const Json now = Json::parse(read_file(file()));
  for (const auto& [key, value] : now["perWing"].items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"ember", "zephyr"}));
  EXPECT_EQ(*notified_, 5);
}

TEST_F(WingsFile, LooksReadLooselyTypedValues) {
  write_file(file(), R"({"perWing": {
      "big": {"color": 16777217},
      "text": {"color": " 12 ", "scale": "2"},
      "odd": {"spread": true, "flapSpeed": null, "color": 1e20},
      "negative": {"color": -1e20},
      "notobject": 5}})");
  EXPECT_EQ(wings::look(folders_.env.data_dir, "big").color, 16777216);
  EXPECT_EQ(wings::look(folders_.env.data_dir, "text").color, 12);
  EXPECT_FLOAT_EQ(wings::look(folders_.env.data_dir, "text").scale, 2.0f);
  const WingLook odd = wings::look(folders_.env.data_dir, "odd");
  EXPECT_FLOAT_EQ(odd.spread, 6.0f);
  EXPECT_FLOAT_EQ(odd.flap_speed, 1.0f);
  EXPECT_EQ(odd.color, 2147483647);
  EXPECT_EQ(wings::look(folders_.env.data_dir, "negative").color, -2147483647 - 1);
  EXPECT_EQ(wings::look(folders_.env.data_dir, "notobject"), WingLook{});
  EXPECT_EQ(wings::look(folders_.env.data_dir, "absent"), WingLook{});
}

TEST_F(WingsFile, AFailedWriteReportsAndNotifiesNobody) {
  ASSERT_TRUE(wings::set_equipped(folders_.env, "aurora"));
  const int before = *notified_;
  fs::remove(file());
  fs::create_directories(file() / "in-the-way");
  const auto saved = wings::set_equipped(folders_.env, "ember");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Couldn't save the wings settings");
  EXPECT_TRUE(saved.error().cause);
  EXPECT_EQ(*notified_, before);
}

}  // namespace
