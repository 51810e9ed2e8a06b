#pragma once
// A loopback stand-in for the Microsoft, Xbox and Minecraft services, with
// the endpoints record pointed at it for the length of a test (header only:
// the test binary links the core library that keeps the record).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/net/auth/loopback.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/unique_fd.hpp"

namespace dori::testsupport::signin {

using dori::testsupport::Reply;

inline constexpr const char* kTokenPath = "/consumers/oauth2/v2.0/token";
inline constexpr const char* kDeviceCodePath = "/consumers/oauth2/v2.0/devicecode";
inline constexpr const char* kXboxPath = "/user/authenticate";
inline constexpr const char* kXstsPath = "/xsts/authorize";
inline constexpr const char* kLoginPath = "/authentication/login_with_xbox";
inline constexpr const char* kProfilePath = "/minecraft/profile";
inline constexpr const char* kDevicePagePath = "/link";

// The tokens `serve_chain` and the usual token answers hand out: none of
// them may ever reach a log, a message or the clipboard.
// What a player reads of a failed sign-in whose cause only its details
// tell: for services that are busy or down (429 and 5xx), and for any other
// answer the sign-in can't go on with.
inline constexpr const char* kTroubleSentence =
    "Microsoft sign-in is having trouble right now - please try again in a minute.";
inline constexpr const char* kWentWrongSentence = "Something went wrong while signing in - please try again.";

inline constexpr const char* kSecrets[] = {"ms-token", "ms-refresh", "xbl-token", "xsts-token", "mc-token"};

// The fake browser's part: a connection to the loopback listener (none
// when nothing listens there), one GET read to its end, and the parameters
// of an authorize address.
inline dori::UniqueFd connect_to(int port, bool ipv6 = false) {
  dori::UniqueFd fd(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int rc = -1;
  if (ipv6) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    address.sin6_addr = in6addr_loopback;
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (rc != 0) return {};
  return fd;
}

// The whole answer, read until the listener ends the connection; "" when
// nothing listens there. The listener answers or drops every connection it
// reads, after the sign-in behind a redirect has run with its own time
// limits: the wait is for that end, however late a loaded machine brings it
// (a time-out on the read once cut a page off), and a signal that
// interrupts it does not end it. Only a wait that would never end stops, at
// a guard past every limit of the listener and the sign-in.
inline std::string http_get(int port, const std::string& target, bool ipv6 = false) {
  dori::UniqueFd fd = connect_to(port, ipv6);
  if (!fd) return "";
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n";
  ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char chunk[4096];
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (std::chrono::steady_clock::now() < guard) {
    pollfd readable{fd.get(), POLLIN, 0};
    if (::poll(&readable, 1, 1000) <= 0) continue;  // nothing yet, or a signal
    const ssize_t got = ::recv(fd.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      answer.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      break;
    }
  }
  return answer;
}

// A query parameter of the address, "" when it has none.
inline std::string param(const std::string& url, const char* name) {
  return dori_net::auth::loopback::query_param(url.substr(url.find('?') + 1), name).value_or("");
}

// The loopback port of an authorize address's redirect.
inline int port_of(const std::string& url) {
  const std::string redirect = param(url, "redirect_uri");
  return std::stoi(redirect.substr(redirect.rfind(':') + 1));
}

// Process-clock milliseconds between the requests a handler noted.
class Arrivals {
 public:
  void note() {
    std::lock_guard lock(mutex_);
    times_.push_back(dori::clock::steady_now());
  }
  std::vector<long long> gaps_ms() const {
    std::lock_guard lock(mutex_);
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < times_.size(); ++i)
      gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(times_[i] - times_[i - 1]).count());
    return gaps;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<dori::clock::SteadyTime> times_;
};

// Xbox, XSTS, login and profile all answer on the server as for an account
// that owns the game.
inline void serve_chain(FixtureServer& server) {
  server.route("POST", kXboxPath, Reply::json(R"({"Token":"xbl-token","DisplayClaims":{"xui":[{"uhs":"hash-1"}]}})"));
  server.route("POST", kXstsPath, Reply::json(R"({"Token":"xsts-token","DisplayClaims":{"xui":[{"uhs":"hash-2"}]}})"));
  server.route("POST", kLoginPath, Reply::json(R"({"access_token":"mc-token","expires_in":3600})"));
  server.route("GET", kProfilePath, Reply::json(R"({"id":"0123abcd","name":"Steve"})"));
}

// The fake application (client) id.
inline constexpr const char* kClientId = "00000000-0000-0000-0000-000000000000";

class Services {
 public:
  explicit Services(std::string client_id = kClientId)
      : previous_(dori_core::endpoints::current()) {
    auto record = previous_;
    record.microsoft_login = server.base_url();
    record.microsoft_device_login = server.base_url();
    record.xbox_user_auth = server.base_url();
    record.xsts = server.base_url();
    record.minecraft_services = server.base_url();
    record.microsoft_client_id = std::move(client_id);
    dori_core::endpoints::install(record);
  }
  ~Services() { dori_core::endpoints::install(previous_); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Xbox, XSTS, login and profile all answer as for an account that owns the game.
  void serve_chain() { signin::serve_chain(server); }

  dori::testsupport::FixtureServer server;

 private:
  dori_core::endpoints::Endpoints previous_;
};

}  // namespace dori::testsupport::signin
