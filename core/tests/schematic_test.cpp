#include "dori/core/schematic.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dori/core/modrinth/request.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "zip_fixture.hpp"  // files_under

namespace {

namespace fs = std::filesystem;
using namespace dori_core::schematic;
using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;

Reply file_reply(std::string body, std::optional<std::string> file_name = std::nullopt) {
  Reply r = Reply::text(std::move(body));
  r.content_type = "application/octet-stream";
  if (file_name) r.headers.emplace_back("X-Dori-File-Name", *file_name);
  return r;
}

Shared schematic(std::string id, std::string title, std::string format) {
  Shared s;
  s.id = std::move(id);
  s.title = std::move(title);
  s.format = std::move(format);
  return s;
}

TEST(SchematicRecord, ReadsEveryKeyAndSkipsUnknownOnes) {
  auto s = read_shared(R"({"id":"k2","title":"Castle","description":"Big","tags":[{"name":"Medieval",
      "colorHex":"#aa3300","slug":"medieval","extra":1}],"format":"litematic","author":"Ada","downloads":-12,
      "createdAt":"2024-01-01","likes":{"n":3}})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->id, "k2");
  EXPECT_EQ(s->title, "Castle");
  EXPECT_EQ(s->description, "Big");
  ASSERT_EQ(s->tags.size(), 1u);
  EXPECT_EQ(s->tags[0].name, "Medieval");
  EXPECT_EQ(s->tags[0].color_hex, "#aa3300");
  EXPECT_EQ(s->tags[0].slug, "medieval");
  EXPECT_EQ(s->format, "litematic");
  EXPECT_EQ(s->author, "Ada");
  EXPECT_EQ(s->downloads, -12);
}

TEST(SchematicRecord, MissingKeysStayEmpty) {
  auto s = read_shared(R"({"id":"k2"})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->title, "");
  EXPECT_TRUE(s->tags.empty());
  EXPECT_EQ(s->downloads, 0);
}

TEST(SchematicRecord, InvalidObjects) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"downloads":1.5})", "invalid"},
      {R"({"downloads":1e3})", "invalid"},
      {R"({"downloads":9223372036854775808})", ""},
      {R"({"downloads":"7"})", "invalid type"},
      {R"({"title":null})", "invalid type"},
      {R"({"tags":null})", "invalid type"},
      {R"({"tags":[{"name":5}]})", "invalid type"},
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

TEST(SchematicRecord, LargestDownloadCountIsRead) {
  auto s = read_shared(R"({"downloads":9223372036854775807})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->downloads, INT64_MAX);
}

class SchematicServiceTest : public ::testing::Test {
 protected:
  std::string base() const { return server.base_url(); }

  FixtureServer server;
  TempDir temp;
};

TEST_F(SchematicServiceTest, DownloadNames) {
  const std::string long_title(100, 'x');
  std::string long_letters;  // 100 two-byte letters
  for (int i = 0; i < 100; ++i) long_letters += "\xC3\xA9";
  struct Case {
    std::string format;
    std::string title;
    std::optional<std::string> header;
    std::string expected;
  };
  const Case cases[] = {
      {"litematic", "Castle", std::nullopt, "Castle.litematic"},
      {"schem", "Castle", std::nullopt, "Castle.verezevev"},
      {"Litematic", "Castle", std::nullopt, "Castle.verezevev"},
      {"litematic", "Castle", "My Base.litematic", "My Base.litematic"},
      {"litematic", "Castle", "My Base.litematic.litematic", "My Base.litematic"},
      {"schem", "Castle", "Tower.litematic", "Tower.litematic.verezevev"},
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
    const fs::path folder = temp / std::to_string(n++);
    server.route("GET", "/v1/schematics/k9/file", file_reply("bytes of " + c.title, c.header));
    auto st = download(base(), schematic("k9", c.title, c.format), folder);
    ASSERT_TRUE(st) << c.title << ": " << st.error().message;
    EXPECT_EQ(dori::testsupport::files_under(folder), dori::testsupport::Files{c.expected}) << c.title;
    EXPECT_EQ(dori::testsupport::read_file(folder / c.expected), "bytes of " + c.title) << c.title;
  }
}

TEST_F(SchematicServiceTest, DownloadSendsTheFixedUserAgentAndTheEncodedId) {
  server.route("GET", "/v1/schematics/Ab+c%/file", file_reply("x"));
  ASSERT_TRUE(download(base(), schematic("Ab c%", "T", "litematic"), temp / "s"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("User-Agent"), dori_core::modrinth::kUserAgent);
}

TEST_F(SchematicServiceTest, IdsThatAreNotPlainNamesAreNeverSent) {
  for (const std::string id : {"", ".", "..", "a/b", "a\\b"}) {
    auto st = download(base(), schematic(id, "T", "litematic"), temp / "s");
    EXPECT_FALSE(st) << id;
    EXPECT_EQ(preview(base(), id), std::nullopt) << id;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(fs::exists(temp / "s"));
}

TEST_F(SchematicServiceTest, DownloadReplacesTheFileAndCreatesTheFolder) {
  const fs::path folder = temp / "profile" / "schematics";
  server.route("GET", "/v1/schematics/k9/file", file_reply("first"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder));
  server.route("GET", "/v1/schematics/k9/file", file_reply("second"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder));
  EXPECT_EQ(dori::testsupport::files_under(folder), dori::testsupport::Files{"Castle.litematic"});
  EXPECT_EQ(dori::testsupport::read_file(folder / "Castle.litematic"), "second");
}

TEST_F(SchematicServiceTest, DownloadReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path folder = temp / "schematics";
  fs::create_directories(folder);
  dori::testsupport::write_file(temp / "outside.txt", "keep");
  fs::create_symlink(temp / "outside.txt", folder / "Castle.litematic");
  server.route("GET", "/v1/schematics/k9/file", file_reply("new"));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), folder));
  EXPECT_FALSE(fs::is_symlink(folder / "Castle.litematic"));
  EXPECT_EQ(dori::testsupport::read_file(folder / "Castle.litematic"), "new");
  EXPECT_EQ(dori::testsupport::read_file(temp / "outside.txt"), "keep");
}

TEST_F(SchematicServiceTest, FailedDownloadsWriteNothing) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {500, "server error", "HTTP 500 from Dori"},
      {404, "", "HTTP 404 from Dori"},
      {200, std::string(kFileLimit + 1, 'a'), "The reply from Dori is larger than 32 MiB."},
  };
  for (const Case& c : cases) {
    Reply r = file_reply(c.body, "Castle.litematic");
    r.status = c.status;
    server.route("GET", "/v1/schematics/k9/file", r);
    auto st = download(base(), schematic("k9", "Castle", "litematic"), temp / "s");
    ASSERT_FALSE(st) << c.message;
    EXPECT_EQ(st.error().message, c.message);
    EXPECT_FALSE(fs::exists(temp / "s")) << c.message;
  }
}

TEST_F(SchematicServiceTest, DownloadOfExactlyTheLimitIsWhole) {
  server.route("GET", "/v1/schematics/k9/file", file_reply(std::string(kFileLimit, 'a')));
  ASSERT_TRUE(download(base(), schematic("k9", "Castle", "litematic"), temp / "s"));
  EXPECT_EQ(fs::file_size(temp / "s" / "Castle.litematic"), kFileLimit);
}

TEST_F(SchematicServiceTest, DownloadIntoAPlaceThatIsAFileFails) {
  dori::testsupport::write_file(temp / "s", "a file");
  server.route("GET", "/v1/schematics/k9/file", file_reply("x"));
  EXPECT_FALSE(download(base(), schematic("k9", "Castle", "litematic"), temp / "s"));
  EXPECT_EQ(dori::testsupport::read_file(temp / "s"), "a file");
}

TEST_F(SchematicServiceTest, PreviewBytesOrNothing) {
  const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> expected;
  };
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

TEST_F(SchematicServiceTest, GetFailures) {
  server.route("GET", "/v1/schematics", Reply::json("{}", 429));
  auto status = get(server.url("/v1/schematics"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "HTTP 429 from Dori");
  EXPECT_EQ(status.error().kind, dori::ErrorKind::HttpStatus);
  EXPECT_EQ(server.count("GET", "/v1/schematics"), 1u);  // no retry

  const std::string gone = server.url("/v1/schematics");
  server.stop();
  auto unreachable = get(gone);
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().message, "Couldn't reach Dori");
  EXPECT_EQ(unreachable.error().kind, dori::ErrorKind::HttpConnect);
  ASSERT_NE(unreachable.error().cause, nullptr);
  EXPECT_FALSE(unreachable.error().cause->message.empty());
}

}  // namespace
