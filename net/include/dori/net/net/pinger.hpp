#pragma once
// The server list ping: the status part of the Minecraft: Java Edition
// protocol over TCP, after an SRV lookup for the default port.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/net/net/motd.hpp"
#include "dori/net/net/srv.hpp"
#include "dori/result.hpp"

namespace dori_net::net::pinger {

inline constexpr std::uint16_t kDefaultPort = 25565;
// The longest status reply text accepted.
inline constexpr std::int32_t kMaxReplyBytes = 8 * 1024 * 1024;
// How long one ping may take from the start of its connection to the last
// byte of the answer.
inline constexpr std::chrono::milliseconds kTimeLimit{10'000};

struct PingResult {
  std::vector<motd::Run> motd;
  std::string version_name;
  std::optional<std::string> favicon;  // the Base64 payload of the data URL
  std::uint64_t latency_ms = 0;        // SRV lookup included
  std::int32_t players_online = 0;
  std::int32_t players_max = 0;
};

struct PingOptions {
  // Refuses, before connecting, a host that resolves to a loopback,
  // link-local, private or unspecified address: for addresses a remote
  // party hands out.
  bool public_only = false;
  // Connecting, sending and every read share this limit; when it passes the
  // ping fails with ETIMEDOUT.
  std::chrono::milliseconds time_limit = kTimeLimit;
};

// Pings `host` (square brackets allowed around an IPv6 address) on `port`;
// for the default port the SRV record of the host is asked first. A name
// under "localhost" ("localhost", "hub.localhost") is this machine: no
// record is asked for and the connection goes to its loopback address.
dori::Result<PingResult> ping(std::string_view host, std::uint16_t port);
dori::Result<PingResult> ping(std::string_view host, std::uint16_t port, const PingOptions& options);
// The same, asking these name servers instead of those of /etc/resolv.conf.
dori::Result<PingResult> ping(std::string_view host, std::uint16_t port,
                              std::span<const srv::NameServer> name_servers);

}  // namespace dori_net::net::pinger
