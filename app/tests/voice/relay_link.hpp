/*
 * Plays both ends of a join in one function: it makes a key pair, hands the relay a join request
 * by direct call instead of over HTTP, derives the session keys from the reply and packs the
 * cipher and socket into a connection.
 */
#pragma once
// A joined voice session with the loopback relay made by hand, for tests
// that need "in voice" without the control loop: the key agreement of a
// join, the sealing state and the connected UDP socket.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/net/voice/connection.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/testsupport/voice_relay.hpp"

namespace dori_launcher::voice::testing {

// Null means that a key, the cipher or the socket could not be made; the caller has to check
// before using the connection.
inline std::shared_ptr<dori_net::voice::connection::VoiceConnection> join_relay(
    dori::testsupport::VoiceRelay& relay) {
  namespace crypto = dori_net::voice::crypto;
  auto private_key = crypto::PrivateKey::generate();
  if (!private_key) return nullptr;
  // Taken now because the private key is moved into the agreement below.
  const crypto::Key public_key = private_key->public_key();
  dori::testsupport::RecordedRequest request;
  request.method = "POST";
  request.path = "/v1/voice/join";
  request.body = dori_core::Json{{"key", dori_core::files::encode_base64(public_key)}, {"kind", "launcher"}}.dump();
  const auto reply = dori_core::Json::parse(relay.join(request).body);
  std::uint64_t session = 0;
  const std::string hex = reply.at("session").get<std::string>();
  // The session id travels as hexadecimal text: "1f" becomes 31.
  std::from_chars(hex.data(), hex.data() + hex.size(), session, 16);
  const auto relay_key = dori_core::files::decode_base64(reply.at("key").get<std::string>());
  if (!relay_key) return nullptr;
  // The same session number goes into the key agreement and into the cipher, so both must come
  // from this one reply.
  auto keys = crypto::agree(std::move(*private_key), *relay_key, session);
  if (!keys) return nullptr;
  auto sealer = crypto::SendCipher::create(keys->client_to_server, session);
  auto socket = dori_net::voice::connection::connect_udp(reply.at("host").get<std::string>(),
                                                         reply.at("port").get<std::uint16_t>(),
                                                         std::chrono::milliseconds(20));
  // Both are dereferenced and moved from below, so neither may be empty here.
  if (!sealer || !socket) return nullptr;
  return std::make_shared<dori_net::voice::connection::VoiceConnection>(
      std::move(*sealer), reply.at("keepalive").get<std::uint64_t>(), dori_net::voice::connection::LinkCells{},
      std::move(*socket));
}

}  // namespace dori_launcher::voice::testing
