#pragma once
// The server address rules: what a user typed as a server address becomes a
// host and a port, and whether an address someone else sent may be joined.

#include <string_view>

namespace dori_core::settings {
struct SavedServer;
}

namespace dori_core::server {

inline constexpr int kDefaultPort = 25565;

// Strips a scheme and a path from `host`, moves a port written there into
// `port` when the port is unset or the default, and sets a port outside
// 1..65535 to the default.
void parse_address(settings::SavedServer& server);

// Whether the text, as it stands, names a server to join: a host name (dot
// separated labels of letters, digits and inner hyphens), an IPv4 address
// or an IPv6 address in brackets, optionally followed by ":" and a port
// 1..65535; at most 255 bytes, no white space or control character, and no
// leading "-" (it never reaches a command line as an option).
bool playable_address(std::string_view address);

}  // namespace dori_core::server
