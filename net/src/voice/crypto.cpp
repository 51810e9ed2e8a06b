/*
 * Agrees on the voice keys and encrypts and decrypts the voice packets. `agree` turns an X25519
 * exchange into one key per direction, and `SendCipher` and `RecvCipher` each run AES-256-GCM with
 * one key. The packet counter in the clear header supplies the changing part of the nonce and
 * drives the replay check. Outgoing audio and state pass through `seal_and_send`, which guards the
 * sealer with a mutex; `RecvCipher::open` changes its state without a lock, so one thread at a
 * time may use it.
 */
#include "dori/net/voice/crypto.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <unistd.h>

#include <sys/socket.h>

#include <climits>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/net/voice/connection.hpp"

namespace dori_net::voice::crypto {
namespace detail {

void PkeyFree::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }
void CipherFree::operator()(evp_cipher_ctx_st* ctx) const { EVP_CIPHER_CTX_free(ctx); }

}  // namespace detail

namespace {

// The default IV length of GCM, so the contexts need no call to set it.
constexpr std::size_t kNonceSize = 12;
// The HKDF info labels of the two directions, 17 bytes each; the relay uses
// the same.
constexpr std::string_view kClientToServerLabel = "dori-voice c2s v1";
constexpr std::string_view kServerToClientLabel = "dori-voice s2c v1";
static_assert(kClientToServerLabel.size() == 17 && kServerToClientLabel.size() == 17);

void put_u32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void put_u64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
}

std::uint64_t get_u64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}

// Four prefix bytes, then the eight counter bytes exactly as they stand in the header, so both
// ends build the same nonce. GCM breaks if a nonce repeats under one key, so the counter must
// never repeat.
std::array<std::uint8_t, kNonceSize> nonce(std::uint32_t prefix, const std::uint8_t* counter_bytes) {
  std::array<std::uint8_t, kNonceSize> out{};
  put_u32(out.data(), prefix);
  std::copy(counter_bytes, counter_bytes + 8, out.begin() + 4);
  return out;
}

// Same secret and salt, different label: this is what makes the two directions' keys differ.
std::optional<Key> hkdf_sha256(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                               std::string_view label) {
  struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
  };
  const std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
  if (!kdf) return std::nullopt;
  const std::unique_ptr<EVP_KDF_CTX, KdfFree> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) return std::nullopt;

  // The length 0 passed with this string below makes OpenSSL measure it itself.
  char digest[] = "SHA256";
  // OSSL_PARAM takes non-const pointers; the values are only read.
  auto* key_bytes = const_cast<std::uint8_t*>(secret.data());
  auto* salt_bytes = const_cast<std::uint8_t*>(salt.data());
  auto* info_bytes = const_cast<char*>(label.data());
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key_bytes, secret.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt_bytes, salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info_bytes, label.size()),
      OSSL_PARAM_construct_end(),
  };
  Key out{};
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) return std::nullopt;
  return out;
}

// Sets the key once and leaves the IV open; each packet then sets only its nonce. The caller owns
// the returned context.
evp_cipher_ctx_st* make_gcm(const Key& key, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return nullptr;
  const int ok = encrypt ? EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nullptr)
                         : EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
  if (ok != 1) {
    EVP_CIPHER_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace

// `OPENSSL_cleanse` is used because a plain `memset` just before the memory dies may be optimised
// away.
VoiceKeys::~VoiceKeys() {
  OPENSSL_cleanse(client_to_server.data(), client_to_server.size());
  OPENSSL_cleanse(server_to_client.data(), server_to_client.size());
}

std::optional<PrivateKey> PrivateKey::generate() {
  Key raw{};
  if (::getentropy(raw.data(), raw.size()) != 0) return std::nullopt;
  auto key = from_bytes(raw);
  // `from_bytes` has made its own copy, so the raw bytes can go, whether it succeeded or not.
  OPENSSL_cleanse(raw.data(), raw.size());
  return key;
}

std::optional<PrivateKey> PrivateKey::from_bytes(const Key& raw) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size());
  if (key == nullptr) return std::nullopt;
  return PrivateKey(key);
}

Key PrivateKey::public_key() const {
  Key out{};
  std::size_t len = out.size();
  if (EVP_PKEY_get_raw_public_key(key_.get(), out.data(), &len) != 1 || len != out.size()) out.fill(0);
  return out;
}

// Takes the private key by value, so it is destroyed when the agreement ends. Any failure gives
// `nullopt`, never half a key pair.
std::optional<VoiceKeys> agree(PrivateKey private_key, std::span<const std::uint8_t> relay_public_key,
                               std::uint64_t session) {
  if (relay_public_key.size() != 32 || !private_key.key_) return std::nullopt;
  const std::unique_ptr<EVP_PKEY, detail::PkeyFree> peer(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, relay_public_key.data(), relay_public_key.size()));
  if (!peer) return std::nullopt;
  struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
  };
  const std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(private_key.key_.get(), nullptr));
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1) {
    return std::nullopt;
  }

  Key secret{};
  std::size_t len = secret.size();
  const bool derived = EVP_PKEY_derive(ctx.get(), secret.data(), &len) == 1 && len == secret.size();
  const Key zeros{};
  // A peer key of small order gives an all-zero secret whatever the private key is, so that result
  // counts as failure.
  if (!derived || CRYPTO_memcmp(secret.data(), zeros.data(), secret.size()) == 0) {
    OPENSSL_cleanse(secret.data(), secret.size());
    return std::nullopt;
  }

  // The session number, big-endian, is the salt: the same secret gives other keys in another
  // session.
  std::array<std::uint8_t, 8> salt{};
  put_u64(salt.data(), session);
  auto c2s = hkdf_sha256(secret, salt, kClientToServerLabel);
  auto s2c = hkdf_sha256(secret, salt, kServerToClientLabel);
  // Wiped before the results are checked, so the failure path is covered too.
  OPENSSL_cleanse(secret.data(), secret.size());
  if (!c2s || !s2c) return std::nullopt;
  return VoiceKeys{*c2s, *s2c};
}

std::optional<SendCipher> SendCipher::create(const Key& key, std::uint64_t session) {
  evp_cipher_ctx_st* ctx = make_gcm(key, true);
  if (ctx == nullptr) return std::nullopt;
  return SendCipher(ctx, session);
}

// Allocates a new packet each time; `seal_into` reuses the caller's buffer.
std::optional<std::vector<std::uint8_t>> SendCipher::seal(std::uint8_t type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> packet;
  if (!seal_into(type, payload, packet)) return std::nullopt;
  return packet;
}

// On failure the packet is left empty, so no half-written data can be sent.
bool SendCipher::seal_into(std::uint8_t type, std::span<const std::uint8_t> payload,
                           std::vector<std::uint8_t>& packet) {
  packet.clear();
  // Stops before the counter could wrap and repeat nonces. The size limit is there because OpenSSL
  // takes lengths as `int`.
  if (counter_ == UINT64_MAX || payload.size() > static_cast<std::size_t>(INT_MAX) - kHeaderSize - kTagSize) {
    return false;
  }
  // Counted up before encrypting: a failed attempt uses up its number, and the nonce isn't used
  // again.
  const std::uint64_t counter = ++counter_;

  packet.resize(kHeaderSize + payload.size() + kTagSize);
  // Header: magic, version, type, a zero byte, session in bytes 4 to 11, counter in 12 to 19.
  // Ciphertext and tag follow.
  packet[0] = kMagic;
  packet[1] = kVersion;
  packet[2] = type;
  packet[3] = 0;
  put_u64(&packet[4], session_);
  put_u64(&packet[12], counter);
  const auto iv = nonce(nonce_prefix_, &packet[12]);

  EVP_CIPHER_CTX* ctx = ctx_.get();
  int len = 0;
  const auto failed = [&packet] {
    packet.clear();
    return false;
  };
  // Null cipher and key keep those set in `make_gcm`. The null output pointer feeds the header in
  // as additional data: readable by all, but covered by the tag.
  if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, iv.data()) != 1 ||
      EVP_EncryptUpdate(ctx, nullptr, &len, packet.data(), static_cast<int>(kHeaderSize)) != 1) {
    return failed();
  }
  if (!payload.empty() && EVP_EncryptUpdate(ctx, &packet[kHeaderSize], &len, payload.data(),
                                            static_cast<int>(payload.size())) != 1) {
    return failed();
  }
  // GCM writes no bytes in the final step, so the tag's place can serve as its output. The tag can
  // be fetched only after that step.
  std::uint8_t* tag = &packet[kHeaderSize + payload.size()];
  if (EVP_EncryptFinal_ex(ctx, tag, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
    return failed();
  }
  return true;
}

std::optional<RecvCipher> RecvCipher::create(const Key& key) {
  evp_cipher_ctx_st* ctx = make_gcm(key, false);
  if (ctx == nullptr) return std::nullopt;
  return RecvCipher(ctx);
}

// The order matters: the replay check comes first because it is cheap, but the window is updated
// only after the tag has matched. A forged packet thus can't move `highest_` and shut out real
// ones.
std::optional<Opened> RecvCipher::open(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < kHeaderSize + kTagSize || datagram.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::nullopt;
  }
  if (datagram[0] != kMagic || datagram[1] != kVersion) return std::nullopt;
  const std::uint64_t counter = get_u64(&datagram[12]);
  // `seal_into` never writes 0, as it counts up before use and stops at the maximum.
  if (counter == 0) return std::nullopt;

  // Replay check: new counters pass; older ones only inside the window and once.
  if (counter <= highest_) {
    // Bit 0 of `window_low_` stands for `highest_` itself. With `highest_` 200, counter 130 is 70
    // behind and is looked up in bit 6 of `window_high_`; counter 72 is 128 behind and refused.
    const std::uint64_t behind = highest_ - counter;
    if (behind > 127) return std::nullopt;
    const std::uint64_t word = behind < 64 ? window_low_ : window_high_;
    if ((word >> (behind % 64)) & 1u) return std::nullopt;
  }

  const std::size_t body = datagram.size() - kHeaderSize - kTagSize;
  // Starts as a copy of the ciphertext and is decrypted in place.
  std::vector<std::uint8_t> plain(datagram.begin() + kHeaderSize, datagram.begin() + kHeaderSize + body);
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(datagram.end() - kTagSize, datagram.end(), tag.begin());
  const auto iv = nonce(nonce_prefix_, &datagram[12]);

  EVP_CIPHER_CTX* ctx = ctx_.get();
  int len = 0;
  bool ok = EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv.data()) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, datagram.data(), static_cast<int>(kHeaderSize)) == 1;
  if (ok && body > 0) ok = EVP_DecryptUpdate(ctx, plain.data(), &len, plain.data(), static_cast<int>(body)) == 1;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
  std::uint8_t scratch[16];
  // This step compares the tag. Until it succeeds the plaintext is unproven and must not leave the
  // function.
  ok = ok && EVP_DecryptFinal_ex(ctx, scratch, &len) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }

  if (counter > highest_) {
    // From 10 to 13 the shift is 3: the mark for 10 moves to bit 3, and bits 1 and 2 stay clear,
    // so 12 and 11 may still arrive late. Shifting a 64-bit value by 64 or more is undefined in
    // C++, hence the separate cases.
    const std::uint64_t shift = counter - highest_;
    if (shift >= 128) {
      window_low_ = window_high_ = 0;
    } else if (shift >= 64) {
      window_high_ = window_low_ << (shift - 64);
      window_low_ = 0;
    } else {
      // The shift is 1 to 63 here, so `64 - shift` is in range as well.
      window_high_ = (window_high_ << shift) | (window_low_ >> (64 - shift));
      window_low_ <<= shift;
    }
    window_low_ |= 1u;
    highest_ = counter;
  } else {
    // A late packet marks its own place and leaves `highest_` alone.
    const std::uint64_t behind = highest_ - counter;
    (behind < 64 ? window_low_ : window_high_) |= std::uint64_t{1} << (behind % 64);
  }
  return Opened{datagram[2], counter, std::move(plain)};
}

void seal_and_send(connection::VoiceConnection& connection, std::uint8_t type, std::span<const std::uint8_t> payload) {
  if (!connection.cells.alive->load()) return;
  // One buffer per thread, so sending needs no lock. Packets of two threads may leave in another
  // order than their counters.
  thread_local std::vector<std::uint8_t> packet;
  bool sealed = false;
  {
    // Guards the counter and the cipher context, which every sending thread shares.
    const std::lock_guard lock(connection.sealer_mutex);
    sealed = connection.sealer.seal_into(type, payload, packet);
  }
  if (!sealed) return;
  // A lost datagram shows as missing timing replies, not here.
  (void)::send(connection.socket.get(), packet.data(), packet.size(), 0);
}

// Payload: four bytes of frame number, one of flags, then Opus; three Opus bytes make eight. This
// buffer must stay separate from the packet buffer in `seal_and_send`, which reads it while
// writing there.
void send_audio(connection::VoiceConnection& connection, std::uint32_t frame, std::uint8_t flags,
                std::span<const std::uint8_t> opus) {
  thread_local std::vector<std::uint8_t> payload;
  payload.resize(5 + opus.size());
  put_u32(payload.data(), frame);
  payload[4] = flags;
  std::copy(opus.begin(), opus.end(), payload.begin() + 5);
  seal_and_send(connection, kAudio, payload);
}

void send_state(connection::VoiceConnection& connection, std::uint8_t flags) {
  // Stored before sending, so that a quick reply is measured from this state and not from the one
  // before.
  connection.cells.last_state_sent_ms->store(dori::clock::now_millis());
  const std::uint8_t payload[] = {flags};
  seal_and_send(connection, kState, payload);
}

}  // namespace dori_net::voice::crypto
