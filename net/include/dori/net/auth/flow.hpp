#pragma once
// Microsoft sign-in: the sign-in client, token requests with their retry
// rules, the device code and browser flows, the Xbox, XSTS and Minecraft
// chain and the token refresh. Every operation blocks its background thread
// and reports failures as AuthError values.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::auth::flow {

using session::AuthError;
using session::AuthResult;
using session::MinecraftSession;

// A sign-in answer: a JSON object.
using Answer = dori_core::Json;

// One sign-in attempt's client id, agent (10 s connect limit, no redirects),
// cancel switch and prompt. Copies share the cancel switch.
class SignInClient {
 public:
  SignInClient(std::string client_id, dori_net::http::Agent agent);

  const std::string& client_id() const { return client_id_; }
  const dori_net::http::Agent& agent() const { return agent_; }
  const std::string& prompt() const { return prompt_; }
  // The authorize address's prompt: "select_account" offers the remembered
  // account, "login" asks for one.
  void set_prompt(std::string prompt) { prompt_ = std::move(prompt); }
  bool cancelled() const;

 private:
  friend void cancel(const SignInClient& client);
  struct CancelSwitch;
  std::string client_id_;
  dori_net::http::Agent agent_;
  std::string prompt_ = "select_account";
  std::shared_ptr<CancelSwitch> switch_;
};

// A fresh client with the configured client id (empty when none is set).
SignInClient new_client();
// Sets the cancel flag; every later wait and request answer of the client
// (and of its copies) ends with the cancellation error.
void cancel(const SignInClient& client);
// Waits the time unless the client is cancelled; nothing when the time
// passed, else the cancellation error.
std::optional<AuthError> wait_or_cancel(const SignInClient& client, std::chrono::milliseconds wait);

// "Sign-in interrupted.", cancelled.
AuthError cancellation_error();
// An answer that lacks `key` or holds it with another type.
AuthError missing_key_error(std::string_view key);
// The sentence for an identity-platform error code and its description.
std::string oauth_error_text(std::string_view code, std::string_view description);

// Sends the request with up to three attempts (transport failures, 429 and
// 5xx are retried) and gives the answer object or the error. A 4xx answer
// with `error` or `device_code` is an answer; `url` names the service in
// messages.
AuthResult<Answer> token_request(const SignInClient& client, const dori_net::http::Request& request,
                                 const std::string& url);
// A form POST ("application/x-www-form-urlencoded", 15 s) through token_request.
AuthResult<Answer> post_form(const SignInClient& client, const std::string& url, std::string form);
// A JSON POST (compact body, JSON accepted, 15 s) through token_request.
AuthResult<Answer> post_json(const SignInClient& client, const std::string& url, const dori_core::Json& body);

// Xbox Live and XSTS tokens with their user hash.
struct XboxToken {
  std::string token;
  std::string user_hash;
};
AuthResult<XboxToken> parse_xbox_token(const Answer& answer);
// The error with the allow-list explanation in place of an "Invalid app
// registration" message; any other error unchanged.
AuthError explain_app_registration(AuthError error);
// Xbox user authentication, XSTS, Minecraft login and profile: the account
// for a Microsoft access token. The refresh token is only carried along.
AuthResult<MinecraftSession> xbox_chain(const SignInClient& client, const std::string& microsoft_access_token,
                                        std::optional<std::string> refresh_token);

// Signs the account in again with its refresh token, on a client of its own.
AuthResult<MinecraftSession> refresh(const MinecraftSession& account);

// 32 random bytes in base64url without padding (43 characters).
AuthResult<std::string> random_token(std::string_view purpose);

// Device code sign-in: `show_code` gets (user code, verification address)
// once, before polling starts.
using ShowCode = std::function<void(const std::string& user_code, const std::string& verification_uri)>;
AuthResult<MinecraftSession> sign_in_with_device_code(const SignInClient& client, const ShowCode& show_code);

// Opens a URL in the system browser.
using Opener = std::function<dori::Status(const std::string& url)>;
// The system opener (xdg-open).
Opener system_opener();
// Browser sign-in: `show_link` gets (authorization URL, whether the opener
// managed to open it) once. Fails with `no_loopback` when no listener could
// be opened.
using ShowLink = std::function<void(const std::string& url, bool opened)>;
AuthResult<MinecraftSession> sign_in_with_browser(const SignInClient& client, const ShowLink& show_link,
                                                  const Opener& opener = system_opener());

}  // namespace dori_net::auth::flow
