/*
 * Splits a saved server's address into host and port, and separately judges whether an address is
 * well formed. parse_address is lenient: it cuts the text down to a host, ignores a port it can't
 * use and falls back to the default one. playable_address changes nothing and refuses whatever
 * breaks its rules, spaces at either end included. Neither looks a name up or keeps state between
 * calls.
 */
#include "dori/core/server.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/files/text.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/unicode_space.hpp"

namespace dori_core::server {
namespace {

// A signed 32-bit decimal with an optional sign and nothing else.
std::optional<std::int32_t> parse_port(std::string_view s) {
  // from_chars accepts a leading minus but no plus, so the plus is cut here. The inner check keeps
  // "+-5" from being read as -5; a lone "+" becomes empty and is refused below.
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

constexpr std::size_t kMaxAddressBytes = 255;
constexpr std::size_t kMaxLabelBytes = 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter_or_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits only, 1..65535 (no sign, at most five digits).
bool valid_port(std::string_view text) {
  // Five digits give at most 99999, which fits the integer, so the from_chars result needs no
  // check. Leading zeros pass: "00080" is port 80.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), is_digit)) return false;
  std::int32_t port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  return in_port_range(port);
}

bool valid_ip(int family, std::string_view text) {
  unsigned char scratch[16];
  return ::inet_pton(family, std::string(text).c_str(), scratch) == 1;
}

// Labels of letters, digits and inner hyphens; all-digit labels only as a
// dotted IPv4 address.
bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  bool numeric = true;
  std::size_t start = 0;
  // The bound is <= so that a trailing dot yields one more, empty label: for "a." start reaches 2,
  // the size, and the host is refused.
  while (start <= host.size()) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > kMaxLabelBytes || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!is_letter_or_digit(c) && c != '-') return false;
      if (!is_digit(c)) numeric = false;
    }
    start = dot + 1;
  }
  return !numeric || valid_ip(AF_INET, host);
}

bool has_space_or_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || dori::unicode_space::space_at(text, i) != 0) return true;
  }
  return false;
}

}  // namespace

void parse_address(settings::SavedServer& server) {
  std::string_view t = files::trim_java(server.host);
  if (auto scheme = t.find("://"); scheme != std::string_view::npos) t.remove_prefix(scheme + 3);
  if (auto slash = t.find('/'); slash != std::string_view::npos) t = t.substr(0, slash);

  // A port is split off only after "]:" or at a lone colon that isn't first, so a bare IPv6
  // address such as ::1 stays whole as the host.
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
    // A port in the text replaces only an unset or default one: "play:7000" turns 0 into 7000 but
    // leaves a stored 7100 alone. The host loses the port text either way.
    if (port && in_port_range(*port) && (server.port <= 0 || server.port == kDefaultPort)) server.port = *port;
  }
  server.host = std::string(host);
  if (!in_port_range(server.port)) server.port = kDefaultPort;
}

bool playable_address(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddressBytes || address.front() == '-') return false;
  if (has_space_or_control(address)) return false;
  std::string_view host = address;
  std::optional<std::string_view> port;
  if (address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string_view::npos || !valid_ip(AF_INET6, address.substr(1, close - 1))) return false;
    const std::string_view rest = address.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && valid_port(rest.substr(1));
  }
  if (const std::size_t colon = address.find(':'); colon != std::string_view::npos) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  return valid_host(host) && (!port || valid_port(*port));
}

}  // namespace dori_core::server
