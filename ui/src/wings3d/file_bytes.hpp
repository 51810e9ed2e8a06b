#pragma once
// The bytes of a file read into a string, as the decoders take them.

#include <cstdint>
#include <span>
#include <string>

namespace dori_ui::wings3d {

inline std::span<const std::uint8_t> file_bytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace dori_ui::wings3d
