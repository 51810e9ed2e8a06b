#pragma once
// Helpers shared by the sign-in flows.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/modrinth/request.hpp"
#include "dori/net/auth/flow.hpp"

namespace dori_net::auth::flow::detail {

// The time limit of every sign-in request.
inline constexpr std::chrono::seconds kRequestLimit{15};

inline constexpr std::string_view kScope = "XboxLive.signin offline_access";

// An error with only a message.
AuthError auth_error(std::string message);
// A failure the player reads as one sentence, what came kept as its detail:
// the sentence for services that are busy or down (429 and 5xx), or the one
// for any other answer the sign-in can't go on with.
AuthError service_trouble(std::string detail);
AuthError unusable_answer(std::string detail);
// An identity-platform error code and its description: oauth_error_text's
// sentence, both kept as the detail.
AuthError oauth_failure(std::string_view code, std::string_view description);
// "HTTP {status} from {url}: {body}", secrets redacted, then cut after
// kStatusTextChars characters (an error page can be megabytes).
inline constexpr std::size_t kStatusTextChars = 2000;
std::string status_text(int status, std::string_view url, std::string_view body);

// Form encoding: A-Z a-z 0-9 * - . _ kept, space as "+", other bytes "%XX".
using dori_core::modrinth::form_encode;
// The host of a URL: after the first "://" up to "/" or ":"; the whole text without "://".
std::string host_of(std::string_view url);
// The answer as compact JSON for a message, its secrets redacted.
std::string answer_text(const Answer& answer);
// The identity platform URL for a path under the "consumers" tenant.
std::string microsoft_url(std::string_view path);
// Fails with the not-set-up sentence when the client has no client id.
std::optional<AuthError> require_client_id(const SignInClient& client);

// A token request's answer with the status and body it came with.
struct Reply {
  int status = 0;
  Answer answer;
  std::string body;
};
AuthResult<Reply> exchange(const SignInClient& client, const dori_net::http::Request& request,
                           const std::string& url);

// `start` milliseconds plus `seconds`, held within the 64-bit range and above 0.
std::int64_t millis_after(std::int64_t start, std::int64_t seconds);

// A token's value when the key holds a string; tokens are never read loosely.
std::optional<std::string> token_field(const Answer& answer, std::string_view key);

// Reads `access_token` and the optional `refresh_token` of a token answer that
// has `access_token`, and runs the Xbox chain with them.
AuthResult<MinecraftSession> finish_with_tokens(const SignInClient& client, const Answer& answer);

}  // namespace dori_net::auth::flow::detail
