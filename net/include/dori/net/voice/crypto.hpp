#pragma once
// Voice packet keys: the X25519 key agreement with the voice relay and the
// AES-256-GCM sealing and opening of voice packets.
//
// Packet: magic 0x51, version 1, type, 0, session (8 bytes), counter
// (8 bytes), ciphertext, 16-byte tag; integers big-endian. The 20-byte header
// is the additional data; the nonce is the direction's prefix (4 bytes) and
// the counter (8 bytes).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct evp_pkey_st;
struct evp_cipher_ctx_st;

namespace dori_net::voice::connection {
struct VoiceConnection;
}

namespace dori_net::voice::crypto {

using Key = std::array<std::uint8_t, 32>;

inline constexpr std::uint8_t kMagic = 0x51;
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::uint32_t kClientToServerPrefix = 0x444F5243;  // "DORC"
inline constexpr std::uint32_t kServerToClientPrefix = 0x444F5253;  // "DORS"

namespace detail {
struct PkeyFree {
  void operator()(evp_pkey_st* key) const;
};
struct CipherFree {
  void operator()(evp_cipher_ctx_st* ctx) const;
};
}  // namespace detail

// The two session keys, client-to-server first. Every copy is wiped when
// it goes.
struct VoiceKeys {
  Key client_to_server;
  Key server_to_client;
  ~VoiceKeys();
};

class PrivateKey;

// X25519 with the relay's public key, then HKDF-SHA256 with the session
// number (8 bytes, big-endian) as salt and one label per direction. Nothing
// for a public key that is not 32 bytes, a failed agreement or an all-zero
// shared secret.
std::optional<VoiceKeys> agree(PrivateKey private_key, std::span<const std::uint8_t> relay_public_key,
                               std::uint64_t session);

// An X25519 private key.
class PrivateKey {
 public:
  // A key from 32 bytes of the system's entropy source.
  static std::optional<PrivateKey> generate();
  static std::optional<PrivateKey> from_bytes(const Key& raw);
  Key public_key() const;

 private:
  friend std::optional<VoiceKeys> agree(PrivateKey, std::span<const std::uint8_t>, std::uint64_t);
  explicit PrivateKey(evp_pkey_st* key) : key_(key) {}
  std::unique_ptr<evp_pkey_st, detail::PkeyFree> key_;
};

// The sending key record of one connection. Not thread-safe: its owner keeps
// it behind a mutex from the counter's increment until the packet is sealed.
class SendCipher {
 public:
  // Nothing when the cipher library cannot make the key.
  static std::optional<SendCipher> create(const Key& key, std::uint64_t session);

  std::uint64_t session() const { return session_; }
  // Packets sealed so far; the next packet carries counter() + 1.
  std::uint64_t counter() const { return counter_; }

  // The whole datagram: header, ciphertext and tag. Nothing once the counter
  // is used up or when the cipher library fails.
  std::optional<std::vector<std::uint8_t>> seal(std::uint8_t type, std::span<const std::uint8_t> payload);
  // The same into `packet`, whose storage is kept: no allocation once it
  // has held a packet this long. False, `packet` empty, when nothing is sealed.
  bool seal_into(std::uint8_t type, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& packet);

 private:
  SendCipher(evp_cipher_ctx_st* ctx, std::uint64_t session) : ctx_(ctx), session_(session) {}
  std::unique_ptr<evp_cipher_ctx_st, detail::CipherFree> ctx_;
  std::uint64_t session_;
  std::uint64_t counter_ = 0;
  std::uint32_t nonce_prefix_ = kClientToServerPrefix;
};

// One authentic, fresh packet from the relay.
struct Opened {
  std::uint8_t type = 0;
  std::uint64_t counter = 0;
  std::vector<std::uint8_t> payload;
};

// The receiving key record with its 128-packet replay window.
class RecvCipher {
 public:
  static std::optional<RecvCipher> create(const Key& key);

  // The packet's payload when the datagram is a voice packet, its counter is
  // new to the window and its tag matches; the window then records it.
  std::optional<Opened> open(std::span<const std::uint8_t> datagram);

 private:
  explicit RecvCipher(evp_cipher_ctx_st* ctx) : ctx_(ctx) {}
  std::unique_ptr<evp_cipher_ctx_st, detail::CipherFree> ctx_;
  std::uint64_t highest_ = 0;
  std::uint64_t window_low_ = 0;   // bit i: counter highest - i accepted
  std::uint64_t window_high_ = 0;  // bit i: counter highest - 64 - i accepted
  std::uint32_t nonce_prefix_ = kServerToClientPrefix;
};

// Packet types, launcher to relay and relay to launcher.
inline constexpr std::uint8_t kAudio = 1;
inline constexpr std::uint8_t kState = 2;
inline constexpr std::uint8_t kLeave = 3;
inline constexpr std::uint8_t kMemberAudio = 129;
inline constexpr std::uint8_t kTiming = 130;
inline constexpr std::uint8_t kEndOfSession = 131;

// Seals one packet under the connection's sealing lock and sends it after
// the lock is released, in storage the calling thread keeps: no allocation
// per packet. Nothing happens once the connection is no longer alive; a
// failed send is dropped.
void seal_and_send(connection::VoiceConnection& connection, std::uint8_t type, std::span<const std::uint8_t> payload);
// An audio packet: the frame number (big-endian), the flags byte, the Opus bytes.
void send_audio(connection::VoiceConnection& connection, std::uint32_t frame, std::uint8_t flags,
                std::span<const std::uint8_t> opus);
// A state packet with the voice flags; records the wall-clock time of it.
void send_state(connection::VoiceConnection& connection, std::uint8_t flags);

}  // namespace dori_net::voice::crypto
