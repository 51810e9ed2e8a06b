#pragma once
// Schematic files as the game-side mods write them, for tests and
// benchmarks: Sponge schematics of versions 2 and 3, Litematica files with
// regions and an optional stored picture, and the launcher's own format.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/testsupport/nbt_writer.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::testing {

using dori::testsupport::NbtWriter;

// Block ids as Sponge's VarInts.
inline std::string varints(const std::vector<std::uint32_t>& ids) {
  std::string out;
  for (std::uint32_t v : ids) {
    while (v >= 0x80) {
      out += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out += static_cast<char>(v);
  }
  return out;
}

// Block `(x, y, z)` of a w x h x l volume is ids[(y * l + z) * w + x].
struct Sponge {
  std::int16_t width = 1;
  std::int16_t height = 1;
  std::int16_t length = 1;
  std::map<std::string, std::int32_t> palette;
  std::vector<std::uint32_t> ids;
};

// Version 2: "Palette" and "BlockData" in the root.
inline std::string sponge_v2(const Sponge& s) {
  NbtWriter nbt("Schematic");
  nbt.int_("Version", 2).short_("Width", s.width).short_("Height", s.height).short_("Length", s.length);
  nbt.compound("Palette");
  for (const auto& [name, id] : s.palette) nbt.int_(name, id);
  nbt.end();
  const std::string data = varints(s.ids);
  nbt.member(7, "BlockData").be(data.size(), 4).raw(data);
  return nbt.end().bytes();
}

// Version 3: everything in "Schematic", the blocks in "Blocks".
inline std::string sponge_v3(const Sponge& s) {
  NbtWriter nbt;
  nbt.compound("Schematic").int_("Version", 3);
  nbt.short_("Width", s.width).short_("Height", s.height).short_("Length", s.length);
  nbt.compound("Blocks").compound("Palette");
  for (const auto& [name, id] : s.palette) nbt.int_(name, id);
  nbt.end();
  const std::string data = varints(s.ids);
  nbt.member(7, "Data").be(data.size(), 4).raw(data);
  nbt.end().end();
  return nbt.end().bytes();
}

// Palette indices packed `bits` to an entry, entries spanning longs.
inline std::vector<std::int64_t> pack_states(const std::vector<std::uint32_t>& indices, unsigned bits) {
  std::vector<std::uint64_t> longs((indices.size() * bits + 63) / 64, 0);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint64_t offset = i * bits;
    const std::uint64_t v = indices[i];
    longs[offset / 64] |= v << (offset % 64);
    if (offset % 64 + bits > 64) longs[offset / 64 + 1] |= v >> (64 - offset % 64);
  }
  return {longs.begin(), longs.end()};
}

struct Region {
  std::string name = "Main";
  std::int32_t x = 1;
  std::int32_t y = 1;
  std::int32_t z = 1;
  std::vector<std::string> palette;
  std::vector<std::int64_t> states;
};

inline std::string litematic(const std::vector<Region>& regions,
                             const std::optional<std::vector<std::int32_t>>& picture = std::nullopt) {
  NbtWriter nbt;
  nbt.int_("Version", 6).compound("Metadata").string("Name", "Test");
  if (picture) {
    nbt.member(11, "PreviewImageData").be(picture->size(), 4);
    for (const std::int32_t v : *picture) nbt.be(static_cast<std::uint32_t>(v), 4);
  }
  nbt.end().compound("Regions");
  for (const Region& r : regions) {
    nbt.compound(r.name).compound("Size").int_("x", r.x).int_("y", r.y).int_("z", r.z).end();
    nbt.list("BlockStatePalette", 10, static_cast<std::int32_t>(r.palette.size()));
    for (const std::string& name : r.palette) nbt.string("Name", name).end();
    nbt.member(12, "BlockStates").be(r.states.size(), 4);
    for (const std::int64_t v : r.states) nbt.be(static_cast<std::uint64_t>(v), 8);
    nbt.end();
  }
  nbt.end();
  return nbt.end().bytes();
}

// The launcher's own format (before its gzip layer): block (x, y, z) is
// indices[(x * y_size + y) * z_size + z].
struct Own {
  std::int32_t x = 1;
  std::int32_t y = 1;
  std::int32_t z = 1;
  std::vector<std::string> palette;
  std::vector<std::uint32_t> indices;
  std::optional<std::int32_t> palette_count;  // written in place of the palette's size
};

inline std::string verezevev(const Own& o) {
  std::string bytes;
  const auto be = [&](std::uint64_t v, int n) {
    for (int shift = (n - 1) * 8; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
  };
  const std::string first = "dori-schematic";
  be(first.size(), 2);
  bytes += first;
  be(3, 4);
  const std::string second = "{\"author\":\"test\"}";
  be(second.size(), 4);
  bytes += second;
  bytes += std::string(8, '\x11');
  be(static_cast<std::uint32_t>(o.x), 4);
  be(static_cast<std::uint32_t>(o.y), 4);
  be(static_cast<std::uint32_t>(o.z), 4);
  be(static_cast<std::uint32_t>(o.palette_count.value_or(static_cast<std::int32_t>(o.palette.size()))), 4);
  for (const std::string& name : o.palette) {
    be(name.size(), 4);
    bytes += name;
  }
  for (const std::uint32_t index : o.indices) be(index, 4);
  return bytes;
}

// Writes the bytes gzip-compressed, making the folders on the way.
inline void write_schematic(const std::filesystem::path& path, const std::string& bytes) {
  dori::testsupport::write_gzip(path, bytes);
}

}  // namespace dori_launcher::testing

namespace dori_launcher::testing {

// A gzip bomb of a few megabytes: a Sponge root whose list holds `mib`
// byte arrays of 1 MiB of zeros each, deflated as it is made.
inline void write_bomb(const std::filesystem::path& path, int mib) {
  std::filesystem::create_directories(path.parent_path());
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "wb1"), &gzclose);
  ASSERT_TRUE(file);
  NbtWriter head;
  head.short_("Width", 10).short_("Height", 10).short_("Length", 10).list("BlockData", 7, mib);
  const auto put = [&](const std::string& bytes) {
    ASSERT_EQ(gzwrite(file.get(), bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  };
  put(head.bytes());
  const std::string zeros(1u << 20, '\0');
  const std::string length = {'\0', '\x10', '\0', '\0'};  // 1 MiB, big-endian
  for (int i = 0; i < mib; ++i) {
    put(length);
    put(zeros);
  }
  put(std::string(1, '\0'));
}

}  // namespace dori_launcher::testing
