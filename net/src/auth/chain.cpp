#include <cstdint>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/json.hpp"
#include "flow_detail.hpp"

namespace dori_net::auth::flow {
namespace {

namespace http = dori_net::http;
namespace json = dori_net::json;
using namespace std::chrono_literals;

constexpr std::int64_t kDefaultLifetimeSeconds = 86400;
constexpr const char* kXboxRelyingParty = "http://auth.xboxlive.com";
constexpr const char* kMinecraftRelyingParty = "rp://api.minecraftservices.com/";
constexpr const char* kXboxWebsite = "https://www.xbox.com";

struct XErr {
  const char* number;
  std::string message;
};

// XSTS refusals carry an XErr number in the reply; the first one found
// names the reason.
AuthError explain_xsts(AuthError error) {
  const XErr known[] = {
      {"2148916233", std::string("This Microsoft account has no Xbox Live profile yet. Sign in to ") + kXboxWebsite +
                         " once with it, then try again."},
      {"2148916238",
       "This is a child account - it needs to be added to a Microsoft Family group with an adult before it can "
       "sign in here."},
      {"2148916235", "Xbox Live is not available in this account's region."},
      {"2148916236", std::string("This account needs adult verification on ") + kXboxWebsite +
                         " before it can sign in here."},
      {"2148916237", std::string("This account needs adult verification on ") + kXboxWebsite +
                         " before it can sign in here."},
  };
  for (const auto& entry : known) {
    if (error.detail.find(entry.number) != std::string::npos) {
      error.message = entry.message;
      return error;
    }
  }
  return error;
}

AuthResult<XboxToken> xbox_step(const SignInClient& client, const std::string& url, const dori_core::Json& body) {
  auto answer = post_json(client, url, body);
  if (!answer) return std::move(answer).error();
  return parse_xbox_token(answer.value());
}

// Only a reply that says the profile isn't there means the game isn't owned;
// any other refusal (an expired token, say) is reported as it came.
bool says_no_profile(const detail::Reply& reply) {
  if (reply.status == 404) return true;
  return json::get_string(reply.answer, "error") == "NOT_FOUND" ||
         json::get_string(reply.answer, "errorType") == "NOT_FOUND";
}

}  // namespace

AuthResult<XboxToken> parse_xbox_token(const Answer& answer) {
  if (!answer.is_object() || !answer.contains("Token"))
    return detail::unusable_answer("Xbox Live sign-in failed: " + detail::answer_text(answer));
  std::optional<std::string> user_hash;
  auto claims = answer.find("DisplayClaims");
  if (claims != answer.end() && claims->is_object()) {
    auto xui = claims->find("xui");
    if (xui != claims->end() && xui->is_array() && !xui->empty()) user_hash = json::get_string(xui->front(), "uhs");
  }
  if (!user_hash) return missing_key_error("uhs");
  auto token = detail::token_field(answer, "Token");
  if (!token) return missing_key_error("Token");
  return XboxToken{std::move(*token), std::move(*user_hash)};
}

AuthError explain_app_registration(AuthError error) {
  if (error.detail.find("Invalid app registration") == std::string::npos) return error;
  error.message =
      "This app's client id isn't on Mojang's allow-list yet. Since 2025, Mojang manually reviews and approves "
      "every new third-party app before it can reach the Java Edition auth APIs (anti-phishing measure) - your "
      "Azure app registration itself is fine, it just needs Mojang's separate approval. Ask for it with the form "
      "at https://aka.ms/mce-reviewappid; once it is approved, sign-in works with no changes needed.";
  return error;
}

AuthResult<MinecraftSession> xbox_chain(const SignInClient& client, const std::string& microsoft_access_token,
                                        std::optional<std::string> refresh_token) {
  const auto endpoints = dori_core::endpoints::current();

  dori_core::Json user_auth = dori_core::Json::object();
  user_auth["Properties"] = {{"AuthMethod", "RPS"},
                             {"SiteName", detail::host_of(endpoints.xbox_user_auth)},
                             {"RpsTicket", "d=" + microsoft_access_token}};
  user_auth["RelyingParty"] = kXboxRelyingParty;
  user_auth["TokenType"] = "JWT";
  auto xbox = xbox_step(client, endpoints.xbox_user_auth + "/user/authenticate", user_auth);
  if (!xbox) return std::move(xbox).error();

  dori_core::Json authorize = dori_core::Json::object();
  authorize["Properties"] = {{"SandboxId", "RETAIL"}, {"UserTokens", dori_core::Json::array({xbox->token})}};
  authorize["RelyingParty"] = kMinecraftRelyingParty;
  authorize["TokenType"] = "JWT";
  auto xsts = xbox_step(client, endpoints.xsts + "/xsts/authorize", authorize);
  if (!xsts) return explain_xsts(std::move(xsts).error());

  dori_core::Json identity = dori_core::Json::object();
  identity["identityToken"] = "XBL3.0 x=" + xsts->user_hash + ";" + xsts->token;
  auto login = post_json(client, endpoints.minecraft_services + "/authentication/login_with_xbox", identity);
  if (!login) return explain_app_registration(std::move(login).error());
  if (!login->contains("access_token"))
    return explain_app_registration(
        detail::unusable_answer("Minecraft sign-in failed: " + detail::answer_text(login.value())));
  auto minecraft_token = detail::token_field(login.value(), "access_token");
  if (!minecraft_token) return missing_key_error("access_token");
  std::int64_t lifetime = kDefaultLifetimeSeconds;
  if (auto it = login->find("expires_in"); it != login->end()) lifetime = json::as_i64(*it).value_or(lifetime);

  const std::string profile_url = endpoints.minecraft_services + "/minecraft/profile";
  http::Request profile_request;
  profile_request.url = profile_url;
  profile_request.header("Authorization", "Bearer " + *minecraft_token);
  profile_request.time_limit = detail::kRequestLimit;
  auto profile = detail::exchange(client, profile_request, profile_url);
  if (!profile) return std::move(profile).error();
  if (profile->answer.contains("error")) {
    if (says_no_profile(profile.value())) return detail::auth_error("This account doesn't own Minecraft (no profile found).");
    return detail::unusable_answer(detail::status_text(profile->status, profile_url, profile->body));
  }
  auto id = json::get_string(profile->answer, "id");
  if (!id) return missing_key_error("id");
  auto name = json::get_string(profile->answer, "name");
  if (!name) return missing_key_error("name");

  MinecraftSession account;
  account.uuid = std::move(*id);
  account.username = std::move(*name);
  account.minecraft_access_token = std::move(*minecraft_token);
  account.access_token_expires_at_epoch_millis = detail::millis_after(dori_net::time::now_millis(), lifetime);
  account.microsoft_refresh_token = std::move(refresh_token);
  return account;
}

AuthResult<MinecraftSession> refresh(const MinecraftSession& account) {
  if (!account.microsoft_refresh_token) return detail::auth_error("No refresh token saved");
  const SignInClient client = new_client();
  if (auto missing = detail::require_client_id(client)) return std::move(*missing);
  const std::string form = "grant_type=refresh_token&client_id=" + detail::form_encode(client.client_id()) +
                           "&refresh_token=" + detail::form_encode(*account.microsoft_refresh_token) +
                           "&scope=" + detail::form_encode(detail::kScope);
  auto answer = post_form(client, detail::microsoft_url("token"), form);
  if (!answer) return std::move(answer).error();
  if (!answer->contains("access_token"))
    return detail::auth_error("Refresh token rejected: " + detail::answer_text(answer.value()));
  auto access_token = detail::token_field(answer.value(), "access_token");
  if (!access_token) return missing_key_error("access_token");
  std::optional<std::string> refresh_token = account.microsoft_refresh_token;
  if (answer->contains("refresh_token")) {
    refresh_token = detail::token_field(answer.value(), "refresh_token");
    if (!refresh_token) return missing_key_error("refresh_token");
  }
  return xbox_chain(client, *access_token, std::move(refresh_token));
}

}  // namespace dori_net::auth::flow
