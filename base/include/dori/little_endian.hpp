#pragma once
// Little-endian numbers in byte buffers (RIFF files): a reader on the
// never-past-the-end cursor, and a writer that appends. Numbers are taken
// apart and put together byte by byte, whatever the machine's byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/byte_cursor.hpp"

namespace dori {

class LittleEndianReader : public ByteCursor {
 public:
  explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : ByteCursor(bytes) {}

  std::optional<std::uint16_t> u16() {
    const auto bytes = take(2);
    if (!bytes) return std::nullopt;
    const std::uint8_t* p = bytes->data();
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::optional<std::uint32_t> u32() {
    const auto bytes = take(4);
    if (!bytes) return std::nullopt;
    const std::uint8_t* p = bytes->data();
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  }
  std::optional<std::int32_t> i32() {
    const auto bits = u32();
    if (!bits) return std::nullopt;
    return std::bit_cast<std::int32_t>(*bits);
  }
};

// Appends little-endian numbers and raw bytes to a buffer it does not own.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  LittleEndianWriter& u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  LittleEndianWriter& u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  LittleEndianWriter& i32(std::int32_t v) { return u32(std::bit_cast<std::uint32_t>(v)); }
  LittleEndianWriter& i16(std::int16_t v) { return u16(std::bit_cast<std::uint16_t>(v)); }
  LittleEndianWriter& bytes(std::span<const std::uint8_t> data) {
    out_.insert(out_.end(), data.begin(), data.end());
    return *this;
  }
  LittleEndianWriter& text(std::string_view data) {
    out_.insert(out_.end(), data.begin(), data.end());
    return *this;
  }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace dori
