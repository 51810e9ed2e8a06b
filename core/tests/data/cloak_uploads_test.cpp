/*
 * Checks the client for a cloak service: how records are read from JSON, how replies become
 * results or sentences for the user, what requests are sent, and what is cached on disk. A local
 * fixture server stands in for the service, with its address passed through DORI_SERVER_URL. Tests
 * set a route, call a function with the data folder, then compare the result and the recorded
 * requests. An empty request log shows that a call was refused before anything was sent.
 */
#include "dori/core/data/cloak_uploads.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/download/download.hpp"
#include "dori/net/http.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace cloak_uploads = dori_core::data::cloak_uploads;
namespace cape_library = dori_core::data::cape_library;
namespace fs = std::filesystem;
using cloak_uploads::Community;
using cloak_uploads::Upload;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;

// Cloaks are named by the SHA-256 of their picture bytes, written as 64 hex digits.
std::string hash_of(const std::string& bytes) { return dori_core::download::sha256_hex(bytes); }

// A record needs its hash, and a gallery entry needs its capeId too; other fields fall back to
// defaults when they are missing or of the wrong type.
TEST(CloakRecords, UploadsAndGalleryEntriesFromJson) {
  EXPECT_EQ(cloak_uploads::upload_from_json(Json::parse(R"({"name": "x"})")), std::nullopt);
  EXPECT_EQ(cloak_uploads::upload_from_json(Json::parse("[1]")), std::nullopt);
  Upload plain;
  plain.hash = "h";
  EXPECT_EQ(cloak_uploads::upload_from_json(Json::parse(R"({"hash": "h"})")), plain);
  // Mixed types on purpose: the number 12 becomes the text "12", a null reason becomes no reason,
  // -3 is kept, and the string "true" is not taken for a boolean, so animated stays false.
  EXPECT_EQ(cloak_uploads::upload_from_json(Json::parse(
                R"({"hash": 12, "name": "Red", "status": "approved", "source": "s", "reason": null, "worn": -3,
                    "animated": "true", "shared": true})")),
            (Upload{"12", "Red", "approved", "s", std::nullopt, -3, false, true}));
  // Just whole numbers that fit 64 signed bits are kept. 9223372036854775807 is the largest; one
  // more gives 0 instead of wrapping, as do the fraction 2.5 and the quoted "4".
  const struct {
    const char* worn;
    std::int64_t want;
  } worn[] = {{"2.5", 0}, {"9223372036854775807", INT64_MAX}, {"9223372036854775808", 0}, {"\"4\"", 0}, {"7", 7}};
  for (const auto& w : worn) {
    EXPECT_EQ(cloak_uploads::upload_from_json(Json::parse(std::string(R"({"hash": "h", "worn": )") + w.worn + "}"))->worn,
              w.want)
        << w.worn;
  }
  EXPECT_EQ(cloak_uploads::community_from_json(Json::parse(R"({"hash": "h"})")), std::nullopt) << "no capeId";
  EXPECT_EQ(cloak_uploads::community_from_json(Json::parse(R"({"capeId": "c"})")), std::nullopt);
  EXPECT_EQ(cloak_uploads::community_from_json(
                Json::parse(R"({"hash": "h", "capeId": 3, "uploader": "Ann", "worn": 5, "animated": true})")),
            (Community{"h", "3", "", "Ann", 5, true}));
}

TEST(CloakReplies, StatusAndErrorText) {
  const auto reply = [](int status, std::string body) {
    dori_net::http::Response r;
    r.status = static_cast<std::uint16_t>(status);
    r.body = std::move(body);
    return cloak_uploads::read_reply(r);
  };
  EXPECT_EQ(reply(500, R"({"error": "Cloak storage is full"})").error().message, "Cloak storage is full");
  // A status without a sentence, or with a code word, reads as what it means.
  EXPECT_EQ(reply(500, "").error().message, "The Dori server is unavailable right now");
  EXPECT_EQ(reply(403, R"({"error": null})").error().message, "The Dori server turned that down");
  EXPECT_EQ(reply(404, "<html>").error().message, "The Dori server turned that down");
  EXPECT_EQ(reply(404, R"({"error": "not_found"})").error().message, "The Dori server turned that down");
  // A blank body in a successful reply reads as an empty object, and a 204 does so whatever its
  // body, so callers need no special case for answers without content.
  EXPECT_EQ(*reply(200, " \n"), Json::object());
  EXPECT_EQ(*reply(204, "not json"), Json::object());
  EXPECT_EQ(*reply(200, "[1]"), Json::parse("[1]"));
  // The byte 0xFF is not valid UTF-8, so this JSON string is an error despite the status 200.
  EXPECT_FALSE(reply(200, "\"\xff\""));
}

// Each test starts signed in, with its own server, folders and backend.
class CloakService : public ::testing::Test {
 protected:
  CloakService() { backend_->set_token("session-1"); }

  const fs::path& data() const { return folders_.env.data_dir; }
  std::vector<RecordedRequest> log() const { return server_.requests(); }
  // The bytes need not be a real GIF: they are stored and uploaded as they are, and the cloak's
  // hash is taken over them.
  cape_library::LibraryCape cape(const std::string& name, const std::string& gif) {
    auto made = cape_library::create_animated(folders_.env, name, gif, {}, std::nullopt);
    EXPECT_TRUE(made);
    return *made;
  }

  // Members are built in the order they are declared, so the server must come before url_, which
  // needs its address, and the address is set before the folders and the backend exist.
  FixtureServer server_;
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
  InstalledBackend backend_;
};

TEST_F(CloakService, TheOwnUploadsWithTheSessionToken) {
  // Four entries, two of them unusable: one has no hash and one is a plain number. They are
  // skipped without failing the whole list.
  server_.route("GET", "/v1/cloaks/mine",
                Reply::json(R"({"uploads": [{"hash": "a", "name": "A"}, {"name": "no hash"}, 5, {"hash": "b"}]})"));
  const auto mine = cloak_uploads::list_mine(data());
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->size(), 2u);
  EXPECT_EQ((*mine)[1].hash, "b");
  EXPECT_EQ(log().at(0).header("Authorization"), "Bearer session-1");

  server_.route("GET", "/v1/cloaks/mine", Reply::text(""));
  EXPECT_TRUE(cloak_uploads::list_mine(data())->empty()) << "an empty 200 answer";
  server_.route("GET", "/v1/cloaks/mine", Reply::json(R"({"error": "Banned"})", 403));
  EXPECT_EQ(cloak_uploads::list_mine(data()).error().message, "Banned");

  // Emptied here so that the last check covers just the two calls made without a token.
  server_.clear_log();
  backend_->set_token(std::nullopt);
  EXPECT_EQ(cloak_uploads::list_mine(data()).error().message, "Sign in to Dori Network first");
  EXPECT_EQ(cloak_uploads::rename(data(), "a", "b").error().message, "Sign in to Dori Network first");
  EXPECT_TRUE(log().empty());
}

// The bodies are compared as exact text, so the order of the keys counts as well. report() takes a
// hash alone and adds its fixed reason itself.
TEST_F(CloakService, ChangesPostTheirObjectsInOrder) {
  for (const char* path : {"/v1/cloaks/rename", "/v1/cloaks/delete", "/v1/cloaks/share", "/v1/cloaks/report"}) {
    server_.route("POST", path, Reply::json(R"({"ok": true})"));
  }
  ASSERT_TRUE(cloak_uploads::rename(data(), "h1", "Red & Gold"));
  ASSERT_TRUE(cloak_uploads::remove(data(), "h2"));
  ASSERT_TRUE(cloak_uploads::set_shared(data(), "h3", false));
  ASSERT_TRUE(cloak_uploads::report(data(), "h4"));
  const auto sent = log();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].body, R"({"hash":"h1","name":"Red & Gold"})");
  EXPECT_EQ(sent[1].body, R"({"hash":"h2"})");
  EXPECT_EQ(sent[2].body, R"({"hash":"h3","shared":false})");
  EXPECT_EQ(sent[3].body, R"({"hash":"h4","reason":"Reported from the launcher Locker"})");
  for (const auto& r : sent) {
    EXPECT_EQ(r.header("Authorization"), "Bearer session-1") << r.path;
    EXPECT_EQ(r.header("Content-Type"), "application/json") << r.path;
  }
  server_.route("POST", "/v1/cloaks/share", Reply::text("", 500));
  EXPECT_EQ(cloak_uploads::set_shared(data(), "h3", true).error().message, "The Dori server is unavailable right now");
}

TEST_F(CloakService, TheGalleryWithoutTheToken) {
  // The second cloak lacks its capeId and is dropped, which leaves one.
  server_.route("GET", "/v1/cloaks/community",
                Reply::json(R"({"cloaks": [{"hash": "a", "capeId": "c1", "name": "One"}, {"hash": "b"}]})"));
  const auto newest = cloak_uploads::community(data(), "newest", " \t ");
  ASSERT_TRUE(newest);
  ASSERT_EQ(newest->size(), 1u);
  EXPECT_EQ((*newest)[0].cape_id, "c1");
  ASSERT_TRUE(cloak_uploads::community(data(), "popular", "  red cape&co "));
  const auto sent = log();
  // A search text of nothing but spaces and tabs is left out of the query. Otherwise it is trimmed
  // and form-encoded: "  red cape&co " becomes "red+cape%26co", so its & cannot start a new
  // parameter.
  EXPECT_EQ(sent[0].query, "limit=96&sort=newest");
  EXPECT_EQ(sent[1].query, "limit=96&sort=popular&q=red+cape%26co");
  // The fixture is signed in, so an empty header means that the gallery call leaves the token out,
  // not that there was none.
  for (const auto& r : sent) EXPECT_EQ(r.header("Authorization"), "");
}

TEST_F(CloakService, StillPicturesAreFetchedOnceAndCachedByLowerCaseHash) {
  // A real PNG is needed here, because a reply that is no picture would not be cached.
  const auto encoded = dori_canvas::codec::encode_png(2, 1, std::vector<std::uint32_t>{0xFF112233u, 0xFF445566u});
  ASSERT_TRUE(encoded);
  const std::string png(encoded->begin(), encoded->end());
  const std::string hash(64, 'A');
  server_.route("GET", "/v1/cape/thumb/" + hash, Reply::text(png));
  EXPECT_EQ(cloak_uploads::thumbnail(data(), hash.substr(1)).error().message, "bad hash");
  // Again 64 characters long, so the length alone does not rule it out: the characters have to be
  // checked, as the hash becomes part of a file path.
  EXPECT_EQ(cloak_uploads::thumbnail(data(), "../" + hash.substr(3)).error().message, "bad hash");
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(*cloak_uploads::thumbnail(data(), hash), png);
  EXPECT_EQ(*cloak_uploads::thumbnail(data(), hash), png);
  EXPECT_EQ(server_.count("GET", "/v1/cape/thumb/" + hash), 1u);
  // The request used the hash as given, in upper case, while the cache file is named in lower
  // case, so both spellings share one file.
  EXPECT_EQ(read_file(data() / "cache" / "cloak-thumbs" / (std::string(64, 'a') + ".png")), png);

  const std::string other(64, 'b');
  EXPECT_EQ(cloak_uploads::thumbnail(data(), other).error().message, "No still for that cloak");
  // One byte over 2 MiB. The size is what gets it refused: the short reply further down is no
  // picture either, yet is handed on.
  server_.route("GET", "/v1/cape/thumb/" + other, Reply::text(std::string((2u << 20) + 1, 'x')));
  EXPECT_FALSE(cloak_uploads::thumbnail(data(), other));
  EXPECT_FALSE(fs::exists(data() / "cache" / "cloak-thumbs" / (other + ".png")));

  // A reply that is no picture is handed on but never kept: it is asked for again.
  const std::string broken(64, 'c');
  server_.route("GET", "/v1/cape/thumb/" + broken, Reply::text("<html>busy</html>"));
  EXPECT_EQ(*cloak_uploads::thumbnail(data(), broken), "<html>busy</html>");
  EXPECT_EQ(*cloak_uploads::thumbnail(data(), broken), "<html>busy</html>");
  EXPECT_EQ(server_.count("GET", "/v1/cape/thumb/" + broken), 2u);
  EXPECT_FALSE(fs::exists(data() / "cache" / "cloak-thumbs" / (broken + ".png")));
}

// The downloaded bytes are hashed and compared with the name they were asked for by, so a wrong
// picture is turned down even with status 200.
TEST_F(CloakService, ADownloadMustBeTheCloakItsHashNames) {
  const std::string picture = "GIF89a the cloak";
  const std::string hash = hash_of(picture);
  std::string upper = hash;
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The route exists in upper case only, so the request must keep the spelling, while the
  // comparison with the computed hash must ignore case.
  server_.route("GET", "/v1/cape/" + upper, Reply::text(picture));
  EXPECT_EQ(*cloak_uploads::download(data(), upper), picture);
  server_.route("GET", "/v1/cape/" + hash, Reply::text("GIF89a another cloak"));
  EXPECT_EQ(cloak_uploads::download(data(), hash).error().message, "That cloak isn't available any more");
  const std::string gone(64, '0');
  server_.route("GET", "/v1/cape/" + gone, Reply::text("", 404));
  EXPECT_EQ(cloak_uploads::download(data(), gone).error().message, "That cloak isn't available any more");
  // A server fault reads differently from a missing cloak: the 404 above says the cloak is gone,
  // this says the server is.
  server_.route("GET", "/v1/cape/" + gone, Reply::text("", 503));
  EXPECT_EQ(cloak_uploads::download(data(), gone).error().message, "The Dori server is unavailable right now");
  server_.clear_log();
  // "thumb/" and 58 digits make 64 characters again. Without a check of the characters this would
  // reach the thumbnail route instead.
  EXPECT_EQ(cloak_uploads::download(data(), "thumb/" + gone.substr(6)).error().message, "bad hash");
  EXPECT_TRUE(log().empty());
}

TEST_F(CloakService, TheServiceSwitchedOff) {
  // Drops the address set by the fixture, so that the setting in network.json takes effect.
  ScopedEnv no_url("DORI_SERVER_URL", std::nullopt);
  write_file(data() / "config" / "network.json", R"({"serverUrl": ""})");
  for (const dori::Error& e : {cloak_uploads::list_mine(data()).error(), cloak_uploads::community(data(), "newest", "").error(),
                               cloak_uploads::download(data(), std::string(64, 'a')).error(),
                               cloak_uploads::thumbnail(data(), std::string(64, 'a')).error(),
                               cloak_uploads::report(data(), "h").error()}) {
    EXPECT_EQ(e.message, "Dori Network is turned off in the launcher settings");
  }
  // The fixture server is still running, so an empty log shows that the five calls stopped before
  // sending anything.
  EXPECT_TRUE(log().empty());
}

TEST_F(CloakService, ALibraryCloakIsKnownByItsPictureHash) {
  const auto red = cape("Red Cloak", "GIF89a red");
  const std::string hash = hash_of("GIF89a red");
  EXPECT_EQ(cloak_uploads::library_hash(red), hash);
  std::vector<Upload> uploads(2);
  uploads[0].hash = "other";
  // The upload's own hash differs from the library picture's; just its source field links the two.
  uploads[1].hash = "kept";
  uploads[1].source = hash;
  EXPECT_EQ(cloak_uploads::find_upload(red, uploads)->hash, "kept") << "found through its source";
  EXPECT_EQ(cloak_uploads::find_upload(cape("Blue", "GIF89a blue"), uploads), std::nullopt);
  ASSERT_TRUE(cape_library::replace_frames(red.path, "GIF89a changed"));
  EXPECT_EQ(cloak_uploads::library_hash(red), hash) << "the first hash of the path stays";
  // Needs a path not used before: the hash is remembered per path, so deleting the old file would
  // not show what happens when one is missing.
  cape_library::LibraryCape missing = red;
  missing.path = data() / "capes" / "gone.rozedodi";
  EXPECT_EQ(cloak_uploads::library_hash(missing), std::nullopt);

  // note_once remembers keys between calls: the first call for a key gives true, later ones false.
  // Building the key from the hash keeps it apart from other keys.
  const std::string key = "note-" + hash;
  EXPECT_TRUE(cloak_uploads::note_once(key));
  EXPECT_FALSE(cloak_uploads::note_once(key));
}

TEST_F(CloakService, UploadingALibraryCloak) {
  const auto red = cape("Red & Gold", "GIF89a red and gold");
  server_.route("POST", "/v1/cape/upload", Reply::json(R"({"hash": "new", "status": "pending", "animated": true})"));
  const auto uploaded = cloak_uploads::upload_library_cape(data(), red);
  ASSERT_TRUE(uploaded) << uploaded.error().message;
  EXPECT_EQ(uploaded->hash, "new");
  EXPECT_TRUE(uploaded->animated);
  const RecordedRequest sent = log().at(0);
  // The name travels in the query, since the body is the bare GIF. "Red & Gold" becomes
  // "Red+%26+Gold", which keeps its & from ending the value.
  EXPECT_EQ(sent.query, "library=1&shared=1&name=Red+%26+Gold");
  EXPECT_EQ(sent.header("Content-Type"), "image/gif");
  EXPECT_EQ(sent.header("Authorization"), "Bearer session-1");
  EXPECT_EQ(sent.body, "GIF89a red and gold");

  // A successful status is not enough: without an upload record in the answer the call fails.
  server_.route("POST", "/v1/cape/upload", Reply::text("accepted"));
  EXPECT_EQ(cloak_uploads::upload_library_cape(data(), red).error().message, "The server sent no upload back");
  cape_library::LibraryCape flat = red;
  // A cloak not marked as animated is uploaded from texture.png, which this one, made from a GIF,
  // does not have.
  flat.animated = false;
  EXPECT_NE(cloak_uploads::upload_library_cape(data(), flat).error().message.find("missing its texture.png"),
            std::string::npos);
}

}  // namespace
