#include "dori/testsupport/large_pictures.hpp"

#include <zlib.h>

#include <string_view>
#include <vector>

namespace dori::testsupport {

namespace {

void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& out, std::string_view type, const std::string& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type) + data;
  out += body;
  put_be32(out, static_cast<std::uint32_t>(
                    ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string large_png(std::uint32_t width, std::uint32_t height) {
  std::string header;
  put_be32(header, width);
  put_be32(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
  // Each row: filter 0, then the row's bits, all 0.
  const std::vector<Bytef> rows(static_cast<std::size_t>(height) * (1 + (width + 7) / 8), 0);
  std::vector<Bytef> packed(::compressBound(static_cast<uLong>(rows.size())));
  uLongf size = static_cast<uLongf>(packed.size());
  ::compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
  chunk(out, "IEND", "");
  return out;
}

std::string late_huge_frame_gif() {
  std::string file = {'G', 'I', 'F', '8', '9', 'a', '\xAC', '\x0D', '\xAC', '\x0D', '\x80', 0, 0,  // screen, 2 colours
                      0, 0, 0, '\xFF', '\xFF', '\xFF'};
  for (const char side : {'\x01', '\xFF'}) {
    const char high = side == '\x01' ? '\0' : side;
    file += std::string{'\x2C', 0, 0, 0, 0, side, high, side, high, 0};  // at the origin, no colour table
    file += std::string{2, 2, '\x44', 1, 0};                             // clear, index 0, end
  }
  file += '\x3B';
  return file;
}

}  // namespace dori::testsupport
