/*
 * Checks three ways to a player's skin: an in-memory cache for other players, the head cache with
 * its files and listeners, and the signed-in player's own skin with its fallback on disk.
 * SkinsTest points the endpoints at a loopback server, keeps files in a temporary directory and
 * queues UI work until run_all is called. OwnSkinTest adds an account and a context that share the
 * same head cache, so a skin fetched for the account can be looked for among the heads. Tests tell
 * a cached result from a fetched one by counting requests or by planting different bytes in the
 * files.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <mutex>

#include "dori/core/data/skin_library.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "social/social_fixture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace heads = dori_net::social::skin_heads;
namespace skin = dori_net::auth::skin;
using dori::testsupport::FakeClock;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// The same player is written in three ways: this lower-case form, which serves as the key of the
// heads, and the two mixed-case forms below.
const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kHyphenated = "01234567-89AB-cdef-0123-456789abcdef";
const std::string kUndashed = "0123456789ABcdef0123456789abcdef";  // kHyphenated without "-"
// Player ids that must never name a file.
const char* const kHostileIds[] = {"../../../outside", "..", "", "evil", "0123456789abcdef0123456789abcde",
                                   "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg",
                                   "0123456789abcdef/123456789abcdef"};
// The hex escape ends at P, which is no hex digit, so the first byte is 0x89. These bytes are no
// real image; the tests compare them as they are.
const std::string kPng = "\x89PNG fake skin";

std::string base64(const std::string& text) {
  // Four characters for each started group of three bytes, plus one for the terminating NUL. Two
  // bytes give 4 * ((2 + 2) / 3) + 1 = 5.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // The returned length leaves out the NUL, so this cuts it off; for two bytes, 5 becomes 4.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A session-server profile answer whose skin lies at `url`.
std::string profile_with_skin(const std::string& url, const std::string& skin_extra = "") {
  // The extra text lands inside the SKIN object right after the url, so it has to begin with a
  // comma.
  std::string textures = R"({"textures": {"SKIN": {"url": ")" + url + "\"" + skin_extra + "}}}";
  return R"({"id": "x", "properties": [{"name": "textures", "value": ")" + base64(textures) +
         R"("}, {"name": "other", "value": "e30="}]})";
}

using dori_net::social::testing::QueueHooks;

// Declaration order matters here: the saved record, the server, the directory and the hooks are
// all set up before the constructor body uses them.
class SkinsTest : public ::testing::Test {
 protected:
  SkinsTest() : saved_(dori_core::endpoints::current()) {
    dori_core::endpoints::Endpoints e;
    e.session_server = server_.base_url();
    e.minecraft_services = server_.base_url();
    dori_core::endpoints::install(e);
    auto core = std::make_shared<dori_net::core::SharedCore>();
    core->env.data_dir = dir_.path();
    // Work meant for the UI thread collects in these hooks, which lets a test look at the state
    // before and after it runs.
    core->hooks = hooks_;
    head_cache_ = std::make_shared<heads::Heads>(core, dori_net::http::Agent());
    // Texture addresses on the loopback server are plain http, and an upgrade to https would make
    // each download fail.
    head_cache_->upgrade_http_textures = false;
    head_cache_->add_listener([this](const std::string& key) {
      auto cell = head_cache_->find(key);
      // A head that is gone or has no bytes is recorded as an empty string, so the announcement
      // still shows up in the list.
      told_.emplace_back(key, cell && cell->value() ? *cell->value() : std::string());
    });
  }
  ~SkinsTest() override { dori_core::endpoints::install(saved_); }

  std::string profile_path(const std::string& id = kId) const { return "/session/minecraft/profile/" + id; }
  // Serves a profile and the texture it points to. Routing a path again replaces its earlier
  // answer, and all ids share the one texture path.
  void serve_profile(const std::string& skin_extra = "", const std::string& id = kId) {
    server_.route("GET", profile_path(id), Reply::json(profile_with_skin(server_.url("/skin.png"), skin_extra)));
    server_.route("GET", "/skin.png", Reply::text(kPng));
  }

  dori_core::endpoints::Endpoints saved_;
  FixtureServer server_;
  TempDir dir_;
  std::shared_ptr<QueueHooks> hooks_ = std::make_shared<QueueHooks>();
  std::shared_ptr<heads::Heads> head_cache_;
  // Keys and bytes in the order in which the listener was told of them.
  std::vector<std::pair<std::string, std::string>> told_;
};

// Every regular file below `root`.
std::vector<fs::path> files_below(const fs::path& root) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(e.path());
  return out;
}

// Skins of other players, kept in memory.

TEST_F(SkinsTest, OtherPlayerSkinIsFetchedOncePerUuid) {
  auto cache = skin::new_skin_cache();
  // Without this the http texture address would be changed to https, which the loopback server
  // cannot answer.
  cache->upgrade_http_textures = false;
  serve_profile(R"(, "metadata": {"model": "slim"})");

  auto first = skin::profile_skin(*cache, kId);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first->png, kPng);
  EXPECT_TRUE(first->slim);
  // Takes "01234567-" and the rest of kId from its ninth character on, which gives the same id
  // with a single hyphen. It has to find the entry stored under kId.
  auto again = skin::profile_skin(*cache, kHyphenated.substr(0, 9) + kId.substr(8));  // hyphens removed
  ASSERT_TRUE(again);
  EXPECT_EQ(again->png, first->png);
  // Both counts stay at 1, so the second lookup repeated neither the profile request nor the
  // download.
  EXPECT_EQ(server_.count("GET", profile_path()), 1u);
  EXPECT_EQ(server_.count("GET", "/skin.png"), 1u);

  // Without metadata the skin is classic.
  const std::string other = "ffffffffffffffffffffffffffffffff";
  serve_profile("", other);
  EXPECT_FALSE(skin::profile_skin(*cache, other)->slim);
}

TEST_F(SkinsTest, OtherPlayerFailuresAreNotCached) {
  auto cache = skin::new_skin_cache();
  cache->upgrade_http_textures = false;
  struct Case {
    const char* name;
    Reply profile;
    Reply texture;
  };
  // The first two profiles name no textures, the third has a good body under status 201, and the
  // last fails at the download. A profile is taken with status 200 alone, even though 201 is also
  // a success code.
  const Case cases[] = {
      {"no textures property", Reply::json(R"({"properties": [{"name": "other", "value": "e30="}]})"),
       Reply::text(kPng)},
      {"property without a name", Reply::json(R"({"properties": [{"value": "e30="}]})"), Reply::text(kPng)},
      {"profile not 200", Reply::json(profile_with_skin(server_.url("/skin.png")), 201), Reply::text(kPng)},
      {"texture not 2xx", Reply::json(profile_with_skin(server_.url("/skin.png"))), Reply::text("missing", 404)},
  };
  for (const auto& c : cases) {
    // Starts the counts afresh, so the two requests expected below belong to this case.
    server_.clear_log();
    server_.route("GET", profile_path(), c.profile);
    server_.route("GET", "/skin.png", c.texture);
    EXPECT_FALSE(skin::profile_skin(*cache, kId)) << c.name;
    // Asking a second time is the point: if the failure had been remembered, the profile count
    // would stay at 1.
    EXPECT_FALSE(skin::profile_skin(*cache, kId)) << c.name;
    EXPECT_EQ(server_.count("GET", profile_path()), 2u) << c.name;  // asked again
  }
}

// The upgrade is left at its default here, unlike in the tests around it.
TEST_F(SkinsTest, OtherPlayerTextureOverHttpIsFetchedOverHttps) {
  auto cache = skin::new_skin_cache();
  serve_profile();
  EXPECT_FALSE(skin::profile_skin(*cache, kId));  // the loopback server speaks no TLS
  // No request arrives, so after the failed https attempt there is no second try over plain http.
  EXPECT_EQ(server_.count("GET", "/skin.png"), 0u);
}

TEST_F(SkinsTest, OtherPlayerSkinsStayWithinTheBoundTheLeastRecentlyUsedGoingFirst) {
  auto cache = skin::new_skin_cache();
  cache->upgrade_http_textures = false;
  // Skins of the largest size taken: one more than the bound holds.
  const std::size_t skin_bytes = dori_core::data::skin_library::kMaxSkinBytes;
  const std::size_t held = skin::kSkinCacheBytes / skin_bytes;
  // With room for fewer than two, skins 0 and 1 could not both be held, and there would be no
  // choice of which one to drop.
  ASSERT_GE(held, 2u);
  auto id_of = [](std::size_t i) {
    std::string id = kId;
    // Overwrites the last two characters with the index: 3 becomes "03" and 12 stays "12". This
    // gives distinct valid ids as long as the index is below 100.
    id.replace(id.size() - 2, 2, (i < 10 ? "0" : "") + std::to_string(i));  // 00..99: still hex
    return id;
  };
  // Runs up to and including held, which makes one skin more than fits.
  for (std::size_t i = 0; i <= held; ++i) {
    const std::string texture = "/skin" + std::to_string(i) + ".png";
    server_.route("GET", profile_path(id_of(i)), Reply::json(profile_with_skin(server_.url(texture))));
    // Each skin is filled with its own letter, 'a' for index 0, so the bytes show whose skin came
    // back.
    server_.route("GET", texture, Reply::text(std::string(skin_bytes, static_cast<char>('a' + i))));
  }
  auto fetches_of = [&](std::size_t i) { return server_.count("GET", profile_path(id_of(i))); };

  for (std::size_t i = 0; i < held; ++i) ASSERT_TRUE(skin::profile_skin(*cache, id_of(i))) << i;
  // This hit makes 0 the most recently used and leaves 1 as the oldest. Without it, 0 would be the
  // one dropped below.
  ASSERT_TRUE(skin::profile_skin(*cache, id_of(0)));  // the first seen, used again
  EXPECT_EQ(fetches_of(0), 1u);
  ASSERT_TRUE(skin::profile_skin(*cache, id_of(held)));  // past the bound
  {
    // The mutex guards the skins, and the inner block releases it before the next lookup.
    std::lock_guard lock(cache->mutex);
    EXPECT_LE(cache->skins.bytes(), skin::kSkinCacheBytes);
  }

  // Skin 0 is checked before skin 1 is asked for again, because fetching 1 puts it back and
  // changes what the cache holds.
  const auto recent = skin::profile_skin(*cache, id_of(0));
  ASSERT_TRUE(recent);
  EXPECT_EQ(*recent->png, std::string(skin_bytes, 'a'));
  EXPECT_EQ(fetches_of(0), 1u);  // kept
  ASSERT_TRUE(skin::profile_skin(*cache, id_of(1)));
  EXPECT_EQ(fetches_of(1), 2u);  // the least recently used went
}

// The head cache on disk.

TEST_F(SkinsTest, HeadIsStoredOnlyAfterASuccessfulDownload) {
  server_.route("GET", profile_path(), Reply::json(profile_with_skin(server_.url("/skin.png"))));
  // A redirect status counts as a failed download just as 404 and 500 do.
  for (int status : {404, 500, 302}) {
    server_.route("GET", "/skin.png", Reply::text("error page", status));
    EXPECT_FALSE(heads::fetch_skin(*head_cache_, kId, false)) << status;
    // Without a file, a later call cannot take the error page for a head.
    EXPECT_FALSE(fs::exists(heads::cache_path(dir_.path(), kId))) << status;
  }
  server_.route("GET", "/skin.png", Reply::text(kPng));
  EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, false), kPng);
  // The path is spelled out instead of built with cache_path, which pins the place and name of the
  // file on disk.
  EXPECT_EQ(read_file(dir_ / ("cache/heads/" + kId + ".png")), kPng);
}

TEST_F(SkinsTest, HeadFileServesForSixHours) {
  FakeClock clock;
  // The head file may get its time from the file system, so the fake clock has to start at the
  // real time for the age to come out right.
  clock.set_wall(std::chrono::system_clock::now());
  serve_profile();
  ASSERT_EQ(heads::fetch_skin(*head_cache_, kId, false), kPng);
  // Other bytes than the server sends, so the result tells whether the file or the network was
  // used.
  write_file(heads::cache_path(dir_.path(), kId), "cached head");

  // One minute short of the limit, so the file is still used and the profile count stays at 1.
  clock.advance(std::chrono::hours(5) + std::chrono::minutes(59));
  EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, false), "cached head");
  EXPECT_EQ(server_.count("GET", profile_path()), 1u);
  EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, true), kPng);  // forced
  EXPECT_EQ(server_.count("GET", profile_path()), 2u);

  // The forced fetch has stored the served bytes, so the marker has to be planted again.
  write_file(heads::cache_path(dir_.path(), kId), "cached head");
  // Whether this file carries the real time or the time of the fake clock, it is now more than six
  // hours old.
  clock.advance(std::chrono::hours(6) + std::chrono::seconds(1));
  EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, false), kPng);
  EXPECT_EQ(server_.count("GET", profile_path()), 3u);
}

TEST_F(SkinsTest, StoredSkinReachesTableAndListenersOnTheUiThread) {
  FakeClock clock;
  // Stored under the hyphenated mixed-case id and found below under kId, so put_skin brings the id
  // to its plain lower-case form first.
  heads::put_skin(*head_cache_, kHyphenated, kPng);
  EXPECT_EQ(read_file(heads::cache_path(dir_.path(), kId)), kPng);
  // The file and the table are filled at once; the announcement alone waits for the queue.
  ASSERT_TRUE(head_cache_->find(kId));
  EXPECT_EQ(*head_cache_->find(kId)->value(), kPng);
  EXPECT_TRUE(told_.empty());  // not before the UI thread runs the change
  EXPECT_EQ(hooks_->run_all(), 1u);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], std::make_pair(kId, kPng));

  // The same bytes again only touch the file.
  const auto later = std::chrono::system_clock::time_point(std::chrono::seconds(2'000'000'000));
  clock.set_wall(later);
  // The other spelling and the same bytes find the existing entry, so nothing is queued for the
  // listeners.
  heads::put_skin(*head_cache_, kId, kPng);
  EXPECT_EQ(hooks_->run_all(), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(heads::cache_path(dir_.path(), kId).c_str(), &st), 0);
  // The file takes its time from the fake clock, so storing an unchanged skin starts its six hours
  // again.
  EXPECT_EQ(st.st_mtim.tv_sec, 2'000'000'000);
}

TEST_F(SkinsTest, OnlyPlainIdsReachTheHeadsAndTheSessionServer) {
  auto cache = skin::new_skin_cache();
  cache->upgrade_http_textures = false;
  serve_profile();
  // Besides path parts, the empty id and a plain word, the list holds ids that miss by one: 31
  // digits, 33 digits, a "g" at the end and a slash in the middle.
  for (const char* id : kHostileIds) {
    SCOPED_TRACE(id);
    // A forced fetch skips the fresh-file shortcut, so nothing but the check of the id can keep
    // the request from being sent.
    EXPECT_FALSE(heads::fetch_skin(*head_cache_, id, true));
    heads::put_skin(*head_cache_, id, kPng);
    heads::refresh(*head_cache_, id);
    EXPECT_FALSE(skin::profile_skin(*cache, id));
    EXPECT_FALSE(head_cache_->find(id));
  }
  // Checked once after all ids: none of the four entry points sent a request, queued an
  // announcement or wrote a file.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(hooks_->run_all(), 0u);
  EXPECT_TRUE(files_below(dir_.path()).empty());
}

// The signed-in player's own skin.

class OwnSkinTest : public SkinsTest {
 protected:
  // The base constructor has already run, so the directory and the head cache exist and can be
  // shared with the context.
  OwnSkinTest() {
    account_.uuid = kHyphenated;
    account_.username = "Steve";
    account_.minecraft_access_token = "tok";
    context_.data_dir = dir_.path();
    context_.heads = head_cache_;
  }
  void serve_own(const std::string& body, int status = 200) {
    server_.route("GET", "/minecraft/profile", Reply::json(body, status));
    server_.route("GET", "/own.png", Reply::text(kPng));
  }
  std::string own_skins(const std::string& variant) const {
    // The inactive skin comes first with an unusable address, so the code has to pick by state and
    // not by position.
    return R"({"skins": [{"state": "INACTIVE", "url": "x"}, {"state": "ACTIVE", "variant": ")" + variant +
           R"(", "url": ")" + server_.url("/own.png") + "\"}]}";
  }
  void cache(const std::string& png, const std::optional<std::string>& variant) {
    write_file(dir_ / ("cache/skins/" + kUndashed + ".png"), png);
    // Without a variant no file is written, which is how the tests set up a cached skin of unknown
    // shape.
    if (variant) write_file(dir_ / ("cache/skins/" + kUndashed + ".variant"), *variant);
  }

  dori_net::auth::session::MinecraftSession account_;
  skin::SkinContext context_;
};

TEST_F(OwnSkinTest, ActiveSkinIsDownloadedCachedAndHandedToTheHeads) {
  // The service's upper-case "SLIM" is expected in lower case in the variant file, which the
  // fallback later reads.
  serve_own(own_skins("SLIM"));
  auto got = skin::own_skin(context_, account_);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->png, kPng);
  EXPECT_TRUE(got->slim);
  // Named by the uuid without its hyphens.
  EXPECT_EQ(read_file(dir_ / ("cache/skins/" + kUndashed + ".variant")), "slim");
  EXPECT_EQ(read_file(dir_ / ("cache/skins/" + kUndashed + ".png")), kPng);
  // The head is keyed by the lower-case id, while the files above keep the case of the account's
  // uuid.
  EXPECT_EQ(*head_cache_->find(kId)->value(), kPng);
  auto sent = server_.requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
}

TEST_F(OwnSkinTest, OnlyAPlainIdNamesTheCacheFiles) {
  serve_own(own_skins("classic"));
  // One level down, so that a path leaving the data directory still ends inside the temporary one.
  // From data/cache/skins, "../../../outside" leads to the outside.png planted below.
  context_.data_dir = dir_ / "data";
  write_file(dir_ / "outside.png", "not a skin");
  write_file(dir_ / "data/cache/skins/evil.png", "not a skin");
  for (const char* uuid : kHostileIds) {
    SCOPED_TRACE(uuid);
    account_.uuid = uuid;
    // The server offers a valid active skin, so an empty result is due to the id and not to the
    // answer.
    EXPECT_FALSE(skin::own_skin(context_, account_));
    EXPECT_FALSE(skin::read_cached_skin(context_.data_dir, uuid));
  }
  EXPECT_EQ(files_below(dir_.path()).size(), 2u);  // the two planted files only
  EXPECT_FALSE(head_cache_->find("evil"));
}

TEST_F(OwnSkinTest, CacheFallbackReadsTheVariantFile) {
  struct Case {
    std::optional<std::string> variant;
    bool slim;
  };
  // A trailing line break is ignored, but case counts: "Slim" is read as classic, as is a missing
  // file.
  const Case cases[] = {{"slim", true}, {"slim\n", true}, {"Slim", false}, {"classic", false}, {std::nullopt, false}};
  // The rejected request sends each case to the files on disk.
  serve_own("{}", 401);
  for (const auto& c : cases) {
    // Clears the variant file of the previous case, which would otherwise still be there for the
    // case without one.
    fs::remove_all(dir_ / "cache");
    cache("cached png", c.variant);
    auto got = skin::own_skin(context_, account_);
    ASSERT_TRUE(got) << c.variant.value_or("(none)");
    EXPECT_EQ(got->png, "cached png");
    EXPECT_EQ(got->slim, c.slim) << c.variant.value_or("(none)");
  }
  fs::remove_all(dir_ / "cache");
  // With neither a usable answer nor a cached file, the result is empty.
  EXPECT_FALSE(skin::own_skin(context_, account_));
}

TEST_F(OwnSkinTest, UnusableAnswersFallBackToTheCache) {
  // An account without a token still sends the request, with an empty bearer value.
  account_.minecraft_access_token.reset();
  cache("cached png", "classic");
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  // One malformed element spoils the whole list: in the fourth case a usable active skin follows
  // an element without a state, and it is not taken.
  const Case cases[] = {
      {"rejected token", "{}", 401},
      {"not json", "<html>", 200},
      {"skins not a list", R"({"skins": {}})", 200},
      {"first element without state", R"({"skins": [{"url": "x"}, {"state": "ACTIVE", "url": ")" +
                                          server_.url("/own.png") + "\"}]}",
       200},
      {"active without url", R"({"skins": [{"state": "ACTIVE"}]})", 200},
  };
  for (const auto& c : cases) {
    server_.clear_log();
    serve_own(c.body, c.status);
    auto got = skin::own_skin(context_, account_);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->png, "cached png") << c.name;
    EXPECT_EQ(server_.count("GET", "/own.png"), 0u) << c.name;
    // "Bearer " with nothing after it; the trailing blank does not survive the wire.
    EXPECT_EQ(server_.requests().at(0).header("Authorization"), "Bearer") << c.name;
  }
}

// A reply larger than what it carries is not read: the cached skin stays
// what is shown and kept.
TEST_F(OwnSkinTest, RepliesLargerThanTheyCarryFallBackToTheCache) {
  struct Case {
    const char* name;
    std::string profile;
    std::string png;
  };
  // The padding alone is 64 KiB, so the rest of the JSON takes the answer over the limit. That
  // rest names a usable active skin, which leaves the size as the reason for refusing it.
  const std::string padded = R"({"padding": ")" + std::string(64u << 10, 'x') +
                             R"(", "skins": [{"state": "ACTIVE", "url": ")" + server_.url("/own.png") + "\"}]}";
  // The skin is a single byte over its limit, behind a profile of ordinary size.
  const Case cases[] = {
      {"a profile over 64 KiB", padded, kPng},
      {"a skin over 2 MiB", own_skins("classic"), std::string((2u << 20) + 1, 'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cache("cached png", "classic");
    server_.route("GET", "/minecraft/profile", Reply::json(c.profile));
    server_.route("GET", "/own.png", Reply::text(c.png));
    auto got = skin::own_skin(context_, account_);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->png, "cached png");
    // The cached file must survive the refused download, and no head may be made from it.
    EXPECT_EQ(read_file(dir_ / ("cache/skins/" + kUndashed + ".png")), "cached png");
    EXPECT_FALSE(head_cache_->find(kId));
  }
}

TEST_F(OwnSkinTest, NoActiveSkinRefreshesTheHead) {
  cache("cached png", std::nullopt);
  // An empty list is a valid answer that says no skin is active. The result comes from the cache,
  // and the head is asked for at the session server.
  serve_own(R"({"skins": []})");
  serve_profile();
  auto got = skin::own_skin(context_, account_);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->png, "cached png");
  EXPECT_EQ(server_.count("GET", profile_path()), 1u);
  EXPECT_EQ(*head_cache_->find(kId)->value(), kPng);
  EXPECT_EQ(hooks_->run_all(), 1u);

  // The same head again: nothing new to announce.
  skin::own_skin(context_, account_);
  // The profile is requested a second time, but equal bytes queue no announcement.
  EXPECT_EQ(server_.count("GET", profile_path()), 2u);
  EXPECT_EQ(hooks_->run_all(), 0u);
}

}  // namespace

namespace {

TEST(HeadsTest, CellsCompleteOnceAndTheListKeepsTheRecentThreeHundred) {
  auto core = std::make_shared<dori_net::core::SharedCore>();
  auto list = std::make_shared<heads::Heads>(core, dori_net::http::Agent());
  heads::remember(*list, "a", heads::ready(nullptr));
  heads::remember(*list, "b", heads::ready(nullptr));
  // Remembering a known key again moves it to the end instead of adding a second entry, which
  // leaves "b" as the oldest.
  heads::remember(*list, "a", heads::ready(nullptr));
  EXPECT_EQ(list->keys(), (std::vector<std::string>{"b", "a"}));
  // Two keys and 299 more make 301, one over the limit, so the oldest is dropped.
  for (int i = 0; i < 299; ++i) heads::remember(*list, "k" + std::to_string(i), heads::ready(nullptr));
  EXPECT_EQ(list->keys().size(), 300u);
  EXPECT_EQ(list->keys().front(), "a");  // b, the oldest, went

  heads::HeadCell cell;
  std::vector<std::string> got;
  // True means the waiter was accepted because the cell had no result yet.
  ASSERT_TRUE(cell.add_waiter([&](const heads::SkinBytes& png) { got.push_back(png ? *png : "none"); }));
  heads::complete(cell, std::make_shared<const std::string>("first"));
  // The second completion is ignored: the waiter is not called again and the value stays "first".
  heads::complete(cell, std::make_shared<const std::string>("second"));
  EXPECT_EQ(got, std::vector<std::string>{"first"});
  EXPECT_EQ(*cell.wait(), "first");
  // A completed cell takes no more waiters, so the caller has to read the value itself.
  EXPECT_FALSE(cell.add_waiter([](const heads::SkinBytes&) {}));

  EXPECT_EQ(heads::https_url("http://a/http://b"), "https://a/https://b");
  EXPECT_EQ(heads::https_url("https://a"), "https://a");
}


TEST_F(SkinsTest, FetchFallsBackToTheHeadFileOnlyWhenTheAnswerIsUnusable) {
  write_file(heads::cache_path(dir_.path(), kId), "cached head");
  struct Case {
    const char* name;
    Reply profile;
    std::optional<std::string> expected;
  };
  const std::string no_skin = R"({"properties":[{"name":"textures","value":")" + base64(R"({"textures":{}})") + "\"}]}";
  // A failed request or a profile without a textures property says nothing about the skin, so the
  // old file is used. A textures property without SKIN is a clear answer that there is none, and
  // the file must not hide it.
  const Case cases[] = {
      {"profile 404", Reply::json("{}", 404), "cached head"},
      {"empty properties", Reply::json(R"({"properties":[]})"), "cached head"},
      {"no SKIN", Reply::json(no_skin), std::nullopt},
  };
  for (const auto& c : cases) {
    server_.route("GET", profile_path(), c.profile);
    // Forced, so the file is not returned merely for being fresh.
    EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, true), c.expected) << c.name;
  }
  server_.route("GET", profile_path(), Reply::json(profile_with_skin(server_.url("/skin.png"))));
  server_.route("GET", "/skin.png", Reply::text("gone", 404));
  // The profile was good and named a skin, so a failed texture download gives no result even
  // though the head file is still there.
  EXPECT_EQ(heads::fetch_skin(*head_cache_, kId, true), std::nullopt);
  // fetch_skin expects the lower-case form and does not convert the id, whereas put_skin accepts
  // other spellings.
  EXPECT_EQ(heads::fetch_skin(*head_cache_, "0123456789ABCDEF0123456789ABCDEF", true), std::nullopt);  // not a key
}

}  // namespace
