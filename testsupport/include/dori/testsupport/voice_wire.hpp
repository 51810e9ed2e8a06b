#pragma once
// The relay's side of the voice packet format, written straight against the
// cipher library: the loopback relay's packets, and the fuzz target's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct evp_cipher_ctx_st;
struct evp_pkey_ctx_st;
struct evp_pkey_st;

namespace dori::testsupport {

// The relay's side of the voice packet format.
namespace voice_wire {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;

inline constexpr std::uint32_t kClientToServerPrefix = 0x444F5243;
inline constexpr std::uint32_t kServerToClientPrefix = 0x444F5253;

std::array<std::uint8_t, 12> nonce(std::uint32_t prefix, std::uint64_t counter);
Bytes header(std::uint8_t type, std::uint64_t session, std::uint64_t counter, std::uint8_t magic = 0x51,
             std::uint8_t version = 1);
// Header, ciphertext and tag; the nonce takes the counter of the header.
Bytes seal(const Key& key, std::uint32_t prefix, const Bytes& header, const Bytes& payload);
// The payload, or nothing on a bad tag.
std::optional<Bytes> open_with_nonce(const Key& key, const std::array<std::uint8_t, 12>& nonce, const Bytes& packet);
std::optional<Bytes> open(const Key& key, std::uint32_t prefix, const Bytes& packet);

struct Keys {
  Key client_to_server{};
  Key server_to_client{};
};
// X25519 of the relay's private key with the launcher's public key, then
// HKDF-SHA256 per direction with the session as salt.
std::optional<Keys> derive(const Key& relay_private, const Bytes& client_public, std::uint64_t session);
std::string base64(const Bytes& bytes);

// The big-endian number of `bytes` bytes at `in`.
std::uint64_t get_be(const std::uint8_t* in, int bytes);

// Frees what the cipher library made.
struct CtxFree {
  void operator()(evp_cipher_ctx_st* c) const;
  void operator()(evp_pkey_ctx_st* c) const;
  void operator()(evp_pkey_st* k) const;
};

}  // namespace voice_wire

}  // namespace dori::testsupport
