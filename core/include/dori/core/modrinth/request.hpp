#pragma once
// The one request routine of the Modrinth catalogue (fixed User-Agent, JSON
// bodies, waiting out HTTP 429) and the form encoder for URL texts.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_core::modrinth {

inline constexpr std::string_view kUserAgent =
    "DadoDivovuLauncher/1.0 (https://github.com/dori-client/dado-divovu - contact via repo issues)";

// At most this many waits after HTTP 429 in one call.
inline constexpr int kMaxRateLimitWaits = 3;

// The catalogue API base address (version 2) from the endpoints record, without
// a trailing "/".
std::string base_address();

// application/x-www-form-urlencoded bytes: A-Z a-z 0-9 * - . _ kept, a blank
// as "+", every other byte as "%XX" (upper-case hexadecimal).
std::string form_encode(std::string_view text);

// GET `url`, or POST `body` as JSON. The reply body as text (at most 64 MiB,
// valid UTF-8), "Couldn't contact Modrinth: {}" for a transport failure or
// status_error for a status of 400 or more.
dori::Result<std::string> request(const std::string& url, const std::optional<std::string>& body = std::nullopt);

// Whether a header value is printable ASCII and tabs only.
bool is_plain_header_text(std::string_view value);

// How a rate-limit header value is read: as an unsigned number (0 waits 1 s,
// anything unreadable 5 s), or as a signed one (anything below 1 waits 1 s).
enum class WaitValue { Unsigned, Signed };

// The seconds to wait after HTTP 429: "X-Ratelimit-Reset", else
// "Retry-After", else 5; held within 1 to 20.
std::chrono::seconds rate_limit_wait(const dori_net::http::Headers& headers, WaitValue rule);

// Calls `send` again after each HTTP 429 answer, waiting through the clock
// seam, at most kMaxRateLimitWaits times; returns the last outcome.
using SendOnce = std::function<dori_net::http::HttpResult<dori_net::http::Response>()>;
dori_net::http::HttpResult<dori_net::http::Response> send_waiting_out_429(const SendOnce& send, WaitValue rule);

// The failure of an answer with a failure status, of kind HttpStatus: what
// the status means as a player reads it ("Modrinth couldn't find it." for
// 404, "Modrinth is busy, try again in a minute." for 429, "Modrinth isn't
// answering right now." from 500 on, else "Modrinth turned the request
// down."). The status and the address go into the log only, as the WARN line
// "HTTP {} from Modrinth: {}".
dori::Error status_error(std::uint16_t status, const std::string& url);

}  // namespace dori_core::modrinth
