// Reading the three schematic formats into a preview grid: Litematica
// regions (or their stored picture), Sponge schematics of versions 2 and 3,
// and the launcher's own format.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "dori/core/folder_io.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::schem_preview {

namespace {

namespace nbt = dori_core::nbt;
using dori_ui::image::Image;

// Integer tags only (Byte to Long), sign-extended.
std::optional<std::int64_t> integer(const nbt::NbtTag* tag) {
  if (!tag) return std::nullopt;
  switch (tag->type()) {
    case nbt::kByte:
    case nbt::kShort:
    case nbt::kInt:
    case nbt::kLong: return tag->as_long();
    default: return std::nullopt;
  }
}

template <class T>
const T* member(const nbt::NbtCompound& compound, std::string_view name) {
  // A missing name and a tag of another type both give null, so callers need one test for the two.
  // The pointer leads into the compound and must not outlive it.
  const nbt::NbtTag* tag = compound.find(name);
  return tag ? std::get_if<T>(&tag->value) : nullptr;
}

std::uint64_t magnitude(std::int64_t v) {
  // Negating the lowest int64 would overflow, so 1 is added before the sign change and again after
  // it, in unsigned arithmetic: -5 becomes -(-4) + 1 = 5.
  return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t out = 0;
  // An overflow yields the largest value instead of a wrapped, possibly small one, so a comparison
  // with a limit refuses it. This also holds when the first two factors overflow and the third is
  // 0.
  if (__builtin_mul_overflow(a, b, &out) || __builtin_mul_overflow(out, c, &out)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return out;
}

// Rounds up without forming a + b - 1, which could wrap: 129 by 64 is 2 with remainder 1, hence 3.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// One block from the low corner of each t x t x t cube stands for it.
template <class BlockAt>
std::optional<PreviewGrid> reduce(std::uint64_t x, std::uint64_t y, std::uint64_t z, BlockAt block_at) {
  // A zero side stops here, since y - 1 and its like below would wrap to a huge number.
  if (x == 0 || y == 0 || z == 0) return std::nullopt;
  // One step serves all three axes, which keeps the proportions. It is the smallest that brings
  // the longest side within kGridSide: a side of 2 * kGridSide + 1 gives t = 3.
  const std::uint64_t t = std::max<std::uint64_t>(1, ceil_div(std::max({x, y, z}), kGridSide));
  PreviewGrid grid;
  grid.nx = static_cast<std::uint32_t>(ceil_div(x, t));
  grid.ny = static_cast<std::uint32_t>(ceil_div(y, t));
  grid.nz = static_cast<std::uint32_t>(ceil_div(z, t));
  grid.cells.resize(static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz);
  for (std::uint32_t j = 0; j < grid.ny; ++j) {
    const std::uint64_t by = std::min<std::uint64_t>(j * t, y - 1);
    for (std::uint32_t k = 0; k < grid.nz; ++k) {
      const std::uint64_t bz = std::min<std::uint64_t>(k * t, z - 1);
      for (std::uint32_t i = 0; i < grid.nx; ++i) {
        const std::uint64_t bx = std::min<std::uint64_t>(i * t, x - 1);
        // Cells are stored with x running fastest, then z, then y, whatever order the source
        // format uses. That order is the concern of block_at, which gets plain block coordinates.
        grid.cells[(static_cast<std::size_t>(j) * grid.nz + k) * grid.nx + i] = block_at(bx, by, bz);
      }
    }
  }
  return grid;
}

std::optional<Image> draw(std::optional<PreviewGrid> grid) {
  if (!grid) return std::nullopt;
  return render_grid(*grid);
}

// These bound the data after decompression. The file size tested in preview() says little about
// it, as a small gzip file can inflate to a very large one.
constexpr nbt::Limits kReadLimits{.bytes = kMaxInflatedBytes, .tags = kMaxTags};

// The launcher's own format: big-endian fields after a gzip layer.
class Fields {
 public:
  explicit Fields(nbt::Stream& stream) : stream_(stream) {}

  std::optional<std::uint32_t> u32() {
    unsigned char b[4];
    if (!stream_.read_exact(reinterpret_cast<char*>(b), 4)) return std::nullopt;
    // Each byte is widened to 32 bits unsigned before its shift; as a plain int, a first byte of
    // 0x80 or more would be shifted into the sign bit.
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  }
  // A signed 32-bit field that must not be negative.
  std::optional<std::uint32_t> count() {
    const auto v = u32();
    // Values from 0x80000000 up are negative as signed numbers and are refused, so 0xFFFFFFFF
    // counts as -1 and not as four billion.
    if (!v || static_cast<std::int32_t>(*v) < 0) return std::nullopt;
    return v;
  }
  std::optional<std::uint16_t> u16() {
    unsigned char b[2];
    if (!stream_.read_exact(reinterpret_cast<char*>(b), 2)) return std::nullopt;
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }
  bool bytes(std::size_t n, std::string& into) {
    // The buffer is resized before the read, so after a failure it has n bytes but no usable
    // content. A length of 0 succeeds without touching the stream.
    into.resize(n);
    return n == 0 || static_cast<bool>(stream_.read_exact(into.data(), n));
  }
  // Skipping is a read into a buffer that is kept between calls, so skipped bytes must exist: a
  // stream that ends within them is a failure.
  bool skip(std::size_t n) { return bytes(n, scratch_); }

 private:
  nbt::Stream& stream_;
  std::string scratch_;
};

constexpr std::size_t kMaxText = 65'536;

// Reads the fields strictly in stored order, since each position depends on the lengths before it:
// a 16-bit length with its bytes, a count, a second length with its bytes, 8 more bytes, three
// sizes, the number of palette entries, the palette names, then one 32-bit index per block. A read
// that fails ends the preview with nothing.
std::optional<Image> verezevev_preview(nbt::Source& source) {
  nbt::Stream stream(source, kReadLimits);
  Fields in(stream);
  const auto first = in.u16();
  if (!first || !in.skip(*first)) return std::nullopt;
  if (!in.count()) return std::nullopt;
  const auto second = in.count();
  if (!second || !in.skip(std::min<std::size_t>(*second, kMaxText)) || !in.skip(8)) return std::nullopt;
  const auto x = in.count();
  const auto y = in.count();
  const auto z = in.count();
  const auto entries = in.count();
  // The entry count is compared with its limit before it is used in reserve, so a number from the
  // file cannot ask for unbounded memory.
  if (!x || !y || !z || !entries || *entries > static_cast<std::uint32_t>(kMaxPalette)) return std::nullopt;
  const std::uint64_t volume = saturating_product(*x, *y, *z);
  // This test must come before the index vector is made, which takes 4 bytes for each block.
  if (volume > kMaxBlocks) return std::nullopt;
  std::vector<BlockLook> palette;
  palette.reserve(*entries);
  std::string name;
  for (std::uint32_t i = 0; i < *entries; ++i) {
    const auto length = in.count();
    if (!length || !in.bytes(std::min<std::size_t>(*length, kMaxText), name)) return std::nullopt;
    palette.push_back(block_look(dori::utf8::lossy(name)));
  }
  std::vector<std::uint32_t> indices(static_cast<std::size_t>(volume));
  std::string raw;
  constexpr std::size_t kChunk = 64 * 1024;
  // Indices come in pieces of 64 KiB, or 16,384 values, so the raw bytes never need a second
  // buffer of full size. 40,000 indices are read as 16,384, 16,384 and 7,232.
  for (std::size_t at = 0; at < indices.size(); at += kChunk / 4) {
    const std::size_t n = std::min(kChunk / 4, indices.size() - at);
    if (!in.bytes(n * 4, raw)) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      const auto* b = reinterpret_cast<const unsigned char*>(raw.data() + i * 4);
      indices[at + i] = std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    }
  }
  return draw(grid_from_verezevev(*x, *y, *z, palette, indices));
}

}  // namespace

std::optional<PreviewGrid> grid_from_litematic(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                               const std::vector<BlockLook>& palette,
                                               const dori_core::nbt::LongArray& states) {
  // The width of an entry is not read from the file but follows from the palette size, so the
  // palette must keep its full length, unreadable entries included.
  const unsigned bits = litematic_bits(palette.size());
  // The limit is tested with the saturating product first, because the plain product on the next
  // line would wrap for huge sizes.
  if (saturating_product(x, y, z) > kMaxBlocks) return std::nullopt;
  // Entries are packed without gaps, so 100 blocks of 5 bits need 500 bits, rounded up to 8 longs.
  // Having them all lets the lookup below index states without further tests.
  const std::uint64_t needed = ceil_div(x * y * z * bits, 64);
  if (states.size() < needed) return std::nullopt;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  return reduce(x, y, z, [&](std::uint64_t bx, std::uint64_t by, std::uint64_t bz) {
    // Blocks run x fastest, then z, then y. With 5 bits, block number 12 starts at bit 60: k is 0
    // and r is 60, so 4 bits come from the first long and 1 from the next.
    const std::uint64_t offset = ((by * z + bz) * x + bx) * bits;
    const std::uint64_t k = offset / 64;
    const unsigned r = static_cast<unsigned>(offset % 64);
    // The cast to unsigned makes the right shift fill with zeros; a negative long would otherwise
    // bring in copies of its sign bit.
    std::uint64_t value = static_cast<std::uint64_t>(states[k]) >> r;
    // This is reached only when the entry crosses into the next long, so r is above 0 and the
    // shift by 64 - r stays below 64. In the example above the next long moves left by 4, and the
    // mask then cuts its surplus bits.
    if (r + bits > 64) value |= static_cast<std::uint64_t>(states[k + 1]) << (64 - r);
    value &= mask;
    // An index outside the palette becomes the same blank look that block_look gives to air, and
    // the rest of the picture is still drawn.
    return value < palette.size() ? palette[value] : BlockLook{};
  });
}

std::optional<PreviewGrid> grid_from_sponge(std::uint64_t width, std::uint64_t height, std::uint64_t length,
                                            const std::unordered_map<std::uint32_t, BlockLook>& palette,
                                            const std::vector<std::uint32_t>& ids) {
  // Fewer ids than blocks means the data ended early, and no partial grid is made. An overflowing
  // product is refused by the same test.
  if (saturating_product(width, height, length) > ids.size()) return std::nullopt;
  return reduce(width, height, length, [&](std::uint64_t bx, std::uint64_t by, std::uint64_t bz) {
    // Ids are looked up by value and not by position, so gaps in the palette's numbering do no
    // harm. The block order is x fastest, then z, then y.
    const auto found = palette.find(ids[(by * length + bz) * width + bx]);
    return found == palette.end() ? BlockLook{} : found->second;
  });
}

std::optional<PreviewGrid> grid_from_verezevev(std::uint64_t x, std::uint64_t y, std::uint64_t z,
                                               const std::vector<BlockLook>& palette,
                                               const std::vector<std::uint32_t>& indices) {
  if (saturating_product(x, y, z) > indices.size()) return std::nullopt;
  return reduce(x, y, z, [&](std::uint64_t bx, std::uint64_t by, std::uint64_t bz) {
    // Here z runs fastest, then y, then x, unlike the other two formats. In a 2 x 3 x 4 volume,
    // block (1, 2, 3) has index (1 * 3 + 2) * 4 + 3 = 23, the last one.
    const std::uint32_t index = indices[(bx * y + by) * z + bz];
    return index < palette.size() ? palette[index] : BlockLook{};
  });
}

std::unordered_map<std::uint32_t, BlockLook> palette_map(const dori_core::nbt::NbtCompound& palette) {
  std::unordered_map<std::uint32_t, BlockLook> out;
  out.reserve(palette.size());
  for (const auto& [name, tag] : palette.members()) {
    // The file maps names to ids, and this turns it round. Members that are not Int are passed
    // over, and of two names with one id the later wins. A negative id becomes its unsigned 32-bit
    // form, the type decode_varints produces.
    if (const auto* id = std::get_if<std::int32_t>(&tag.value)) out[static_cast<std::uint32_t>(*id)] = block_look(name);
  }
  return out;
}

// Each byte gives 7 bits, lowest group first, and a set top bit means that another byte follows.
// 0xAC 0x02 gives 44 + (2 << 7) = 300. A last value without its closing byte is dropped, so the
// result can hold fewer than count ids, and callers must check its size.
std::vector<std::uint32_t> decode_varints(std::span<const std::int8_t> bytes, std::size_t count) {
  std::vector<std::uint32_t> out;
  // Each id takes at least one byte, so the data's length also bounds the result, and a large
  // count with little data reserves little.
  out.reserve(std::min(count, bytes.size()));
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (const std::int8_t signed_byte : bytes) {
    if (out.size() == count) break;
    const auto byte = static_cast<std::uint8_t>(signed_byte);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) != 0) {
      // The shift stops at 28, so an endless run of continuation bytes cannot push it past the
      // width of value. The bits above 31 fall away in the cast when the id is stored.
      shift = std::min(shift + 7, 28u);
      continue;
    }
    out.push_back(static_cast<std::uint32_t>(value));
    value = 0;
    shift = 0;
  }
  return out;
}

unsigned litematic_bits(std::size_t entries) {
  // Two bits is the least width, and leaving early for 0 entries keeps entries - 1 from wrapping.
  if (entries <= 1) return 2;
  // The width must hold the highest index, not the count: 16 entries need bit_width(15) = 4 bits,
  // while 17 need 5.
  return std::max(2u, static_cast<unsigned>(std::bit_width(entries - 1)));
}

std::optional<Image> embedded_picture(const dori_core::nbt::NbtCompound& root) {
  const auto* metadata = member<nbt::NbtCompound>(root, "Metadata");
  if (!metadata) return std::nullopt;
  const auto* ints = member<nbt::IntArray>(*metadata, "PreviewImageData");
  if (!ints) return std::nullopt;
  const std::size_t n = ints->size();
  const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  // Only the number of pixels is known, so the picture must be square. 19,600 values give a side
  // of 140; 20,000 give 141, whose square is 19,881, and are refused. The upper limit also bounds
  // the buffer allocated next.
  if (side < 1 || side > 1024 || side * side != n) return std::nullopt;
  std::vector<std::uint8_t> rgba(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    // Each int holds alpha in its top byte, then red, green and blue, while the image wants alpha
    // last: 0xFF102030 becomes 10 20 30 FF.
    const auto argb = static_cast<std::uint32_t>((*ints)[i]);
    rgba[i * 4 + 0] = static_cast<std::uint8_t>(argb >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
  }
  return Image::from_rgba(static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), rgba);
}

std::optional<Image> litematic_preview(std::optional<Image> stored, const dori_core::nbt::NbtCompound& root) {
  // A stored picture wins outright, and the regions are not looked at.
  if (stored) return stored;
  const auto* regions = member<nbt::NbtCompound>(root, "Regions");
  if (!regions) return std::nullopt;
  const nbt::NbtCompound* chosen = nullptr;
  std::uint64_t dims[3] = {};
  std::uint64_t chosen_volume = 0;
  // One region stands for the whole file: the largest within kMaxBlocks, and the first of equals.
  // A member that is no compound or is too large is passed over, but a region without a readable
  // Size ends the preview.
  for (const auto& [name, tag] : regions->members()) {
    const nbt::NbtCompound* region = tag.as_compound();
    if (!region) continue;
    const auto* size = member<nbt::NbtCompound>(*region, "Size");
    if (!size) return std::nullopt;
    const auto sx = integer(size->find("x"));
    const auto sy = integer(size->find("y"));
    const auto sz = integer(size->find("z"));
    if (!sx || !sy || !sz) return std::nullopt;
    // A size may be negative, as a region can extend either way from its origin; only the extent
    // matters here.
    const std::uint64_t d[3] = {magnitude(*sx), magnitude(*sy), magnitude(*sz)};
    const std::uint64_t volume = saturating_product(d[0], d[1], d[2]);
    if (volume > kMaxBlocks) continue;
    if (!chosen || volume > chosen_volume) {
      chosen = region;
      chosen_volume = volume;
      std::copy(std::begin(d), std::end(d), std::begin(dims));
    }
  }
  if (!chosen) return std::nullopt;
  const auto* list = member<nbt::NbtList>(*chosen, "BlockStatePalette");
  if (!list) return std::nullopt;
  std::vector<BlockLook> palette;
  palette.reserve(list->size());
  for (const nbt::NbtTag& entry : list->items) {
    const nbt::NbtCompound* state = entry.as_compound();
    const std::string* name = state ? member<std::string>(*state, "Name") : nullptr;
    // An entry without a usable name still takes its place, because the indices in BlockStates
    // count positions in this list.
    palette.push_back(name ? block_look(*name) : BlockLook{});
  }
  // A list of End elements holds no entries, only their number.
  palette.resize(list->size());
  const auto* states = member<nbt::LongArray>(*chosen, "BlockStates");
  if (!states) return std::nullopt;
  return draw(grid_from_litematic(dims[0], dims[1], dims[2], palette, *states));
}

std::optional<Image> sponge_preview(const dori_core::nbt::NbtCompound& root) {
  // Version 3 wraps its content in "Schematic" and keeps palette and data under "Blocks"; version
  // 2 has "Palette" and "BlockData" side by side at the top. The layout is told from the members
  // present, without reading a version number.
  const auto* nested = member<nbt::NbtCompound>(root, "Schematic");
  const nbt::NbtCompound& container = nested ? *nested : root;
  const auto width = integer(container.find("Width"));
  const auto height = integer(container.find("Height"));
  const auto length = integer(container.find("Length"));
  if (!width || !height || !length) return std::nullopt;
  // The sizes are unsigned 16-bit numbers in signed tags: 40,000 is stored as -25,536 and the cast
  // restores it. Three such factors cannot overflow the 64-bit product below.
  const auto w = static_cast<std::uint16_t>(*width);
  const auto h = static_cast<std::uint16_t>(*height);
  const auto l = static_cast<std::uint16_t>(*length);
  const std::uint64_t volume = std::uint64_t{w} * h * l;
  if (volume > kMaxBlocks) return std::nullopt;
  const auto* blocks = member<nbt::NbtCompound>(container, "Blocks");
  const nbt::NbtCompound* palette = member<nbt::NbtCompound>(blocks ? *blocks : container, "Palette");
  const nbt::ByteArray* data = blocks ? member<nbt::ByteArray>(*blocks, "Data") : member<nbt::ByteArray>(container, "BlockData");
  if (!palette || !data) return std::nullopt;
  // Ids past the volume play no part: they are not decoded.
  const std::vector<std::uint32_t> ids = decode_varints(*data, static_cast<std::size_t>(volume));
  return draw(grid_from_sponge(w, h, l, palette_map(*palette), ids));
}

std::optional<Image> preview(const std::filesystem::path& root, const std::filesystem::path& relative) {
  if (!relative.has_filename()) return std::nullopt;
  // The game's file: opened beneath the folder, no link followed, a FIFO or
  // device refused without waiting.
  auto fd = dori_core::folder_io::open_file_beneath(root, relative, O_RDONLY);
  struct stat st{};
  // The size is taken from the open descriptor and not from the path, so it belongs to the very
  // file that is read next. A negative size turns into a huge unsigned one and is refused as well.
  if (!fd || ::fstat(fd->get(), &st) != 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    return std::nullopt;
  }
  const std::unique_ptr<nbt::Source> source = nbt::gzip_source(std::move(*fd));
  const std::string name = dori_core::unicode_case::lower(relative.filename().string());
  // This format is not NBT, so it must branch off before read_root consumes bytes from the source.
  // The name was lowered, so the case of the extension plays no part.
  if (name.ends_with(".verezevev")) return verezevev_preview(*source);
  auto root_tag = [&]() -> std::optional<nbt::NbtCompound> {
    nbt::Stream stream(*source, kReadLimits);
    auto read = nbt::read_root(stream);
    if (!read) return std::nullopt;
    return std::move(*read);
  }();
  if (!root_tag) return std::nullopt;
  if (name.ends_with(".litematic")) return litematic_preview(embedded_picture(*root_tag), *root_tag);
  // Any other extension is tried as a Sponge schematic, and its missing members then give no
  // preview.
  return sponge_preview(*root_tag);
}

std::optional<Image> preview(const std::filesystem::path& path) {
  if (!path.has_filename()) return std::nullopt;
  // The file's own folder becomes the root here, so the beneath rule covers just the last part of
  // the path.
  return preview(path.parent_path(), path.filename());
}

}  // namespace dori_launcher::screens::instance::schem_preview
