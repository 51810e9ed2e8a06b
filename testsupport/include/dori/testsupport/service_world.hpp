#pragma once
// The launcher's own service on the loopback: the /v1 routes of the social
// client and the party with replies shaped as the service sends them, the session
// server's join and profile routes, and a data folder whose
// config/network.json points at it. Tests replace any route.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

class ServiceWorld {
 public:
  // The player the world signs in.
  static constexpr const char* kPlayer = "0123456789abcdef0123456789abcdef";
  static constexpr const char* kServerId = "server-1";
  static constexpr const char* kToken = "session-1";
  // A second player of the same service, signed in by a launcher of its
  // own: the session's sign-in and the social state answer each player
  // with its own session and its own "me".
  static constexpr const char* kSecondPlayer = "fedcba9876543210fedcba9876543210";
  static constexpr const char* kSecondName = "Blair";
  static constexpr const char* kSecondToken = "session-2";

  ServiceWorld();

  FixtureServer& server() { return server_; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }
  std::string base_url() const { return server_.base_url(); }

  // Writes config/network.json with `address` as the service address; "  "
  // turns the service off.
  void serve_at(const std::string& address);

  // The long poll's replies in turn, the last one repeating.
  void poll_sequence(std::vector<Reply> replies) { server_.sequence("GET", "/v1/social/poll", std::move(replies)); }
  // {"seq": seq, "events": events}, after `delay` (the long poll's pacing).
  static Reply poll_reply(std::int64_t seq, const std::string& events_json,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(20));
  // A reply that never comes: the request runs into its time limit.
  static Reply silent();

 private:
  FixtureServer server_;
  TempDir dir_;
};

}  // namespace dori::testsupport
