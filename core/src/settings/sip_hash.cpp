/*
 * Computes a 64-bit SipHash-1-3 of bytes that arrive in pieces: they gather, lowest byte first,
 * into an 8-byte tail that is mixed into the state when full, so how the input is cut up doesn't
 * change the result.
 */
#include "dori/core/settings/sip_hash.hpp"

namespace dori_core::settings {
namespace {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t (&v)[4]) {
  v[0] += v[1]; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32);
  v[2] += v[3]; v[3] = rotl(v[3], 16); v[3] ^= v[2];
  v[0] += v[3]; v[3] = rotl(v[3], 21); v[3] ^= v[0];
  v[2] += v[1]; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32);
}

void compress(std::uint64_t (&v)[4], std::uint64_t m) {
  v[3] ^= m;
  sip_round(v);
  v[0] ^= m;
}

}  // namespace

void SipHasher13::write(const unsigned char* p, std::size_t n) {
  total_ += n;
  for (; n > 0; ++p, --n) {
    tail_ |= static_cast<std::uint64_t>(*p) << (8 * ntail_);
    if (++ntail_ == 8) {
      compress(v_, tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
}

void SipHasher13::write_u64(std::uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  write(bytes, 8);
}

std::uint64_t SipHasher13::finish() const {
  // Closing a copy leaves the hasher ready for more writes.
  std::uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  // The 0 to 7 leftover bytes fill at most 56 bits, which leaves the top byte free for the length
  // modulo 256.
  compress(v, (static_cast<std::uint64_t>(total_ & 0xff) << 56) | tail_);
  v[2] ^= 0xff;
  sip_round(v);
  sip_round(v);
  sip_round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}  // namespace dori_core::settings
