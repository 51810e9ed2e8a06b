#include "dori/net/auth/loopback.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/utf8.hpp"
#include "flow_detail.hpp"

namespace dori_net::auth::loopback {
namespace {

using dori_system::UniqueFd;
using namespace std::chrono_literals;

constexpr auto kAcceptPause = 100ms;
constexpr std::size_t kReadChunk = 2048;
constexpr std::size_t kMaxHead = 16384;
// All a connection gets to deliver its request head from its first byte,
// however steadily the bytes come.
constexpr auto kHeadLimit = 3s;
// A connection that sends nothing (a browser opens some ahead of need) is
// dropped after this; meanwhile the others are served.
constexpr auto kSilentLimit = 30s;
// Connections read at once; a further one drops the oldest.
constexpr std::size_t kMaxPending = 8;
constexpr timeval kSendLimit{5, 0};
constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

flow::AuthError setup_error(int err) {
  flow::AuthError error =
      flow::detail::auth_error("Couldn't start the browser sign-in on this PC: " + std::string(std::strerror(err)));
  error.no_loopback = true;
  return error;
}

bool set_nonblocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// Binds and listens; -1 with errno set on failure.
UniqueFd listen_on(const sockaddr* address, socklen_t length, int family) {
  UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  if (family == AF_INET6) {
    int only = 1;
    ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
  }
  if (::bind(fd.get(), address, length) != 0 || ::listen(fd.get(), 8) != 0) return {};
  return fd;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// A connection accepted and not answered yet, with the bytes of its
// request head so far.
struct Pending {
  UniqueFd connection;
  std::string head;
  dori::clock::SteadyTime accepted;
  std::optional<dori::clock::SteadyTime> first_byte;
  bool ended = false;  // the peer's end or a failure
};

// Takes in what the connection has sent so far without waiting.
void read_available(Pending& p) {
  char chunk[kReadChunk];
  while (!p.ended && p.head.size() < kMaxHead) {
    const ssize_t got = ::recv(p.connection.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      p.ended = true;
      return;
    }
    if (!p.first_byte) p.first_byte = dori::clock::steady_now();
    p.head.append(chunk, static_cast<std::size_t>(got));
  }
}

// Whether the connection's head is all there is to read: complete, at its
// size limit, ended by the peer or out of time.
bool head_done(const Pending& p, dori::clock::SteadyTime now) {
  if (p.ended || p.head.size() >= kMaxHead || p.head.find("\r\n\r\n") != std::string::npos) return true;
  return p.first_byte ? now >= *p.first_byte + kHeadLimit : now >= p.accepted + kSilentLimit;
}

// The target of a GET request head ("/?state=..."), or nothing for any other request.
std::optional<std::string> get_target(std::string_view head) {
  const std::string text = dori::utf8::lossy(head);
  std::string_view line(text);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.substr(0, space) != "GET") return std::nullopt;
  std::string_view target = line.substr(space + 1);
  return std::string(target.substr(0, target.find(' ')));
}

// The outcome of a request target, when it is the redirect this sign-in waits for.
std::optional<Outcome> read_outcome(std::string_view target, const std::string& state) {
  const auto mark = target.find('?');
  if (target.substr(0, mark) != "/" || mark == std::string_view::npos) return std::nullopt;
  const std::string_view query = target.substr(mark + 1);
  if (query_param(query, "state") != state) return std::nullopt;
  Outcome outcome;
  if (auto error = query_param(query, "error")) {
    outcome.error = std::move(*error);
    outcome.error_description = query_param(query, "error_description").value_or("");
    return outcome;
  }
  auto code = query_param(query, "code");
  if (!code || code->empty()) return std::nullopt;
  outcome.code = std::move(code);
  return outcome;
}

bool is_start_request(std::string_view target) { return target.substr(0, target.find('?')) == kStartPath; }

}  // namespace

std::string url_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return dori::utf8::lossy(bytes);
}

std::string start_address(std::string_view authorize_url) {
  const auto mark = authorize_url.find('?');
  if (mark == std::string_view::npos) return "";
  const std::string redirect = query_param(authorize_url.substr(mark + 1), "redirect_uri").value_or("");
  constexpr std::string_view kLoopback = "http://localhost:";
  if (!redirect.starts_with(kLoopback) || redirect.size() == kLoopback.size()) return "";
  for (const char c : std::string_view(redirect).substr(kLoopback.size())) {
    if (c < '0' || c > '9') return "";
  }
  return redirect + std::string(kStartPath);
}

std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    if (url_decode(pair.substr(0, eq)) == name)
      return eq == std::string_view::npos ? std::string() : url_decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string reply_page(bool success, std::string_view title, std::string_view message) {
  const std::string accent = success ? "#7C5CFF" : "#FF5C7A";
  const std::string sign = success ? "&#10003;" : "!";
  const std::string escaped_title = html_escape(title);
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>Dori Client - " + escaped_title + "</title>\n<style>\n";
  page += "html,body{margin:0;height:100%}\n";
  page += "body{display:flex;align-items:center;justify-content:center;background:#0B0B10;color:#ECECF1;"
          "font-family:Inter,\"Segoe UI\",system-ui,-apple-system,sans-serif}\n";
  page += ".card{width:min(420px,88vw);box-sizing:border-box;padding:36px 32px;border-radius:18px;"
          "background:#15151C;border:1px solid rgba(255,255,255,0.08);"
          "box-shadow:0 24px 60px rgba(0,0,0,0.45);text-align:center}\n";
  page += ".mark{width:56px;height:56px;margin:0 auto 20px;border-radius:50%;display:flex;align-items:center;"
          "justify-content:center;font-size:28px;font-weight:700;color:#FFFFFF;background:" + accent +
          ";box-shadow:0 0 32px " + accent + "66}\n";
  page += "h1{margin:0 0 10px;font-size:22px;font-weight:650}\n";
  page += "p{margin:0;color:#A3A3B2;font-size:15px;line-height:1.5}\n";
  page += ".brand{margin-top:26px;font-size:12px;letter-spacing:0.14em;color:#5E5E6E}\n";
  page += "</style>\n</head>\n<body>\n<div class=\"card\">\n";
  page += "<div class=\"mark\">" + sign + "</div>\n";
  page += "<h1>" + escaped_title + "</h1>\n";
  page += "<p>" + html_escape(message) + "</p>\n";
  page += "<div class=\"brand\">DORI CLIENT</div>\n</div>\n</body>\n</html>\n";
  return page;
}

flow::AuthResult<Listener> Listener::open() {
  Listener listener;
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = 0;
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  listener.v4_ = listen_on(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, AF_INET);
  if (!listener.v4_) return setup_error(errno);
  socklen_t length = sizeof v4;
  if (::getsockname(listener.v4_.get(), reinterpret_cast<sockaddr*>(&v4), &length) != 0) return setup_error(errno);
  listener.port_ = ntohs(v4.sin_port);

  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = v4.sin_port;
  v6.sin6_addr = in6addr_loopback;
  listener.v6_ = listen_on(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, AF_INET6);

  for (const UniqueFd* fd : {&listener.v4_, &listener.v6_}) {
    if (*fd && !set_nonblocking(fd->get(), true)) return setup_error(errno);
  }
  return listener;
}

void Listener::close() {
  v4_.reset();
  v6_.reset();
}

flow::AuthResult<Redirect> Listener::wait_for_redirect(const flow::SignInClient& client, const std::string& state,
                                                       std::int64_t deadline_millis, std::string_view start_page) {
  // Every connection is read beside the others: one that is slow or silent
  // holds up no other.
  std::vector<Pending> pending;
  for (;;) {
    if (client.cancelled()) return flow::cancellation_error();
    if (dori::clock::now_millis() >= deadline_millis)
      return flow::detail::auth_error(
          "The sign-in timed out - nothing came back from the browser within 5 minutes.");
    for (const UniqueFd* listening : {&v4_, &v6_}) {
      if (!*listening) continue;
      // A few a turn: a flood of connections still leaves time to read.
      for (std::size_t taken = 0; taken < kMaxPending; ++taken) {
        UniqueFd connection(::accept4(listening->get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection) break;
        if (pending.size() == kMaxPending) pending.erase(pending.begin());
        pending.push_back({std::move(connection), {}, dori::clock::steady_now(), std::nullopt});
      }
    }
    const auto now = dori::clock::steady_now();
    for (auto it = pending.begin(); it != pending.end();) {
      read_available(*it);
      if (!head_done(*it, now)) {
        ++it;
        continue;
      }
      const std::optional<std::string> target = get_target(it->head);
      if (auto outcome = target ? read_outcome(*target, state) : std::nullopt) {
        close();
        set_nonblocking(it->connection.get(), false);
        ::setsockopt(it->connection.get(), SOL_SOCKET, SO_SNDTIMEO, &kSendLimit, sizeof kSendLimit);
        return Redirect{std::move(*outcome), std::move(it->connection)};
      }
      if (target && !start_page.empty() && is_start_request(*target)) {
        write_all(it->connection.get(), "HTTP/1.1 302 Found\r\nLocation: " + std::string(start_page) +
                                            "\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
      } else if (!it->head.empty()) {
        write_all(it->connection.get(), kNotFound);
      }
      it = pending.erase(it);
    }
    if (pending.empty()) {
      if (auto cancelled = flow::wait_or_cancel(client, kAcceptPause)) return std::move(*cancelled);
      continue;
    }
    // Connections being read are waited on in real time (a head's bytes come
    // as the peer sends them); a cancel or a new connection is seen within
    // the pause.
    std::vector<pollfd> watched;
    for (const UniqueFd* listening : {&v4_, &v6_}) {
      if (*listening) watched.push_back({listening->get(), POLLIN, 0});
    }
    for (const Pending& p : pending) watched.push_back({p.connection.get(), POLLIN, 0});
    ::poll(watched.data(), watched.size(), static_cast<int>(kAcceptPause.count()));
  }
}

void send_page(const UniqueFd& connection, const std::string& page) {
  std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(page.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  answer += page;
  write_all(connection.get(), answer);
}

}  // namespace dori_net::auth::loopback
