/*
 * Checks which server address is chosen for a home directory, and which addresses count as
 * loopback or secure. Each address case gets a fresh directory with an optional
 * config/network.json and its own value of the environment variable, then compares server_url()
 * with an address, the built-in one or no address at all. The variable belongs to the whole
 * process, so the guard object must live through the call and restore the old value afterwards.
 */
#include "dori/core/network/network.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::network::server_url;

// Sets or clears DORI_SERVER_URL for one scope.
class ServerUrlVariable {
 public:
  explicit ServerUrlVariable(const std::optional<std::string>& value) {
    // Copied at once, because the text getenv points to may change with the setenv or unsetenv
    // below.
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value) {
      ::setenv(kName, value->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ~ServerUrlVariable() {
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ServerUrlVariable(const ServerUrlVariable&) = delete;
  ServerUrlVariable& operator=(const ServerUrlVariable&) = delete;

 private:
  static constexpr const char* kName = "DORI_SERVER_URL";
  // Empty when the variable was unset, which differs from set to empty text; the destructor then
  // unsets it again.
  std::optional<std::string> old_;
};

constexpr const char* kDefault = "(default)";
constexpr const char* kOff = "(off)";

struct AddressCase {
  std::optional<std::string> env;
  std::optional<std::string> file;  // network.json contents; none: no file
  const char* expected;             // kDefault, kOff or the address
};

// The two sources are cleaned differently. The environment value loses all trailing slashes but
// keeps a leading space; the file value is trimmed and loses one slash, so a former address ending
// in two slashes no longer matches and is used as it stands. A blank environment value falls
// through to the file, while a blank file value turns the server off.
TEST(ServerUrl, EnvironmentThenFileThenBuiltIn) {
  const std::string own = R"({"serverUrl": "https://own.test"})";
  const AddressCase cases[] = {
      // The environment wins when it holds something.
      {"http://127.0.0.1:9///", own, "http://127.0.0.1:9"},
      {" http://127.0.0.1:9/", std::nullopt, " http://127.0.0.1:9"},
      {"", own, "https://own.test"},
      {" \t ", own, "https://own.test"},
      {"http://bad\xff", own, "https://own.test"},
      // The file.
      {std::nullopt, std::nullopt, kDefault},
      {std::nullopt, "not json", kDefault},
      {std::nullopt, R"(["https://own.test"])", kDefault},
      {std::nullopt, "{}", kDefault},
      {std::nullopt, R"({"serverUrl": null})", kDefault},
      {std::nullopt, R"({"serverUrl": ["https://own.test"]})", kDefault},
      {std::nullopt, R"({"serverUrl": {"url": "https://own.test"}})", kDefault},
      {std::nullopt, R"({"serverUrl": ""})", kOff},
      {std::nullopt, R"({"serverUrl": " \t\n "})", kOff},
      {std::nullopt, R"({"serverUrl": "/"})", ""},
      {std::nullopt, own, "https://own.test"},
      {std::nullopt, R"({"serverUrl": " https://own.test/ "})", "https://own.test"},
      {std::nullopt, R"({"serverUrl": "https://own.test//"})", "https://own.test/"},
      {std::nullopt, R"({"serverUrl": true})", "true"},
      {std::nullopt, R"({"serverUrl": 42})", "42"},
      // The former service addresses mean the built-in one.
      {std::nullopt, R"({"serverUrl": "http://api.dori.gg"})", kDefault},
      {std::nullopt, R"({"serverUrl": "https://api.dori.gg/"})", kDefault},
      {std::nullopt, R"({"serverUrl": "https://api.dori.gg//"})", "https://api.dori.gg/"},
  };
  const std::string built_in = dori_core::endpoints::current().service_api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.value_or("(unset)") + " / " + c.file.value_or("(no file)"));
    TempDir dir;
    if (c.file) write_file(dir / "config/network.json", *c.file);
    ServerUrlVariable variable(c.env);
    auto url = server_url(dir.path());
    if (std::string(c.expected) == kOff) {
      EXPECT_EQ(url, std::nullopt);
    } else {
      EXPECT_EQ(url, std::string(c.expected) == kDefault ? built_in : c.expected);
    }
  }
}

TEST(ServerUrl, LoopbackAddressesNameThisMachineOnly) {
  using dori_core::network::is_loopback_address;
  using dori_core::network::is_secure_address;
  for (const char* url : {"http://127.0.0.1:8080", "https://127.9.0.1/v1", "http://LOCALHOST", "http://[::1]:1",
                          "http://user@127.0.0.1/"}) {
    EXPECT_TRUE(is_loopback_address(url)) << url;
    EXPECT_TRUE(is_secure_address(url)) << url;
  }
  for (const char* url : {"https://dori.example", "http://10.0.0.1", "http://127.0.0.1.example", "ftp://127.0.0.1",
                          "http://", "127.0.0.1", "http://example@", "http://[::1"}) {
    EXPECT_FALSE(is_loopback_address(url)) << url;
  }
  EXPECT_TRUE(is_secure_address("https://dori.example"));
  // Plain http passes only for loopback hosts; https passes for other hosts too.
  EXPECT_FALSE(is_secure_address("http://dori.example"));
}

}  // namespace
