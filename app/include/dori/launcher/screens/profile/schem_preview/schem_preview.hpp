#pragma once
// The picture of a schematic file: a Litematica file's own stored picture,
// or its blocks reduced to a grid of at most 96 cells a side and drawn as
// isometric cubes into a transparent 480 x 300 picture, in software. Pure
// computation and file reading: worker threads.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/core/nbt.hpp"
#include "dori/ui/image.hpp"

namespace dori_launcher::screens::instance::schem_preview {

// How one block is drawn: its colour, when the drawn bit is set.
struct BlockLook {
  std::uint8_t drawn = 0;  // bit 0
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  bool is_drawn() const { return (drawn & 1) != 0; }
  // Drawn and not see-through: the faces it covers are hidden.
  bool opaque() const { return is_drawn() && a == 255; }
  friend bool operator==(const BlockLook&, const BlockLook&) = default;
};

// The reduced block volume, x fastest, then z, then y (up).
struct PreviewGrid {
  std::vector<BlockLook> cells;
  std::uint32_t nx = 0;
  std::uint32_t ny = 0;
  std::uint32_t nz = 0;

  const BlockLook& at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    return cells[(static_cast<std::size_t>(y) * nz + z) * nx + x];
  }
};

inline constexpr int kPictureWidth = 480;
inline constexpr int kPictureHeight = 300;
// Cells along the longest side of a grid.
inline constexpr std::uint64_t kGridSide = 96;
// Blocks a schematic may have for a preview to be drawn.
inline constexpr std::uint64_t kMaxBlocks = 8'000'000;
// Files larger than this are not opened.
inline constexpr std::uintmax_t kMaxFileBytes = 32ull << 20;
// What a file may inflate to, and the tags its tree may hold, in proportion
// to what a preview draws: 8,000,000 blocks take at most 40 MB of block data
// (five VarInt bytes each), a stored picture 4 MiB, palettes some thousand
// tags. A tag held costs at most about 200 bytes, so a tree within both,
// with its 8,000,000 block ids decoded (32 MB), stays below 200 MB.
inline constexpr std::uint64_t kMaxInflatedBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxTags = 400'000;
// Palette entries of the launcher's own format.
inline constexpr std::int32_t kMaxPalette = 100'000;

struct Point {
  double x = 0;
  double y = 0;
};

// The look of a block by its name ("minecraft:red_wool[facing=north]"): a
// fixed colour table, from the name alone.
BlockLook block_look(std::string_view name);

// The picture's pixels (480 x 300, R, G, B, A not premultiplied, rows top
// to bottom); none when no cell of the grid is drawn.
std::optional<std::vector<std::uint8_t>> render_pixels(const PreviewGrid& grid);
// The same as a picture.
std::optional<dori_ui::image::Image> render_grid(const PreviewGrid& grid);
// Blends one face (corners in order around it) of the colour, its red, green
// and blue scaled by `shade`, source-over into the 480 x 300 pixels; what
// lies outside them is clipped.
void fill_quad(std::span<std::uint8_t> pixels, const std::array<Point, 4>& corners, const BlockLook& colour,
               double shade);

// The grids of the three formats, from their sizes, palettes and block data
// as read: none for a zero size or too little data.
std::optional<PreviewGrid> grid_from_litematic(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                               const std::vector<BlockLook>& palette,
                                               const dori_core::nbt::LongArray& states);
std::optional<PreviewGrid> grid_from_sponge(std::uint64_t width, std::uint64_t height, std::uint64_t length,
                                            const std::unordered_map<std::uint32_t, BlockLook>& palette,
                                            const std::vector<std::uint32_t>& ids);
std::optional<PreviewGrid> grid_from_verezevev(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                               const std::vector<BlockLook>& palette,
                                               const std::vector<std::uint32_t>& indices);

// A Sponge palette: each Int member's value to the look of its name.
std::unordered_map<std::uint32_t, BlockLook> palette_map(const dori_core::nbt::NbtCompound& palette);
// Up to `count` VarInt ids from the bytes (an unfinished last one dropped).
std::vector<std::uint32_t> decode_varints(std::span<const std::int8_t> bytes, std::size_t count);
// Bits per entry of a Litematica palette of `entries` looks.
unsigned litematic_bits(std::size_t entries);

// A Litematica file's stored picture ("Metadata"/"PreviewImageData", a
// square of 1 to 1024 a side).
std::optional<dori_ui::image::Image> embedded_picture(const dori_core::nbt::NbtCompound& root);
// The stored picture when there is one, else the largest region drawn.
std::optional<dori_ui::image::Image> litematic_preview(std::optional<dori_ui::image::Image> stored,
                                                       const dori_core::nbt::NbtCompound& root);
// A Sponge (WorldEdit) schematic's root drawn.
std::optional<dori_ui::image::Image> sponge_preview(const dori_core::nbt::NbtCompound& root);

// The picture of the schematic file `relative` below `root` (a profile's) by
// its name's ending; none for whatever can't be read within the bounds
// above, and for a link on the way or at the end, a FIFO or a device.
std::optional<dori_ui::image::Image> preview(const std::filesystem::path& root, const std::filesystem::path& relative);
// The same for a file in a folder of the caller's.
std::optional<dori_ui::image::Image> preview(const std::filesystem::path& path);

}  // namespace dori_launcher::screens::instance::schem_preview
