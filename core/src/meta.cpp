/*
 * Lists the Fabric loader builds offered for a Minecraft version. loader_builds gets the address
 * from builds_url, downloads and parses the reply with fetch_json, and keeps the usable entries in
 * the order of the reply. A failed download or parse goes back to the caller as an error.
 */
#include "dori/core/meta.hpp"

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/url.hpp"

namespace dori_core::launch {

dori::Result<Json> fetch_json(const std::string& url) {
  auto body = download::fetch(url, 20);
  if (!body) return body.error();
  return parse_json(*body);
}

}  // namespace dori_core::launch

namespace dori_core::meta {

namespace {

std::string builds_url(const std::string& mc_version) {
  const auto endpoints = endpoints::current();
  auto row = launch::SupportedVersion::lookup(mc_version);
  // Only a version known to be legacy goes to the Ornithe address; an unknown one takes the Fabric
  // address.
  if (row && row->legacy) {
    return endpoints.ornithe_meta + "/v3/versions/fabric-loader/" + dori::url::path_segment(mc_version);
  }
  return endpoints.fabric_meta + "/v2/versions/loader/" + dori::url::path_segment(mc_version);
}

}  // namespace

dori::Result<std::vector<Build>> loader_builds(const std::string& mc_version) {
  auto reply = launch::fetch_json(builds_url(mc_version));
  if (!reply) return reply.error();
  std::vector<Build> builds;
  // A reply that is no array gives an empty list, not an error.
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
    // A missing or non-boolean "stable" counts as not stable.
    builds.push_back(Build{text, stable != loader->end() && stable->is_boolean() && stable->get<bool>()});
  }
  return builds;
}

}  // namespace dori_core::meta
