/*
 * Checks how a catalogue file is fetched, verified against its id, kept on disk or answered with a
 * placeholder. The fixture points the service address at a local server and holds the clock at a
 * set second. A test registers routes, calls the fetcher, then looks at the path returned, the
 * files on disk and the server's request log. A file named by its id alone is verified; one ending
 * in .preview is provisional, and its modification time against the fake clock decides whether the
 * server is asked again.
 */
#include "dori/core/data/catalog/item_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/download/download.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace catalog = dori_core::data::catalog;
namespace fs = std::filesystem;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FakeClock;
using dori::testsupport::FixtureServer;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;

constexpr std::int64_t kStamp = 1'700'000'000;  // seconds since the epoch

// An id is the SHA-256 of the content in lowercase hex, 64 characters, so the bytes received can
// be checked against the id they were asked by.
std::string file_id_of(const std::string& bytes) { return dori_core::download::sha256_hex(bytes); }

std::string assets(const std::string& id) { return "/v1/assets/file/" + id; }
std::string cosmetics(const std::string& id) { return "/v1/cosmetics/file/" + id; }

// The header marks the answer as provisional, which lets the body differ from the digest in the
// id.
Reply preview_reply(std::string body) {
  Reply r = Reply::text(std::move(body));
  r.headers.emplace_back("X-Dori-Preview", "1");
  return r;
}

void set_mtime(const fs::path& path, std::int64_t seconds) {
  // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
  // modification time, from which the age of a provisional file is taken.
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Only the eight signature bytes are real PNG; that this passes as a picture shows that the check
// reads the start of the body and decodes nothing.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

class ItemFiles : public ::testing::Test {
 protected:
  ItemFiles() { clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(kStamp))); }

  fs::path main_file(const std::string& id) const { return folders_.env.data_dir / "cache/cosmetics/files" / id; }
  fs::path preview_file(const std::string& id) const { return main_file(id).string() + ".preview"; }
  std::optional<fs::path> fetch(const std::string& id, bool accept) const {
    return catalog::fetch_file(folders_.env.data_dir, id, accept);
  }
  // A provisional file of the id changed `age` seconds before the clock.
  void old_preview(const std::string& id, const std::string& bytes, std::int64_t age) const {
    // The write must come first, since writing the file afterwards would set its modification time
    // anew.
    write_file(preview_file(id), bytes);
    set_mtime(preview_file(id), kStamp - age);
  }

  FakeClock clock_;
  FixtureServer server_;
  // Declared after server_, whose address it reads while being built; it is also destroyed first,
  // so the variable is restored while the server still exists.
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  Folders folders_;
  InstalledBackend backend_;
};

TEST_F(ItemFiles, AnIdThatIsNoContentIdSendsNothing) {
  const std::string id = file_id_of("x");
  std::string upper = id;
  upper[upper.find_first_of("abcdef")] = 'A';
  // One uppercase digit, 63 characters, 65 characters, a path that climbs out of the folder, and
  // nothing. The climbing one is 3 + 61 = 64 characters long, so a check of the length alone would
  // let it through.
  for (const std::string& bad : {upper, id.substr(0, 63), id + "0", std::string("../") + id.substr(3), std::string()}) {
    EXPECT_EQ(fetch(bad, true), std::nullopt) << bad;
    EXPECT_EQ(catalog::file_or_placeholder(folders_.env.data_dir, bad), catalog::PLACEHOLDER_PNG);
  }
  EXPECT_TRUE(server_.requests().empty());
  // A refused id leaves no trace on disk either: not even the data folder is created.
  EXPECT_FALSE(fs::exists(folders_.env.data_dir));
}

TEST_F(ItemFiles, TheSecondAddressAnswersWhenTheFirstSays404) {
  const std::string bytes = "wing mesh";
  const std::string id = file_id_of(bytes);
  server_.route("GET", assets(id), Reply::text("gone", 404));
  server_.route("GET", cosmetics(id), Reply::text(bytes));
  backend_->set_token("tok-1");
  EXPECT_EQ(fetch(id, false), main_file(id));
  EXPECT_EQ(read_file(main_file(id)), bytes);
  const auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, assets(id));
  EXPECT_EQ(sent[1].path, cosmetics(id));
  // The token goes along to the second address too, not just to the first.
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer tok-1");

  // A verified file on disk is used without a request.
  server_.clear_log();
  EXPECT_EQ(fetch(id, false), main_file(id));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ItemFiles, AWrongDigestStoresNothing) {
  const std::string id = file_id_of("the real bytes");
  server_.route("GET", assets(id), Reply::text("other bytes"));
  EXPECT_EQ(fetch(id, true), std::nullopt);
  EXPECT_FALSE(fs::exists(main_file(id)));
  // Looks at the whole folder, so a temporary file left behind by the refused download would fail
  // the test as well.
  EXPECT_TRUE(!fs::exists(main_file(id).parent_path()) || fs::is_empty(main_file(id).parent_path()));

  // An old provisional file stands in where pictures are accepted.
  old_preview(id, kPng, 900);
  // At 900 seconds the file is past the five-minute window, so the server is asked first; the old
  // picture is handed out because that answer fails its digest.
  EXPECT_EQ(fetch(id, true), preview_file(id));
  EXPECT_EQ(fetch(id, false), std::nullopt);
  // One request for each of the three fetches: a refused answer is not remembered, and the old
  // provisional file does not hold back a request.
  EXPECT_EQ(server_.count("GET", assets(id)), 3u);
}

TEST_F(ItemFiles, AProvisionalPictureIsKeptAndReusedForFiveMinutes) {
  const std::string id = file_id_of("final picture");
  server_.route("GET", assets(id), preview_reply(kPng));
  EXPECT_EQ(fetch(id, false), std::nullopt) << "stored, but not handed to a caller that wants a verified file";
  EXPECT_EQ(read_file(preview_file(id)), kPng);
  EXPECT_FALSE(fs::exists(main_file(id)));
  // Puts the file 10 seconds before the fake clock, whatever time the download left on it, so that
  // the next calls fall inside the window.
  set_mtime(preview_file(id), kStamp - 10);

  server_.clear_log();
  EXPECT_EQ(catalog::file_or_placeholder(folders_.env.data_dir, id), kPng);
  // Inside the window a caller that wants a verified file gets nothing, and the server is still
  // not asked.
  EXPECT_EQ(fetch(id, false), std::nullopt);
  // One second short of the 300 that make up the window, so the file is still used as it is.
  set_mtime(preview_file(id), kStamp - 299);
  EXPECT_EQ(fetch(id, true), preview_file(id));
  EXPECT_TRUE(server_.requests().empty()) << "no request inside the window";

  // Past the window (or stamped ahead of the clock) it is asked for again;
  // the verified file replaces it.
  set_mtime(preview_file(id), kStamp + 60);
  server_.route("GET", assets(id), Reply::text("final picture"));
  EXPECT_EQ(fetch(id, true), main_file(id));
  // Once the verified file is stored the provisional one is removed, so the two do not stay side
  // by side.
  EXPECT_FALSE(fs::exists(preview_file(id)));
  EXPECT_EQ(server_.count("GET", assets(id)), 1u);
}

TEST_F(ItemFiles, AProvisionalFileMustBeASmallPicture) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"a mesh", "vmesh\x01\x02"},
      {"text", "<html>soon</html>"},
      {"a picture over 8 MiB", kPng + std::string(catalog::kProvisionalLimit, 'p')},
  };
  for (const auto& c : cases) {
    // The id is the digest of the case's name, not of its body, so these answers are judged as
    // provisional ones, by kind and size. The last body exceeds the limit by the 21 bytes of kPng.
    const std::string id = file_id_of(c.name);
    server_.route("GET", assets(id), preview_reply(c.body));
    EXPECT_EQ(fetch(id, true), std::nullopt) << c.name;
    EXPECT_FALSE(fs::exists(preview_file(id))) << c.name;
  }
  const std::string gif_id = file_id_of("gif");
  // GIF counts as a picture as well, recognised by its leading bytes.
  server_.route("GET", assets(gif_id), preview_reply("GIF89a animation"));
  EXPECT_EQ(fetch(gif_id, true), preview_file(gif_id));
}

TEST_F(ItemFiles, WithoutTheServiceTheSlotGetsThePlaceholder) {
  ScopedEnv no_url("DORI_SERVER_URL", std::nullopt);
  // The variable is unset and the configuration file holds an empty address, so neither place
  // names a service.
  write_file(folders_.env.data_dir / "config/network.json", R"({"serverUrl": ""})");
  const std::string picture = catalog::file_or_placeholder(folders_.env.data_dir, file_id_of("missing"));
  EXPECT_EQ(picture.size(), 70u);
  EXPECT_EQ(picture, catalog::PLACEHOLDER_PNG);
  // An old provisional file is not handed out without a failed request.
  old_preview(file_id_of("missing"), kPng, 900);
  // Differs from a wrong digest, where the same kind of old file is handed out: here no request
  // was made that could fail.
  EXPECT_EQ(fetch(file_id_of("missing"), true), std::nullopt);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ItemFiles, AnAddressThatIsNotSecureGetsNoToken) {
  // Plain http to a host under .invalid, a top-level name reserved so that it does not resolve.
  ScopedEnv insecure("DORI_SERVER_URL", "http://example.invalid");
  backend_->set_token("secret");
  EXPECT_EQ(fetch(file_id_of("x"), true), std::nullopt);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ItemFiles, DownloadReadsTheBodyOnlyFor200) {
  server_.route("GET", "/ok", preview_reply("body"));
  server_.route("GET", "/missing", Reply::text("error page", 404));
  const auto ok = catalog::download_file(std::nullopt, server_.url("/ok"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_TRUE(ok->provisional);
  EXPECT_EQ(ok->body, "body");
  EXPECT_EQ(server_.requests()[0].header("Authorization"), "");
  // A 404 is still an answer: the result is present and carries the status, but the error page is
  // dropped, so a caller cannot mistake it for file content.
  const auto missing = catalog::download_file(std::string("t"), server_.url("/missing"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_FALSE(missing->provisional);
  EXPECT_EQ(missing->body, "");
  server_.stop();
  // An empty result means that no answer came at all, here because the server has stopped.
  EXPECT_FALSE(catalog::download_file(std::nullopt, server_.url("/ok")));
}

TEST(PlaceholderPng, IsOneTransparentPixel) {
  const std::string_view png = catalog::PLACEHOLDER_PNG;
  // The sizes add up as 8 bytes of signature, 25 of IHDR, 25 of IDAT and 12 of IEND. A chunk is a
  // 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the first type stands at 8 +
  // 4 = 12 and the second at 33 + 4 = 37.
  ASSERT_EQ(png.size(), 70u);
  EXPECT_TRUE(png.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(37, 4), "IDAT");
  EXPECT_TRUE(png.ends_with(std::string_view("IEND\xae\x42\x60\x82", 8)));
}

}  // namespace
