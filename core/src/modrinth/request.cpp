/*
 * Sends HTTP requests to the Modrinth API and returns the reply as checked UTF-8 text. A request
 * goes out through a retry loop that sleeps when the server answers 429, for a time taken from the
 * reply's headers and held between 1 and 20 seconds. What is left after the loop is sorted into a
 * size error, a contact error, a status error or the text. The encoding and address helpers here
 * are shared with the code that builds the addresses.
 */
#include "dori/core/modrinth/request.hpp"

#include <charconv>
#include <cstdint>

#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/log.hpp"
#include "dori/utf8.hpp"

namespace dori_core::modrinth {

namespace http = dori_net::http;

namespace {

constexpr std::uint32_t kAgentSeconds = 20;
// Used when neither rate limit header is present, or when the chosen one can't be read as a
// number.
constexpr std::int64_t kDefaultWait = 5;
constexpr std::int64_t kLongestWait = 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The header value as a number of seconds, or nothing when unreadable.
std::optional<std::int64_t> wait_value(std::string_view value, WaitValue rule) {
  if (!is_plain_header_text(value)) return std::nullopt;
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
  bool negative = false;
  // Only one sign is removed, so "+-5" fails the digit check below. Under the unsigned rule a
  // minus is left in place and fails there too.
  if (!value.empty() && (value.front() == '+' || (rule == WaitValue::Signed && value.front() == '-'))) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (rule == WaitValue::Unsigned) {
    std::uint64_t v = 0;
    if (std::from_chars(value.data(), value.data() + value.size(), v).ec != std::errc()) return std::nullopt;
    // Capped before the cast, so a count above the signed range can't turn negative: "99999999999"
    // gives 20. A number too big even for 64 bits has already failed above and leads to the
    // default wait.
    return v > static_cast<std::uint64_t>(kLongestWait) ? kLongestWait : static_cast<std::int64_t>(v);
  }
  // Signed: parse with the sign so that the 64-bit range is exact at both ends.
  const std::string text = (negative ? "-" : "") + std::string(value);
  std::int64_t v = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc()) return std::nullopt;
  return v;
}

// What a failure status means to a player; the status itself is logged.
std::string status_sentence(std::uint16_t status) {
  if (status == 404) return "Modrinth couldn't find it.";
  if (status == 429) return "Modrinth is busy, try again in a minute.";
  if (status >= 500) return "Modrinth isn't answering right now.";
  return "Modrinth turned the request down.";
}

}  // namespace

bool is_plain_header_text(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte > 0x7E) && c != '\t') return false;
  }
  return true;
}

std::string base_address() { return dori_core::endpoints::current().modrinth_api + "/v2"; }

// Encodes byte by byte, with a space as "+": "a b/é" in UTF-8 becomes "a+b%2F%C3%A9". A slash is
// escaped as well, so an id can't add a step to the path it is put into.
std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Shifting a plain char could give a negative index into kHex for bytes from 0x80 up, where
    // char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// X-Ratelimit-Reset wins whenever it is present, and Retry-After is looked at only when it is
// absent. A value of "0" is raised to 1 second and "60" is cut to 20.
std::chrono::seconds rate_limit_wait(const http::Headers& headers, WaitValue rule) {
  auto value = http::find_header(headers, "X-Ratelimit-Reset");
  if (!value) value = http::find_header(headers, "Retry-After");
  std::int64_t seconds = kDefaultWait;
  if (value) seconds = wait_value(*value, rule).value_or(kDefaultWait);
  if (seconds < 1) seconds = 1;
  if (seconds > kLongestWait) seconds = kLongestWait;
  return std::chrono::seconds(seconds);
}

http::HttpResult<http::Response> send_waiting_out_429(const SendOnce& send, WaitValue rule) {
  for (int waits = 0;; ++waits) {
    auto response = send();
    // Once the allowed waits are used up, the last 429 is returned as it is, so send runs at most
    // kMaxRateLimitWaits + 1 times. Transport failures are not retried.
    if (!response || response->status != 429 || waits == kMaxRateLimitWaits) return response;
    dori::clock::sleep(rate_limit_wait(response->headers, rule));
  }
}

dori::Error status_error(std::uint16_t status, const std::string& url) {
  // The address is for the log; the player reads what the status means.
  log_warn("HTTP " + std::to_string(status) + " from Modrinth: " + url);
  return dori::Error(dori::ErrorKind::HttpStatus, status_sentence(status));
}

dori::Result<std::string> request(const std::string& url, const std::optional<std::string>& body) {
  const http::Agent agent = download::http_agent(kAgentSeconds);
  std::string text;
  std::optional<std::string> read_failure;
  auto send = [&]() {
    http::Request req = body ? http::Request::post(url, *body, "application/json") : http::Request::get(url);
    // The User-Agent header goes first, as the catalogue asks of every client.
    req.headers.insert(req.headers.begin(), {"User-Agent", std::string(kUserAgent)});
    // The retry loop can call this lambda again, so leftovers of the previous attempt are cleared
    // before each send.
    text.clear();
    read_failure.reset();
    return http::request_to(agent, std::move(req), [&](const http::Response& head, std::string_view block) {
      if (head.status >= 400) return true;  // an error page is never read
      // Comparing with the room left avoids an overflowing sum. The subtraction can't wrap,
      // because text never grows past the limit.
      if (block.size() > download::kFetchLimit - text.size()) {
        read_failure = "response body is larger than 64 MiB";
        return false;
      }
      text.append(block);
      return true;
    });
  };
  auto response = send_waiting_out_429(send, WaitValue::Unsigned);
  // Tested before the response, so the size message is the one reported, whatever result the
  // stopped transfer gave.
  if (read_failure) return dori::Error(*read_failure);
  if (!response) {
    dori::Error error = response.error().to_error();
    error.message = "Couldn't contact Modrinth: " + response.error().message;
    return error;
  }
  // A 429 that outlasted the waits ends here too and becomes the "busy" sentence.
  if (response->status >= 400) return status_error(response->status, url);
  if (!dori::utf8::valid(text)) return dori::Error("stream did not contain valid UTF-8");
  return text;
}

}  // namespace dori_core::modrinth
