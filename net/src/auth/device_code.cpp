#include <algorithm>
#include <cstdint>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/json.hpp"
#include "flow_detail.hpp"

namespace dori_net::auth::flow {
namespace {

namespace json = dori_net::json;
using namespace std::chrono_literals;

constexpr std::int64_t kDefaultIntervalSeconds = 5;
constexpr std::int64_t kMinIntervalSeconds = 2;
constexpr std::int64_t kSlowDownSeconds = 5;
constexpr const char* kExpired = "The sign-in code expired before it was approved.";

struct Grant {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::int64_t expires_in = 0;
  std::int64_t interval = kDefaultIntervalSeconds;
};

std::optional<std::int64_t> whole_number(const Answer& answer, std::string_view key) {
  auto it = answer.find(key);
  if (it == answer.end()) return std::nullopt;
  return json::as_i64(*it);
}

AuthResult<Grant> read_grant(const Answer& answer) {
  Grant grant;
  for (auto [key, field] : {std::pair{"device_code", &grant.device_code}, std::pair{"user_code", &grant.user_code},
                            std::pair{"verification_uri", &grant.verification_uri}}) {
    auto value = json::get_string(answer, key);
    if (!value) return missing_key_error(key);
    *field = std::move(*value);
  }
  auto expires_in = whole_number(answer, "expires_in");
  if (!expires_in) return missing_key_error("expires_in");
  grant.expires_in = *expires_in;
  grant.interval = whole_number(answer, "interval").value_or(kDefaultIntervalSeconds);
  return grant;
}

// Microsoft's own sentence stays; a bare code or another answer is only
// the detail.
AuthError refusal(const Answer& answer) {
  auto reason = json::get_string(answer, "error_description");
  if (!reason) reason = json::get_string(answer, "error");
  if (reason && !reason->empty() && !dori_core::network::code_word(*reason)) {
    return detail::auth_error("Microsoft didn't hand out a sign-in code: " + *reason);
  }
  return detail::unusable_answer("Microsoft didn't hand out a sign-in code: " + detail::answer_text(answer));
}

}  // namespace

AuthResult<MinecraftSession> sign_in_with_device_code(const SignInClient& client, const ShowCode& show_code) {
  if (auto missing = detail::require_client_id(client)) return std::move(*missing);
  const std::string form =
      "client_id=" + detail::form_encode(client.client_id()) + "&scope=" + detail::form_encode(detail::kScope);
  auto answer = post_form(client, detail::microsoft_url("devicecode"), form);
  if (!answer) return std::move(answer).error();
  if (!answer->contains("device_code") || !answer->contains("user_code")) return refusal(answer.value());
  auto grant = read_grant(answer.value());
  if (!grant) return std::move(grant).error();

  if (show_code) show_code(grant->user_code, grant->verification_uri);

  std::int64_t interval = std::max(grant->interval, kMinIntervalSeconds);
  const std::int64_t deadline = detail::millis_after(dori::clock::now_millis(), grant->expires_in);
  const std::string token_url = detail::microsoft_url("token");
  const std::string poll_form = "grant_type=urn:ietf:params:oauth:grant-type:device_code&client_id=" +
                                detail::form_encode(client.client_id()) +
                                "&device_code=" + detail::form_encode(grant->device_code);
  for (;;) {
    if (dori::clock::now_millis() >= deadline) return detail::auth_error(kExpired);
    if (auto cancelled = wait_or_cancel(client, std::chrono::seconds(interval))) return std::move(*cancelled);
    auto poll = post_form(client, token_url, poll_form);
    if (!poll) return std::move(poll).error();
    if (poll->contains("access_token")) return detail::finish_with_tokens(client, poll.value());
    const std::string code = json::get_string(poll.value(), "error").value_or("unknown_error");
    if (code == "authorization_pending") continue;
    if (code == "slow_down") {
      interval += kSlowDownSeconds;
      continue;
    }
    if (code == "expired_token") return detail::auth_error(kExpired);
    if (code == "authorization_declined") return detail::auth_error("Sign-in was declined.");
    return detail::oauth_failure(code, json::get_string(poll.value(), "error_description").value_or(""));
  }
}

}  // namespace dori_net::auth::flow
