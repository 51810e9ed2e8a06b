#pragma once
// Owned libzip handles and the entry facts the archive readers share.

#include <sys/stat.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::zip_reader {

struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

// The text of a zip_open / zip_fdopen error code.
inline std::string open_error(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// A regular file unless an archive made on Unix says the entry is a link,
// a folder, a device or a FIFO.
inline bool is_regular_entry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  const auto type = system == ZIP_OPSYS_UNIX ? (attributes >> 16) & S_IFMT : 0;
  return type == 0 || type == S_IFREG;
}

// True for names meant for another system's paths: absolute, holding a NUL
// or a backslash, or starting with a drive letter.
inline bool is_foreign_name(std::string_view name) {
  if (!name.empty() && name.front() == '/') return true;
  if (name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return true;
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

// Opens a regular file as an archive. A FIFO, device or folder is refused
// without blocking; the error says why. `size`, when given, receives the
// file's size.
dori::Result<Archive> open_file(const std::filesystem::path& path, std::uint64_t* size = nullptr);
// The same for a file the caller opened (with O_NONBLOCK, so that a FIFO
// never waits); `label` names it in errors. An invalid `fd` gives the
// failure in errno.
dori::Result<Archive> open_opened(dori::UniqueFd fd, const std::string& label, std::uint64_t* size = nullptr);
// Opens an archive held in memory; `bytes` must outlive the archive.
dori::Result<Archive> open_bytes(std::string_view bytes);

// The inflated bytes of an opened entry; a failure when they cannot be read
// or are more than `limit` bytes (`name` names the entry in the message).
dori::Result<std::string> read_whole(zip_file_t* file, std::string_view name, std::size_t limit);

// Copies an opened entry's bytes to `out`, taking each block from `budget`.
// False, with the blocks before it written, when the entry holds more.
dori::Result<bool> copy_within(zip_file_t* file, std::string_view name, int out, std::uint64_t& budget);

// The inflated bytes of the entry named exactly `name`; nothing when it is
// missing, cannot be read, or holds more than `limit` bytes.
std::optional<std::string> read_entry(zip_t* archive, std::string_view name, std::size_t limit);

}  // namespace dori_core::zip_reader
