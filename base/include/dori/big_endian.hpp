#pragma once
// A cursor over the bytes of a big-endian file that never reads past their
// end. Numbers are assembled byte by byte, so the machine's own byte order
// does not matter; a read that does not fit gives nothing and moves nothing.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dori {

class BigEndianReader {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - at_; }

  std::optional<std::uint32_t> u32() {
    if (left() < 4) return std::nullopt;
    const std::uint8_t* p = bytes_.data() + at_;
    at_ += 4;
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
    const std::size_t before = at_;
    const auto n = u32();
    if (!n || (*n & 0x80000000u) != 0) {
      at_ = before;
      return std::nullopt;
    }
    return n;
  }
  // The next n bytes, or nothing when fewer are left.
  std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
    if (left() < n) return std::nullopt;
    const auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace dori
