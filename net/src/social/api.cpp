/*
 * Builds the requests for the Dori server and turns its replies into JSON objects or errors. There
 * are two routes. Store and news calls go through store_style_request and read_store_reply, which
 * yield a StoreError with a sentence for the player; the social calls go through
 * social_get_request or authorize and then send_json, which yield a ServiceError. Both routes ask
 * for the service address first and give an error without sending when there is none. In tour
 * mode, most store reads are answered from samples instead.
 */
#include "dori/net/social/api.hpp"

#include <chrono>

#include "dori/core/log.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "requests.hpp"

namespace dori_net::social {

namespace http = dori_net::http;
using dori_core::Json;
using namespace std::chrono_literals;

// Status errors show the number alone; the reply text kept in body is not part of the sentence. A
// transport error without details gives empty text.
std::string ServiceError::text() const {
  switch (kind) {
    case Kind::Stopped: return "stopped";
    case Kind::Status: return "HTTP " + std::to_string(status);
    case Kind::Http: return http ? http->message : std::string();
    case Kind::Message: return body;
  }
  return body;
}

std::optional<std::string> reply_sentence(const std::optional<Json>& object) {
  auto text = object ? json::get_string(*object, "error") : std::nullopt;
  // A bare code word is meant for programs, so it counts as no sentence and the caller picks its
  // own wording.
  if (text && dori_core::network::code_word(*text)) return std::nullopt;
  return text;
}

std::optional<std::string> base_address(const core::SharedCore& context) {
  return dori_core::network::service_address(context.env.data_dir);
}

std::optional<Json> parse_object(std::string_view text) {
  auto parsed = dori_core::parse_json(text);
  // Arrays, numbers and plain strings are valid JSON but are refused too, so callers can look up
  // members without checking the type again.
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// Fills in what store and news requests share. A missing address gives kTurnedOff with status 0,
// which tells it apart from an answer of the server.
StoreResult<http::Request> store_style_request(const core::SharedCore& context, std::string_view method,
                                               std::string_view path) {
  auto base = base_address(context);
  if (!base) return api::StoreError{kTurnedOff, 0};
  http::Request request;
  request.method = std::string(method);
  request.url = *base + std::string(path);
  request.header("Accept", "application/json");
  request.time_limit = 20s;
  // Without a token the header is left out and the request still goes out.
  if (auto token = context.token->get()) request.header("Authorization", "Bearer " + *token);
  return request;
}

// Sorts a reply into object or error. Status 0 marks the cases without a usable answer: no reply
// at all, or a 2xx reply whose body is not a JSON object. Other statuses keep their number, so
// callers can react to a 404, for example.
StoreResult<Json> read_store_reply(const http::HttpResult<http::Response>& reply, bool sign_in_401) {
  if (!reply) return api::StoreError{kUnreachable, 0};
  const std::uint16_t status = reply->status;
  auto object = parse_object(http::read_body_string(reply.value()));
  if (status >= 200 && status < 300) {
    if (!object) return api::StoreError{kUnreachable, 0};
    return std::move(*object);
  }
  std::optional<std::string> message = reply_sentence(object);
  if (!message) {
    // The code word that reply_sentence held back goes to the log, while the player gets the
    // general sentence for the status.
    const std::optional<std::string> word = object ? json::get_string(*object, "error") : std::nullopt;
    log_info("The Dori server answered " + std::to_string(status) + (word ? " " + *word : std::string()));
    message = dori_core::network::status_sentence(status);
  }
  // Placed last so that it replaces even a sentence the server sent. Store calls ask for this;
  // news calls pass false and keep the server's wording.
  if (sign_in_401 && status == 401) message = "Sign in to use Dori Coins";
  return api::StoreError{std::move(*message), status};
}

ServiceResult<http::Request> social_get_request(const Social& social, std::string_view path,
                                                std::chrono::seconds limit) {
  auto url = api::service_url(social.context().env.data_dir, path);
  if (!url) return url.error();
  http::Request request = http::Request::get(std::move(*url));
  // The header is present even when there is no token; it then reads "Bearer null".
  request.header("Authorization", "Bearer " + social.context().token->get().value_or("null"));
  request.header("Accept", "application/json");
  request.time_limit = limit;
  return request;
}

ServiceResult<std::string> send_for_text(const Social& social, http::Request request) {
  auto reply = http::request(social.agent(), std::move(request));
  if (!reply) return ServiceError::transport(reply.error());
  std::string text = http::read_body_string(*reply);
  // The body of a refused request travels inside the error, so a caller can still read what the
  // server said. 299 passes as success, 300 does not, so an unfollowed redirect is an error.
  if (reply->status < 200 || reply->status >= 300) return ServiceError::with_status(reply->status, std::move(text));
  return text;
}

std::string undashed_id(std::string_view uuid) { return skin_heads::player_id(uuid); }

std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

void log_info(std::string_view message) { dori_core::log_info(message); }

}  // namespace dori_net::social

namespace dori_net::social::api {

StoreResult<http::Request> build_request(const store::StoreState& store, std::string_view method,
                                         std::string_view path) {
  auto request = store_style_request(store.context(), method, path);
  // A default limit on the reply size; get replaces it with the caller's own.
  if (request) request->body_limit = kReplyLimit;
  return request;
}

// Sets the method as well as the body, so a request first built as GET becomes a POST here.
http::Request with_json_body(http::Request request, const Json& value) {
  request.body = http::json_body(value);
  request.header("Content-Type", "application/json");
  request.method = "POST";
  return request;
}

StoreResult<Json> send(const store::StoreState& store, http::Request request) {
  return read_store_reply(http::request(store.agent(), std::move(request)), true);
}

std::string text_or_missing(const StoreError& error, std::string_view missing) {
  // read_store_reply fills in the stock 404 sentence when the server gave none, so finding exactly
  // that text means the server explained nothing. A 404 with its own sentence is passed on
  // unchanged.
  const bool said_nothing = error.status == 404 && error.message == dori_core::network::status_sentence(404);
  return said_nothing ? std::string(missing) : error.message;
}

StoreResult<Json> post_json(const store::StoreState& store, std::string_view path, const Json& body) {
  auto request = build_request(store, "POST", path);
  if (!request) return request.error();
  return send(store, with_json_body(std::move(*request), body));
}

StoreResult<Json> get(const store::StoreState& store, std::string_view path, std::uint64_t body_limit) {
  const core::SharedCore& context = store.context();
  // Decides between network and sample. Outside tour mode every path is real; in tour mode only
  // the partners path is, plus staff paths under /v1/admin/ when an admin token is set.
  const bool real = !store::tour_mode(context) || path == "/v1/partners";
  const bool staff = !real && path.starts_with("/v1/admin/") && context.admin_token;
  if (real || staff) {
    auto request = build_request(store, "GET", path);
    if (!request) return request.error();
    // Added only for staff reads in tour mode; a real read of the same path goes out without this
    // header.
    if (staff) request->header("X-Dori-Admin-Token", *context.admin_token);
    request->body_limit = body_limit;
    return send(store, std::move(*request));
  }
  if (path == "/v1/referral") return sample_referral();
  if (path == "/v1/store/wallet") return sample_wallet(context.tour.owned);
  if (path == "/v1/store/catalog") return sample_catalog();
  // The local cosmetics data has no wing designs yet, so the staff list is
  // the sample's empty form.
  if (path == "/v1/admin/cosmetics") return sample_cosmetics({}, {});
  // The rest of the tour paths end up here, so a new path needs its own line above or it is
  // answered with rewards.
  return sample_rewards();
}

ServiceResult<std::string> service_url(const std::filesystem::path& data_root, std::string_view path) {
  auto base = dori_core::network::service_address(data_root);
  if (!base) return ServiceError::message("The Dori server is turned off");
  return *base + std::string(path);
}

ServiceResult<Json> send_json(const Social& social, http::Request request) {
  auto text = send_for_text(social, std::move(request));
  if (!text) return text.error();
  auto object = parse_object(*text);
  // Reached only after a 2xx reply, so this error means the server accepted the request but
  // answered in another form.
  if (!object) return ServiceError::unexpected("not a JSON object");
  return std::move(*object);
}

// The reply limit is set after the request is built, because social_get_request only knows about
// the time limit.
ServiceResult<Json> get_with_timeout(const Social& social, std::string_view path, std::chrono::seconds limit,
                                     std::uint64_t body_limit) {
  auto request = social_get_request(social, path, limit);
  if (!request) return request.error();
  request->body_limit = body_limit;
  return send_json(social, std::move(*request));
}

// Takes its bearer from the caller instead of the shared token, and sends no Authorization header
// when none is given.
ServiceResult<Json> authorize(const Social& social, std::string_view path, const Json& body,
                              const std::optional<std::string>& bearer) {
  auto url = service_url(social.context().env.data_dir, path);
  if (!url) return url.error();
  http::Request request;
  request.method = "POST";
  request.url = std::move(*url);
  request.body = http::json_body(body);
  request.header("Content-Type", "application/json");
  request.header("Accept", "application/json");
  if (bearer) request.header("Authorization", "Bearer " + *bearer);
  request.time_limit = 15s;
  return send_json(social, std::move(request));
}

}  // namespace dori_net::social::api

namespace dori_net::social::store {

void notify_changed(const StoreState& store) {
  // Listeners run one after another on the calling thread, so a slow one delays the rest and the
  // caller.
  for (const auto& listener : store.listeners()) (*listener)();
}

}  // namespace dori_net::social::store

namespace dori_net::social::wishlist {

void post_change(const store::StoreState& store, const std::string& item_id, bool on) {
  Json body = Json::object();
  body["itemId"] = item_id;
  body["on"] = on;
  // The outcome is dropped: a failed post neither reaches the caller nor changes the store here.
  static_cast<void>(api::post_json(store, "/v1/store/wishlist", body));
}

}  // namespace dori_net::social::wishlist
