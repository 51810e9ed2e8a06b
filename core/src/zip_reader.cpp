/*
 * Opens zips through libzip from a path, a descriptor or memory, and inflates single entries under
 * a size limit. `open_file` hands its descriptor to `open_opened`, which does the checks for both.
 * The limits count bytes as they come out of libzip, not the sizes an archive states.
 */
#include "zip_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dori/unique_fd.hpp"

namespace dori_core::zip_reader {

dori::Result<Archive> open_file(const std::filesystem::path& path, std::uint64_t* size) {
  // O_NONBLOCK so that opening a FIFO cannot wait for a writer.
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return dori::Error::from_errno();
  return open_opened(std::move(fd), path.filename().string(), size);
}

dori::Result<Archive> open_opened(dori::UniqueFd fd, const std::string& label, std::uint64_t* size) {
  if (!fd) return dori::Error::from_errno();
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error(label + " is not a regular file");
  if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
  // O_NONBLOCK was needed for the open alone; it is cleared with the other flags kept.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return dori::Error::from_errno();
  int code = 0;
  // libzip takes over the descriptor when this succeeds and not when it fails, so `fd` still
  // closes it on the error return.
  Archive archive(zip_fdopen(fd.get(), ZIP_RDONLY, &code));
  if (!archive) return dori::Error("Couldn't read " + label + " as a ZIP file: " + open_error(code));
  (void)fd.release();  // the archive closes it
  return archive;
}

dori::Result<Archive> open_bytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return dori::Error("Couldn't read the archive: " + text);
  }
  Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // A failed open leaves the source with the caller, so it is freed here.
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return dori::Error("Couldn't read the archive: " + text);
  }
  zip_error_fini(&error);
  return archive;
}

dori::Result<std::string> read_whole(zip_file_t* file, std::string_view name, std::size_t limit) {
  std::string bytes;
  char block[8192];
  for (;;) {
    const zip_int64_t n = zip_fread(file, block, sizeof block);
    if (n < 0) return dori::Error("Couldn't read " + std::string(name) + ": " + zip_file_strerror(file));
    if (n == 0) break;
    // Checked before the append, so `bytes` never grows past `limit`; exactly `limit` bytes still
    // pass.
    if (bytes.size() + static_cast<std::size_t>(n) > limit)
      return dori::Error(std::string(name) + " is larger than " + std::to_string(limit) + " bytes");
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return bytes;
}

dori::Result<bool> copy_within(zip_file_t* file, std::string_view name, int out, std::uint64_t& budget) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    const zip_int64_t n = zip_fread(file, block.data(), block.size());
    if (n < 0) return dori::Error("Couldn't read " + std::string(name) + ": " + zip_file_strerror(file));
    if (n == 0) return true;
    // A budget of 70000 drops to 4464 after a full 65536-byte block; a second full block is then
    // refused unwritten. The caller's variable keeps the rest.
    if (static_cast<std::uint64_t>(n) > budget) return false;
    budget -= static_cast<std::uint64_t>(n);
    if (auto st = dori::write_all(out, block.data(), static_cast<std::size_t>(n)); !st) return st.error();
  }
}

std::optional<std::string> read_entry(zip_t* archive, std::string_view name, std::size_t limit) {
  // zip_name_locate needs a terminated string, which a string_view needn't be.
  const std::string wanted(name);
  const zip_int64_t index = zip_name_locate(archive, wanted.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  Entry file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) return std::nullopt;
  auto bytes = read_whole(file.get(), name, limit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace dori_core::zip_reader
