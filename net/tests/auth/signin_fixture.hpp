/*
 * Services saves the current endpoints record, installs one whose service addresses all lead to
 * its own server, and puts the saved record back when it goes out of scope. Code under test
 * therefore reaches the loopback server without being passed anything. Tests add routes on the
 * server member, and serve_chain supplies the steps that follow the Microsoft token. Arrivals
 * works beside this: route handlers call note, and the test reads the gaps after the flow has
 * ended.
 */
#pragma once
// A loopback stand-in for the Microsoft, Xbox and Minecraft services, with
// the endpoints record pointed at it for the length of a test.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "dori/clock.hpp"

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/fixture_server.hpp"

namespace signin_test {

using dori::testsupport::Reply;

inline constexpr const char* kTokenPath = "/consumers/oauth2/v2.0/token";
inline constexpr const char* kDeviceCodePath = "/consumers/oauth2/v2.0/devicecode";
inline constexpr const char* kXboxPath = "/user/authenticate";
inline constexpr const char* kXstsPath = "/xsts/authorize";
inline constexpr const char* kLoginPath = "/authentication/login_with_xbox";
inline constexpr const char* kProfilePath = "/minecraft/profile";

// Process-clock milliseconds between the requests a handler noted.
class Arrivals {
 public:
  // Locked so that a handler may note a request on another thread than the one reading the gaps.
  void note() {
    std::lock_guard lock(mutex_);
    times_.push_back(dori::clock::steady_now());
  }
  std::vector<long long> gaps_ms() const {
    std::lock_guard lock(mutex_);
    std::vector<long long> gaps;
    // Starts at the second entry, so n requests give n - 1 gaps and none or one gives an empty
    // list. Arrivals at 0 s, 5 s and 15 s give 5000 and 10000.
    for (std::size_t i = 1; i < times_.size(); ++i)
      gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(times_[i] - times_[i - 1]).count());
    return gaps;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<dori::clock::SteadyTime> times_;
};

class Services {
 public:
  explicit Services(std::string client_id = "00000000-0000-0000-0000-000000000000")
      : previous_(dori_core::endpoints::current()) {
    // Changes a copy, so fields not set below keep their values and previous_ stays as it was for
    // the destructor.
    auto record = previous_;
    record.microsoft_login = server.base_url();
    record.xbox_user_auth = server.base_url();
    record.xsts = server.base_url();
    record.minecraft_services = server.base_url();
    record.microsoft_client_id = std::move(client_id);
    dori_core::endpoints::install(record);
  }
  // Runs before the server member is destroyed, so the record stops naming the server while it
  // still exists. Nested instances have to end in reverse order, or an inner address would be put
  // back.
  ~Services() { dori_core::endpoints::install(previous_); }
  // A copy would install the saved record a second time when it is destroyed.
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Xbox, XSTS, login and profile all answer as for an account that owns the game.
  void serve_chain() {
    // The two user hashes differ, as do the tokens, so a request body shows which answer its
    // values were taken from.
    server.route("POST", kXboxPath,
                 Reply::json(R"({"Token":"xbl-token","DisplayClaims":{"xui":[{"uhs":"hash-1"}]}})"));
    server.route("POST", kXstsPath,
                 Reply::json(R"({"Token":"xsts-token","DisplayClaims":{"xui":[{"uhs":"hash-2"}]}})"));
    server.route("POST", kLoginPath, Reply::json(R"({"access_token":"mc-token","expires_in":3600})"));
    server.route("GET", kProfilePath, Reply::json(R"({"id":"0123abcd","name":"Steve"})"));
  }

  dori::testsupport::FixtureServer server;

 private:
  dori_core::endpoints::Endpoints previous_;
};

}  // namespace signin_test
