#pragma once
// What the fuzz targets share: a scratch folder for readers that take a
// path, files written there, and ZIP archives built in memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dori_fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A promise of the code under test: when it does not hold, says what and
// aborts, so that libFuzzer keeps the input.
void require(bool holds, const char* what);

// A folder of this process's own below the temporary folder, made on first
// use and removed when the process ends normally.
const std::filesystem::path& scratch_dir();

// Replaces the file's bytes (parent folders are made) and gives it a
// modification time no earlier write of this process gave, so readers that
// cache by size and time read it anew. Aborts on failure: a target that
// cannot write its input would pass without testing anything.
void put_file(const std::filesystem::path& path, std::string_view bytes);

struct ZipEntry {
  std::string name;
  std::string_view bytes;
  bool deflate = false;  // else stored as they are
};

// The bytes as they are when they start as gzip does, else gzip-compressed
// at `level`: a target of a gzip reader takes both its files and the plain
// stream, which the fuzzer can change in a meaningful way.
std::string as_gzip(std::string_view bytes, int level = 1);

// A seed of several files: their texts one after the other, each ended by
// a line of its own kPartEnd (the last one need not be). Gives exactly
// `count` texts, the missing ones empty; what follows the last is dropped.
inline constexpr std::string_view kPartEnd = "\n--8<--\n";
std::vector<std::string_view> parts(std::string_view text, std::size_t count);

// A ZIP archive of these entries, all with one fixed time stamp, so the same
// entries always give the same bytes.
std::string zip_bytes(const std::vector<ZipEntry>& entries);

}  // namespace dori_fuzz
