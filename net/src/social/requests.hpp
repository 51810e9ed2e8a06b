#pragma once
// What the service clients' request paths share: the base address, the
// request of the store style, the reply rules and the social path's text
// reply.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social {

class Social;

inline constexpr const char* kUnreachable = "Couldn't reach the Dori server";
inline constexpr const char* kTurnedOff = "The Dori server is turned off in the launcher settings";

// The service's base address for requests: none while the service is off
// or its address is refused.
std::optional<std::string> base_address(const core::SharedCore& context);

// The text as a JSON object; nothing for anything else.
std::optional<dori_core::Json> parse_object(std::string_view text);

// A failed reply's "error" when it is the service's sentence; nothing
// without one or for a bare code word ("not_found").
std::optional<std::string> reply_sentence(const std::optional<dori_core::Json>& object);

// A request of the store and news paths: "Accept: application/json", then
// the bearer token while there is one, 20 s, no body.
StoreResult<dori_net::http::Request> store_style_request(const core::SharedCore& context, std::string_view method,
                                                         std::string_view path);

// The store and news paths' reply rules: a 2xx JSON object, else the reply's
// "error" sentence or the status's sentence; "Couldn't reach the Dori
// server" without an answer or a readable object. With `sign_in_401` a 401
// reads "Sign in to use Dori Coins".
StoreResult<dori_core::Json> read_store_reply(const dori_net::http::HttpResult<dori_net::http::Response>& reply,
                                              bool sign_in_401);

// The social path's GET: the session token (or "null") as the bearer.
ServiceResult<dori_net::http::Request> social_get_request(const Social& social, std::string_view path,
                                                          std::chrono::seconds limit);
// Sends on the social object's agent: the 2xx body as text, else Status with
// the body, or the transport failure.
ServiceResult<std::string> send_for_text(const Social& social, dori_net::http::Request request);

// A player id as the service and the session server take it: without "-",
// ASCII letters in lower case.
std::string undashed_id(std::string_view uuid);

// A system error as the platform describes it: "{} (os error {})".
std::string os_error_text(const std::error_code& error);

// Logs through the core writer.
void log_info(std::string_view message);

}  // namespace dori_net::social
