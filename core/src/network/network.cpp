/*
 * Works out which server address to use and whether it may be used. server_url takes the
 * environment variable first, then network.json, then the built-in default; service_address passes
 * its result on only if it is https, or http to a loopback host. An empty optional means no server
 * is to be used. Two small helpers check code words and turn a status into a sentence.
 */
#include "dori/core/network/network.hpp"

#include <algorithm>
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
#include "dori/guards.hpp"
#include "dori/utf8.hpp"

namespace dori_core::network {
namespace {

// Former addresses of the service, still found in old network.json files.
constexpr std::string_view kLegacyHttpUrl = "http://api.dori.gg";
constexpr std::string_view kLegacyHttpsUrl = "https://api.dori.gg";

std::string default_url() { return endpoints::current().service_api; }

// Java's String.trim: every character up to U+0020 off both ends.
std::string_view trim_controls(std::string_view text) {
  // Without the cast, bytes of non-ASCII characters would be negative where char is signed and be
  // trimmed too.
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> from_environment() {
  const char* raw = std::getenv("DORI_SERVER_URL");
  if (raw == nullptr) return std::nullopt;
  std::string value = raw;
  // An invalid or blank value counts as unset, so the settings file decides.
  if (!dori::utf8::valid(value) || unicode_space::is_blank(value)) return std::nullopt;
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

std::optional<std::string> server_url(const std::filesystem::path& data_dir) {
  if (auto env = from_environment()) return env;

  const dori::thread::AllowBlocking small_config_record;
  auto bytes = files::read_file(data_dir / "config" / "network.json");
  Json file;
  if (!bytes || !gson::parse_strict(*bytes, file) || !file.is_object()) return default_url();
  auto it = file.find("serverUrl");
  if (it == file.end() || it->is_null() || it->is_array() || it->is_object()) return default_url();

  // A number or boolean is taken as its JSON text, so 8080 becomes "8080".
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  std::string value(trim_controls(text));
  // An empty address in the file means no server, unlike a missing or null one, which gives the
  // default.
  if (value.empty()) return std::nullopt;
  if (value.back() == '/') value.pop_back();
  if (is_retired_address(value)) return default_url();
  return value;
}

bool is_retired_address(std::string_view url) { return url == kLegacyHttpUrl || url == kLegacyHttpsUrl; }

bool is_loopback_address(std::string_view url) {
  std::string_view authority;
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() && dori::ascii::starts_with_ignoring_case(url, scheme)) {
      authority = url.substr(scheme.size());
    }
  }
  // The authority ends at the first slash, question mark, hash or backslash, so a host named later
  // in the path or query doesn't count.
  const std::string_view host = dori::guards::authority_host(authority.substr(0, authority.find_first_of("/?#\\")));
  return !host.empty() && dori::guards::is_loopback_host(host);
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
    // insert reports true only for a new address, so each refused one is logged once per process,
    // however often this is called.
    first = refused.insert(*url).second;
  }
  if (first) log_warn("The Dori server address " + *url + " is not used: it must start with https://");
  return std::nullopt;
}

bool code_word(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Checks run from the specific to the general: 503 is unavailable, 429 is busy, and every other
// status below 500 counts as turned down.
std::string status_sentence(std::uint16_t status) {
  if (status >= 500) return "The Dori server is unavailable right now";
  if (status == 429) return "The Dori server is busy - try again in a minute";
  return "The Dori server turned that down";
}

}  // namespace dori_core::network
