/*
 * Checks a refresh of the cosmetics catalogue: the document is requested, compared with the stored
 * copy, written if it differs, and the files it names are fetched ahead of use. The result says
 * whether the catalogue changed, so false covers an unchanged document as well as a refused or
 * missing answer. The tests tell these cases apart by the stored file, the number of loaded capes
 * and the server's request log. Every test runs against a local server whose address is passed
 * through the environment.
 */
#include "dori/core/data/catalog/refresh.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/download/download.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace catalog = dori_core::data::catalog;
namespace fs = std::filesystem;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;

constexpr const char* kPath = "/v1/cosmetics/catalog";

std::string catalog_id_of(const std::string& bytes) { return dori_core::download::sha256_hex(bytes); }

class CatalogRefresh : public ::testing::Test {
 protected:
  CatalogRefresh() {
    folders_.write_resource("wings/wings.json", R"([{"id": "aurora", "name": "Aurora"}])");
    // The file behind "unused" gets no route here; the tests look for requests to it in the log
    // instead.
    for (const char* bytes : {"card", "gif-only", "storm-mesh", "aurora-mesh"}) {
      server_.route("GET", "/v1/assets/file/" + catalog_id_of(bytes), Reply::text(bytes));
    }
  }

  // Cape "one" has a card and an animation, "two" only an animation; the
  // catalogue wing "storm" has a mesh; "aurora" replaces a shipped model.
  std::string document() const {
    // Three of the five files named here are to be fetched: the card of the first cape, the
    // animation of the second and the mesh of "storm". Tests compare the stored catalogue with
    // this text byte for byte, spaces included.
    return R"({"items": [
        {"id": "cape_one", "type": "cape", "files": {"card": ")" + catalog_id_of("card") + R"(", "gif": ")" + catalog_id_of("unused") + R"("}},
        {"id": "cape_two", "type": "cape", "files": {"gif": ")" + catalog_id_of("gif-only") + R"("}},
        {"id": "wings_storm", "type": "wings", "files": {"mesh": ")" + catalog_id_of("storm-mesh") + R"("}},
        {"id": "wings_aurora", "type": "wings", "files": {"mesh": ")" + catalog_id_of("aurora-mesh") + R"("}}],
      "featured": "cape_one"})";
  }
  fs::path stored(const std::string& bytes) const { return folders_.env.data_dir / "cache/cosmetics/files" / catalog_id_of(bytes); }
  // Everything the server was asked for apart from the catalogue itself.
  std::size_t file_requests() const { return server_.requests().size() - server_.count("GET", kPath); }

  FixtureServer server_;
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
  InstalledBackend backend_;
};

TEST_F(CatalogRefresh, NoServiceAddressAnswersFalseAtOnce) {
  ScopedEnv off("DORI_SERVER_URL", std::nullopt);
  // An address made of spaces counts as no address, just like an empty one.
  write_file(folders_.env.data_dir / "config/network.json", R"({"serverUrl": "  "})");
  EXPECT_FALSE(catalog::refresh(folders_.env));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CatalogRefresh, ANewCatalogueIsStoredInstalledAndItsCardsFetched) {
  server_.route("GET", kPath, Reply::json(document()));
  backend_->set_token("tok");
  EXPECT_TRUE(catalog::refresh(folders_.env));
  EXPECT_EQ(read_file(folders_.catalog_file()), document()) << "the answer byte for byte";
  // Four built-in capes and the two of the document; its two wings are not part of this count.
  EXPECT_EQ(catalog::load(folders_.env).size(), 6u);
  EXPECT_EQ(server_.requests()[0].header("Authorization"), "Bearer tok");
  EXPECT_TRUE(fs::exists(stored("card")));
  EXPECT_TRUE(fs::exists(stored("gif-only")));
  EXPECT_TRUE(fs::exists(stored("storm-mesh")));
  EXPECT_FALSE(fs::exists(stored("aurora-mesh"))) << "a wing that replaces a shipped model";
  EXPECT_EQ(server_.count("GET", "/v1/assets/file/" + catalog_id_of("unused")), 0u) << "the card comes before the animation";
}

TEST_F(CatalogRefresh, TheSameDocumentAnswersFalseButStillPrefetches) {
  folders_.write_catalog(dori_core::Json::parse(document()));
  // The same values in another order and spacing.
  const dori_core::Json same = dori_core::Json::parse(document());
  const dori_core::Json reordered{{"featured", same["featured"]}, {"items", same["items"]}};
  server_.route("GET", kPath, Reply::json(reordered.dump(2)));
  // False means that nothing changed, not that the refresh failed: the missing files are fetched
  // all the same.
  EXPECT_FALSE(catalog::refresh(folders_.env));
  EXPECT_TRUE(fs::exists(stored("card")));
  EXPECT_TRUE(fs::exists(stored("storm-mesh")));
  // The card, the lone animation and the storm mesh.
  EXPECT_EQ(file_requests(), 3u);

  // Files on disk are not asked for again.
  server_.clear_log();
  EXPECT_FALSE(catalog::refresh(folders_.env));
  EXPECT_EQ(file_requests(), 0u);
}

TEST_F(CatalogRefresh, NumbersOfAnotherKindAreAChange) {
  folders_.write_catalog(dori_core::Json::parse(R"({"items": [], "version": 1})"));
  // 1 and 1.0 are equal as numbers, yet the comparison also looks at the kind, so the document
  // counts as new.
  server_.route("GET", kPath, Reply::json(R"({"items": [], "version": 1.0})"));
  EXPECT_TRUE(catalog::refresh(folders_.env));
}

TEST_F(CatalogRefresh, AnAnswerThatIsNoObjectOrNo200IsRefused) {
  const std::string old = R"({"items": [{"id": "cape_old", "type": "cape"}]})";
  write_file(folders_.catalog_file(), old);
  // An array around a valid object, JSON that breaks off, and two sound objects whose status is
  // not 200. The last two show that the status decides even when the body could be read.
  const Reply replies[] = {Reply::json(R"([{"items": []}])"), Reply::json("{", 200), Reply::json("{}", 500),
                           Reply::json("{}", 304)};
  for (const Reply& reply : replies) {
    server_.route("GET", kPath, reply);
    EXPECT_FALSE(catalog::refresh(folders_.env)) << reply.body;
    EXPECT_EQ(read_file(folders_.catalog_file()), old);
    // The four built-in capes and cape_old, so the earlier catalogue is still in use after each
    // refusal.
    EXPECT_EQ(catalog::load(folders_.env).size(), 5u);
  }
  server_.stop();
  EXPECT_FALSE(catalog::refresh(folders_.env));
}

// A catalogue past the limit is refused before it is parsed, as an answer
// and as the copy kept from an earlier run.
TEST_F(CatalogRefresh, AnAnswerOrAKeptCopyPastTheLimitIsRefused) {
  const std::string one = R"({"items": [{"id": "cape_old", "type": "cape"}]})";
  // The document padded with spaces to a length.
  const auto padded = [&](std::size_t size) {
    // Takes off the closing brace, adds the spaces and puts the brace back: (n - 1) + (size - n) +
    // 1 = size. Spaces there are valid JSON, so length is the only thing that can get the document
    // refused. The size must not be below the length of the document, as the subtraction is
    // unsigned.
    return one.substr(0, one.size() - 1) + std::string(size - one.size(), ' ') + "}";
  };
  const std::string kept = padded(catalog::kCatalogLimit + 1);
  write_file(folders_.catalog_file(), kept);
  EXPECT_EQ(catalog::load(folders_.env).size(), 4u) << "the built-in capes only";
  server_.route("GET", kPath, Reply::json(padded(catalog::kCatalogLimit + 1)));
  EXPECT_FALSE(catalog::refresh(folders_.env));
  EXPECT_EQ(read_file(folders_.catalog_file()), kept) << "the answer is not stored";

  // A second set of folders, since the first still holds the copy that is too long.
  Folders at_limit;
  write_file(at_limit.catalog_file(), padded(catalog::kCatalogLimit));
  // The fifth cape is cape_old, which shows that the padded document was parsed; the limit itself
  // is still allowed.
  EXPECT_EQ(catalog::load(at_limit.env).size(), 5u) << "a copy at the limit is read";
}

}  // namespace
