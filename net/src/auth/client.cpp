#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/json.hpp"
#include "dori/system/log.hpp"
#include "dori/system/redact.hpp"
#include "dori/utf8.hpp"
#include "flow_detail.hpp"

namespace dori_net::auth::flow {
namespace {

namespace http = dori_net::http;
using namespace std::chrono_literals;

constexpr auto kConnectLimit = 10s;
// Waits sleep through the process clock in slices so that a cancel is seen
// within one slice.
constexpr dori::clock::Duration kWaitSlice = 20ms;
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kBackoff[kAttempts] = {0ms, 1200ms, 3500ms};
constexpr std::int32_t kMaxRetryAfterSeconds = 10;
constexpr const char* kServiceTrouble =
    "Microsoft sign-in is having trouble right now - please try again in a minute.";
constexpr const char* kUnusableAnswer = "Something went wrong while signing in - please try again.";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A Retry-After value in whole seconds, -1 when absent or not a 32-bit decimal.
std::int32_t retry_after(const http::Response& response) {
  auto header = response.header("Retry-After");
  if (!header) return -1;
  std::string_view text = trim(*header);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return -1;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

Answer parse_object(const std::string& body) {
  auto parsed = dori_core::parse_json(body);
  if (!parsed || !parsed->is_object()) return Answer::object();
  return std::move(*parsed);
}

}  // namespace

struct SignInClient::CancelSwitch {
  mutable std::mutex mutex;
  bool cancelled = false;
};

SignInClient::SignInClient(std::string client_id, http::Agent agent)
    : client_id_(std::move(client_id)), agent_(std::move(agent)), switch_(std::make_shared<CancelSwitch>()) {}

bool SignInClient::cancelled() const {
  std::lock_guard lock(switch_->mutex);
  return switch_->cancelled;
}

SignInClient new_client() {
  return SignInClient(dori_core::endpoints::current().microsoft_client_id,
                      http::agent_with_timeouts(kConnectLimit, http::RedirectPolicy::Never));
}

void cancel(const SignInClient& client) {
  std::lock_guard lock(client.switch_->mutex);
  client.switch_->cancelled = true;
}

std::optional<AuthError> wait_or_cancel(const SignInClient& client, std::chrono::milliseconds wait) {
  const auto deadline = dori::clock::steady_now() + wait;
  for (;;) {
    if (client.cancelled()) return cancellation_error();
    const auto now = dori::clock::steady_now();
    if (now >= deadline) return std::nullopt;
    dori::clock::sleep(std::min<dori::clock::Duration>(deadline - now, kWaitSlice));
  }
}

AuthError cancellation_error() {
  AuthError error = detail::auth_error("Sign-in interrupted.");
  error.cancelled = true;
  return error;
}

AuthError missing_key_error(std::string_view key) {
  return detail::unusable_answer("Microsoft sign-in answer without \"" + std::string(key) + "\"");
}

std::string oauth_error_text(std::string_view code, std::string_view description) {
  if (code == "server_error" || code == "temporarily_unavailable") return kServiceTrouble;
  if (code == "access_denied") return "Sign-in was cancelled in the browser.";
  if (code == "consent_required" || code == "interaction_required")
    return "Microsoft needs you to finish signing in in the browser - please try again.";
  std::string_view line = description.substr(0, description.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trim(line);
  // A bare code ("invalid_client") says nothing to a player.
  if (line.empty() && dori_core::network::code_word(code)) return kUnusableAnswer;
  return "Microsoft sign-in failed: " + std::string(line.empty() ? code : line);
}

AuthResult<Answer> token_request(const SignInClient& client, const http::Request& request,
                                 const std::string& url) {
  auto reply = detail::exchange(client, request, url);
  if (!reply) return std::move(reply).error();
  return std::move(reply.value().answer);
}

AuthResult<Answer> post_form(const SignInClient& client, const std::string& url, std::string form) {
  http::Request request;
  request.method = "POST";
  request.url = url;
  request.body = std::move(form);
  request.header("Content-Type", "application/x-www-form-urlencoded");
  request.time_limit = detail::kRequestLimit;
  return token_request(client, request, url);
}

AuthResult<Answer> post_json(const SignInClient& client, const std::string& url, const dori_core::Json& body) {
  http::Request request;
  request.method = "POST";
  request.url = url;
  request.body = http::json_body(body);
  request.header("Content-Type", "application/json").header("Accept", "application/json");
  request.time_limit = detail::kRequestLimit;
  return token_request(client, request, url);
}

namespace detail {

AuthResult<Reply> exchange(const SignInClient& client, const http::Request& request, const std::string& url) {
  std::optional<AuthError> last;
  bool last_was_status = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) {
      auto wait = kBackoff[attempt];
      if (last_was_status && last && last->retry_after_seconds >= 1)
        wait = std::chrono::seconds(std::min(last->retry_after_seconds, kMaxRetryAfterSeconds));
      if (auto cancelled = wait_or_cancel(client, wait)) return std::move(*cancelled);
    }
    auto response = http::request(client.agent(), request);
    if (client.cancelled()) return cancellation_error();
    if (!response) {
      last = auth_error("Network error talking to " + host_of(url));
      last->cause = response.error();
      last_was_status = false;
      continue;
    }
    const int status = response->status;
    std::string body = http::read_body_string(response.value());
    Answer answer = parse_object(body);
    if (status == 429 || status >= 500) {
      last = service_trouble(status_text(status, url, body));
      last->retry_after_seconds = retry_after(response.value());
      last_was_status = true;
      continue;
    }
    if (status >= 400 && status <= 499 && !answer.contains("error") && !answer.contains("device_code"))
      return unusable_answer(status_text(status, url, body));
    return Reply{status, std::move(answer), std::move(body)};
  }
  if (last) return std::move(*last);
  return auth_error("Sign-in failed");
}

AuthError auth_error(std::string message) {
  AuthError error;
  error.message = std::move(message);
  return error;
}

AuthError service_trouble(std::string detail) {
  AuthError error = auth_error(kServiceTrouble);
  error.detail = std::move(detail);
  return error;
}

AuthError unusable_answer(std::string detail) {
  AuthError error = auth_error(kUnusableAnswer);
  error.detail = std::move(detail);
  return error;
}

AuthError oauth_failure(std::string_view code, std::string_view description) {
  AuthError error = auth_error(oauth_error_text(code, description));
  error.detail = std::string(code);
  if (!description.empty()) error.detail += ": " + std::string(description);
  return error;
}

std::string status_text(int status, std::string_view url, std::string_view body) {
  // Cut only after the redaction, so no part of a secret is left showing.
  return dori::utf8::shorten(
      dori_system::redact("HTTP " + std::to_string(status) + " from " + std::string(url) + ": " + std::string(body)),
      kStatusTextChars);
}

std::string host_of(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  std::string_view rest = url.substr(scheme + 3);
  return std::string(rest.substr(0, rest.find_first_of("/:")));
}

std::string answer_text(const Answer& answer) { return dori_system::redact(answer.dump()); }

std::string microsoft_url(std::string_view path) {
  return dori_core::endpoints::current().microsoft_login + "/consumers/oauth2/v2.0/" + std::string(path);
}

std::optional<AuthError> require_client_id(const SignInClient& client) {
  if (!client.client_id().empty()) return std::nullopt;
  dori_system::log::warn("Sign-in", dori_core::endpoints::kNoClientIdHelp);
  return auth_error(dori_core::endpoints::kNoClientId);
}

std::int64_t millis_after(std::int64_t start, std::int64_t seconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (seconds > (kMax - start) / 1000) return kMax;
  if (seconds < -start / 1000) return 0;
  return start + seconds * 1000;
}

std::optional<std::string> token_field(const Answer& answer, std::string_view key) {
  auto it = answer.find(key);
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

AuthResult<MinecraftSession> finish_with_tokens(const SignInClient& client, const Answer& answer) {
  auto access_token = token_field(answer, "access_token");
  if (!access_token) return missing_key_error("access_token");
  return xbox_chain(client, *access_token, token_field(answer, "refresh_token"));
}

}  // namespace detail
}  // namespace dori_net::auth::flow
