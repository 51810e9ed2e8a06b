/*
 * Fills a fixture server with canned answers for session, social, party, web and voice calls, and
 * writes a network config that points at it. Two routes read the request to choose between two
 * players: the verify hands out a token by the body, and the social state recognises that token in
 * the header. The rest of the data is shared by both players.
 */
#include "dori/testsupport/service_world.hpp"

#include <fstream>

namespace dori::testsupport {

ServiceWorld::ServiceWorld() {
  serve_at(server_.base_url());
  server_.route("POST", "/v1/session/challenge", Reply::json(std::string(R"({"serverId":")") + kServerId + "\"}"));
  server_.route("POST", "/session/minecraft/join", Reply::text("", 204));
  // The verify names the player: the second player gets its own session.
  server_.route("POST", "/v1/session/verify", [](const RecordedRequest& r) {
    // This is a plain text search, so the second player may be named anywhere in the body; any
    // other body gets the first player's token.
    const bool second = r.body.find(kSecondPlayer) != std::string::npos;
    return Reply::json(std::string(R"({"sessionToken":")") + (second ? kSecondToken : kToken) + "\"}");
  });
  server_.route("POST", "/v1/session/end-game", Reply::json("{}"));
  server_.route("POST", "/v1/heartbeat", Reply::json(R"({"ok":true})"));
  server_.route("GET", "/v1/social/state", [](const RecordedRequest& r) {
    // The whole header value must match, so a missing or unknown token gets the first player's
    // state.
    const bool second = r.header("Authorization") == std::string("Bearer ") + kSecondToken;
    return Reply::json(std::string(R"({"me":{"uuid":")") + (second ? kSecondPlayer : kPlayer) +
                       R"(","username":")" + (second ? kSecondName : "Alex") +
                       R"(","invisible":false},"friends":[],"incoming":[],"outgoing":[],"blocked":[],"seq":5})");
  });
  server_.route("GET", "/v1/party/state", Reply::json(R"({"party":null,"invites":[]})"));
  server_.route("GET", "/v1/web/pending", Reply::json(R"({"code":null})"));
  server_.route("GET", "/v1/staffpanel/pending", Reply::json(R"({"code":null})"));
  // The first poll carries no events and the same seq as the social state above.
  poll_sequence({poll_reply(5, "[]")});
  // The Friends page's calls: conversations, reading, messages, the friend
  // actions, reports and party invitations.
  server_.route("GET", "/v1/social/messages", Reply::json(R"({"messages":[]})"));
  // These succeed whatever the body holds; routing a path again replaces its answer.
  for (const char* path : {"/v1/social/read", "/v1/social/message", "/v1/social/unfriend", "/v1/social/block",
                           "/v1/social/status", "/v1/social/unblock", "/v1/social/cancel", "/v1/social/respond",
                           "/v1/social/request", "/v1/social/report", "/v1/party/invite"}) {
    server_.route("POST", path, Reply::json(R"({"ok":true})"));
  }
  // The party's own calls, and the voice speakers list of the party column.
  for (const char* path : {"/v1/party/create", "/v1/party/respond", "/v1/party/transfer", "/v1/party/kick",
                           "/v1/party/sync", "/v1/party/leave", "/v1/party/chat", "/v1/party/launch",
                           "/v1/party/emote"}) {
    server_.route("POST", path, Reply::json(R"({"ok":true})"));
  }
  server_.route("GET", "/v1/voice/party", Reply::json(R"({"speaking":[]})"));
}

void ServiceWorld::serve_at(const std::string& address) {
  // The stream doesn't create folders, so this must come first. Truncating lets a later call
  // replace the address.
  std::filesystem::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config/network.json", std::ios::trunc) << R"({"serverUrl": ")" << address << "\"}";
}

Reply ServiceWorld::poll_reply(std::int64_t seq, const std::string& events_json, std::chrono::milliseconds delay) {
  // The events go in as they stand, so they must already be JSON: 6 and [] give
  // {"seq":6,"events":[]}.
  Reply reply = Reply::json(R"({"seq":)" + std::to_string(seq) + R"(,"events":)" + events_json + "}");
  reply.delay = delay;
  return reply;
}

// The fixture server holds such a request until it stops, which also keeps one of its workers
// busy.
Reply ServiceWorld::silent() {
  Reply reply;
  reply.silent = true;
  return reply;
}

}  // namespace dori::testsupport
