#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <utility>

#include "dori/clock.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/auth/loopback.hpp"
#include "dori/net/json.hpp"
#include "dori/system/process.hpp"
#include "flow_detail.hpp"

namespace dori_net::auth::flow {
namespace {

namespace json = dori_net::json;

constexpr std::int64_t kBrowserWaitMillis = 300000;
constexpr std::size_t kTokenBytes = 32;

std::string base64url(const unsigned char* bytes, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size - i == 1) {
    const unsigned v = unsigned{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (size - i == 2) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// The S256 code challenge of a verifier.
std::string code_challenge(const std::string& verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url(digest.data(), digest.size());
}

// The authorize URL's encoding: form encoding with "%20" for spaces.
std::string query_encode(std::string_view text) {
  std::string out = detail::form_encode(text);
  std::string spaced;
  for (char c : out) spaced += c == '+' ? std::string("%20") : std::string(1, c);
  return spaced;
}

AuthResult<MinecraftSession> exchange_code(const SignInClient& client, const std::string& code,
                                           const std::string& redirect_uri, const std::string& verifier) {
  const std::string form = "grant_type=authorization_code&client_id=" + detail::form_encode(client.client_id()) +
                           "&code=" + detail::form_encode(code) + "&redirect_uri=" +
                           detail::form_encode(redirect_uri) + "&code_verifier=" + detail::form_encode(verifier) +
                           "&scope=" + detail::form_encode(detail::kScope);
  auto answer = post_form(client, detail::microsoft_url("token"), form);
  if (!answer) return std::move(answer).error();
  if (answer->contains("access_token")) return detail::finish_with_tokens(client, answer.value());
  const std::string error = json::get_string(answer.value(), "error").value_or("unknown_error");
  if (error == "invalid_grant")
    return detail::auth_error("The sign-in from the browser expired or was already used - please sign in again.");
  return detail::oauth_failure(error, json::get_string(answer.value(), "error_description").value_or(""));
}

std::string page_for(const AuthResult<MinecraftSession>& result) {
  if (result) {
    return loopback::reply_page(true, "You're signed in",
                                "Signed in as " + result->username + ". You can close this tab and go back to Dori.");
  }
  if (result.error().cancelled) {
    return loopback::reply_page(false, "Sign-in cancelled",
                                "Nothing was changed. You can close this tab and try again in Dori.");
  }
  return loopback::reply_page(false, "Sign-in failed",
                              result.error().message + " You can close this tab - Dori shows the same.");
}

}  // namespace

AuthResult<std::string> random_token(std::string_view purpose) {
  std::array<unsigned char, kTokenBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256] = "unknown error";
    if (const unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, reason, sizeof reason);
    return detail::auth_error("No randomness for the " + std::string(purpose) + ": " + reason);
  }
  return base64url(bytes.data(), bytes.size());
}

Opener system_opener() {
  return [](const std::string& url) { return dori_system::process::open(url); };
}

AuthResult<MinecraftSession> sign_in_with_browser(const SignInClient& client, const ShowLink& show_link,
                                                  const Opener& opener) {
  if (auto missing = detail::require_client_id(client)) return std::move(*missing);
  auto listener = loopback::Listener::open();
  if (!listener) return std::move(listener).error();
  const std::int64_t deadline = dori::clock::now_millis() + kBrowserWaitMillis;

  auto verifier = random_token("sign-in key");
  if (!verifier) return std::move(verifier).error();
  auto state = random_token("sign-in state");
  if (!state) return std::move(state).error();

  const std::string redirect_uri = "http://localhost:" + std::to_string(listener->port());
  const std::string url = detail::microsoft_url("authorize") + "?client_id=" + query_encode(client.client_id()) +
                          "&response_type=code&redirect_uri=" + query_encode(redirect_uri) +
                          "&response_mode=query&scope=" + query_encode(detail::kScope) +
                          "&state=" + query_encode(state.value()) +
                          "&code_challenge=" + query_encode(code_challenge(verifier.value())) +
                          "&code_challenge_method=S256&prompt=" + query_encode(client.prompt());
  const bool opened = opener && opener(url).ok();
  if (show_link) show_link(url, opened);

  auto redirect = listener->wait_for_redirect(client, state.value(), deadline, url);
  if (!redirect) return std::move(redirect).error();

  const loopback::Outcome& outcome = redirect->outcome;
  AuthResult<MinecraftSession> result = [&]() -> AuthResult<MinecraftSession> {
    if (!outcome.code) {
      AuthError error = detail::oauth_failure(outcome.error, outcome.error_description);
      error.cancelled = outcome.error == "access_denied";
      return error;
    }
    return exchange_code(client, *outcome.code, redirect_uri, verifier.value());
  }();
  loopback::send_page(redirect->connection, page_for(result));
  return result;
}

}  // namespace dori_net::auth::flow
