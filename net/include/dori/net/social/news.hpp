#pragma once
// The news and reports client: a request path like the store's (without its
// sign-in text for 401), the news feed with its copy in cache/news.json,
// news pictures with their cache in cache/news-images, reports and the
// staff item grant. Every call blocks: worker threads only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social::news_api {

using dori_core::Json;

struct Client {
  std::shared_ptr<const core::SharedCore> context;
  dori_net::http::Agent agent;
};

// The largest reply a request takes unless it names its own, as the
// store's: an id, a vote, a status, a poll, a player's own reports.
inline constexpr std::uint64_t kReplyLimit = std::uint64_t{1} << 20;
// The feed, and a post as the service stores it: as large as a post file
// the editor imports.
inline constexpr std::uint64_t kFeedLimit = std::uint64_t{4} << 20;
// One report in full (its logs, the crash's texts, the doctor's findings),
// and the staff board's list of every report.
inline constexpr std::uint64_t kReportLimit = std::uint64_t{2} << 20;
inline constexpr std::uint64_t kReportListLimit = std::uint64_t{8} << 20;

// A GET of the path whose reply may be `body_limit` bytes long; a longer
// one fails as an unreachable service does.
StoreResult<dori_net::http::Request> build_request(const Client& client, std::string_view path,
                                                   std::uint64_t body_limit = kReplyLimit);
StoreResult<Json> send(const Client& client, dori_net::http::Request request);
StoreResult<Json> post_json(const Client& client, std::string_view path, const Json& body,
                            std::uint64_t body_limit = kReplyLimit);

}  // namespace dori_net::social::news_api

namespace dori_net::social::news {

using news_api::Client;
using news_api::Json;

// The largest news picture taken from the service.
inline constexpr std::uint64_t kMaxImageBytes = 16u << 20;
// The copy in cache/news.json keeps at most this many posts and bytes.
inline constexpr std::size_t kCachedPosts = 200;
inline constexpr std::size_t kCachedFeedBytes = 1u << 20;

// The sample feed in the tour, else cache/news.json when it is a regular
// file of at most kCachedFeedBytes holding an object.
std::optional<Json> cached(const Client& client);
// GET /v1/news, kept in cache/news.json as `for_cache` makes it; the cached
// feed when it fails.
StoreResult<Json> refresh(const Client& client);
// The feed as it is cached: its first posts, at most kCachedPosts of them
// and no more than fit in kCachedFeedBytes with the rest of the feed, as
// compact JSON; none when the rest alone does not fit.
std::optional<std::string> for_cache(Json feed);
// The picture from its cache, else from the service (kept in the cache);
// nothing for a name that is not 32 lower-case hex digits and ".png"/".jpg".
std::optional<std::string> image(const Client& client, std::string_view name);
// POST /v1/admin/news/image; the picture's name on the service.
StoreResult<std::string> upload_image(const Client& client, std::string bytes);
bool is_picture_name(std::string_view name);

}  // namespace dori_net::social::news

namespace dori_net::social::reports {

StoreResult<std::string> submit(const news_api::Client& client, const dori_core::Json& body);
StoreResult<dori_core::Json> get(const news_api::Client& client, const std::string& id);
StoreResult<void> set_status(const news_api::Client& client, const std::string& id, const std::string& status);

}  // namespace dori_net::social::reports
