/*
 * Pings a game server over TCP and turns its JSON status answer into a PingResult. The ping
 * overloads differ in their options and in how a service record is found; run gets that lookup as
 * a callback. It settles host and port, applies the address checks, connects, writes a handshake
 * and a status request, and reads one framed answer through SocketReader. The socket is
 * non-blocking, so connecting, writing and reading share wait_ready and one deadline.
 * read_status_reply does no network work and takes just the text and the measured latency.
 */
#include "dori/net/net/pinger.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/guards.hpp"
#include "dori/net/json.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "net/status_reply.hpp"

namespace dori_net::net::pinger {
namespace {

using dori::Error;
using dori::ErrorKind;
using dori::Result;
using dori_system::UniqueFd;

constexpr int kMaxVarIntBytes = 5;
constexpr std::size_t kReadChunk = 64 * 1024;

Error invalid_data(std::string message) {
  return Error(ErrorKind::Io, std::move(message), std::make_error_code(std::errc::bad_message));
}

// Writes seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC
// 02: the low seven bits are 2C, marked with 80, and the 2 left over goes last. Zero still writes
// one byte.
void put_varint(std::string& out, std::int32_t value) {
  // Unsigned, so that the shift brings in zeros and the loop ends for negative values too: -1
  // takes five bytes, FF FF FF FF 0F.
  auto v = static_cast<std::uint32_t>(value);
  do {
    auto byte = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
    if (v != 0) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (v != 0);
}

std::string frame(const std::string& content) {
  std::string out;
  put_varint(out, static_cast<std::int32_t>(content.size()));
  return out + content;
}

// The port goes out in big-endian order, so 25565 is written as 63 DD. The status request has to
// follow this packet, whose last field moves the server into the status state.
std::string handshake(std::string_view host, std::uint16_t port) {
  std::string body;
  put_varint(body, 0);   // packet id
  put_varint(body, -1);  // protocol version: any
  put_varint(body, static_cast<std::int32_t>(host.size()));
  body.append(host);
  body += static_cast<char>(port >> 8);
  body += static_cast<char>(port & 0xFF);
  put_varint(body, 1);  // next state: status
  return frame(body);
}

using Deadline = std::chrono::steady_clock::time_point;

// Waits until the socket is ready for `events` (POLLIN or POLLOUT), at most
// until the deadline; a deadline passed fails with ETIMEDOUT.
dori::Status wait_ready(int fd, short events, Deadline deadline) {
  for (;;) {
    // Rounded up, so that 0.3 ms left still waits 1 ms; rounded down it would be 0 and count as a
    // time-out early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Error::from_errno(ETIMEDOUT);
    pollfd p{fd, events, 0};
    // The cap keeps the count within poll's int. A wait that ends at the cap or with EINTR goes
    // round the loop, which works out the time left anew.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
    // Error and hang-up events also end here; the recv, send or getsockopt that follows reports
    // the actual cause.
    if (ready > 0) return dori::ok();
    if (ready < 0 && errno != EINTR) return Error::from_errno();
  }
}

// Reads from a non-blocking socket with a small buffer; every read waits at
// most until the ping's deadline.
class SocketReader {
 public:
  SocketReader(int fd, Deadline deadline) : fd_(fd), deadline_(deadline) {}

  Result<std::uint8_t> byte() {
    if (pos_ == buf_.size()) {
      if (auto filled = fill(); !filled) return filled.error();
    }
    return static_cast<std::uint8_t>(buf_[pos_++]);
  }

  // The reverse of put_varint: AC 02 gives 2C plus 2 shifted by 7, so 44 + 256 = 300. A fifth byte
  // with its top bit set is an error.
  Result<std::int32_t> varint() {
    std::uint32_t value = 0;
    for (int i = 0; i < kMaxVarIntBytes; ++i) {
      auto b = byte();
      if (!b) return b.error();
      value |= static_cast<std::uint32_t>(*b & 0x7F) << (7 * i);
      if ((*b & 0x80) == 0) return static_cast<std::int32_t>(value);
    }
    return invalid_data("VarInt too big");
  }

  // Exactly `n` bytes; the text grows only as bytes arrive.
  Result<std::string> exact(std::size_t n) {
    std::string out;
    while (out.size() < n) {
      if (pos_ == buf_.size()) {
        if (auto filled = fill(); !filled) return filled.error();
      }
      const std::size_t take = std::min(n - out.size(), buf_.size() - pos_);
      out.append(buf_, pos_, take);
      pos_ += take;
    }
    return out;
  }

 private:
  // Replaces the buffer, so it may be called only when everything in it has been read. On failure
  // buf_ is empty and pos_ is 0, and a later read tries to fill again instead of handing out stale
  // bytes.
  dori::Status fill() {
    buf_.resize(kReadChunk);
    pos_ = 0;
    for (;;) {
      if (auto ready = wait_ready(fd_, POLLIN, deadline_); !ready) {
        buf_.clear();
        return ready.error();
      }
      const ssize_t got = ::recv(fd_, buf_.data(), buf_.size(), 0);
      if (got > 0) {
        buf_.resize(static_cast<std::size_t>(got));
        return dori::ok();
      }
      if (got == 0) {
        buf_.clear();
        return Error(ErrorKind::Io, "unexpected end of file");
      }
      // A socket reported as ready can still have nothing to read; that and a signal lead back to
      // the wait.
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        buf_.clear();
        return Error::from_errno();
      }
    }
  }

  int fd_;
  Deadline deadline_;
  std::string buf_;
  std::size_t pos_ = 0;
};

dori::Status write_all(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error; SIGPIPE would by
    // default end the process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Error::from_errno();
    if (auto ready = wait_ready(fd, POLLOUT, deadline); !ready) return ready.error();
  }
  return dori::ok();
}

bool public_ipv4(std::uint32_t a) {
  const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) ||
           in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10));
}

// Not loopback, link-local, private (RFC 1918, shared, unique local) or
// unspecified; IPv4-mapped IPv6 addresses are judged as IPv4.
bool public_address(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    return public_ipv4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  }
  if (address->sa_family != AF_INET6) return false;
  const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  if (IN6_IS_ADDR_V4MAPPED(&a)) {
    return public_ipv4(static_cast<std::uint32_t>(a.s6_addr[12]) << 24 | static_cast<std::uint32_t>(a.s6_addr[13]) << 16 |
                       static_cast<std::uint32_t>(a.s6_addr[14]) << 8 | a.s6_addr[15]);
  }
  return !(IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_LINKLOCAL(&a) ||
           IN6_IS_ADDR_SITELOCAL(&a) || (a.s6_addr[0] & 0xFE) == 0xFC);
}

Error refused_local() {
  return Error(ErrorKind::Io, "refused to connect to a local or private address",
               std::make_error_code(std::errc::permission_denied));
}

// An address written as such (an IPv6 one bracketed or not) that is
// loopback, link-local, private or unspecified: refused without a lookup.
bool local_literal(std::string_view host) {
  // False means just that the text is no such literal; in a public-only ping, connect_to judges
  // the address once it is resolved.
  std::string text(host);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
    return !public_address(reinterpret_cast<const sockaddr*>(&v4));
  }
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  if (::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
    return !public_address(reinterpret_cast<const sockaddr*>(&v6));
  }
  return false;
}

// A non-blocking TCP connection to the first IPv4 address of the host, else
// its first address, made before the deadline.
Result<UniqueFd> connect_to(std::string_view host, std::uint16_t port, const PingOptions& options,
                            Deadline deadline) {
  std::string name(host);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found);
  // With EAI_SYSTEM the cause is in errno, which must be read before another call changes it;
  // other codes have their own text.
  if (rc == EAI_SYSTEM) return Error::from_errno();
  if (rc != 0) return Error(ErrorKind::Io, ::gai_strerror(rc));
  // Frees the list on each way out. chosen points into it, so it has to live until connect has
  // been called.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

  const addrinfo* chosen = list.get();
  for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      chosen = a;
      break;
    }
  }
  if (chosen == nullptr) return Error(ErrorKind::Io, "unresolved address");
  if (options.public_only && !public_address(chosen->ai_addr)) return refused_local();

  UniqueFd sock(::socket(chosen->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, chosen->ai_protocol));
  if (!sock) return Error::from_errno();
  // A non-blocking connect usually reports EINPROGRESS. The socket becomes writable when the
  // attempt ends, whether it worked or not, so SO_ERROR has to be asked for the outcome.
  if (::connect(sock.get(), chosen->ai_addr, chosen->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return Error::from_errno();
    if (auto ready = wait_ready(sock.get(), POLLOUT, deadline); !ready) return ready.error();
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return Error::from_errno();
    if (err != 0) return Error::from_errno(err);
  }
  return sock;
}

// Keeps the low 32 bits instead of clamping: 4294967297 gives 1, and 2147483648 gives -2147483648.
// Players that are no object, a missing key or a value as_i64 can't give count as 0.
std::int32_t low_32_bits(const dori_core::Json& players, const char* key) {
  if (!players.is_object()) return 0;
  const auto it = players.find(key);
  if (it == players.end()) return 0;
  const auto value = json::as_i64(*it);
  return value ? static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value))) : 0;
}

// "localhost" or a name ending in ".localhost", in any letter case.
bool localhost_name(std::string_view host) {
  constexpr std::string_view kName = "localhost";
  // The dot test keeps "notlocalhost" out: the character before its last nine is 't'. The size is
  // compared first so that the index can't wrap.
  if (host.size() > kName.size() && host[host.size() - kName.size() - 1] != '.') return false;
  return host.size() >= kName.size() &&
         dori::ascii::equal_ignoring_case(host.substr(host.size() - kName.size()), kName);
}

Result<PingResult> run(std::string_view host, std::uint16_t port,
                       const std::function<std::optional<srv::Target>()>& find_srv, const PingOptions& options) {
  dori::thread::note_blocking("pinger::ping", host);
  // Latency is counted from here, so it takes in the service record lookup, name resolution and
  // connecting as well as the answer.
  const auto start = dori::clock::steady_now();
  // An empty host names no machine: no name server is asked about it.
  if (host.empty()) return Error(ErrorKind::Io, ::gai_strerror(EAI_NONAME));

  // Names under "localhost" are this machine by definition: they have no
  // service record and are not handed to the name servers.
  const bool this_machine = localhost_name(host);
  std::string connect_host(this_machine ? "localhost" : host);
  std::uint16_t connect_port = port;
  // Only the default port lets a service record redirect the ping; another port is used as given.
  // Without a record, host and port stay as they are.
  if (port == kDefaultPort && !this_machine) {
    if (auto target = find_srv()) {
      // The checks below judge this host, so a public-only ping also refuses a record whose target
      // is a private address literal.
      connect_host = std::move(target->host);
      connect_port = target->port;
    }
  }

  // A public-only ping refuses a local or private address it is given
  // before anything else (a name is judged once resolved); every other ping,
  // public-only ones too, passes the test tree's guard.
  if (options.public_only && local_literal(connect_host)) return refused_local();
  if (!dori::guards::admit_host("server ping", connect_host)) {
    return Error(ErrorKind::Io, "refused to leave this machine");
  }
  // One deadline for the whole exchange: a server that trickles its answer
  // cannot hold the ping longer than one that stays silent.
  const Deadline deadline = std::chrono::steady_clock::now() + options.time_limit;
  auto sock = connect_to(connect_host, connect_port, options, deadline);
  if (!sock) return sock.error();
  const int fd = sock->get();

  // The handshake names the host the caller gave, not the record's target, but carries the port
  // really connected to.
  if (auto sent = write_all(fd, handshake(host, connect_port), deadline); !sent) return sent.error();
  if (auto sent = write_all(fd, frame(std::string(1, '\0')), deadline); !sent) return sent.error();

  SocketReader reader(fd, deadline);
  if (auto length = reader.varint(); !length) return length.error();
  const auto packet_id = reader.varint();
  if (!packet_id) return packet_id.error();
  if (*packet_id != 0) return invalid_data("Unexpected packet id " + std::to_string(*packet_id));
  const auto text_length = reader.varint();
  if (!text_length) return text_length.error();
  // Tested before the cast, which would turn -1 into a huge size, and before any of the text is
  // read.
  if (*text_length < 0 || *text_length > kMaxReplyBytes) return invalid_data("Bad string length");
  const auto bytes = reader.exact(static_cast<std::size_t>(*text_length));
  if (!bytes) return bytes.error();

  const auto elapsed = dori::clock::steady_now() - start;
  const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return read_status_reply(dori::utf8::lossy(*bytes), static_cast<std::uint64_t>(std::max<std::int64_t>(latency, 0)));
}

}  // namespace

Result<PingResult> read_status_reply(std::string_view text, std::uint64_t latency_ms) {
  const auto parsed = dori_core::modinfo::parse_json_lenient(text);
  if (!parsed || !parsed->is_object()) return invalid_data("Bad status answer");
  const dori_core::Json& status = *parsed;

  PingResult result;
  result.latency_ms = latency_ms;
  const auto description = status.find("description");
  result.motd = motd::parse(description == status.end() ? nullptr : &*description);

  result.version_name = "unknown";
  if (const auto version = status.find("version"); version != status.end()) {
    if (auto name = json::get_string(*version, "name")) result.version_name = std::move(*name);
  }
  if (auto favicon = json::get_string(status, "favicon")) {
    // From a data URL such as data:image/png;base64,AAAA just AAAA is kept, the part after the
    // first comma; text without a comma is kept whole.
    const auto comma = favicon->find(',');
    result.favicon = comma == std::string::npos ? std::move(*favicon) : favicon->substr(comma + 1);
  }
  if (const auto players = status.find("players"); players != status.end()) {
    result.players_online = low_32_bits(*players, "online");
    result.players_max = low_32_bits(*players, "max");
  }
  return result;
}

Result<PingResult> ping(std::string_view host, std::uint16_t port) { return ping(host, port, PingOptions{}); }

// The callback holds host by reference, which works because run calls it before returning.
Result<PingResult> ping(std::string_view host, std::uint16_t port, const PingOptions& options) {
  return run(host, port, [&] { return srv::lookup(host); }, options);
}

Result<PingResult> ping(std::string_view host, std::uint16_t port, std::span<const srv::NameServer> name_servers) {
  return run(host, port, [&] { return srv::lookup(host, name_servers); }, PingOptions{});
}

}  // namespace dori_net::net::pinger
