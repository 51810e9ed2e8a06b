/*
 * Runs the schematic module's JSON readers and network calls against fixed texts and a local
 * fixture server. The record tests pass strings straight to the readers and check which shapes of
 * reply are accepted, with part of the error text for those refused. The service tests register a
 * route, call download, preview, get or search_market with the server's address, then compare the
 * result with the files in a temporary folder, the requests the server recorded and, for failed
 * downloads, the log. A route must be registered before the call that needs it, and an address
 * taken before the server is stopped.
 */
#include "dori/core/schematic.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dori/core/modrinth/request.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "zip_fixture.hpp"  // files_under

namespace {

namespace fs = std::filesystem;
using namespace dori_core::schematic;
using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The name header is added whenever file_name holds a value, even an empty one. An empty header
// and no header are different cases: DownloadNames expects the first to end in the id and the
// second in the title.
Reply file_reply(std::string body, std::optional<std::string> file_name = std::nullopt) {
  Reply r = Reply::text(std::move(body));
  r.content_type = "application/octet-stream";
  if (file_name) r.headers.emplace_back("X-Dori-File-Name", *file_name);
  return r;
}

// Sets just the three fields a download depends on: the id goes into the address and is the last
// choice for the file name, the title is an earlier choice for it. The other fields keep their
// defaults.
Shared schematic(std::string id, std::string title, std::string format) {
  Shared s;
  s.id = std::move(id);
  s.title = std::move(title);
  s.format = std::move(format);
  return s;
}

// createdAt and likes are not fields of the record. The nested object in likes shows that an
// unknown value is skipped as a whole, whatever its type.
TEST(SchematicRecord, ReadsEveryKeyAndSkipsUnknownOnes) {
  auto s = read_shared(R"({"id":"k2","title":"Castle","description":"Big","tags":["Medieval","Stone"],
      "format":"litematic","author":"Ada","downloads":12,"createdAt":"2024-01-01","likes":{"n":3}})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->id, "k2");
  EXPECT_EQ(s->title, "Castle");
  EXPECT_EQ(s->description, "Big");
  EXPECT_EQ(s->tags, (std::vector<std::string>{"Medieval", "Stone"}));
  EXPECT_EQ(s->format, "litematic");
  EXPECT_EQ(s->author, "Ada");
  EXPECT_EQ(s->downloads, 12u);
}

TEST(SchematicRecord, MissingKeysStayEmpty) {
  auto s = read_shared(R"({"id":"k2"})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->title, "");
  EXPECT_TRUE(s->tags.empty());
  EXPECT_EQ(s->downloads, 0u);
}

// The message is matched as a substring, so an empty one matches any text and the row then checks
// just that reading fails. 18446744073709551616 is 2^64, one more than an unsigned 64-bit count
// can hold. 1e3 is refused although it equals 1000, because a count must be written as a plain
// integer. An explicit null is an error here, while a missing key is not.
TEST(SchematicRecord, InvalidObjects) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"downloads":1.5})", "invalid"},
      {R"({"downloads":1e3})", "invalid"},
      {R"({"downloads":-12})", "invalid"},
      {R"({"downloads":18446744073709551616})", ""},
      {R"({"downloads":"7"})", "invalid type"},
      {R"({"title":null})", "invalid type"},
      {R"({"tags":null})", "invalid type"},
      {R"({"tags":[{"name":"Medieval"}]})", "invalid type"},
      {R"({"tags":"Medieval"})", "invalid type"},
      {R"({"title":"a","title":"b"})", "duplicate field `title`"},
      {R"({"id":"k"} x)", ""},
      {R"("k2")", "invalid type"},
  };
  for (const auto& [text, message] : cases) {
    auto s = read_shared(text);
    ASSERT_FALSE(s) << text;
    EXPECT_THAT(s.error().message, HasSubstr(message)) << text;
  }
}

// 2^64 - 1 is the top of the range, one below the value refused in InvalidObjects. A reader that
// went through a double would round it and fail here.
TEST(SchematicRecord, LargestDownloadCountIsRead) {
  auto s = read_shared(R"({"downloads":18446744073709551615})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->downloads, UINT64_MAX);
}

// The list must sit under items in an object: a bare array, a missing key and a null are each
// refused, while an empty list is a good reply with no results. One bad entry, such as a count of
// -1, fails the whole list instead of being dropped. Text after the closing brace fails it too.
TEST(SchematicRecord, TheServiceListReply) {
  auto two = read_shared_list(R"({"page":0,"items":[{"id":"a","title":"Oak tree"},{"id":"b","tags":["x"]}]})");
  ASSERT_TRUE(two) << two.error().message;
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].title, "Oak tree");
  EXPECT_EQ((*two)[1].tags, std::vector<std::string>{"x"});
  auto none = read_shared_list(R"({"items":[]})");
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());
  for (const char* text : {R"({"items":null})", R"({"total":0})", R"([{"id":"a"}])", R"({"items":{}})",
                           R"({"items":[{"id":"a","downloads":-1}]})", R"({"items":[],"items":[]})", "{",
                           R"({"items":[]} [])"}) {
    EXPECT_FALSE(read_shared_list(text)) << text;
  }
}

// Optional members keep "not given" apart from "empty": the bare post has no slug and no tag list
// at all, and a tag whose name is null has no name. The two counters have no such state and read
// as 0 when absent.
TEST(MarketRecord, PostsWithEveryKey) {
  auto posts = read_market_posts(R"({"total":2,"posts":[{"title":"Castle","slug":"castle-1","thumbnail":"t/c.png",
      "authorUsername":"Ada","displayType":"schematic","downloadCount":1500,"viewCount":9,
      "tags":[{"name":"Medieval","colorHex":"#aa3300","slug":"medieval","extra":1},{"name":null}],"likes":3},
      {"title":"Bare"}]})");
  ASSERT_TRUE(posts) << posts.error().message;
  ASSERT_EQ(posts->size(), 2u);
  const SearchHit& full = (*posts)[0];
  EXPECT_EQ(full.title, "Castle");
  EXPECT_EQ(full.slug, "castle-1");
  EXPECT_EQ(full.thumbnail, "t/c.png");
  EXPECT_EQ(full.author_username, "Ada");
  EXPECT_EQ(full.display_type, "schematic");
  EXPECT_EQ(full.download_count, 1500u);
  EXPECT_EQ(full.view_count, 9u);
  ASSERT_TRUE(full.tags);
  ASSERT_EQ(full.tags->size(), 2u);
  EXPECT_EQ((*full.tags)[0].color_hex, "#aa3300");
  EXPECT_EQ((*full.tags)[1].name, std::nullopt);
  const SearchHit& bare = (*posts)[1];
  EXPECT_EQ(bare.slug, std::nullopt);
  EXPECT_EQ(bare.download_count, 0u);
  EXPECT_EQ(bare.tags, std::nullopt);
}

// A reply without posts counts as a search with no hits, unlike the shared list, where a missing
// items key is an error. Null is accepted for title, thumbnail and tags but not for posts or the
// counters. The third column is a substring of the error and is unused in rows that succeed.
TEST(MarketRecord, Replies) {
  const struct {
    const char* reply;
    std::optional<std::size_t> posts;  // none: the search fails
    const char* message;
  } cases[] = {
      {"{}", 0, ""},
      {R"({"posts":[]})", 0, ""},
      {R"({"posts":null,"x":1})", std::nullopt, "posts is not a list"},
      {R"({"posts":{}})", std::nullopt, "posts is not a list"},
      {R"([{"title":"a"}])", std::nullopt, "not a JSON object"},
      {R"("posts")", std::nullopt, "not a JSON object"},
      {R"({"posts":[{"title":"a"},{"downloadCount":null}]})", std::nullopt, "invalid type"},
      {R"({"posts":[{"viewCount":null}]})", std::nullopt, "invalid type"},
      {R"({"posts":[{"downloadCount":-1}]})", std::nullopt, "invalid"},
      {R"({"posts":[{"title":1}]})", std::nullopt, "invalid type"},
      {R"({"posts":[{"slug":"a","slug":"b"}]})", std::nullopt, "duplicate field `slug`"},
      {R"({"posts":[{"tags":["x"]}]})", std::nullopt, "invalid type"},
      {R"({"posts":[{"tags":null,"title":null,"thumbnail":null}]})", 1, ""},
      {R"({"posts":[],"posts":[]})", std::nullopt, "duplicate field `posts`"},
      {"not json", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto posts = read_market_posts(c.reply);
    // Stops the test on a mismatch, so c.posts is known to hold a value when the branch below
    // dereferences it.
    ASSERT_EQ(posts.ok(), c.posts.has_value()) << c.reply;
    if (posts) {
      EXPECT_EQ(posts->size(), *c.posts) << c.reply;
    } else {
      EXPECT_THAT(posts.error().message, HasSubstr(c.message)) << c.reply;
    }
  }
}

// GoogleTest builds a new fixture object for each test, so routes, recorded requests and files do
// not carry over from one test to the next. Within a test they do, which is why the loops below
// register their route again for each case.
class SchematicServiceTest : public ::testing::Test {
 protected:
  std::string base() const { return server.base_url(); }

  FixtureServer server;
  TempDir temp;
};

// The name comes from the header if there is one that can be used, otherwise from the title, and
// from the id when nothing is left after cleaning. The wanted extension is stripped from the end
// as often as it occurs and then added once, so "Tower.schem.schem" becomes "Tower.schem". A
// different extension is kept as part of the name, as in "Tower.litematic.verezevev".
TEST_F(SchematicServiceTest, DownloadNames) {
  const std::string long_title(100, 'x');
  std::string long_letters;  // 100 two-byte letters
  // Tells a limit in letters from one in bytes: 80 kept letters are the first 160 bytes, where a
  // limit of 80 bytes would leave 40 letters.
  for (int i = 0; i < 100; ++i) long_letters += "\xC3\xA9";
  struct Case {
    std::string format;  // the destination's extension: ".litematic" for "litematic"
    std::string title;
    std::optional<std::string> header;
    std::string expected;
  };
  // Separators, control characters and characters such as ':' or '[' become '_', and dots and
  // spaces are trimmed from both ends. "../../etc/passwd" turns into ".._.._etc_passwd" and,
  // without its leading dots, into "_.._etc_passwd". Accented and Chinese letters stay when they
  // come from the title, but a header with such bytes is ignored in favour of the title. A title
  // of ". . ." has nothing left after trimming, so the id k9 is used.
  const Case cases[] = {
      {"litematic", "Castle", std::nullopt, "Castle.litematic"},
      {"verezevev", "Castle", std::nullopt, "Castle.verezevev"},
      {"schem", "Castle", std::nullopt, "Castle.schem"},
      {"litematic", "Castle", "My Base.litematic", "My Base.litematic"},
      {"litematic", "Castle", "My Base.litematic.litematic", "My Base.litematic"},
      {"verezevev", "Castle", "Tower.litematic", "Tower.litematic.verezevev"},
      {"schem", "Castle", "Tower.schem.schem", "Tower.schem"},
      {"litematic", "Castle", "Caf\xC3\xA9", "Castle.litematic"},
      {"litematic", "Ch\xC3\xA2teau \xE5\x9F\x8E", std::nullopt, "Ch\xC3\xA2teau \xE5\x9F\x8E.litematic"},
      {"litematic", "Castle", "a\tb", "a_b.litematic"},
      {"litematic", "../../etc/passwd", std::nullopt, "_.._etc_passwd.litematic"},
      {"litematic", "Castle", "..\\..\\x", "_.._x.litematic"},
      {"litematic", "a:b*c?(1)[2]", std::nullopt, "a_b_c_(1)_2_.litematic"},
      {"litematic", "bell\x07\x7F", std::nullopt, "bell__.litematic"},
      {"litematic", " .Hut. ", std::nullopt, "Hut.litematic"},
      {"litematic", long_title, std::nullopt, std::string(80, 'x') + ".litematic"},
      {"litematic", long_letters + ".litematic", std::nullopt, long_letters.substr(0, 160) + ".litematic"},
      {"litematic", ". . .", std::nullopt, "k9.litematic"},
      {"litematic", "", std::nullopt, "k9.litematic"},
      {"litematic", "Castle", "", "k9.litematic"},
      {"litematic", "Castle", ".litematic", "k9.litematic"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A folder per case, because several cases expect the same name and the check below wants
    // exactly one file in it.
    const fs::path folder = temp / std::to_string(n++);
    server.route("GET", "/v1/schematics/k9/file", file_reply("bytes of " + c.title, c.header));
    auto st = download(base(), schematic("k9", c.title, c.format), folder, "." + c.format);
    ASSERT_TRUE(st) << c.title << ": " << st.error().message;
    // Compares the whole listing, so a leftover temporary file or a second copy under another name
    // would fail as well.
    EXPECT_EQ(dori::testsupport::files_under(folder), dori::testsupport::Files{c.expected}) << c.title;
    EXPECT_EQ(dori::testsupport::read_file(folder / c.expected), "bytes of " + c.title) << c.title;
  }
}

// The route is written as the server matches it, with the space of the id as '+'. No other path is
// registered, so a successful download shows that the id arrived in this form.
TEST_F(SchematicServiceTest, DownloadSendsTheFixedUserAgentAndTheEncodedId) {
  server.route("GET", "/v1/schematics/Ab+c%/file", file_reply("x"));
  ASSERT_TRUE(download(base(), schematic("Ab c%", "T", "litematic"), temp / "s", ".litematic"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("User-Agent"), dori_core::modrinth::kUserAgent);
}

// Such an id would change the path of the address instead of filling one segment of it. The check
// has to come before both the request and the creation of the folder, as the two expectations
// after the loop require. download reports an error, while preview has just its empty result.
TEST_F(SchematicServiceTest, IdsThatAreNotPlainNamesAreNeverSent) {
  for (const std::string id : {"", ".", "..", "a/b", "a\\b"}) {
    auto st = download(base(), schematic(id, "T", "litematic"), temp / "s", ".litematic");
    EXPECT_FALSE(st) << id;
    EXPECT_EQ(preview(base(), id), std::nullopt) << id;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(fs::exists(temp / "s"));
}

// Neither level of the folder exists before the first call. The second call must reuse the name,
// not pick a numbered one, so that one file with the newer bytes remains.
TEST_F(SchematicServiceTest, DownloadReplacesTheFileAndCreatesTheFolder) {
  const fs::path folder = temp / "profile" / "schematics";
  server.route("GET", "/v1/schematics/k9/file", file_reply("first"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder, ".litematic"));
  server.route("GET", "/v1/schematics/k9/file", file_reply("second"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder, ".litematic"));
  EXPECT_EQ(dori::testsupport::files_under(folder), dori::testsupport::Files{"Castle.litematic"});
  EXPECT_EQ(dori::testsupport::read_file(folder / "Castle.litematic"), "second");
}

// Opening the existing path for writing would follow the link and overwrite outside.txt. The link
// itself has to be replaced, so afterwards the name is an ordinary file and the target still holds
// "keep".
TEST_F(SchematicServiceTest, DownloadReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path folder = temp / "schematics";
  fs::create_directories(folder);
  dori::testsupport::write_file(temp / "outside.txt", "keep");
  fs::create_symlink(temp / "outside.txt", folder / "Castle.litematic");
  server.route("GET", "/v1/schematics/k9/file", file_reply("new"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder, ".litematic"));
  EXPECT_FALSE(fs::is_symlink(folder / "Castle.litematic"));
  EXPECT_EQ(dori::testsupport::read_file(folder / "Castle.litematic"), "new");
  EXPECT_EQ(dori::testsupport::read_file(temp / "outside.txt"), "keep");
}

// The folder must not exist after a failure, so it may be created only once the reply has been
// accepted. The last case has status 200 and fails on size alone, one byte above the limit.
TEST_F(SchematicServiceTest, FailedDownloadsWriteNothing) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {500, "server error", "The Dori server is unavailable right now"},
      {404, "", "That schematic isn't available any more"},
      {200, std::string(kFileLimit + 1, 'a'), "The reply from Dori is larger than 32 MiB."},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that a line logged for an earlier status cannot satisfy the
    // check at the end of the loop.
    const dori::testsupport::LogCapture log;
    Reply r = file_reply(c.body, "Castle.litematic");
    r.status = c.status;
    server.route("GET", "/v1/schematics/k9/file", r);
    auto st = download(base(), schematic("k9", "Castle", "litematic"), temp / "s", ".litematic");
    ASSERT_FALSE(st) << c.message;
    EXPECT_EQ(st.error().message, c.message);
    EXPECT_FALSE(fs::exists(temp / "s")) << c.message;
    const std::string answered =
        "[INFO] Dori answered " + std::to_string(c.status) + " for " + base() + "/v1/schematics/k9/file";
    // The status line is expected for 500 and 404 and must be absent for the oversized reply,
    // whose status was 200.
    EXPECT_EQ(log.has(answered), c.status != 200) << "the status is in the log";
  }
}

// Together with the case of one byte more in FailedDownloadsWriteNothing, this fixes the limit as
// inclusive.
TEST_F(SchematicServiceTest, DownloadOfExactlyTheLimitIsWhole) {
  server.route("GET", "/v1/schematics/k9/file", file_reply(std::string(kFileLimit, 'a')));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), temp / "s", ".litematic"));
  EXPECT_EQ(fs::file_size(temp / "s" / "Castle.litematic"), kFileLimit);
}

// A file stands where the folder should be. The download must fail without removing or replacing
// it.
TEST_F(SchematicServiceTest, DownloadIntoAPlaceThatIsAFileFails) {
  dori::testsupport::write_file(temp / "s", "a file");
  server.route("GET", "/v1/schematics/k9/file", file_reply("x"));
  EXPECT_FALSE(download(base(), schematic("k9", "Castle", "litematic"), temp / "s", ".litematic"));
  EXPECT_EQ(dori::testsupport::read_file(temp / "s"), "a file");
}

TEST_F(SchematicServiceTest, PreviewBytesOrNothing) {
  // The length is passed because the data contains zero bytes: built from the pointer alone, the
  // string would end after the first 8 bytes instead of holding all 16.
  const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> expected;
  };
  // A preview is all or nothing: a body of exactly kPreviewLimit comes back whole, while one of 5
  // MiB gives no bytes at all, not a shortened picture. Failed statuses give the same empty
  // result.
  const Case cases[] = {
      {200, picture, picture},
      {200, std::string(kPreviewLimit, 'p'), std::string(kPreviewLimit, 'p')},
      {200, std::string(5 * 1024 * 1024, 'p'), std::nullopt},
      {404, "not found", std::nullopt},
      {500, "", std::nullopt},
  };
  for (const Case& c : cases) {
    Reply r = file_reply(c.body);
    r.status = c.status;
    server.route("GET", "/v1/schematics/k9/preview", r);
    auto bytes = preview(base(), "k9");
    EXPECT_EQ(bytes.has_value(), c.expected.has_value()) << c.status << " " << c.body.size();
    if (bytes && c.expected) {
      // Compared inside EXPECT_TRUE, so a mismatch prints the size and not the bodies.
      EXPECT_TRUE(*bytes == *c.expected) << c.body.size();
    }
  }
}

TEST_F(SchematicServiceTest, GetReturnsTheReplyWithItsHeaders) {
  Reply r = Reply::json(R"([{"id":"k9"}])");
  r.headers.emplace_back("X-Total", "1");
  server.route("GET", "/v1/schematics", r);
  auto response = get(server.url("/v1/schematics?sort=hot&page=0&q=castle"));
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, R"([{"id":"k9"}])");
  EXPECT_EQ(response->header("X-Total"), "1");
  EXPECT_EQ(server.requests().at(0).query, "sort=hot&page=0&q=castle");
}

// A refused status and an unreachable server must stay distinguishable by kind. The second also
// carries the underlying error as its cause, so the short message for the user does not hide the
// detail.
TEST_F(SchematicServiceTest, GetFailures) {
  server.route("GET", "/v1/schematics", Reply::json("{}", 429));
  auto status = get(server.url("/v1/schematics"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "The Dori server is busy - try again in a minute");
  EXPECT_EQ(status.error().kind, dori::ErrorKind::HttpStatus);
  EXPECT_EQ(server.count("GET", "/v1/schematics"), 1u);  // no retry

  // Taken while the server still runs. After stop() nothing answers at this address, which makes
  // the connection fail.
  const std::string gone = server.url("/v1/schematics");
  server.stop();
  auto unreachable = get(gone);
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().message, "Couldn't reach Dori");
  EXPECT_EQ(unreachable.error().kind, dori::ErrorKind::HttpConnect);
  ASSERT_NE(unreachable.error().cause, nullptr);
  EXPECT_FALSE(unreachable.error().cause->message.empty());
}

// The trailing space must reach the service as the last '+', and an empty text is still sent, as
// "q=", instead of being answered locally.
TEST_F(SchematicServiceTest, MarketSearchAsksWithTheQueryAsTyped) {
  server.route("GET", "/api/posts/search", Reply::json(R"({"posts":[{"title":"Wall","downloadCount":3}]})"));
  auto posts = search_market(server.url("/api"), "castle wall ");
  ASSERT_TRUE(posts) << posts.error().message;
  ASSERT_EQ(posts->size(), 1u);
  EXPECT_EQ((*posts)[0].title, "Wall");
  ASSERT_TRUE(search_market(server.url("/api"), ""));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].query, "q=castle+wall+") << "not trimmed";
  EXPECT_EQ(requests[1].query, "q=");
  EXPECT_EQ(requests[0].header("User-Agent"), dori_core::modrinth::kUserAgent);
}

// Status errors here name the service and the full address, unlike those of get. A reply that
// arrives but has the wrong shape passes on the message of read_market_posts unchanged.
TEST_F(SchematicServiceTest, MarketSearchFailures) {
  Reply missing = Reply::json("{}", 503);
  server.route("GET", "/api/posts/search", missing);
  auto status = search_market(server.url("/api"), "x");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "HTTP 503 from RavedizOviziz: " + server.url("/api/posts/search?q=x"));

  server.route("GET", "/api/posts/search", Reply::json("[]"));
  auto list = search_market(server.url("/api"), "x");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().message, "not a JSON object");

  server.route("GET", "/api/posts/search", Reply::json(std::string(kMarketReplyLimit + 1, ' ')));
  EXPECT_FALSE(search_market(server.url("/api"), "x")) << "a reply above 32 MiB";

  // Forgets the requests of the earlier searches, so the check for an empty list covers just the
  // call with no address.
  server.clear_log();
  EXPECT_FALSE(search_market("", "x"));
  EXPECT_TRUE(server.requests().empty()) << "no address, no request";

  const std::string gone = server.url("/api");
  server.stop();
  auto unreachable = search_market(gone, "x");
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().message, "Interrupted contacting RavedizOviziz");
}

}  // namespace
