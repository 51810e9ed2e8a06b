#pragma once
// The server address rule: what a user typed as a server address becomes a
// host and a port.

namespace dori_core::settings {
struct SavedServer;
}

namespace dori_core::server {

inline constexpr int kDefaultPort = 25565;

// Strips a scheme and a path from `host`, moves a port written there into
// `port` when the port is unset or the default, and sets a port outside
// 1..65535 to the default.
void parse_address(settings::SavedServer& server);

}  // namespace dori_core::server
