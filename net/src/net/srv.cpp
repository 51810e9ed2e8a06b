/*
 * Looks up the DNS service record that names the host and port a server runs on. lookup takes its
 * name servers from the caller or from the system's resolver file, has build_query write the
 * question once, and asks the servers in turn over UDP, with an id worked out for each, until one
 * replies. parse_reply then takes the target from that reply through Reader, whose bounds checks
 * turn a cut message into an empty result. No step reports an error: the caller gets a target or
 * nothing.
 */
#include "dori/net/net/srv.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "dori/clock.hpp"
#include "dori/guards.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_net::net::srv {
namespace {

using dori_system::UniqueFd;

constexpr std::uint16_t kTypeSrv = 33;
constexpr std::uint16_t kClassIn = 1;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxLabel = 63;
// Pointers can lead back to themselves; this bound ends such a loop at the seventeenth.
constexpr int kMaxPointers = 16;
constexpr std::size_t kReplyBuffer = 4096;
constexpr auto kReplyTimeLimit = std::chrono::milliseconds(1500);

// Reads big-endian numbers and names from a reply, never past its end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint16_t> u16(std::size_t at) const {
    // The first test comes before the subtraction, which would wrap for a position past the end.
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>((bytes_[at] << 8) | bytes_[at + 1]);
  }

  // The name at `at` and the position after it: after its first pointer, or
  // after its zero byte when it has none.
  std::optional<std::pair<std::string, std::size_t>> name(std::size_t at) const {
    std::string out;
    std::optional<std::size_t> after;
    int pointers = 0;
    std::size_t pos = at;
    for (;;) {
      if (pos >= bytes_.size()) return std::nullopt;
      const std::uint8_t len = bytes_[pos];
      if (len == 0) {
        if (!after) after = pos + 1;
        return std::pair{std::move(out), *after};
      }
      // The top two bits mark a pointer, and the other 14 are an offset from the start of the
      // message: C0 0C leads to 12, the first byte after the header. after is set at the first
      // pointer only, since the record goes on there, wherever the rest of the name lies.
      if (len >= 192) {
        if (++pointers > kMaxPointers) return std::nullopt;
        const auto pointer = u16(pos);
        if (!pointer) return std::nullopt;
        if (!after) after = pos + 2;
        pos = *pointer & 0x3FFFu;
        continue;
      }
      if (bytes_.size() - pos - 1 < len) return std::nullopt;
      const auto* label = reinterpret_cast<const char*>(bytes_.data() + pos + 1);
      if (!out.empty()) out += '.';
      out += dori::utf8::lossy(std::string_view(label, len));
      pos += 1 + len;
    }
  }

  std::size_t size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// An IPv4 or IPv6 address literal.
bool is_ip_literal(const std::string& text) {
  in6_addr scratch{};
  return ::inet_pton(AF_INET, text.c_str(), &scratch) == 1 || ::inet_pton(AF_INET6, text.c_str(), &scratch) == 1;
}

// The query id: low 16 bits of (process id XOR the clock's nanoseconds);
// nothing when the clock stands before 1970.
std::optional<std::uint16_t> query_id() {
  const auto since_epoch = dori::clock::wall_now().time_since_epoch();
  if (since_epoch.count() < 0) return std::nullopt;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000;
  const auto pid = static_cast<std::uint64_t>(::getpid());
  return static_cast<std::uint16_t>((pid ^ static_cast<std::uint64_t>(nanos)) & 0xFFFFu);
}

// Sends the query to one name server and gives its reply, or nothing on any
// socket failure, a time-out, a short reply or a reply with another id.
std::optional<std::vector<std::uint8_t>> ask(const NameServer& server, const std::vector<std::uint8_t>& query,
                                             std::uint16_t id) {
  if (!dori::guards::admit_host("name server query", server.address)) return std::nullopt;
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(server.address.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0) {
    return std::nullopt;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> remote(found, &::freeaddrinfo);
  const int family = remote->ai_family;
  // The unspecified address of the same family, any port.
  sockaddr_storage local{};
  local.ss_family = static_cast<sa_family_t>(family);

  UniqueFd sock(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!sock) return std::nullopt;
  if (::bind(sock.get(), reinterpret_cast<const sockaddr*>(&local), remote->ai_addrlen) != 0) return std::nullopt;
  timeval limit{};
  limit.tv_sec = kReplyTimeLimit.count() / 1000;
  limit.tv_usec = (kReplyTimeLimit.count() % 1000) * 1000;
  if (::setsockopt(sock.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return std::nullopt;
  // On a datagram socket this sends nothing; it fixes the peer, so that recv takes datagrams from
  // that address and port alone.
  if (::connect(sock.get(), remote->ai_addr, remote->ai_addrlen) != 0) return std::nullopt;
  const ssize_t sent = ::send(sock.get(), query.data(), query.size(), MSG_NOSIGNAL);
  if (sent < 0 || static_cast<std::size_t>(sent) != query.size()) return std::nullopt;

  std::vector<std::uint8_t> reply(kReplyBuffer);
  const ssize_t got = ::recv(sock.get(), reply.data(), reply.size(), 0);
  // Covers the -1 of a time-out as well; the cast keeps the comparison signed, or -1 would pass as
  // a huge size.
  if (got < static_cast<ssize_t>(kHeaderSize)) return std::nullopt;
  reply.resize(static_cast<std::size_t>(got));
  if (Reader(reply).u16(0) != id) return std::nullopt;
  return reply;
}

}  // namespace

std::vector<NameServer> name_servers(std::string_view resolv_conf) {
  std::vector<NameServer> out;
  std::istringstream lines{std::string(resolv_conf)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    std::string second;
    if (!(words >> first >> second) || first != "nameserver") continue;
    if (is_ip_literal(second)) out.push_back(NameServer{second, 53});
  }
  return out;
}

// Builds the DNS message: 12 header bytes, the name as length-prefixed labels closed by a zero
// byte, then type and class. For play.example.org the name starts with 0A and "_minecraft", then
// 04 and "_tcp". A label that is empty, as in a..b, or longer than 63 bytes gives nothing.
std::optional<std::vector<std::uint8_t>> build_query(std::string_view host, std::uint16_t id) {
  std::string name = "_minecraft._tcp." + std::string(host);
  while (!name.empty() && name.back() == '.') name.pop_back();

  // The flags 01 00 ask for recursion, and the count after them says that there is one question.
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF),
                                   0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  std::string_view rest = name;
  for (;;) {
    const auto dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    if (label.empty() || label.size() > kMaxLabel) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(label.size()));
    out.insert(out.end(), label.begin(), label.end());
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  out.push_back(0);
  for (std::uint16_t v : {kTypeSrv, kClassIn}) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return out;
}

std::optional<Target> parse_reply(std::span<const std::uint8_t> reply) {
  const Reader r(reply);
  if (r.size() < kHeaderSize) return std::nullopt;
  // The low four bits of this byte are the reply code; a value other than 0 means that the server
  // reports an error.
  if ((reply[3] & 0x0F) != 0) return std::nullopt;
  const std::uint16_t questions = *r.u16(4);
  const std::uint16_t answers = *r.u16(6);

  std::size_t pos = kHeaderSize;
  for (std::uint16_t i = 0; i < questions; ++i) {
    const auto name = r.name(pos);
    if (!name || r.size() - name->second < 4) return std::nullopt;
    pos = name->second + 4;
  }
  for (std::uint16_t i = 0; i < answers; ++i) {
    const auto owner = r.name(pos);
    if (!owner) return std::nullopt;
    // Counted from here, the type is at 0, the class at 2, the time to live at 4, the data length
    // at 8 and the data at 10. A service record's data holds priority, weight, port and target,
    // which puts the port at 14 and the target at 16.
    const std::size_t fixed = owner->second;
    const auto type = r.u16(fixed);
    const auto data_len = r.u16(fixed + 8);
    if (!type || !data_len) return std::nullopt;
    // The first service record decides; records of other types, such as an alias, are stepped over
    // by their data length.
    if (*type == kTypeSrv) {
      const auto port = r.u16(fixed + 14);
      const auto target = r.name(fixed + 16);
      // An empty target is the root name, with which a record says that there is no such service.
      if (!port || !target || target->first.empty()) return std::nullopt;
      return Target{target->first, *port};
    }
    pos = fixed + 10 + *data_len;
    if (pos > r.size()) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Target> lookup(std::string_view host, std::span<const NameServer> servers) {
  dori::thread::note_blocking("srv::lookup", host);
  // An address names no service record.
  if (is_ip_literal(std::string(host))) return std::nullopt;
  // Built once with id 0; the loop writes the id for each server into the first two bytes.
  auto query = build_query(host, 0);
  if (!query) return std::nullopt;
  for (const NameServer& server : servers) {
    const auto id = query_id();
    if (!id) continue;
    (*query)[0] = static_cast<std::uint8_t>(*id >> 8);
    (*query)[1] = static_cast<std::uint8_t>(*id & 0xFF);
    const auto reply = ask(server, *query, *id);
    if (!reply) continue;
    // A reply ends the search even when it holds no usable record; only a server without an
    // accepted reply leads on to the next.
    return parse_reply(*reply);
  }
  return std::nullopt;
}

std::optional<Target> lookup(std::string_view host) {
  std::ifstream in("/etc/resolv.conf", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  const auto servers = name_servers(text.str());
  return lookup(host, servers);
}

}  // namespace dori_net::net::srv
