#pragma once
// File stamps, content fingerprints and the process-wide file-state registry
// that tells the launcher's own writes from outside changes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core::settings {

namespace fs = std::filesystem;

struct FileStamp {
  std::int64_t modified_ms = 0;
  std::uint64_t length = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FileState {
  enum class Kind { Missing, Present, Unreadable };
  Kind kind = Kind::Missing;
  std::int64_t modified_ms = 0;
  std::uint64_t length = 0;
  std::uint64_t content_hash = 0;

  static FileState missing() { return {}; }
  static FileState unreadable() { return {Kind::Unreadable, 0, 0, 0}; }
  static FileState present(std::int64_t modified_ms, std::uint64_t length, std::uint64_t hash) {
    return {Kind::Present, modified_ms, length, hash};
  }
  bool operator==(const FileState&) const = default;
};

dori::Result<FileStamp> file_stamp(const fs::path& path);
// SipHash-1-3 (zero keys) of the byte count (u64 little-endian) and the bytes.
std::uint64_t content_hash(std::string_view bytes);
FileState fingerprint(const fs::path& path);
void note_own_write(const fs::path& path, std::string_view bytes);

// Paths compare component by component (doubled or trailing separators and
// "." components do not matter).
struct PathLess {
  bool operator()(const fs::path& a, const fs::path& b) const;
  static bool equal(const fs::path& a, const fs::path& b);
};

// The registry: both maps behind one lock.
struct FileRegistry {
  std::mutex mutex;
  std::map<fs::path, FileStamp, PathLess> unreadable;
  std::map<fs::path, FileState, PathLess> known;
};

FileRegistry& registry();

// Records a state; the caller holds `registry().mutex`. Returns the previous state.
std::optional<FileState> record_file_state(fs::path path, FileState state);

}  // namespace dori_core::settings
