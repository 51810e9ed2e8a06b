/*
 * Downloads the cosmetics catalogue, stores it on disk and in memory, and reports whether it
 * differs from the one held before. After each successful install it also fetches the files that
 * wings and capes need, so that later lookups find them in the cache folder.
 */
#include "dori/core/data/catalog/refresh.hpp"

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/network/network.hpp"

namespace dori_core::data::catalog {

namespace http = dori_net::http;

namespace {

constexpr std::uint32_t kCatalogAgentSeconds = 20;

// Objects compare member by member whatever their order; numbers by kind
// (unsigned, signed, floating) and value.
bool same_value(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // With equal sizes, finding each key of a in b is enough: b then has no room for a key of its
    // own.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !same_value(it.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_value(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

void prefetch(const Env& env) {
  const auto listed = wings::list(env);  // held: the catalogue may be read again meanwhile
  for (const wings::Wing& wing : *listed) {
    if (wing.shipped) continue;
    // The path is not used here, so false costs nothing: fetch_file still stores a preview if that
    // is what the server sends.
    for (const auto& [name, file_id] : wing.files) (void)fetch_file(env.data_dir, file_id, false);
  }
  for (const CatalogItem& cape : items_of_type(env, "cape")) {
    auto files = cape.find("files");
    if (files == cape.end() || !files->is_object()) continue;
    auto picture = text(*files, "card");
    // One picture per cape is fetched, and "gif" counts only when there is no "card".
    if (!picture) picture = text(*files, "gif");
    if (picture) (void)fetch_file(env.data_dir, *picture, false);
  }
}

}  // namespace

// True means a different catalogue, or the first one, was installed. False covers both a failure
// and an unchanged catalogue, so it can't be read as an error.
bool refresh(const Env& env) {
  (void)lock_cache(env);
  const auto base = network::service_address(env.data_dir);
  if (!base) return false;
  http::Request request = http::Request::get(*base + "/v1/cosmetics/catalog");
  if (const auto token = network::backend()->session_token()) request.header("Authorization", "Bearer " + *token);
  request.body_limit = kCatalogLimit;
  auto response = http::request(download::http_agent(kCatalogAgentSeconds), std::move(request));
  if (!response || response->status != 200) return false;
  auto document = parse_json(response->body);
  if (!document || !document->is_object()) return false;

  bool changed = true;
  {
    const LockedCache cache = lock_cache(env);
    if (cache->catalog) changed = !same_value(*cache->catalog, *document);
  }
  const auto file = env.data_dir / "cache" / "cosmetics" / "launcher-catalog.json";
  // The file comes before the catalogue in memory: if the write fails, the old catalogue stays
  // installed and nothing is prefetched.
  if (!files::write_atomic(file, std::move(response->body))) return false;
  install(env, std::move(*document));
  prefetch(env);
  return changed;
}

}  // namespace dori_core::data::catalog
