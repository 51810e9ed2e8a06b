#include "dori/core/server.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/files/text.hpp"
#include "dori/core/settings/servers.hpp"

namespace dori_core::server {
namespace {

// A signed 32-bit decimal with an optional sign and nothing else.
std::optional<std::int32_t> parse_port(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  std::int32_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

bool in_port_range(std::int32_t port) { return port >= 1 && port <= 65535; }

}  // namespace

void parse_address(settings::SavedServer& server) {
  std::string_view t = files::trim_java(server.host);
  if (auto scheme = t.find("://"); scheme != std::string_view::npos) t.remove_prefix(scheme + 3);
  if (auto slash = t.find('/'); slash != std::string_view::npos) t = t.substr(0, slash);

  std::string_view host = t;
  std::optional<std::string_view> port_text;
  auto bracket = t.find("]:");
  if (!t.empty() && t.front() == '[' && bracket != std::string_view::npos) {
    host = t.substr(0, bracket + 1);
    port_text = t.substr(bracket + 2);
  } else if (auto colon = t.find(':');
             colon != std::string_view::npos && colon != 0 && std::count(t.begin(), t.end(), ':') == 1) {
    host = t.substr(0, colon);
    port_text = t.substr(colon + 1);
  }

  if (port_text) {
    auto port = parse_port(files::trim_java(*port_text));
    if (port && in_port_range(*port) && (server.port <= 0 || server.port == kDefaultPort)) server.port = *port;
  }
  server.host = std::string(host);
  if (!in_port_range(server.port)) server.port = kDefaultPort;
}

}  // namespace dori_core::server
