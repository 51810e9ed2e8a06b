#include "dori/core/network/network.hpp"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

#include "dori/ascii.hpp"

#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_core::network {
namespace {

// Former addresses of the service, still found in old network.json files.
constexpr std::string_view kLegacyHttpUrl = "http://api.dori.gg";
constexpr std::string_view kLegacyHttpsUrl = "https://api.dori.gg";

std::string default_url() { return endpoints::current().service_api; }

// Java's String.trim: every character up to U+0020 off both ends.
std::string_view trim_controls(std::string_view text) {
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> from_environment() {
  const char* raw = std::getenv("DORI_SERVER_URL");
  if (raw == nullptr) return std::nullopt;
  std::string value = raw;
  if (!dori::utf8::valid(value) || unicode_space::is_blank(value)) return std::nullopt;
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

std::optional<std::string> server_url(const std::filesystem::path& data_dir) {
  if (auto env = from_environment()) return env;

  auto bytes = files::read_file(data_dir / "config" / "network.json");
  Json file;
  if (!bytes || !gson::parse_strict(*bytes, file) || !file.is_object()) return default_url();
  auto it = file.find("serverUrl");
  if (it == file.end() || it->is_null() || it->is_array() || it->is_object()) return default_url();

  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  std::string value(trim_controls(text));
  if (value.empty()) return std::nullopt;
  if (value.back() == '/') value.pop_back();
  if (is_retired_address(value)) return default_url();
  return value;
}

bool is_retired_address(std::string_view url) { return url == kLegacyHttpUrl || url == kLegacyHttpsUrl; }

namespace {

bool is_loopback_host(std::string_view host) {
  if (dori::ascii::equal_ignoring_case(host, "localhost") || host == "[::1]") return true;
  // 127.a.b.c, each part 0 to 255 in decimal.
  int parts = 0;
  while (!host.empty()) {
    const auto dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos) return false;
    int value = 0;
    for (char c : part) value = value * 10 + (c - '0');
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
    if (host.empty()) return false;
  }
  return parts == 4;
}

}  // namespace

bool is_loopback_address(std::string_view url) {
  std::string_view authority;
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() && dori::ascii::starts_with_ignoring_case(url, scheme)) {
      authority = url.substr(scheme.size());
    }
  }
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (host.starts_with("[")) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return !host.empty() && is_loopback_host(host);
}

bool is_secure_address(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  constexpr std::string_view kHttp = "http://";
  if (url.size() > kHttps.size() && dori::ascii::starts_with_ignoring_case(url, kHttps)) return true;
  if (url.size() <= kHttp.size() || !dori::ascii::starts_with_ignoring_case(url, kHttp)) return false;
  return is_loopback_address(url);
}

std::optional<std::string> service_address(const std::filesystem::path& data_dir) {
  auto url = server_url(data_dir);
  if (!url || is_secure_address(*url)) return url;
  static std::mutex mutex;
  static std::set<std::string> refused;
  bool first = false;
  {
    std::lock_guard lock(mutex);
    first = refused.insert(*url).second;
  }
  if (first) log_warn("The Dori server address " + *url + " is not used: it must start with https://");
  return std::nullopt;
}

}  // namespace dori_core::network
