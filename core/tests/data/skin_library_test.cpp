/*
 * Exercises the skin library from its index file on disk to the upload of a skin. Tests on the
 * folder plant index files and pictures, then check what loads, what is written back and when
 * listeners are notified. Tests on the network point the shared endpoints at loopback servers, so
 * a player name or id can be followed through lookup, profile and texture download, and an upload
 * can be compared byte for byte. Those endpoints outlive a single test, so whoever installs others
 * must put the earlier ones back. The last tests cover the helpers that rewrite texture addresses
 * and decode profiles.
 */
#include "dori/core/data/skin_library.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <regex>

#include "data/cosmetics_fixture.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/unique_fd.hpp"

namespace {

namespace skin_library = dori_core::data::skin_library;
namespace fs = std::filesystem;
using cosmetics_test::count_notifications;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FixtureServer;
using dori::testsupport::RawServer;
using dori::testsupport::read_file;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using skin_library::Library;
using skin_library::Skin;

// What `read` gives, run on a thread of its own: a read that waits on the
// file planted at `planted` (a FIFO) fails the test and is let go by a
// writer, instead of holding the test for ever.
template <class Read>
auto without_waiting_on(const fs::path& planted, Read read) {
  // The async policy forces a real thread; a deferred call would run inside get() and block the
  // test itself.
  auto reading = std::async(std::launch::async, read);
  if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
    ADD_FAILURE() << "the read waits on the planted file";
    // A writer lets a reader blocked in open go on.
    const dori::UniqueFd writer(::open(planted.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  }
  return reading.get();
}

// A picture of one flat colour, as the tests care about its size and bytes and not its content.
// The width is widened before the multiplication so the product is computed as size_t.
std::string png(std::uint32_t width, std::uint32_t height) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF336699u);
  const auto bytes = dori_canvas::codec::encode_png(width, height, pixels);
  return std::string(bytes->begin(), bytes->end());
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits, then pads a
// remainder of one or two bytes. For example "M" is 77, shifted to 77 << 16: the top six bits give
// 19 (T), the next six 16 (Q), so the result is "TQ==".
std::string base64(const std::string& text) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size, because size - 2 would wrap around for texts shorter than two bytes.
  for (; i + 2 < text.size(); i += 3) {
    // The casts keep bytes of 0x80 and above from being sign-extended where char is signed, which
    // would spoil the higher bits.
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kDigits[(n >> s) & 63];
  }
  if (i + 1 == text.size()) {
    const unsigned n = static_cast<unsigned char>(text[i]) << 16;
    out += std::string{kDigits[(n >> 18) & 63], kDigits[(n >> 12) & 63]} + "==";
  } else if (i + 2 == text.size()) {
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8);
    out += std::string{kDigits[(n >> 18) & 63], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63]} + "=";
  }
  return out;
}

class SkinFolder : public ::testing::Test {
 protected:
  fs::path index() const { return data_ / "skins" / "library.json"; }
  // Puts a picture on disk and returns a matching skin without listing it in the index. Tests that
  // write their own index need the picture first, because an entry without one is left out on
  // load.
  Skin saved(const std::string& id, const std::string& name) const {
    write_file(data_ / "skins" / (id + ".png"), png(64, 64));
    Skin s;
    s.id = id;
    s.name = name;
    return s;
  }

  TempDir folder_;
  // Must stay below folder_, since members are initialised in order and this path is built from
  // it.
  fs::path data_ = folder_.path() / "data";
  std::shared_ptr<int> notified_ = count_notifications(skin_library::changed());
};

TEST_F(SkinFolder, TheIndexKeepsUnknownKeysAndDropsNulls) {
  saved("a1", "A");
  // Mixes known keys, unknown keys and nulls at several depths, plus a second skin that has no
  // picture on disk.
  write_file(index(), R"({"version": 2, "skins": [{"id": "a1", "name": "A", "slim": true, "added": 5,
      "tags": ["x", null], "note": null, "meta": {"k": null, "j": "<ok>"}},
      {"id": "gone", "slim": false, "added": 1}], "equippedId": "gone", "x": null})");
  const Library library = skin_library::load(data_);
  ASSERT_EQ(library.skins.size(), 1u) << "a skin without its picture is left out";
  EXPECT_TRUE(library.skins[0].slim);
  EXPECT_EQ(library.equipped_id, "gone");
  EXPECT_EQ(skin_library::equipped_id(data_), "gone") << "even when no longer listed";
  ASSERT_TRUE(skin_library::save(data_, library));
  // Nulls that are values of a key vanish, but the null inside the "tags" array stays, so the
  // array keeps its length. Unknown keys come after the known ones, which is why "version" moves
  // to the end. The skin "gone" was dropped on load and so is not written back, while its equipped
  // id is.
  EXPECT_EQ(read_file(index()),
            "{\n  \"skins\": [\n    {\n      \"id\": \"a1\",\n      \"name\": \"A\",\n      \"slim\": true,\n"
            "      \"added\": 5,\n      \"tags\": [\n        \"x\",\n        null\n      ],\n      \"meta\": {\n"
            "        \"j\": \"\\u003cok\\u003e\"\n      }\n    }\n  ],\n  \"equippedId\": \"gone\",\n  \"version\": 2\n}");
}

TEST_F(SkinFolder, AnIndexOfTheWrongFormIsEmpty) {
  // The picture exists, so an empty result can come from the form of the index alone and not from
  // a missing file.
  saved("a1", "A");
  // One wrong value is enough to empty the whole library: a text for a bool, a fraction for
  // "added", a number for an id, or an object where the list belongs.
  for (const char* bad : {R"({"skins": [{"id": "a1", "slim": "yes"}]})", R"({"skins": [{"id": "a1", "added": 1.5}]})",
                          R"({"skins": [{"id": 7}]})", R"({"skins": {"id": "a1"}})", R"({"skins": ["a1"]})",
                          R"({"equippedId": 3})", R"([])", "not json"}) {
    write_file(index(), bad);
    EXPECT_EQ(skin_library::load(data_), Library{}) << bad;
  }
  write_file(index(), R"({"skins": [{"id": "a1", "added": 1}, {"id": "a1", "added": 2}], "skins": []})");
  EXPECT_TRUE(skin_library::load(data_).skins.empty()) << "the last of a repeated key counts";
}

// The index reads only as a regular file of at most 1 MiB: a FIFO in its
// place is never waited on, a link never followed.
TEST_F(SkinFolder, OnlyARegularIndexWithinItsLimitReads) {
  saved("a1", "A");
  const std::string one = R"({"skins": [{"id": "a1", "added": 1}]})";
  const fs::path elsewhere = folder_.path() / "elsewhere.json";
  write_file(elsewhere, one);
  // The last two cases pad the same valid JSON with trailing spaces, which the format allows, so
  // size is their one difference. Padding to exactly 1,048,576 bytes still loads one skin, and a
  // single byte more loads none.
  const struct {
    const char* what;
    std::function<void()> plant;
    std::size_t skins;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(index().c_str(), 0600), 0); }, 0},
      {"a link", [&] { fs::create_symlink(elsewhere, index()); }, 0},
      {"over 1 MiB", [&] { write_file(index(), one + std::string((1u << 20) + 1 - one.size(), ' ')); }, 0},
      {"at 1 MiB", [&] { write_file(index(), one + std::string((1u << 20) - one.size(), ' ')); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous round's plant, since mkfifo and create_symlink fail on an existing path.
    // For the link this removes the link itself and not elsewhere.json.
    fs::remove(index());
    c.plant();
    EXPECT_EQ(without_waiting_on(index(), [&] { return skin_library::load(data_); }).skins.size(), c.skins);
  }
}

// An index no load could read is kept aside before a change writes a new one.
TEST_F(SkinFolder, AnUnreadableIndexIsKeptAsideBeforeASave) {
  saved("a1", "A");
  const std::string one = R"({"skins": [{"id": "a1", "added": 1}]})";
  const struct {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"not JSON", "not json", true},
      {"the wrong form", R"({"skins": [{"id": 7}]})", true},
      {"over 1 MiB", one + std::string(1u << 20, ' '), true},
      {"readable", one, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies kept aside in an earlier round would otherwise be counted in this one.
    dori::testsupport::remove_kept_aside(index());
    write_file(index(), c.text);
    ASSERT_TRUE(skin_library::add(data_, "New", png(64, 64), false));
    EXPECT_EQ(dori::testsupport::kept_aside(index()),
              c.kept ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    // After an unreadable index the new one lists just the added skin; after a readable one it
    // lists "a1" as well. Pictures from earlier rounds remain in the folder but are not counted,
    // as the list follows the index.
    EXPECT_EQ(skin_library::load(data_).skins.size(), c.kept ? 1u : 2u);
  }
}

TEST_F(SkinFolder, AddingSavesNewestFirst) {
  const auto first = skin_library::add(data_, "  Bob  ", png(64, 64), true);
  ASSERT_TRUE(first);
  // The id is a version 4 UUID without dashes: 12 + 1 + 3 + 1 + 15 makes 32 lower-case hex digits,
  // with the 4 marking the version and one of 8, 9, a or b the variant.
  EXPECT_TRUE(std::regex_match(*first->id, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << *first->id;
  EXPECT_EQ(first->name, "Bob");
  EXPECT_TRUE(first->slim);
  EXPECT_GT(first->added, 0);
  const std::string old_style = png(64, 32);
  // A name of nothing but blanks is empty once trimmed, so the fallback name "Skin" is used.
  const auto second = skin_library::add(data_, " \t", old_style, false);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name, "Skin");
  EXPECT_EQ(read_file(skin_library::skin_file(data_, *second)), old_style) << "stored unchanged";
  const auto listed = skin_library::skins(data_);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], *second);
  EXPECT_EQ(listed[1], *first);
  EXPECT_EQ(skin_library::equipped_id(data_), std::nullopt);

  fs::remove(skin_library::skin_file(data_, *second));
  EXPECT_EQ(skin_library::skins(data_).size(), 1u) << "a picture deleted by hand";
  // Adding a skin, or losing one, is no change of what is worn, so listeners hear nothing.
  EXPECT_EQ(*notified_, 0);
}

TEST_F(SkinFolder, OnlySkinSizedPicturesAreAdded) {
  // Each picture misses in its own way: both sides too large, a height between the two allowed
  // ones, the old size turned on its side, and bytes that are no PNG.
  for (const std::string& bad : {png(128, 128), png(64, 48), png(32, 64), std::string("not a picture")}) {
    const auto added = skin_library::add(data_, "x", bad, false);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message, "A skin must be a 64x64 (or old 64x32) PNG");
  }
  // The picture is checked before anything touches the disk, so a refusal doesn't even leave the
  // folder behind.
  EXPECT_FALSE(fs::exists(data_ / "skins"));
}

TEST_F(SkinFolder, EquippingNotifiesAfterASavedWriteOnly) {
  const Skin skin = saved("a1", "A");
  ASSERT_TRUE(skin_library::set_equipped(data_, skin));
  EXPECT_EQ(skin_library::equipped_id(data_), "a1");
  EXPECT_EQ(*notified_, 1);
  // A skin without an id takes the current one off, and the key is removed from the index instead
  // of being written as null.
  ASSERT_TRUE(skin_library::set_equipped(data_, Skin{}));
  EXPECT_EQ(read_file(index()), "{\n  \"skins\": []\n}");
  fs::remove(index());
  // A directory with something in it can't be replaced by a file, which makes the write fail. The
  // count below therefore stays at the two saves that worked.
  fs::create_directories(index() / "in-the-way");
  EXPECT_FALSE(skin_library::set_equipped(data_, skin));
  EXPECT_EQ(*notified_, 2);
}

// Mojang's name lookup, session server and texture host, and the Minecraft
// services, each on a loopback server of its own.
class SkinServices : public SkinFolder {
 protected:
  // Starts from a copy of the current endpoints and changes four of them, so the others keep their
  // values. The members are built before this body runs, so saved_ already holds the state that
  // the destructor restores.
  SkinServices() {
    dori_core::endpoints::Endpoints e = saved_;
    e.mojang_api = mojang_.base_url();
    e.session_server = session_.base_url();
    e.skin_textures = textures_.base_url();
    e.minecraft_services = services_.base_url();
    dori_core::endpoints::install(e);
  }
  ~SkinServices() override { dori_core::endpoints::install(saved_); }

  // The session server's profile of the player, wearing `texture`.
  void profile(const std::string& id, const std::string& name, const std::optional<std::string>& texture_url,
               bool slim = false) {
    // The textures travel as base64 of a JSON text inside a property's value. An "other" property
    // without a value stands first, so a reader has to search by name and not take the first
    // entry. Without a texture address the "textures" object is left empty, which is how a player
    // with the default skin looks here.
    Json skin{{"url", texture_url.value_or("")}};
    if (slim) skin["metadata"] = {{"model", "slim"}};
    Json textures{{"textures", texture_url ? Json{{"SKIN", skin}} : Json::object()}};
    Json answer{{"id", id},
                {"name", name},
                {"properties", {{{"name", "other"}}, {{"name", "textures"}, {"value", base64(textures.dump())}}}}};
    session_.route("GET", "/session/minecraft/profile/" + id, Reply::json(answer.dump()));
  }
  // Sums all four fixture servers, so a test can show with one zero that nothing went out to them.
  std::size_t requests() const {
    return mojang_.requests().size() + session_.requests().size() + textures_.requests().size() +
           services_.requests().size();
  }

  static constexpr const char* kId = "0123456789abcdef0123456789abcdef";
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
  FixtureServer mojang_;
  FixtureServer session_;
  FixtureServer textures_;
  FixtureServer services_;
  InstalledBackend backend_;
};

TEST_F(SkinServices, APlayerNameIsLookedUpThenItsSkinSaved) {
  // The lookup spells the name in lower case and the profile doesn't, so the check on the added
  // skin's name shows which answer it came from.
  mojang_.route("GET", "/users/profiles/minecraft/Notch_1", Reply::json(R"({"id": "0123456789abcdef0123456789abcdef", "name": "notch_1"})"));
  profile(kId, "Notch_1", textures_.url("/texture/abc"), true);
  const std::string picture = png(64, 64);
  textures_.route("GET", "/texture/abc", Reply::text(picture));
  const auto added = skin_library::add_from_player(data_, "  Notch_1 ");
  ASSERT_TRUE(added) << added.error().message;
  EXPECT_EQ(added->name, "Notch_1") << "the session server's name";
  EXPECT_TRUE(added->slim);
  EXPECT_EQ(read_file(skin_library::skin_file(data_, *added)), picture);
  // These are public reads, so no credentials may go along to any of the three hosts.
  for (const auto* server : {&mojang_, &session_, &textures_}) {
    for (const RecordedRequest& r : server->requests()) EXPECT_EQ(r.header("Authorization"), "") << r.path;
  }
}

TEST_F(SkinServices, APlayerIdSkipsTheLookup) {
  profile(kId, "Dashed", textures_.url("/texture/d"));
  textures_.route("GET", "/texture/d", Reply::text(png(64, 32)));
  // This is kId with dashes and some capitals. It counts as an id, so no name lookup is made, but
  // it is not normalised either, and the session server has a route for the plain form alone.
  const auto added = skin_library::add_from_player(data_, "01234567-89AB-cdef-0123-456789abcdef");
  ASSERT_FALSE(added) << "the session path takes the id as given";
  const auto plain = skin_library::add_from_player(data_, kId);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->name, "Dashed");
  EXPECT_FALSE(plain->slim);
  EXPECT_TRUE(mojang_.requests().empty());
}

TEST_F(SkinServices, FailuresOnTheWay) {
  mojang_.route("GET", "/users/profiles/minecraft/Nobody", Reply::json("{}", 404));
  // An id from the lookup becomes part of the next address, so one that isn't an id must stop here
  // and not climb out of the profile path.
  mojang_.route("GET", "/users/profiles/minecraft/Odd", Reply::json(R"({"id": "../../x", "name": "Odd"})"));
  mojang_.route("GET", "/users/profiles/minecraft/Plain", Reply::json(R"({"id": "ffffffffffffffffffffffffffffffff", "name": "Plain"})"));
  mojang_.route("GET", "/users/profiles/minecraft/Broken", Reply::json(R"({"id": )"));
  mojang_.route("GET", "/users/profiles/minecraft/Nameless", Reply::json(R"({"id": "77777777777777777777777777777777"})"));
  session_.route("GET", "/session/minecraft/profile/88888888888888888888888888888888",
                 Reply::json(R"({"id": "88888888888888888888888888888888", "name": "Bare"})"));
  session_.route("GET", "/session/minecraft/profile/99999999999999999999999999999999", Reply::json("[1, "));
  session_.route("GET", "/session/minecraft/profile/ffffffffffffffffffffffffffffffff", Reply::json("{}", 500));
  profile("11111111111111111111111111111111", "Steve", std::nullopt);
  // The profile itself is fine, but its texture lies on a host other than the configured one, so
  // it ends as a failed download.
  profile("22222222222222222222222222222222", "Far", "http://elsewhere.test/texture/f");
  profile("33333333333333333333333333333333", "Gone", textures_.url("/texture/gone"));
  profile("44444444444444444444444444444444", "Huge", textures_.url("/texture/huge"));
  profile("55555555555555555555555555555555", "Wide", textures_.url("/texture/wide"));
  textures_.route("GET", "/texture/gone", Reply::text("", 404));
  textures_.route("GET", "/texture/huge", Reply::text(std::string(skin_library::kMaxSkinBytes + 1, 'x')));
  textures_.route("GET", "/texture/wide", Reply::text(png(128, 128)));
  profile("66666666666666666666666666666666", "Moved", textures_.url("/texture/moved"));
  // The target is another loopback server on another port, with its own log, so a followed
  // redirect would show up in the count at the end.
  textures_.route("GET", "/texture/moved", Reply::redirect(302, mojang_.url("/elsewhere.png")));
  // Each player fails at a different step: the lookup, the reading of an answer, the profile
  // request, the texture address, the download or the check of the picture. Messages after the
  // profile step use the name from the profile, as the ids typed in would mean little to a reader.
  const struct {
    const char* player;
    const char* message;
  } cases[] = {
      {"Nobody", "No Minecraft player called \"Nobody\""},
      // An answer this copy can't read is a sentence; the log says why.
      {"Odd", "Couldn't read that player's skin"},
      {"Broken", "Couldn't read that player's skin"},
      {"Nameless", "Couldn't read that player's skin"},
      {"88888888888888888888888888888888", "Couldn't read that player's skin"},
      {"99999999999999999999999999999999", "Couldn't read that player's skin"},
      {"Plain", "Couldn't load that player's profile"},
      {"11111111111111111111111111111111", "Steve uses the default skin"},
      {"22222222222222222222222222222222", "Couldn't download Far's skin"},
      {"33333333333333333333333333333333", "Couldn't download Gone's skin"},
      {"55555555555555555555555555555555", "A skin must be a 64x64 (or old 64x32) PNG"},
      {"66666666666666666666666666666666", "Couldn't download Moved's skin"},
  };
  for (const auto& c : cases) {
    const auto added = skin_library::add_from_player(data_, c.player);
    ASSERT_FALSE(added) << c.player;
    EXPECT_EQ(added.error().message, c.message) << c.player;
  }
  EXPECT_FALSE(skin_library::add_from_player(data_, "44444444444444444444444444444444")) << "more than 2 MiB";
  EXPECT_TRUE(skin_library::skins(data_).empty());
  EXPECT_EQ(mojang_.count("GET", "/elsewhere.png"), 0u) << "a redirect away from the texture host is not followed";
}

TEST_F(SkinServices, ANameOutsideMojangsRulesNeverEntersAnAddress) {
  // Covers a path climb, a space, 17 characters where Minecraft allows 16, an empty name, a query
  // mark and letters outside ASCII in UTF-8.
  for (const char* name : {"../../etc", "two words", "seventeen_letters", "", "na?me", "\xC3\xA9t\xC3\xA9"}) {
    const auto added = skin_library::add_from_player(data_, name);
    ASSERT_FALSE(added) << name;
    EXPECT_EQ(added.error().message, "No Minecraft player called \"" + std::string(name) + "\"");
  }
  EXPECT_EQ(requests(), 0u);
}

// The raw bytes of each request a bare loopback server got, each answered 204.
class RawRequests {
 public:
  // Reads until the blank line that ends the head, then as much body as Content-Length asks for.
  // With the head ending at byte 200 and a length of 1000, the request is complete at 200 + 4 +
  // 1000 = 1204 bytes.
  RawRequests()
      : server_([this](RawServer::Session& session) {
          std::string bytes;
          std::size_t head_end;
          while ((head_end = bytes.find("\r\n\r\n")) == std::string::npos) {
            const std::string more = session.read_some();
            // The client closed before finishing its head, so nothing is recorded or answered.
            if (more.empty()) return;
            bytes += more;
          }
          std::smatch length;
          const std::string head = bytes.substr(0, head_end);
          if (std::regex_search(head, length, std::regex("[Cc]ontent-[Ll]ength: *([0-9]+)"))) {
            const std::size_t want = head_end + 4 + std::stoul(length[1]);
            // Part of the body may have arrived together with the head, so just the missing rest
            // is read; asking for more would wait on bytes that never come.
            if (bytes.size() < want) bytes += session.read_exact(want - bytes.size());
          }
          {
            // Recorded before the answer is written, so a client that has its 204 can count on
            // finding its request in the list. The lock is needed because the test's thread reads
            // the list too.
            std::lock_guard lock(mutex_);
            requests_.push_back(bytes);
          }
          session.write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        }) {}
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  // Declared last, so the mutex and the list exist before the server can call the handler, and are
  // still there while the server is being destroyed.
  RawServer server_;
};

TEST_F(SkinServices, UploadSendsTheSkinAsMultipartWithTheTokenToTheServicesOnly) {
  // Replaces just the services server, because the exact bytes of the multipart body matter here.
  // The fixture's destructor restores the endpoints afterwards.
  RawRequests raw;
  auto e = dori_core::endpoints::current();
  e.minecraft_services = raw.base_url();
  dori_core::endpoints::install(e);
  const Skin skin = *skin_library::add(data_, "Mine", png(64, 64), true);
  ASSERT_TRUE(skin_library::upload(data_, skin, "secret-token", "uuid-1"));
  const std::vector<std::string> sent = raw.requests();
  ASSERT_EQ(sent.size(), 1u);
  const std::string& request = sent[0];
  EXPECT_TRUE(request.starts_with("POST /minecraft/profile/skins HTTP/1.1\r\n")) << request.substr(0, 60);
  EXPECT_NE(request.find("\r\nAuthorization: Bearer secret-token\r\n"), std::string::npos);
  std::smatch boundary;
  ASSERT_TRUE(std::regex_search(request, boundary,
                                std::regex("\r\nContent-Type: multipart/form-data; boundary=(----dori[0-9a-f]{32})\r\n")));
  const std::string b = boundary[1];
  const std::string picture = read_file(skin_library::skin_file(data_, skin));
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  // Compares the whole body, so a missing line break or a changed picture byte shows. The variant
  // comes from the skin's slim flag, and the final boundary carries two extra dashes to end the
  // form.
  EXPECT_EQ(body, "--" + b + "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\nslim\r\n--" + b +
                      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n"
                      "Content-Type: image/png\r\n\r\n" + picture + "\r\n--" + b + "--\r\n");
  // A successful upload also equips the skin, notifies once and hands the player's id and the
  // picture to the backend.
  EXPECT_EQ(skin_library::equipped_id(data_), skin.id);
  EXPECT_EQ(*notified_, 1);
  EXPECT_EQ(backend_->skins_changed(), (std::vector<std::pair<std::string, std::string>>{{"uuid-1", picture}}));
  ASSERT_TRUE(skin_library::upload(data_, skin, "secret-token", "uuid-1"));
  ASSERT_EQ(raw.requests().size(), 2u);
  EXPECT_EQ(raw.requests()[1].find(b), std::string::npos) << "a new boundary each time";
  EXPECT_EQ(requests(), 0u) << "no other host saw anything";
}

// What goes to the services is the saved picture itself: a link put in its
// place (to a file of the user's), a FIFO or an oversized file is refused
// before anything is sent, and a FIFO is never waited for.
TEST_F(SkinServices, AnUploadSendsOnlyTheRegularFileInTheSkinsPlace) {
  const Skin skin = *skin_library::add(data_, "Mine", png(64, 64), false);
  const fs::path file = skin_library::skin_file(data_, skin);
  write_file(data_ / "id_rsa", "private key");
  // The server would accept an upload, so a failure below has to come from the library's own check
  // of the file.
  services_.route("POST", "/minecraft/profile/skins", Reply::text("", 204));
  const struct {
    const char* name;
    std::function<void()> put;
  } cases[] = {
      {"a link to a file of the user's", [&] { fs::create_symlink(data_ / "id_rsa", file); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"past the cap", [&] {
         // Grows a valid picture to one byte past the cap, so its size is what gets it refused and
         // not its first bytes.
         write_file(file, png(64, 64));
         fs::resize_file(file, skin_library::kMaxSkinBytes + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round removes the real picture and later ones the previous plant. Removing the
    // link leaves the file it points to alone.
    fs::remove(file);
    c.put();
    EXPECT_FALSE(without_waiting_on(file, [&] { return skin_library::upload(data_, skin, "secret-token", "uuid-1"); }));
  }
  EXPECT_EQ(requests(), 0u) << "nothing was sent";
  EXPECT_EQ(*notified_, 0);
}

TEST_F(SkinServices, RefusedUploadsChangeNothing) {
  const Skin skin = *skin_library::add(data_, "Mine", png(64, 64), false);
  const struct {
    int status;
    const char* message;
  } cases[] = {{400, "Mojang refused the skin (HTTP 400)"},
               {401, "Your session expired - sign in again"},
               {429, "Too many skin changes - wait a minute and try again"},
               {302, "Mojang refused the skin (HTTP 302)"}};
  for (const auto& c : cases) {
    // The answer repeats the token in its body, and the exact comparison of the full error text
    // below shows that none of it reaches the message.
    services_.route("POST", "/minecraft/profile/skins", Reply::text("{\"error\": \"secret-token\"}", c.status));
    const auto uploaded = skin_library::upload(data_, skin, "secret-token", "uuid-1");
    ASSERT_FALSE(uploaded) << c.status;
    EXPECT_EQ(uploaded.error().full(), c.message);
  }
  // Equipping, notifying and telling the backend all wait for an accepted upload, so after four
  // refusals none of them has happened.
  EXPECT_EQ(skin_library::equipped_id(data_), std::nullopt);
  EXPECT_EQ(*notified_, 0);
  EXPECT_TRUE(backend_->skins_changed().empty());

  auto e = dori_core::endpoints::current();
  // Plain http is accepted for the loopback servers in the other tests, but this host is not
  // loopback, so the upload must stop before a connection is made.
  e.minecraft_services = "http://services.example.test";
  dori_core::endpoints::install(e);
  // The refused uploads above did reach this server, and would otherwise be part of the zero
  // expected below.
  services_.clear_log();
  const auto plain = skin_library::upload(data_, skin, "secret-token", "uuid-1");
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().full().find("secret-token"), std::string::npos);
  EXPECT_EQ(requests(), 0u) << "the token travels over https only";
}

TEST(SkinTexture, TheOneTextureOrigin) {
  const auto saved = dori_core::endpoints::current();
  // The address is rebuilt from the configured origin and the path of the given one. A given http
  // scheme or port 8443 is thus replaced, and the host is compared without regard to case. Text
  // before an @ is user information, so the host there is evil.test and there is no result. The
  // same goes for another scheme, a missing path, a blank in the path, or a plain http origin that
  // isn't loopback.
  const struct {
    const char* origin;
    const char* url;
    std::optional<std::string> want;
  } cases[] = {
      {"https://textures.minecraft.net", "http://textures.minecraft.net/texture/ab12",
       "https://textures.minecraft.net/texture/ab12"},
      {"https://textures.minecraft.net", "https://TEXTURES.minecraft.net:8443/texture/ab12",
       "https://textures.minecraft.net/texture/ab12"},
      {"https://textures.minecraft.net", "http://evil.test/texture/ab12", std::nullopt},
      {"https://textures.minecraft.net", "http://textures.minecraft.net@evil.test/x", std::nullopt},
      {"https://textures.minecraft.net", "ftp://textures.minecraft.net/x", std::nullopt},
      {"https://textures.minecraft.net", "http://textures.minecraft.net", std::nullopt},
      {"https://textures.minecraft.net", "http://textures.minecraft.net/a b", std::nullopt},
      {"http://textures.minecraft.net", "http://textures.minecraft.net/x", std::nullopt},
      {"http://127.0.0.1:8080", "http://127.0.0.1/texture/x", "http://127.0.0.1:8080/texture/x"},
  };
  for (const auto& c : cases) {
    auto e = saved;
    e.skin_textures = c.origin;
    dori_core::endpoints::install(e);
    EXPECT_EQ(skin_library::texture_address(c.url), c.want) << c.origin << " " << c.url;
  }
  // There is no fixture here to restore the endpoints. The loop uses EXPECT and not ASSERT, so a
  // mismatch still reaches this line.
  dori_core::endpoints::install(saved);
}

TEST(SkinTexture, ProfileReading) {
  // Builds a profile with a single textures property, either from the given JSON or, if the
  // override isn't empty, from that raw text as its value.
  const auto read = [](const Json& textures, const std::string& value_override = "") {
    Json profile{{"properties", {{{"name", "textures"}, {"value", value_override.empty() ? base64(textures.dump()) : value_override}}}}};
    return skin_library::profile_skin_texture(profile);
  };
  const auto slim = read(Json{{"textures", {{"SKIN", {{"url", "http://t/x"}, {"metadata", {{"model", "slim"}}}}}}}});
  // The result has two layers: the outer one fails when the profile can't be read, and the inner
  // one is empty when it reads well but names no skin.
  ASSERT_TRUE(slim && *slim);
  EXPECT_EQ((*slim)->url, "http://t/x");
  EXPECT_TRUE((*slim)->slim);
  EXPECT_FALSE((**read(Json{{"textures", {{"SKIN", {{"url", "u"}}}}}})).slim);
  // A cape alone is a readable answer without a skin, whereas a SKIN entry lacking its url is an
  // error.
  EXPECT_EQ(*read(Json{{"textures", {{"CAPE", {{"url", "u"}}}}}}), std::nullopt);
  EXPECT_EQ(read(Json{{"textures", {{"SKIN", {{"size", 1}}}}}}).error().message, "no url");
  EXPECT_EQ(read(Json::object(), "!!!").error().message, "bad texture data");
  const std::string unpadded = base64(R"({"textures":{}})");
  EXPECT_TRUE(read(Json::object(), unpadded.substr(0, unpadded.find('='))));
  // Properties of the wrong type are an error, while the empty list at the end simply means no
  // skin.
  EXPECT_EQ(skin_library::profile_skin_texture(Json{{"properties", 3}}).error().message, "no properties");
  EXPECT_EQ(skin_library::profile_skin_texture(Json{{"properties", {{{"name", "textures"}}}}}).error().message,
            "no value");
  EXPECT_EQ(*skin_library::profile_skin_texture(Json{{"properties", Json::array()}}), std::nullopt);
}

}  // namespace
