#pragma once
// Golden files of painted pictures: SHA-256 pins of their pixels and
// contact sheets compared exactly. DORI_UPDATE_GOLDEN=1 writes them anew;
// look at the sheets before committing them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dori_world::testing {

struct SheetPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> argb;
};

// The digest of the pixels, each word with its alpha byte first.
std::string pixels_sha256(std::span<const std::uint32_t> argb);
// The pictures eight times their size on a neutral ground, `columns` to a
// row, each in a cell one picture pixel larger on every side than the
// largest; compared with `<name>.png` of the golden folder.
void expect_sheet(const std::vector<SheetPicture>& pictures, std::uint32_t columns, const std::string& name);

}  // namespace dori_world::testing
