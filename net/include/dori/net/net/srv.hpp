#pragma once
// The `_minecraft._tcp` SRV lookup of the server list ping: one DNS query of
// our own over UDP, asked of the name servers of /etc/resolv.conf in turn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dori_net::net::srv {

// Where an SRV record points.
struct Target {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Target&) const = default;
};

// One name server: an IPv4 or IPv6 address literal and its port.
struct NameServer {
  std::string address;
  std::uint16_t port = 53;
  bool operator==(const NameServer&) const = default;
};

// The "nameserver <address>" lines of a resolv.conf text, in order; lines
// whose address is not an IPv4 or IPv6 literal are skipped.
std::vector<NameServer> name_servers(std::string_view resolv_conf);

// The query datagram for "_minecraft._tcp.<host>" with the given id; nothing
// when a label of the name is empty or longer than 63 bytes.
std::optional<std::vector<std::uint8_t>> build_query(std::string_view host, std::uint16_t id);

// The first SRV record of a reply's answers; nothing for an error code, an
// empty target or a reply that cannot be read within its bounds. The id is
// not checked here.
std::optional<Target> parse_reply(std::span<const std::uint8_t> reply);

// Asks the given name servers in order until one answers; no retries.
std::optional<Target> lookup(std::string_view host, std::span<const NameServer> servers);
// Asks the name servers of /etc/resolv.conf.
std::optional<Target> lookup(std::string_view host);

}  // namespace dori_net::net::srv
