#pragma once
// Writers of the files the 3-D asset tests read: big-endian numbers, the
// 32-byte vertices that wing and wear mesh files share, and PNG pictures.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"

namespace asset3d_test {

class BigEndianWriter {
 public:
  BigEndianWriter& u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    return *this;
  }
  BigEndianWriter& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
  BigEndianWriter& raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  // A mesh file's vertex: x, y, z, twelve bytes no reader looks at, u, v.
  BigEndianWriter& vertex(float x, float y, float z, float u, float v) {
    return f32(x).f32(y).f32(z).u32(0xDEADBEEF).u32(0x01020304).u32(0xFFFFFFFF).f32(u).f32(v);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A PNG of the straight-alpha 0xAARRGGBB pixels, rows from the top.
inline std::string png_of(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
  const auto bytes = dori_canvas::codec::encode_png(width, height, argb);
  EXPECT_TRUE(bytes.ok());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

inline std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace asset3d_test
