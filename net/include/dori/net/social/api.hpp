#pragma once
// The two request paths to the launcher's own service (the /v1/... API with
// JSON bodies and a bearer session token). The store path reports failures
// as one sentence ready to show and answers from built-in samples in the
// tour; the social path reports a ServiceError. Neither retries. Every call
// blocks: worker threads only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social {
class Social;
}
namespace dori_net::social::store {
class StoreState;
}

namespace dori_net::social::api {

using dori_core::Json;

// The largest reply of the store path: a wallet, an order, a code, rewards,
// a referral, a purchase or a staff answer.
inline constexpr std::uint64_t kReplyLimit = std::uint64_t{1} << 20;
// The largest store catalogue, and the staff's list of every cosmetic.
inline constexpr std::uint64_t kCatalogLimit = std::uint64_t{2} << 20;

// The store path. A longer reply than its limit fails as an unreachable
// service does.
StoreResult<Json> post_json(const store::StoreState& store, std::string_view path, const Json& body);
StoreResult<Json> get(const store::StoreState& store, std::string_view path, std::uint64_t body_limit = kReplyLimit);
// "Accept: application/json", the bearer token while signed in, 20 s, a
// reply of at most kReplyLimit.
StoreResult<dori_net::http::Request> build_request(const store::StoreState& store, std::string_view method,
                                                   std::string_view path);
// The value as the body, "Content-Type: application/json", method POST.
dori_net::http::Request with_json_body(dori_net::http::Request request, const Json& value);
StoreResult<Json> send(const store::StoreState& store, dori_net::http::Request request);
// The failure's sentence, or `missing` for a 404 the service said nothing
// of its own about (what was asked for isn't there).
std::string text_or_missing(const StoreError& error, std::string_view missing);

// The base address joined with the path, or Message when the service is
// turned off.
ServiceResult<std::string> service_url(const std::filesystem::path& data_root, std::string_view path);

// The social path: a GET with the session token (or "Bearer null") and a
// reply of at most `body_limit`, and a POST with a token the caller passes
// (15 s).
ServiceResult<Json> get_with_timeout(const Social& social, std::string_view path, std::chrono::seconds limit,
                                     std::uint64_t body_limit = dori_net::http::kDefaultBodyLimit);
ServiceResult<Json> authorize(const Social& social, std::string_view path, const Json& body,
                              const std::optional<std::string>& bearer);
ServiceResult<Json> send_json(const Social& social, dori_net::http::Request request);

// Tour samples of the store path, built anew on every call.
Json sample_wallet(const std::vector<std::string>& tour_owned);
Json sample_catalog();
Json sample_referral();
Json sample_rewards();

// A wing design and a wing collection of the local cosmetics data, as the
// staff cosmetics sample lists them.
struct WingDesign {
  std::string id;
  std::string name;
  std::int64_t price = 0;
  std::string accent;
};
struct WingCollection {
  std::string id;
  std::string name;
  std::string tag;
  std::string description;
};
Json sample_cosmetics(const std::vector<WingDesign>& designs, const std::vector<WingCollection>& collections);

}  // namespace dori_net::social::api

namespace dori_net::social::store {

// Calls the store's change listeners in order, outside their lock.
void notify_changed(const StoreState& store);

}  // namespace dori_net::social::store

namespace dori_net::social::wishlist {

// POST /v1/store/wishlist {"itemId", "on"}; the outcome is dropped.
void post_change(const store::StoreState& store, const std::string& item_id, bool on);

}  // namespace dori_net::social::wishlist
