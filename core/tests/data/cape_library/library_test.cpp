/*
 * Runs the cape library against the folders of a fixture and reads the results back from bundles
 * and settings files on disk. Bundles come from the library's own creator, from archives written
 * by hand, or from a sync started through entries(). A local server answers asset requests under
 * the SHA-256 of their bytes, and an installed backend says which ids the wallet owns. The current
 * player and the frames listener outlive a single call, so the fixture sets or clears them around
 * each of its tests.
 */
#include "dori/core/data/cape_library/library.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace {

namespace cape_library = dori_core::data::cape_library;
namespace catalog = dori_core::data::catalog;
namespace fs = std::filesystem;
using cape_library::LibraryCape;
using cosmetics_test::catalog_of;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;

// Catalogue entries and server routes both name a file by the digest of its bytes, so tests derive
// the two from one string and they cannot drift apart.
std::string id_of(const std::string& bytes) { return dori_core::download::sha256_hex(bytes); }

// Keeps the order of the list, so comparing the result also checks order. Tests with several
// bundles sort first or compare against the order list() gave.
std::vector<std::string> names(const std::vector<LibraryCape>& capes) {
  std::vector<std::string> out;
  for (const LibraryCape& c : capes) out.push_back(c.name);
  return out;
}

// The order of the data members matters: url_ asks server_ for its address, so server_ must be
// declared before it. Destruction runs the other way, and the variable is released while the
// server still exists.
class CapeLibrary : public ::testing::Test {
 protected:
  // Without a player the worn cape lives in the shared config file; a player left over from
  // another test would move it into an account folder.
  CapeLibrary() { cape_library::set_player(std::nullopt); }
  // A test's listener may capture its locals by reference. Clearing it here keeps a later sync
  // from calling into a stack frame that is gone.
  ~CapeLibrary() override { cape_library::set_frames_listener(nullptr); }

  fs::path capes() const { return folders_.env.data_dir / "capes"; }
  // The source decides how wearable() treats the cape: none for the player's own, "custom:" plus
  // an id for a community one, otherwise a catalogue id.
  LibraryCape animated(const std::string& name, const std::optional<std::string>& source, const std::string& gif = "GIF89a") {
    auto made = cape_library::create_animated(folders_.env, name, gif, {}, source);
    EXPECT_TRUE(made) << made.error().full();
    return *made;
  }
  // A bundle written by hand: its meta.json only.
  void hand_made(const fs::path& path, const std::string& meta) const {
    // The capes folder need not exist yet, as this may be the first bundle of a test.
    fs::create_directories(path.parent_path());
    write_zip(path, {{"meta.json", meta}});
  }

  FixtureServer server_;
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
  InstalledBackend backend_;
};

// Four near misses stand beside one good bundle: a folder with the right suffix, a suffix in
// capitals, another extension, and a file with the right suffix that is no archive. Each is
// skipped without spoiling the rest of the list.
TEST_F(CapeLibrary, OnlyPlainRozedodiFilesAreReadAsBundles) {
  fs::create_directories(capes() / "c.rozedodi");
  hand_made(capes() / "a.rozedodi", R"({"id": "a", "name": "A"})");
  hand_made(capes() / "b.ROZEDODI", R"({"id": "b", "name": "B"})");
  write_file(capes() / "notes.txt", "notes");
  write_file(capes() / "d.rozedodi", "not an archive");
  EXPECT_EQ(names(cape_library::list(folders_.env)), std::vector<std::string>{"A"});
}

TEST_F(CapeLibrary, AnUnchangedBundleIsNeverOpenedTwice) {
  hand_made(capes() / "a.rozedodi", R"({"id": "a", "name": "First"})");
  ASSERT_EQ(names(cape_library::list(folders_.env)), std::vector<std::string>{"First"});
  // Other bytes of the same length and time: the cached record stands.
  const auto time = fs::last_write_time(capes() / "a.rozedodi");
  // The size is taken from the real archive, so the junk written next differs in content alone.
  // Writing also moves the file time, which is why the old time is put back before listing.
  const std::string bytes = read_file(capes() / "a.rozedodi");
  write_file(capes() / "a.rozedodi", std::string(bytes.size(), 'x'));
  fs::last_write_time(capes() / "a.rozedodi", time);
  EXPECT_EQ(names(cape_library::list(folders_.env)), std::vector<std::string>{"First"});
  // A new time reads it again: a broken file drops out of the list.
  fs::last_write_time(capes() / "a.rozedodi", time + std::chrono::seconds(5));
  EXPECT_TRUE(cape_library::list(folders_.env).empty());
  hand_made(capes() / "a.rozedodi", R"({"id": "a", "name": "Second"})");
  // Nine seconds differs from both stamps used so far, so the new archive cannot pass for the
  // first record or the broken one, however coarse the clock of the file system is.
  fs::last_write_time(capes() / "a.rozedodi", time + std::chrono::seconds(9));
  EXPECT_EQ(names(cape_library::list(folders_.env)), std::vector<std::string>{"Second"});
}

TEST_F(CapeLibrary, OneBundlePerCatalogueCapeTheWornOneWins) {
  const LibraryCape first = animated("First", "cape_x");
  const LibraryCape second = animated("Second", "cape_x");
  // An unworn catalogue cape must be owned to be wearable, so without this line neither bundle
  // would show up before one is equipped.
  backend_->own({"cape_x"});
  // Listed in the folder's order, which the test does not choose.
  const auto listed = cape_library::list(folders_.env);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(names(cape_library::wearable(folders_.env)), std::vector<std::string>{listed[0].name});
  // The second listed bundle is equipped on purpose: the first already wins when nothing is worn,
  // so equipping that one would prove nothing.
  ASSERT_TRUE(cape_library::set_equipped(folders_.env, listed[1].id));
  EXPECT_EQ(names(cape_library::wearable(folders_.env)), std::vector<std::string>{listed[1].name});
  EXPECT_EQ(cape_library::source_item_id(first), "cape_x");
}

TEST_F(CapeLibrary, BeforeTheWalletOnlyTheWornCatalogueCloakIsWearable) {
  const LibraryCape own = animated("Own", std::nullopt);
  const LibraryCape custom = animated("Community", "custom:abc");
  const LibraryCape store = animated("Store", "cape_store");
  const LibraryCape worn = animated("Worn", "cape_worn");
  ASSERT_TRUE(cape_library::set_equipped(folders_.env, worn.id));
  // Bundles come back in folder order, which differs between systems, so names are sorted before
  // they are compared.
  const auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(names(cape_library::wearable(folders_.env))), (std::vector<std::string>{"Community", "Own", "Worn"}));
  // The cloaks without a source come first.
  EXPECT_EQ(cape_library::wearable(folders_.env).front().name, "Own");
  // Once the wallet is known, ownership decides. "Store" comes in, and "Worn" drops out although
  // it is still the equipped cape.
  backend_->own({"cape_store"});
  EXPECT_EQ(sorted(names(cape_library::wearable(folders_.env))), (std::vector<std::string>{"Community", "Own", "Store"}));
  // An owner gets all four bundles, including "Worn", which the wallet does not hold.
  backend_->set_owner(true);
  EXPECT_EQ(cape_library::wearable(folders_.env).size(), 4u);
  EXPECT_EQ(cape_library::source_item_id(own), std::nullopt);
}

TEST_F(CapeLibrary, TheWornCloakFile) {
  int notified = 0;
  cape_library::changed().subscribe([&notified] { ++notified; });
  const fs::path file = folders_.env.data_dir / "config" / "cosmetics-cape.json";
  ASSERT_TRUE(cape_library::set_equipped(folders_.env, "id-1"));
  // The exact text is checked: two-space indent and no newline at the end.
  EXPECT_EQ(read_file(file), "{\n  \"equippedCapeId\": \"id-1\"\n}");
  EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), "id-1");
  ASSERT_TRUE(cape_library::set_equipped(folders_.env, std::nullopt));
  // Taking the cape off removes the key but leaves the file in place with an empty object.
  EXPECT_EQ(read_file(file), "{}");
  EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), std::nullopt);
  EXPECT_EQ(notified, 2);
  // A number, a null and a document that is no object all read as nothing worn, not as an error.
  for (const char* text : {R"({"equippedCapeId": 5})", R"({"equippedCapeId": null})", "[\"id\"]"}) {
    write_file(file, text);
    EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), std::nullopt) << text;
  }
  write_file(file, R"({"other": 1, "equippedCapeId": "a&b"})");
  EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), "a&b");

  // Per account once a player is set.
  cape_library::set_player("ABCD-EF");
  ASSERT_TRUE(cape_library::set_equipped(folders_.env, "mine"));
  EXPECT_TRUE(fs::exists(folders_.env.data_dir / "config/accounts/abcdef/cosmetics-cape.json"));
  EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), "mine");
  cape_library::set_player(std::nullopt);
  // Without a player the shared file counts again, and equipping "mine" for the account has left
  // its "a&b" alone.
  EXPECT_EQ(cape_library::equipped(folders_.env.data_dir), "a&b");

  fs::remove(file);
  // A folder with a child now stands where the file belongs, so saving has to fail.
  fs::create_directories(file / "taken");
  const auto failed = cape_library::set_equipped(folders_.env, "x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to save cloak equip state");
  EXPECT_TRUE(failed.error().cause);
  // Three saves succeeded: "id-1", the clearing and "mine". Files written directly, the player
  // changes and the failed save add nothing.
  EXPECT_EQ(notified, 3);
}

TEST_F(CapeLibrary, SyncingAnOwnedBuiltInCapeMakesItsBundle) {
  const std::string shipped = "GIF89a shipped red code";
  folders_.write_resource("store/cape/cape_red_code.gif", shipped);
  backend_->own({"not_a_cape", "cape_red_code"});
  // The returned entries are not needed; the call is made for its side effect of syncing owned
  // capes into bundles. The id "not_a_cape" has no offer and is passed over.
  cape_library::entries(folders_.env);
  const auto library = cape_library::list(folders_.env);
  ASSERT_EQ(library.size(), 1u);
  EXPECT_EQ(library[0].name, "Codebreaker");
  EXPECT_TRUE(library[0].animated);
  EXPECT_EQ(library[0].physics, cape_library::CapePhysicsPresetData{});
  EXPECT_EQ(cape_library::source_item_id(library[0]), "cape_red_code");
  // The shipped bytes land in the bundle unchanged.
  EXPECT_EQ(*cape_library::validate_bundle(library[0].path, "frames.gif"), shipped);
  cape_library::entries(folders_.env);
  EXPECT_EQ(cape_library::list(folders_.env).size(), 1u) << "found by its source the next time";
}

TEST_F(CapeLibrary, AMissingShippedAnimationMakesNothing) {
  backend_->own({"cape_symbols"});
  const auto offer = catalog::find(folders_.env, "cape_symbols");
  ASSERT_TRUE(offer);
  // Asked directly, the missing file is an error that names the resource path. The sync below
  // meets the same gap, goes on and leaves no bundle behind.
  const auto gif = cape_library::offer_gif(folders_.env, *offer);
  ASSERT_FALSE(gif);
  EXPECT_EQ(gif.error().message, "Missing bundled store resource /net/dadodivovu/launcher/store/cape/cape_symbols.gif");
  cape_library::entries(folders_.env);
  EXPECT_TRUE(cape_library::list(folders_.env).empty());
}

TEST_F(CapeLibrary, AChangedCatalogueAnimationReplacesTheFramesOnce) {
  const std::string fresh = "GIF89a night, new frames";
  folders_.write_catalog(catalog_of({{{"id", "cape_night"}, {"type", "cape"}, {"name", "Night"},
                                      {"files", {{"gif", id_of(fresh)}}}}}));
  server_.route("GET", "/v1/assets/file/" + id_of(fresh), Reply::text(fresh));
  // The bundle's source ties it to the catalogue item, while its frames hash to another id than
  // the item's gif. That difference makes the sync fetch the new frames.
  const LibraryCape bundle = animated("Night", "cape_night", "GIF89a night, old frames");
  const std::string meta = *cape_library::validate_bundle(bundle.path, "meta.json");
  const std::string physics = *cape_library::validate_bundle(bundle.path, "physics.json");
  std::vector<std::string> told;
  cape_library::set_frames_listener([&told](const std::string& id) { told.push_back(id); });
  backend_->own({"cape_night"});

  cape_library::entries(folders_.env);
  EXPECT_EQ(*cape_library::validate_bundle(bundle.path, "frames.gif"), fresh);
  // Just frames.gif is replaced; name, id and physics settings must survive byte for byte.
  EXPECT_EQ(*cape_library::validate_bundle(bundle.path, "meta.json"), meta);
  EXPECT_EQ(*cape_library::validate_bundle(bundle.path, "physics.json"), physics);
  EXPECT_EQ(told, std::vector<std::string>{bundle.id});

  cape_library::entries(folders_.env);
  EXPECT_EQ(told.size(), 1u) << "equal hashes: nothing to do";
  // One request after two syncs: the second compares the stored frames with the catalogue id and
  // has no need to download.
  EXPECT_EQ(server_.count("GET", "/v1/assets/file/" + id_of(fresh)), 1u);
  EXPECT_EQ(cape_library::list(folders_.env).size(), 1u);
}

TEST_F(CapeLibrary, ACatalogueAnimationMustMatchItsId) {
  const std::string claimed = "GIF89a what the catalogue names";
  // Three ways to have no usable animation: an id that the served bytes do not hash to, a card but
  // no gif, and a gif id of blanks.
  folders_.write_catalog(catalog_of({{{"id", "cape_liar"}, {"type", "cape"}, {"files", {{"gif", id_of(claimed)}}}},
                                     {{"id", "cape_plain"}, {"type", "cape"}, {"files", {{"card", id_of("card")}}}},
                                     {{"id", "cape_blank"}, {"type", "cape"}, {"files", {{"gif", "  "}}}}}));
  // A provisional answer is kept, but its bytes are not the animation.
  Reply preview = Reply::text("GIF89a a preview");
  preview.headers.emplace_back("X-Dori-Preview", "1");
  server_.route("GET", "/v1/assets/file/" + id_of(claimed), preview);
  backend_->own({"cape_liar", "cape_plain", "cape_blank"});
  cape_library::entries(folders_.env);
  EXPECT_TRUE(cape_library::list(folders_.env).empty()) << "no bundle of a placeholder or an unchecked file";
}

TEST_F(CapeLibrary, OneWalkOverTheCatalogueForEveryOwnedId) {
  folders_.write_catalog(catalog_of({{{"id", "cape_a"}, {"type", "cape"}, {"files", {{"gif", "  "}}}},
                                     {{"id", "cape_b"}, {"type", "cape"}, {"files", {{"gif", "  "}}}},
                                     {{"id", "cape_c"}, {"type", "cape"}, {"files", {{"gif", "  "}}}}}));
  backend_->own({"cape_a", "cape_b", "cape_c", "aura_x", "cape_gone"});
  // The counter keeps running across tests, so the difference counts, not its value. The blank gif
  // ids keep downloads out of the sync.
  const std::uint64_t before = catalog::item_reads();
  cape_library::entries(folders_.env);
  EXPECT_EQ(catalog::item_reads() - before, 1u) << "a wallet of many ids is no walk an id";
}

TEST_F(CapeLibrary, PicturesOfAnOffer) {
  const std::string card = std::string("\x89PNG\r\n\x1a\n", 8) + "card";
  // Both items carry a card, but cape_red_code also has a shipped animation, which must win over
  // it.
  folders_.write_catalog(catalog_of({{{"id", "cape_card"}, {"type", "cape"}, {"files", {{"card", id_of(card)}}}},
                                     {{"id", "cape_red_code"}, {"type", "cape"}, {"files", {{"card", id_of(card)}}}}}));
  folders_.write_resource("store/cape/cape_red_code.gif", "GIF89a red");
  server_.route("GET", "/v1/assets/file/" + id_of(card), Reply::text(card));
  EXPECT_EQ(*cape_library::texture_for(folders_.env, *catalog::find(folders_.env, "cape_card")), card);
  EXPECT_EQ(*cape_library::texture_for(folders_.env, *catalog::find(folders_.env, "cape_red_code")), "GIF89a red")
      << "a shipped cape shows its own animation";
  // An offer with neither a shipped nor a catalogue animation yields the placeholder picture,
  // unlike a shipped path whose file is missing, which is an error.
  const auto plain = catalog::CapeOffer{"cape_none", "None", "", std::nullopt, std::nullopt, 0, false};
  EXPECT_EQ(*cape_library::offer_gif(folders_.env, plain), catalog::PLACEHOLDER_PNG);
}

TEST(VerifyOfferGif, ComparesTheDigestIgnoringCase) {
  const std::string bytes = "GIF89a";
  std::string upper = id_of(bytes);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto offer = [](std::optional<std::string> resource, std::optional<std::string> gif) {
    return catalog::CapeOffer{"c", "C", "", std::move(resource), std::move(gif), 0, false};
  };
  EXPECT_TRUE(cape_library::verify_offer_gif(offer(std::nullopt, id_of(bytes)), bytes));
  EXPECT_TRUE(cape_library::verify_offer_gif(offer(std::nullopt, upper), bytes));
  // The id is not trimmed before comparing, so one trailing space is a mismatch. An id of blanks
  // alone, as below, counts as no id and passes.
  EXPECT_FALSE(cape_library::verify_offer_gif(offer(std::nullopt, id_of(bytes) + " "), bytes));
  EXPECT_FALSE(cape_library::verify_offer_gif(offer(std::nullopt, id_of("other")), bytes));
  EXPECT_TRUE(cape_library::verify_offer_gif(offer(std::nullopt, std::nullopt), bytes));
  EXPECT_TRUE(cape_library::verify_offer_gif(offer(std::nullopt, " "), bytes));
  // A shipped animation is not measured against the catalogue id, so even a wrong digest passes.
  EXPECT_TRUE(cape_library::verify_offer_gif(offer("/x.gif", id_of("other")), bytes));
}

}  // namespace
