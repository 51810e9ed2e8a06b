/*
 * Signs a Minecraft account in to the Dori service and ends its sessions. login asks Dori for a
 * server id, joins that id at the Mojang session server and has Dori verify the join, which yields
 * the session token kept in the context. The order is fixed, since each step needs the result of
 * the one before. The presence loop calls login and refresh_game_session from its own thread.
 */
#include "dori/net/social/session.hpp"

#include <chrono>

#include "dori/core/endpoints.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/social.hpp"
#include "requests.hpp"

namespace dori_net::social {

using auth::session::MinecraftSession;
using dori_core::Json;
using namespace std::chrono_literals;

namespace {

// POST of the join at the Mojang session server.
ServiceResult<void> join_server(const Social& social, const MinecraftSession& session, const std::string& id,
                                const std::string& server_id) {
  Json body = Json::object();
  // The game access token goes into this request only; the bodies sent to Dori in login don't hold
  // it.
  body["accessToken"] = session.minecraft_access_token ? Json(*session.minecraft_access_token) : Json(nullptr);
  body["selectedProfile"] = id;
  body["serverId"] = server_id;
  auto request = dori_net::http::Request::post(
      dori_core::endpoints::current().session_server + "/session/minecraft/join", dori_net::http::json_body(body),
      "application/json");
  request.time_limit = 15s;
  auto reply = dori_net::http::request(social.agent(), std::move(request));
  if (!reply) return ServiceError::transport(reply.error());
  if (reply->status < 200 || reply->status >= 300) {
    // Keeps Mojang's status, so a 401 or 403 here also leads sign_in to refresh the session and
    // try once more.
    return ServiceError::with_status(reply->status, "Mojang rejected the sign-in");
  }
  return {};
}

}  // namespace

ServiceResult<void> login(Social& social, std::uint64_t generation, const MinecraftSession& session) {
  const std::string id = undashed_id(session.uuid);

  Json challenge = Json::object();
  challenge["uuid"] = id;
  challenge["username"] = session.username;
  challenge["kind"] = "launcher";
  auto challenged = api::authorize(social, "/v1/session/challenge", challenge, std::nullopt);
  if (!challenged) return challenged.error();
  auto server_id = json::get_string(*challenged, "serverId");
  if (!server_id) return ServiceError::unexpected("serverId");
  if (auto current = social.is_current(generation); !current) return current.error();

  if (auto joined = join_server(social, session, id, *server_id); !joined) return joined.error();

  Json verify = Json::object();
  verify["uuid"] = id;
  verify["serverId"] = *server_id;
  verify["kind"] = "launcher";
  auto verified = api::authorize(social, "/v1/session/verify", verify, std::nullopt);
  if (!verified) return verified.error();
  auto token = json::get_string(*verified, "sessionToken");
  if (!token) return ServiceError::unexpected("sessionToken");
  // Checked again after the slow requests, so a login from an outdated generation can't store its
  // token over newer state.
  if (auto current = social.is_current(generation); !current) return current.error();
  set_session_token(social.context(), std::move(*token));
  return {};
}

ServiceResult<MinecraftSession> refresh_game_session(Social& social, const MinecraftSession& session) {
  auto refresher = social.refresher();
  // A missing refresher and one that returns nothing are treated alike.
  auto refreshed = refresher ? (*refresher)(session) : std::nullopt;
  if (!refreshed) {
    set_status(social, "Your sign-in expired - sign in again");
    return ServiceError::message("access token expired");
  }
  {
    auto guard = social.lock_state();
    // The player may have changed accounts during the refresh, so the stored session is replaced
    // only if it is still the same account. The caller gets the refreshed session either way.
    if (guard->game_session && guard->game_session->uuid == refreshed->uuid) {
      guard->game_session = refreshed->clone();
    }
  }
  return std::move(*refreshed);
}

void end_game(Social& social, const std::string& token) {
  static_cast<void>(api::authorize(social, "/v1/session/end-game", Json({{"sessionToken", token}}), std::nullopt));
}

void end_session(Social& social) {
  // Copied before the presence stops, so the end request has its token whatever the stop does to
  // the context. Without a token nothing is sent, and a failed request is ignored.
  const std::optional<std::string> token = social.context().token->get();
  social.stop_presence();
  if (token) static_cast<void>(api::authorize(social, "/v1/session/end", Json({{"sessionToken", *token}}), std::nullopt));
}

}  // namespace dori_net::social
