/*
 * Builds token-bearing HTTP requests, sends them, and turns each reply into JSON or an
 * `api::StoreError`. `authorized_get` is the base of the requests made here: `with_body` makes a
 * POST of it, `call` sends one and reads the whole reply, and `download` hands back an open reader
 * instead. A failure before any HTTP status exists carries status 0, except a missing token, which
 * gives 401 without a request being sent.
 */
#include "dori/net/social/tester.hpp"

#include "dori/net/json.hpp"
#include "dori/thread.hpp"
#include "requests.hpp"

namespace dori_net::social::tester {

namespace http = dori_net::http;
using namespace std::chrono_literals;

StoreResult<http::Request> authorized_get(const core::SharedCore& context, std::string_view path,
                                          std::chrono::seconds limit, std::uint64_t body_limit) {
  auto token = context.token->get();
  if (!token) return api::StoreError{"Sign in to the Dori Network first", 401};
  auto base = base_address(context);
  if (!base) return api::StoreError{kUnreachable, 0};
  http::Request request = http::Request::get(*base + std::string(path));
  request.header("Authorization", "Bearer " + *token);
  request.time_limit = limit;
  request.body_limit = body_limit;
  return request;
}

StoreResult<http::Request> with_body(const core::SharedCore& context, std::string_view path,
                                     std::chrono::seconds limit, std::string body,
                                     const std::optional<std::string>& content_type) {
  auto request = authorized_get(context, path, limit);
  if (!request) return request;
  if (content_type) request->header("Content-Type", *content_type);
  request->method = "POST";
  request->body = std::move(body);
  return request;
}

// Any 2xx counts as success, and a body that isn't a JSON object then becomes an empty object.
// Otherwise the server's own sentence is used if there is one; a bare 500 reads "Server error
// 500".
StoreResult<Json> call(const Client& client, http::Request request) {
  auto reply = http::request(client.agent, std::move(request));
  if (!reply) return api::StoreError{kUnreachable, 0};
  std::optional<Json> object = parse_object(http::read_body_string(*reply));
  if (reply->status >= 200 && reply->status < 300) return std::move(object).value_or(Json::object());
  auto message = reply_sentence(object);
  return api::StoreError{message.value_or("Server error " + std::to_string(reply->status)), reply->status};
}

// Blocks until the call ends and drops the outcome, so a caller never learns that an event was
// lost.
void post_event(const Client& client, const Json& event) {
  auto request = with_body(*client.context, "/v1/tester/event", 15s, http::json_body(event), "application/json");
  if (request) static_cast<void>(call(client, std::move(*request)));
}

// A reply without a "builds" array gives an empty list, not an error.
StoreResult<Json> builds(const Client& client) {
  auto request = authorized_get(*client.context, "/v1/tester/builds", 15s);
  if (!request) return request.error();
  auto reply = call(client, std::move(*request));
  if (!reply) return reply.error();
  auto list = reply->find("builds");
  if (list == reply->end() || !list->is_array()) return Json::array();
  return *list;
}

// Only 200 passes: a 206 would give "Download failed (206)". The body limit travels with the
// request, as the body is still unread on return.
StoreResult<http::BodyReader> download(const Client& client, std::string_view path, std::chrono::seconds limit,
                                       std::uint64_t body_limit) {
  auto request = authorized_get(*client.context, path, limit);
  if (!request) return request.error();
  request->body_limit = body_limit;
  auto reader = http::body_reader(client.agent, std::move(*request));
  if (!reader) return api::StoreError{reader.error().message, 0};
  const std::uint16_t status = reader->response().status;
  if (status != 200) return api::StoreError{"Download failed (" + std::to_string(status) + ")", status};
  return std::move(*reader);
}

api::StoreError io_failure(const std::error_code& error) { return {os_error_text(error), 0}; }

Json event_body(const std::string& kind, const std::string& version) {
  Json event = Json::object();
  event["kind"] = kind;
  event["version"] = version;
  return event;
}

// The thread's copy of the shared pointer keeps the client alive until the post is done. If the
// thread can't start, the event is dropped.
void send_event_async(std::shared_ptr<const Client> client, Json event) {
  static_cast<void>(dori::thread::spawn_detached(
      "", [client = std::move(client), event = std::move(event)] { post_event(*client, event); }));
}

}  // namespace dori_net::social::tester
