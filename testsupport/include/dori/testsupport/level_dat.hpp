#pragma once
// A world's level.dat as the game writes it: gzip-compressed NBT with the
// "Data" compound holding "LastPlayed".

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace dori::testsupport {

inline std::string nbt_name(const std::string& name) {
  return std::string{static_cast<char>(name.size() >> 8), static_cast<char>(name.size() & 0xff)} + name;
}

// Writes {world}/level.dat; `last_played` in epoch milliseconds. Tags before
// it (a string, a list of ints) show that the reader skips what it does not
// need.
inline void write_level_dat(const std::filesystem::path& world, std::int64_t last_played) {
  std::filesystem::create_directories(world);
  std::string nbt = std::string(1, '\x0a') + nbt_name("");
  nbt += std::string(1, '\x0a') + nbt_name("Data");
  nbt += std::string(1, '\x08') + nbt_name("LevelName") + nbt_name("My World");
  nbt += std::string(1, '\x09') + nbt_name("Ids") + std::string(1, '\x03') + std::string("\0\0\0\x02", 4) +
         std::string(8, '\x01');
  nbt += std::string(1, '\x04') + nbt_name("LastPlayed");
  for (int shift = 56; shift >= 0; shift -= 8) nbt += static_cast<char>((last_played >> shift) & 0xff);
  nbt += std::string(2, '\0');  // ends Data, then the root
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen((world / "level.dat").c_str(), "wb"), &gzclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(gzwrite(file.get(), nbt.data(), static_cast<unsigned>(nbt.size())), static_cast<int>(nbt.size()));
}

}  // namespace dori::testsupport
