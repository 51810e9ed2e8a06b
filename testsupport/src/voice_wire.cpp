/*
 * Seals and opens packets with AES-256-GCM and derives the keys for them, through OpenSSL's EVP
 * interface. A packet is a 20-byte header in the clear, the ciphertext, then a 16-byte tag that
 * covers both. An X25519 exchange gives one key per direction; sealing takes a finished header,
 * and opening needs the same key and prefix. The counter travels in the header and goes into the
 * nonce, so the receiver rebuilds the nonce from the packet itself. No state is kept between
 * calls: never using a counter twice under one key and prefix is up to the caller.
 */
#include "dori/testsupport/voice_wire.hpp"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <stdexcept>
#include <string_view>

namespace dori::testsupport {
namespace voice_wire {

void CtxFree::operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
void CtxFree::operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
void CtxFree::operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }

// Big-endian read: the bytes 01 02 give 0x0102, or 258. Eight bytes fill the result; with more,
// the first ones would be shifted out.
std::uint64_t get_be(const std::uint8_t* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | in[i];
  return v;
}

namespace {

// Keeps only the low `bytes` bytes of v, highest first: 0x0102 in two bytes is shifted by 8 for
// 01, then by 0 for 02.
void put_be(std::uint8_t* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// HKDF through the key-derivation interface of EVP_PKEY (the launcher
// uses EVP_KDF): both must give the same keys.
std::optional<Key> hkdf(const std::uint8_t* secret, std::size_t secret_size, const std::uint8_t* salt,
                        std::size_t salt_size, std::string_view label) {
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  Key out{};
  // Goes in as the room in `out` and comes back as the length written, hence the check after the
  // derivation.
  std::size_t size = out.size();
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt, static_cast<int>(salt_size)) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret, static_cast<int>(secret_size)) != 1 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(label.data()),
                                  static_cast<int>(label.size())) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &size) != 1 || size != out.size()) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

// Four bytes of prefix and eight of counter fill the 12 bytes exactly: prefix 1 with counter 2
// ends its two parts in 01 and 02. GCM loses its protection if a nonce repeats under one key.
std::array<std::uint8_t, 12> nonce(std::uint32_t prefix, std::uint64_t counter) {
  std::array<std::uint8_t, 12> n{};
  put_be(n.data(), prefix, 4);
  put_be(n.data() + 4, counter, 8);
  return n;
}

// Bytes 4 to 11 hold the session and 12 to 19 the counter, both big-endian; seal and open read the
// counter back from offset 12.
Bytes header(std::uint8_t type, std::uint64_t session, std::uint64_t counter, std::uint8_t magic,
             std::uint8_t version) {
  Bytes h(20);
  h[0] = magic;
  h[1] = version;
  h[2] = type;
  h[3] = 0;
  put_be(&h[4], session, 8);
  put_be(&h[12], counter, 8);
  return h;
}

// The head must hold at least 20 bytes, since the counter is read from it. It is authenticated but
// not encrypted, so changing any byte of it later makes opening fail.
Bytes seal(const Key& key, std::uint32_t prefix, const Bytes& head, const Bytes& payload) {
  const std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  const auto iv = nonce(prefix, get_be(&head[12], 8));
  Bytes out = head;
  out.resize(head.size() + payload.size() + 16);
  int len = 0;
  // A null output marks the head as authenticated data and must come before the payload. The final
  // step writes no bytes in GCM, so pointing it at the start of `out` leaves the head intact; the
  // tag can be fetched only after it.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, head.data(), static_cast<int>(head.size())) != 1 ||
      (!payload.empty() && EVP_EncryptUpdate(ctx.get(), out.data() + head.size(), &len, payload.data(),
                                             static_cast<int>(payload.size())) != 1) ||
      EVP_EncryptFinal_ex(ctx.get(), out.data(), &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + out.size() - 16) != 1) {
    throw std::runtime_error("the cipher library failed to seal");
  }
  return out;
}

std::optional<Bytes> open_with_nonce(const Key& key, const std::array<std::uint8_t, 12>& iv, const Bytes& packet) {
  // 36 is the header plus the tag: a 41-byte packet carries 5 bytes of payload, and a 36-byte one
  // an empty payload whose header is still checked.
  if (packet.size() < 36) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  Bytes plain(packet.size() - 36);
  Bytes tag(packet.end() - 16, packet.end());
  int len = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), iv.data());
  EVP_DecryptUpdate(ctx.get(), nullptr, &len, packet.data(), 20);
  if (!plain.empty()) {
    EVP_DecryptUpdate(ctx.get(), plain.data(), &len, packet.data() + 20, static_cast<int>(plain.size()));
  }
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data());
  std::uint8_t scratch[16];
  // The tag is compared here, so the decrypted bytes are not to be handed out before this
  // succeeds.
  if (EVP_DecryptFinal_ex(ctx.get(), scratch, &len) != 1) return std::nullopt;
  return plain;
}

std::optional<Bytes> open(const Key& key, std::uint32_t prefix, const Bytes& packet) {
  // Must precede the counter read, which needs bytes 12 to 19 to exist.
  if (packet.size() < 36) return std::nullopt;
  return open_with_nonce(key, nonce(prefix, get_be(&packet[12], 8)), packet);
}

std::optional<Keys> derive(const Key& relay_private, const Bytes& client_public, std::uint64_t session) {
  if (client_public.size() != 32) return std::nullopt;
  const std::unique_ptr<EVP_PKEY, CtxFree> own(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, relay_private.data(), relay_private.size()));
  const std::unique_ptr<EVP_PKEY, CtxFree> peer(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, client_public.data(), client_public.size()));
  if (!own || !peer) return std::nullopt;
  const std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
  Key secret{};
  std::size_t size = secret.size();
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), secret.data(), &size) != 1) {
    return std::nullopt;
  }
  std::uint8_t salt[8];
  put_be(salt, session, 8);
  // The labels differ, so one secret yields two unrelated keys and equal counters in both
  // directions do not share a key and nonce. The session as salt also separates sessions.
  auto c2s = hkdf(secret.data(), secret.size(), salt, sizeof salt, "dori-voice c2s v1");
  auto s2c = hkdf(secret.data(), secret.size(), salt, sizeof salt, "dori-voice s2c v1");
  if (!c2s || !s2c) return std::nullopt;
  return Keys{*c2s, *s2c};
}

std::string base64(const Bytes& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating NUL that
  // EVP_EncodeBlock writes: 32 bytes need 44 + 1. The returned length leaves the NUL out, and the
  // resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace voice_wire

}  // namespace dori::testsupport
