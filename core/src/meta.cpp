#include "dori/core/meta.hpp"

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/supported_versions.hpp"

namespace dori_core::launch {

dori::Result<Json> fetch_json(const std::string& url) {
  auto body = download::fetch(url, 20);
  if (!body) return body.error();
  return parse_json(*body);
}

}  // namespace dori_core::launch

namespace dori_core::meta {

namespace {

// The version as one URL path segment: anything outside the unreserved
// characters and "+" is percent-encoded, and so are the dots of "." and "..",
// so a version text can never leave the listing's path.
std::string path_segment(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool dots_only = !text.empty() && text.find_first_not_of('.') == std::string::npos && text.size() <= 2;
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '~' || c == '+' || (c == '.' && !dots_only);
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string builds_url(const std::string& mc_version) {
  const auto endpoints = endpoints::current();
  auto row = launch::SupportedVersion::lookup(mc_version);
  if (row && row->legacy) return endpoints.ornithe_meta + "/v3/versions/fabric-loader/" + path_segment(mc_version);
  return endpoints.fabric_meta + "/v2/versions/loader/" + path_segment(mc_version);
}

}  // namespace

dori::Result<std::vector<Build>> loader_builds(const std::string& mc_version) {
  auto reply = launch::fetch_json(builds_url(mc_version));
  if (!reply) return reply.error();
  std::vector<Build> builds;
  if (!reply->is_array()) return builds;
  for (const Json& element : *reply) {
    if (!element.is_object()) continue;
    auto loader = element.find("loader");
    if (loader == element.end() || !loader->is_object()) continue;
    auto version = loader->find("version");
    if (version == loader->end() || !version->is_string()) continue;
    const auto& text = version->get_ref<const std::string&>();
    if (launch::compare_loader_versions(text, launch::kLowestPinnedLoader) < 0) continue;
    auto stable = loader->find("stable");
    builds.push_back(Build{text, stable != loader->end() && stable->is_boolean() && stable->get<bool>()});
  }
  return builds;
}

}  // namespace dori_core::meta
