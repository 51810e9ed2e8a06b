#pragma once
// Big-endian NBT written by the tests: a root compound, members of every
// kind, nested compounds and lists, and raw bytes for damaged streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace dori::testsupport {

class NbtWriter {
 public:
  // Starts with the root compound's type byte and name.
  explicit NbtWriter(std::string_view root_name = "") {
    out_ += '\x0a';
    text(root_name);
  }

  // A member's type byte and name; its payload follows.
  NbtWriter& member(std::uint8_t type, std::string_view name) {
    out_ += static_cast<char>(type);
    text(name);
    return *this;
  }
  NbtWriter& byte(std::string_view name, std::int8_t v) { return member(1, name).be(static_cast<std::uint8_t>(v), 1); }
  NbtWriter& short_(std::string_view name, std::int16_t v) {
    return member(2, name).be(static_cast<std::uint16_t>(v), 2);
  }
  NbtWriter& int_(std::string_view name, std::int32_t v) { return member(3, name).be(static_cast<std::uint32_t>(v), 4); }
  NbtWriter& long_(std::string_view name, std::int64_t v) {
    return member(4, name).be(static_cast<std::uint64_t>(v), 8);
  }
  NbtWriter& float_(std::string_view name, float v) { return member(5, name).be(std::bit_cast<std::uint32_t>(v), 4); }
  NbtWriter& double_(std::string_view name, double v) {
    return member(6, name).be(std::bit_cast<std::uint64_t>(v), 8);
  }
  NbtWriter& string(std::string_view name, std::string_view v) {
    member(8, name);
    text(v);
    return *this;
  }
  // A compound member; its members follow up to end().
  NbtWriter& compound(std::string_view name) { return member(10, name); }
  // A list member's header; `length` payloads of `element` follow.
  NbtWriter& list(std::string_view name, std::uint8_t element, std::int32_t length) {
    member(9, name);
    out_ += static_cast<char>(element);
    return be(static_cast<std::uint32_t>(length), 4);
  }
  // A number of `bytes` bytes, big-endian, as a payload.
  NbtWriter& be(std::uint64_t v, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out_ += static_cast<char>((v >> shift) & 0xff);
    return *this;
  }
  // A string payload: its unsigned 16-bit length and bytes.
  NbtWriter& text(std::string_view v) {
    be(v.size(), 2);
    out_ += v;
    return *this;
  }
  NbtWriter& raw(std::string_view bytes) {
    out_ += bytes;
    return *this;
  }
  // Ends the innermost open compound (the root too).
  NbtWriter& end() {
    out_ += '\0';
    return *this;
  }

  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

inline std::string gzip_bytes(std::string_view bytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Writes the bytes gzip-compressed, making the folders on the way.
inline void write_gzip(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "wb"), &gzclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(gzwrite(file.get(), bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
}

}  // namespace dori::testsupport
