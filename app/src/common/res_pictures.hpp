#pragma once
// The embedded pictures: tools/pictures draws them at build time and writes
// the source that defines this table.

#include <cstdint>
#include <span>
#include <string_view>

namespace dori_launcher::res {

struct Picture {
  std::string_view name;
  std::span<const std::uint8_t> png;
};

// Every picture, in the generator's order.
std::span<const Picture> picture_table();

}  // namespace dori_launcher::res
