/*
 * Builds files that are small on disk but decode to very large pictures: PNGs of zero pixels and a
 * GIF whose second frame is huge. Both PNG functions use one writer, which feeds zlib row by row,
 * so memory holds one row and the packed output, not the whole picture.
 */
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
  // The checksum covers the type and the data but not the length, so these two are joined first.
  const std::string body = std::string(type) + data;
  out += body;
  put_be32(out, static_cast<std::uint32_t>(
                    ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A PNG of width x height pixels whose rows of `row_bytes` are all 0,
// compressed a row at a time.
std::string png_of_zeros(std::uint32_t width, std::uint32_t height, std::string_view depth_and_type,
                         std::size_t row_bytes) {
  std::string header;
  put_be32(header, width);
  put_be32(header, height);
  header += std::string(depth_and_type) + std::string(3, '\0');  // no interlace
  // Each row: filter 0, then the row's bytes.
  const std::vector<Bytef> row(1 + row_bytes, 0);
  std::string packed;
  z_stream z{};
  ::deflateInit(&z, 9);
  std::vector<Bytef> out(1 << 16);
  // The extra pass at y == height brings no input and only finishes the stream.
  for (std::uint32_t y = 0; y <= height; ++y) {
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      ::deflate(&z, flush);
      packed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  ::deflateEnd(&z);
  std::string file("\x89PNG\r\n\x1a\n", 8);
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", "");
  return file;
}

}  // namespace

std::string large_png(std::uint32_t width, std::uint32_t height) {
  // Rows are padded to whole bytes: a width of 9 takes (9 + 7) / 8 = 2.
  return png_of_zeros(width, height, std::string_view("\x01\x00", 2), (width + 7) / 8);  // 1-bit grey
}

std::string large_rgb_png(std::uint32_t width, std::uint32_t height) {
  return png_of_zeros(width, height, std::string_view("\x08\x02", 2), std::size_t{width} * 3);  // 8-bit RGB
}

std::string late_huge_frame_gif() {
  std::string file = {'G', 'I', 'F', '8', '9', 'a', '\xAC', '\x0D', '\xAC', '\x0D', '\x80', 0, 0,  // screen, 2 colours
                      0, 0, 0, '\xFF', '\xFF', '\xFF'};
  for (const char side : {'\x01', '\xFF'}) {
    // Sizes are little-endian pairs: the first frame is 1 x 1, the second 65535 x 65535 on a
    // screen of 3500 x 3500.
    const char high = side == '\x01' ? '\0' : side;
    file += std::string{'\x2C', 0, 0, 0, 0, side, high, side, high, 0};  // at the origin, no colour table
    file += std::string{2, 2, '\x44', 1, 0};                             // clear, index 0, end
  }
  file += '\x3B';
  return file;
}

}  // namespace dori::testsupport
