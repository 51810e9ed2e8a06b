#pragma once
// A cursor over the bytes of a big-endian file that never reads past their
// end. Numbers are assembled byte by byte, so the machine's own byte order
// does not matter.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dori/byte_cursor.hpp"

namespace dori {

class BigEndianReader : public ByteCursor {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> bytes) : ByteCursor(bytes) {}

  std::optional<std::uint32_t> u32() {
    const auto bytes = take(4);
    if (!bytes) return std::nullopt;
    const std::uint8_t* p = bytes->data();
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
  }
  std::optional<std::int32_t> i32() {
    const auto bits = u32();
    if (!bits) return std::nullopt;
    return std::bit_cast<std::int32_t>(*bits);
  }
  std::optional<float> f32() {
    const auto bits = u32();
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
  }
  // A count field: an unsigned 32-bit number whose top bit is clear.
  std::optional<std::uint32_t> count() {
    const std::size_t before = position();
    const auto n = u32();
    if (!n || (*n & 0x80000000u) != 0) {
      rewind(before);
      return std::nullopt;
    }
    return n;
  }
};

}  // namespace dori
