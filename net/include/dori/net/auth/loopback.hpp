#pragma once
// The browser sign-in's loopback listener and the page it answers the
// browser with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/net/auth/flow.hpp"
#include "dori/system/unique_fd.hpp"

namespace dori_net::auth::loopback {

// The decoded value of the first parameter `name` of a query, or nothing.
std::optional<std::string> query_param(std::string_view query, std::string_view name);
// "+" as a space and "%XX" as that byte, read as UTF-8 with invalid
// sequences replaced; a "%" without two hex digits stays.
std::string url_decode(std::string_view text);
std::string html_escape(std::string_view text);
// The listener's start page: a GET of it is sent on to the authorize
// address, so that the address handed around (the clipboard) carries no
// state.
inline constexpr std::string_view kStartPath = "/sign-in";
// The start page of the listener an authorize address redirects to
// ("http://localhost:{port}/sign-in"); empty when its redirect address is
// no loopback one.
std::string start_address(std::string_view authorize_url);

// The HTML page the browser tab shows after the sign-in.
std::string reply_page(bool success, std::string_view title, std::string_view message);

// What the browser's redirect carried: a code, or an error with its description.
struct Outcome {
  std::optional<std::string> code;
  std::string error;
  std::string error_description;
};

// The redirect and the connection it came on, kept open for the reply.
struct Redirect {
  Outcome outcome;
  dori_system::UniqueFd connection;
};

// Listeners on 127.0.0.1 and, when it can be bound, ::1 on the same port.
class Listener {
 public:
  // Fails with `no_loopback` set when the IPv4 listener can't be opened.
  static flow::AuthResult<Listener> open();

  int port() const { return port_; }
  // Accepts connections until one is a GET of "/" carrying `state` and a
  // code or an error; a GET of the start page is sent on to `start_page`
  // (when given), any other request gets a 404 and waiting goes on.
  // Connections are read side by side: each has a few seconds from its first
  // byte to send its request head, one that sends nothing is dropped after
  // half a minute, and neither holds up the others. Ends with the
  // cancellation error (looked at while a head is awaited too), or the
  // time-out error once the wall clock reaches `deadline_millis`.
  flow::AuthResult<Redirect> wait_for_redirect(const flow::SignInClient& client, const std::string& state,
                                               std::int64_t deadline_millis, std::string_view start_page = {});
  void close();

 private:
  dori_system::UniqueFd v4_;
  dori_system::UniqueFd v6_;
  int port_ = 0;
};

// Sends the page as a complete HTTP answer; a failed write is ignored.
void send_page(const dori_system::UniqueFd& connection, const std::string& page);

}  // namespace dori_net::auth::loopback
