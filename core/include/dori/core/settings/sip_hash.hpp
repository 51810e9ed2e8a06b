#pragma once
// SipHash-1-3 with both keys zero over a byte stream fed in pieces: the hash
// behind file content fingerprints and the capes folder's signature.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dori_core::settings {

class SipHasher13 {
 public:
  void write(const unsigned char* bytes, std::size_t count);
  void write(std::string_view bytes) { write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()); }
  // The number as 8 little-endian bytes.
  void write_u64(std::uint64_t value);
  std::uint64_t finish() const;

 private:
  std::uint64_t v_[4] = {0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL, 0x7465646279746573ULL};
  std::uint64_t tail_ = 0;
  int ntail_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace dori_core::settings
