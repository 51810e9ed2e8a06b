/*
 * Fetches the news feed and its pictures, keeps copies of both under the data folder's cache, and
 * sends and manages player reports. A feed read goes to the server first and falls back to the
 * cached copy; a picture read goes the other way round, cache first. News and report calls share
 * news_api, which builds on the store-style requests but leaves 401 messages as they are. In
 * sample mode the feed is a built-in one and no picture is downloaded.
 */
#include "dori/net/social/news.hpp"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "requests.hpp"

namespace dori_net::social {
namespace {

// The reply's "id" as text, else "Couldn't reach the Dori server".
StoreResult<std::string> id_of(StoreResult<dori_core::Json> reply) {
  if (!reply) return reply.error();
  auto id = json::get_string(*reply, "id");
  // A 2xx reply without a text id is useless to the caller, so it becomes an error with status 0.
  if (!id) return api::StoreError{kUnreachable, 0};
  return std::move(*id);
}

}  // namespace
}  // namespace dori_net::social

namespace dori_net::social::news_api {

namespace http = dori_net::http;

// Starts every request as a GET; calls that send something change the method afterwards, mostly
// through with_json_body.
StoreResult<http::Request> build_request(const Client& client, std::string_view path, std::uint64_t body_limit) {
  auto request = store_style_request(*client.context, "GET", path);
  if (request) request->body_limit = body_limit;
  return request;
}

StoreResult<Json> send(const Client& client, http::Request request) {
  return read_store_reply(http::request(client.agent, std::move(request)), false);
}

StoreResult<Json> post_json(const Client& client, std::string_view path, const Json& body,
                            std::uint64_t body_limit) {
  auto request = build_request(client, path, body_limit);
  if (!request) return request.error();
  return send(client, api::with_json_body(std::move(*request), body));
}

}  // namespace dori_net::social::news_api

namespace dori_net::social::news {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

// Has to stay a valid JSON object: sample_feed uses the parsed result without checking it, so a
// typo in here would break sample mode at run time, not at build time.
constexpr const char* kSampleFeed = R"({"owner":true,"posts":[
{"id":"demo1","title":"Dori Client 0.8.4 is here","summary":"World map, a skin changer with 3D previews, custom advancements and a brand new R-Shift menu.","tag":"Update","version":"0.8.4","pinned":true,"published":true,"publishedAt":1759600000000,"author":"Dori Team","blocks":[
{"type":"heading","text":"A real world map"},
{"type":"text","text":"Press **M** to open a full-screen map of everywhere you've been - with layers, cave mode and waypoints."},
{"type":"callout","style":"info","text":"Hide your coordinates on the map when you stream."},
{"type":"list","items":["Surface, topography and biome layers","Cave layer while underground","Right-click to add a waypoint"]}]},
{"id":"demo2","title":"Vote on what comes next","summary":"Tell us which feature we should build next - the poll is open for a week.","tag":"Community","published":true,"publishedAt":1759400000000,"blocks":[]},
{"id":"demo3","title":"Spooky season cosmetics","summary":"Four new cloaks in the Store, only until November.","tag":"Event","published":true,"publishedAt":1759200000000,"blocks":[]}],
"polls":[{"id":"p1","question":"What should we add next?","description":"Pick up to two.","options":[
{"text":"Minimap","votes":182},{"text":"Replay recording","votes":96},{"text":"Chat translation","votes":41}],
"multi":true,"closesAt":0,"closed":false,"resultsVisible":true,"totalVotes":260,"myVote":[0],"createdAt":1759500000000}]})";

// The tour can still show the real feed when real_news is set.
bool sample_mode(const core::SharedCore& context) { return context.tour.on && !context.tour.real_news; }

Json sample_feed() { return *parse_object(kSampleFeed); }

fs::path cache_file(const core::SharedCore& context) { return context.env.data_dir / "cache" / "news.json"; }
fs::path images_dir(const core::SharedCore& context) { return context.env.data_dir / "cache" / "news-images"; }

}  // namespace

// Accepts exactly 32 lowercase hex digits followed by .png or .jpg, 36 characters in all. Such a
// name holds no slash, so joining it to the picture folder or the request path cannot lead
// elsewhere. Uppercase digits and .jpeg are refused.
bool is_picture_name(std::string_view name) {
  if (name.size() != 36) return false;
  const std::string_view extension = name.substr(32);
  if (extension != ".png" && extension != ".jpg") return false;
  // The length check above is what makes the range of 32 characters valid.
  return std::all_of(name.begin(), name.begin() + 32,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Nothing is returned for a missing file, one over the size limit or one that is not a JSON
// object; to the caller these all mean no cache.
std::optional<Json> cached(const Client& client) {
  if (sample_mode(*client.context)) return sample_feed();
  auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, cache_file(*client.context), kCachedFeedBytes);
  if (!bytes) return std::nullopt;
  return parse_object(*bytes);
}

// Cuts the feed down to what may be cached: the leading posts, at most kCachedPosts of them, as
// long as the whole text fits in kCachedFeedBytes. The other members, such as polls, are kept
// whole, and if they alone are too big nothing is cached.
std::optional<std::string> for_cache(Json feed) {
  const auto posts = feed.is_object() ? feed.find("posts") : feed.end();
  if (posts == feed.end() || !posts->is_array()) {
    std::string body = http::json_body(feed);
    if (body.size() > kCachedFeedBytes) return std::nullopt;
    return body;
  }
  // Takes the posts out and leaves an empty array, so the text measured next is the feed's fixed
  // part.
  Json all = std::exchange(*posts, Json::array());
  std::size_t size = http::json_body(feed).size();  // with "posts":[]
  if (size > kCachedFeedBytes) return std::nullopt;
  Json kept = Json::array();
  for (Json& post : all) {
    if (kept.size() == kCachedPosts) break;
    // Each post after the first also costs a comma. With a fixed part of 20 bytes and posts of 100
    // and 200, the sum goes 20, 120, 321. This relies on json_body writing no extra spacing.
    const std::size_t more = http::json_body(post).size() + (kept.empty() ? 0 : 1);
    // Stops instead of trying smaller posts further on, so the cache holds an unbroken run from
    // the start of the feed.
    if (size + more > kCachedFeedBytes) break;
    size += more;
    kept.push_back(std::move(post));
  }
  feed["posts"] = std::move(kept);
  return http::json_body(feed);
}

StoreResult<Json> refresh(const Client& client) {
  if (sample_mode(*client.context)) return sample_feed();
  auto reply = [&]() -> StoreResult<Json> {
    auto request = news_api::build_request(client, "/v1/news", news_api::kFeedLimit);
    if (!request) return request.error();
    return news_api::send(client, std::move(*request));
  }();
  if (reply) {
    const fs::path file = cache_file(*client.context);
    // for_cache works on its own copy, so the caller still gets the full reply even when the
    // cached one is shortened. A failed write is ignored and only costs the offline copy.
    if (std::optional<std::string> copy = for_cache(*reply); copy && dori_core::files::create_dirs(file.parent_path())) {
      static_cast<void>(dori_core::files::write_atomic(file, *copy));
    }
    return reply;
  }
  // Any failure, a refusal by the server as much as a lost connection, is hidden by a cached feed.
  // The error comes through only when there is none.
  if (auto copy = cached(client)) return std::move(*copy);
  return reply;
}

std::optional<std::string> image(const Client& client, std::string_view name) {
  // Comes before the name is used in a path or an address.
  if (!is_picture_name(name)) return std::nullopt;
  const fs::path file = images_dir(*client.context) / std::string(name);
  std::error_code ec;
  // A file that exists settles the answer, also in sample mode: if it cannot be read within the
  // limit the result is empty, and the server is not asked.
  if (fs::exists(file, ec)) {
    auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, file, kMaxImageBytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  }
  if (sample_mode(*client.context)) return std::nullopt;
  auto base = base_address(*client.context);
  if (!base) return std::nullopt;
  auto request = http::Request::get(*base + "/v1/news/image/" + std::string(name));
  request.time_limit = std::chrono::seconds(30);
  request.body_limit = kMaxImageBytes;
  auto reply = http::request(client.agent, std::move(request));
  // Only a plain 200 is stored, so an error page never ends up in the cache as a picture.
  if (!reply || reply->status != 200) return std::nullopt;
  if (!dori_core::files::create_dirs(file.parent_path())) return std::nullopt;
  // A picture that cannot be saved is not returned either, although its bytes have arrived.
  if (!dori_core::files::write_atomic(file, reply->body)) return std::nullopt;
  return std::move(reply->body);
}

StoreResult<std::string> upload_image(const Client& client, std::string bytes) {
  auto request = news_api::build_request(client, "/v1/admin/news/image");
  if (!request) return request.error();
  request->header("Content-Type", "application/octet-stream");
  request->time_limit = std::chrono::seconds(60);
  request->method = "POST";
  // Copied, not moved, because the same bytes are written to the cache once the server has named
  // them.
  request->body = bytes;
  auto id = id_of(news_api::send(client, std::move(*request)));
  // The name comes from the server, so it is checked before it becomes a file name. An id of
  // another form is still returned, just without a cached copy.
  if (id && is_picture_name(*id)) {
    const fs::path folder = images_dir(*client.context);
    std::error_code ec;
    // A picture already cached under this name is left alone. Saving here spares image the
    // download later.
    if (dori_core::files::create_dirs(folder) && !fs::exists(folder / *id, ec)) {
      static_cast<void>(dori_core::files::write_atomic(folder / *id, std::move(bytes)));
    }
  }
  return id;
}

}  // namespace dori_net::social::news

namespace dori_net::social::reports {

StoreResult<std::string> submit(const news_api::Client& client, const dori_core::Json& body) {
  auto request = news_api::build_request(client, "/v1/reports");
  if (!request) return request.error();
  // Replaces the shorter limit from store_style_request.
  request->time_limit = std::chrono::seconds(60);
  return id_of(news_api::send(client, api::with_json_body(std::move(*request), body)));
}

StoreResult<dori_core::Json> get(const news_api::Client& client, const std::string& id) {
  // The id is encoded because it goes into the query, where a character such as & would otherwise
  // end the value.
  auto request = news_api::build_request(
      client, "/v1/admin/reports/get?id=" + dori_core::modrinth::form_encode(id), news_api::kReportLimit);
  if (!request) return request.error();
  return news_api::send(client, std::move(*request));
}

StoreResult<void> set_status(const news_api::Client& client, const std::string& id, const std::string& status) {
  dori_core::Json body = dori_core::Json::object();
  body["id"] = id;
  body["status"] = status;
  // The reply's content is not used, but it still has to be a JSON object with a 2xx status for
  // the change to count as done.
  auto reply = news_api::post_json(client, "/v1/admin/reports/status", body);
  if (!reply) return reply.error();
  return {};
}

}  // namespace dori_net::social::reports
