/*
 * Encodes and reads length-prefixed frames, and runs a server that takes two frames per
 * connection, keeps them for the test and sends one fixed reply after an optional delay.
 */
#include "dori/testsupport/status_server.hpp"

#include <thread>

namespace dori::testsupport {

// Writes seven bits per byte, lowest first, with the top bit set while more follow: 300 gives AC
// 02. A negative value is treated as unsigned and takes five bytes.
std::string varint(std::int32_t value) {
  std::string out;
  auto v = static_cast<std::uint32_t>(value);
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
  return out;
}

std::string frame(const std::string& content) { return varint(static_cast<std::int32_t>(content.size())) + content; }

std::string status_reply(const std::string& json) {
  return frame(varint(0) + varint(static_cast<std::int32_t>(json.size())) + json);
}

// Returns the prefix along with the content; a connection that ends inside the content gives a
// short frame.
std::string read_frame(RawServer::Session& session) {
  std::string prefix;
  std::uint32_t length = 0;
  for (int i = 0; i < 5; ++i) {
    const std::string b = session.read_exact(1);
    if (b.empty()) return "";
    prefix += b;
    length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[0]) & 0x7F) << (7 * i);
    if ((static_cast<std::uint8_t>(b[0]) & 0x80) == 0) break;
  }
  return prefix + session.read_exact(length);
}

StatusServer::StatusServer(std::string reply, std::chrono::milliseconds delay)
    : server_([this, r = std::move(reply), delay](RawServer::Session& s) {
        std::string first = read_frame(s);
        std::string second = read_frame(s);
        {
          // Each connection overwrites the pair, so received() reports the latest.
          std::lock_guard lock(mutex_);
          handshake_ = std::move(first);
          request_ = std::move(second);
        }
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        s.write(r);
      }) {}

std::pair<std::string, std::string> StatusServer::received() {
  std::lock_guard lock(mutex_);
  return {handshake_, request_};
}

}  // namespace dori::testsupport
