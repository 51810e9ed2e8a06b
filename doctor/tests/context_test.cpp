/*
 * Checks what the launcher hands to the doctor: the service address, the memory figures and the
 * catalogue. The address tests write network.json into a temporary data folder and read it back
 * through the real functions. The catalogue test points the catalogue at a local server and
 * inspects the queries that arrive.
 */
#include "dori/doctor/context.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "doctor_fixture.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/testsupport/fixture_server.hpp"

namespace {

using doctor_test::DoctorTest;
using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;

class ServiceAddressTest : public DoctorTest {
 protected:
  // The old file is removed first, so nullopt really means no file and no case sees the one before
  // it.
  std::optional<std::string> url_of(const std::optional<std::string>& file) {
    const auto path = env.data_dir / "config" / "network.json";
    std::filesystem::remove(path);
    if (file) dori::testsupport::write_file(path, *file);
    return dori_doctor::server_url(env.data_dir);
  }
};

TEST_F(ServiceAddressTest, ServerUrlFromNetworkJsonOnly) {
  // The environment variable is set for the whole table, and no case expects its address.
  const std::string fallback = dori_core::endpoints::current().service_api;
  ::setenv("DORI_SERVER_URL", "http://from-the-environment.test", 1);
  // One trailing slash is cut, so "//" leaves "/" and "/" leaves an empty string. That differs
  // from nullopt, which comes from blank or control characters. A missing file, unreadable JSON,
  // null or an object gives the fallback, while the number 42 is read as text. Spellings of the
  // default address end up as the fallback too.
  struct Case {
    std::optional<std::string> file;
    std::optional<std::string> url;
  } cases[] = {
      {R"({"serverUrl": "  https://doctor.test/  "})", "https://doctor.test"},
      {R"({"serverUrl": "https://doctor.test//"})", "https://doctor.test/"},
      {R"({"serverUrl": "/"})", ""},
      {R"({"serverUrl": ""})", std::nullopt},
      {"{\"serverUrl\": \" \\u0001\\t \"}", std::nullopt},
      {std::nullopt, fallback},
      {R"({"serverUrl": null})", fallback},
      {R"({"serverUrl": {"a": 1}})", fallback},
      {R"({"other": "x"})", fallback},
      {R"(["https://doctor.test"])", fallback},
      {"not json", fallback},
      {R"({"serverUrl": 42})", "42"},
      {R"({"serverUrl": "http://api.dori.gg/"})", fallback},
      {R"({"serverUrl": "https://api.dori.gg"})", fallback},
      {"// hand-edited\n{\"serverUrl\": \"https://lenient.test\",}", "https://lenient.test"},
  };
  for (const Case& c : cases) EXPECT_EQ(url_of(c.file), c.url) << c.file.value_or("(no file)");
  ::unsetenv("DORI_SERVER_URL");
}

TEST_F(ServiceAddressTest, TheLaunchersContextNeverGivesAToken) {
  // Called for the file it writes; the returned address isn't needed here.
  url_of(R"({"serverUrl": "https://doctor.test"})");
  const auto launcher = dori_doctor::launcher_context(env);
  const auto given = launcher.service->address();
  EXPECT_EQ(given.base_url, "https://doctor.test");
  EXPECT_FALSE(given.token.has_value());
  EXPECT_GE(launcher.system->total_memory_mb().total_mb, 1);
  // Free memory is expected as -1 here, not as a measured amount.
  EXPECT_EQ(launcher.system->total_memory_mb().free_mb, -1);
}

// Bytes are divided by 1,048,576 and rounded down, so 17,179,869,184 gives 16384. One byte short
// of a megabyte rounds to zero, and zero is replaced by 8192.
TEST(MemoryProbe, WholeMegabytesOrTheDefault) {
  EXPECT_EQ(dori_doctor::memory_mb(17'179'869'184ull), 16384);
  EXPECT_EQ(dori_doctor::memory_mb(0), 8192);
  EXPECT_EQ(dori_doctor::memory_mb(1'048'575), 8192);
  EXPECT_EQ(dori_doctor::memory_mb(1'048'576), 1);
}

// The loader in the query depends on the game version: 1.8.9 asks for ornithe, and the unfamiliar
// 9.9 is treated like a current version.
TEST(LauncherCatalogue, VersionsAskForTheLoaderOfTheGameVersion) {
  FixtureServer server;
  doctor_test::CatalogueAt at(server.base_url());
  server.route("GET", "/v2/project/sodium/version", Reply::json("[]"));
  const auto catalogue = dori_doctor::modrinth_catalogue();
  for (const char* mc : {"1.8.9", "1.21.4", "9.9"}) ASSERT_TRUE(catalogue->versions("sodium", mc, "mod").ok());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].query.find("ornithe"), std::string::npos);
  EXPECT_NE(requests[1].query.find("fabric"), std::string::npos);
  EXPECT_NE(requests[2].query.find("fabric"), std::string::npos);
  EXPECT_EQ(requests[2].query.find("ornithe"), std::string::npos);
}

}  // namespace
