#pragma once
// A Minecraft server's status answer on 127.0.0.1: it reads the handshake
// and the status request and answers with scripted bytes.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "dori/testsupport/raw_server.hpp"

namespace dori::testsupport {

// The protocol's variable-length integer.
std::string varint(std::int32_t value);
// The content behind its length.
std::string frame(const std::string& content);
// A status answer packet carrying the JSON text.
std::string status_reply(const std::string& json);
// Reads one length-prefixed frame, prefix included; "" when the peer stops.
std::string read_frame(RawServer::Session& session);

class StatusServer {
 public:
  // Every connection gets `reply`, `delay` after its status request came.
  explicit StatusServer(std::string reply, std::chrono::milliseconds delay = {});

  std::uint16_t port() const { return static_cast<std::uint16_t>(server_.port()); }
  int accepted() const { return server_.accepted(); }
  // The handshake and the status request of the last connection.
  std::pair<std::string, std::string> received();

 private:
  std::mutex mutex_;
  std::string handshake_;
  std::string request_;
  RawServer server_;
};

}  // namespace dori::testsupport
