#pragma once
// What the 3-D asset readers share: the bytes of a file read into a
// string as the decoders take them, and the 32-byte vertices of the wing
// and wear mesh files.

#include <cstdint>
#include <span>
#include <string>

#include "dori/big_endian.hpp"

namespace dori_ui::asset3d {

inline std::span<const std::uint8_t> file_bytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A mesh file's vertex: x, y, z, twelve bytes nobody reads, u and v, each
// number a big-endian 32-bit float.
inline constexpr std::size_t kVertexBytes = 32;
struct FileVertex {
  float x = 0, y = 0, z = 0, u = 0, v = 0;
};
// Whether `count` vertices fit in what the reader has left.
inline bool vertices_fit(const dori::BigEndianReader& in, std::uint64_t count) {
  return count <= in.left() / kVertexBytes;
}
// The next vertex; only after vertices_fit said it is there.
inline FileVertex read_vertex(dori::BigEndianReader& in) {
  FileVertex out;
  out.x = *in.f32();
  out.y = *in.f32();
  out.z = *in.f32();
  (void)in.take(12);
  out.u = *in.f32();
  out.v = *in.f32();
  return out;
}

}  // namespace dori_ui::asset3d
