/*
 * Runs launch::log_config_option against a local HTTP server and checks how a version's
 * logging.client entry becomes a file on disk and a JVM option naming it. The tests build a
 * version with version(), bend the client entry where they need to, and then look at the returned
 * option or error, the requests the server saw and the files left behind. An entry that is absent
 * or not an object gives an empty option and no error. An object that is incomplete or has a bad
 * file name gives an error before anything is requested.
 */
#include "dori/core/launch/log_config.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "game_files_fixture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::Files;
using dori::testsupport::GameFilesTest;
using dori::testsupport::kAbcSha1;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori_core::Json;

constexpr const char* kConfig = R"(<Configuration><PatternLayout pattern="%msg{nolookups}%n"/></Configuration>)";

class LogConfigTest : public GameFilesTest {
 protected:
  void SetUp() override {
    GameFilesTest::SetUp();
    // The served body and the sha1 and size in version() all derive from kConfig, so the text can
    // change without breaking the checksum.
    server_.route("GET", "/logging/client-1.12.xml", Reply::text(kConfig));
  }

  // A version whose logging.client entry is the real one with `change` applied.
  Json version(const std::function<void(Json& client)>& change = {}) const {
    Json client = {{"argument", "-Dlog4j.configurationFile=${path}"},
                   {"file",
                    {{"id", "client-1.12.xml"},
                     {"sha1", dori_core::download::sha1_hex(kConfig)},
                     {"size", std::string(kConfig).size()},
                     {"url", server_.url("/logging/client-1.12.xml")}}},
                   {"type", "log4j2-xml"}};
    // The change runs on a complete entry, so a test can erase or overwrite one member while the
    // others stay valid.
    if (change) change(client);
    return Json{{"id", "1.12.2"}, {"logging", {{"client", client}}}};
  }
  fs::path configs() const { return gamedata() / "assets" / "log_configs"; }
};

TEST_F(LogConfigTest, TheVersionsConfigurationIsDownloadedAndNamedByItsArgument) {
  auto option = launch::log_config_option(env_, version());
  ASSERT_TRUE(option) << option.error().full();
  // The ${path} in the argument is replaced by the full path of the stored file.
  EXPECT_EQ(*option, "-Dlog4j.configurationFile=" + (configs() / "client-1.12.xml").string());
  EXPECT_EQ(read_file(configs() / "client-1.12.xml"), kConfig);

  // Upper-case digits are the same SHA-1.
  auto upper = launch::log_config_option(env_, version([](Json& client) {
    std::string sha1 = client["file"]["sha1"];
    for (char& c : sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    client["file"]["sha1"] = sha1;
  }));
  ASSERT_TRUE(upper) << upper.error().full();
}

TEST_F(LogConfigTest, VersionsWithoutAClientEntryNeedNothing) {
  // A member of the wrong type, such as logging being 5 or client being a text, counts as no
  // entry.
  for (const Json& version : {Json{{"id", "1.6.4"}}, Json{{"logging", Json::object()}},
                              Json{{"logging", {{"server", {{"argument", "x"}}}}}},
                              Json{{"logging", {{"client", "x"}}}}, Json{{"logging", 5}}}) {
    auto option = launch::log_config_option(env_, version);
    ASSERT_TRUE(option) << version.dump();
    // The result holds an optional: the call succeeded, and the value inside is empty.
    EXPECT_FALSE(*option) << version.dump();
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LogConfigTest, AnEntryThatCannotBeVerifiedOrConfinedIsRefused) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* message_part;
  };
  const std::vector<Case> cases = {
      {"climbing id", [](Json& c) { c["file"]["id"] = "../../../outside.xml"; }, "no usable file name"},
      {"dot-dot id", [](Json& c) { c["file"]["id"] = ".."; }, "no usable file name"},
      {"absolute id", [](Json& c) { c["file"]["id"] = "/tmp/outside.xml"; }, "no usable file name"},
      {"id with a folder", [](Json& c) { c["file"]["id"] = "sub/client.xml"; }, "no usable file name"},
      {"no id", [](Json& c) { c["file"].erase("id"); }, "no usable file name"},
      {"no file", [](Json& c) { c.erase("file"); }, "no usable file name"},
      {"no SHA-1", [](Json& c) { c["file"].erase("sha1"); }, "has no SHA-1"},
      {"SHA-1 not hexadecimal", [](Json& c) { c["file"]["sha1"] = std::string(40, 'z'); }, "has no SHA-1"},
      {"no url", [](Json& c) { c["file"].erase("url"); }, "has no url or argument"},
      {"no argument", [](Json& c) { c.erase("argument"); }, "has no url or argument"},
      {"argument not a text", [](Json& c) { c["argument"] = Json::array({"-Dx=${path}"}); }, "has no url or argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto option = launch::log_config_option(env_, version(c.change));
    ASSERT_FALSE(option);
    EXPECT_NE(option.error().full().find(c.message_part), std::string::npos) << option.error().full();
  }
  EXPECT_TRUE(server_.requests().empty());
  // The whole temporary folder is searched, so a file written beside the game data would show up
  // too.
  EXPECT_EQ(dori::testsupport::files_under(dir_.path()), Files{});
}

TEST_F(LogConfigTest, AConfigurationWithTheWrongChecksumIsNotKept) {
  // This SHA-1 is well formed and passes the check of the entry, so the failure comes from
  // comparing it with the downloaded bytes.
  auto option = launch::log_config_option(env_, version([](Json& c) { c["file"]["sha1"] = kAbcSha1; }));
  ASSERT_FALSE(option);
  EXPECT_NE(option.error().full().find("Checksum mismatch"), std::string::npos) << option.error().full();
  EXPECT_FALSE(fs::exists(configs() / "client-1.12.xml"));
}

}  // namespace
