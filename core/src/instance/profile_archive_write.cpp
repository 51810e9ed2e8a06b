// Writing a profile archive with libzip: the metadata, then the regular
// files of the four content folders, each read only while libzip copies it
// in and opened without following a link.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/profile_archive.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "instance/content_files.hpp"

namespace dori_core::instance::archive {
namespace {

// 1980-01-01 00:00:00, the first time a zip entry can hold.
constexpr zip_uint16_t kDosDate = (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

// One content file, opened when libzip starts reading it.
struct FileSource {
  // Shared by the sources of one folder, so its descriptor stays open until libzip has freed the
  // last of them.
  std::shared_ptr<dori::UniqueFd> folder;
  std::filesystem::path relative;
  // The size found when the folder was listed; ZIP_SOURCE_STAT answers with it without the file
  // being open.
  std::uint64_t size = 0;
  dori::UniqueFd file;
  zip_error_t error{};

  FileSource(std::shared_ptr<dori::UniqueFd> f, std::filesystem::path r, std::uint64_t s)
      : folder(std::move(f)), relative(std::move(r)), size(s) {
    zip_error_init(&error);
  }
  ~FileSource() { zip_error_fini(&error); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
};

// Reads errno, so it has to run straight after the call that failed, before anything else can
// change it.
zip_int64_t fail(FileSource& s, int code) {
  zip_error_set(&s.error, code, errno);
  return -1;
}

// The callback through which libzip drives one FileSource. OPEN fills s.file, READ hands out its
// bytes in sequence, and CLOSE lets the descriptor go, so a file holds one only while it is being
// copied. A failed step keeps its reason in s.error, which libzip fetches with ZIP_SOURCE_ERROR.
zip_int64_t file_source(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& s = *static_cast<FileSource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      // O_NONBLOCK keeps the open from waiting for a writer when the path turns out to be a FIFO;
      // the check for a regular file comes after it.
      auto opened = folder_io::open_beneath(s.folder->get(), s.relative, O_RDONLY | O_NONBLOCK);
      if (!opened) return fail(s, ZIP_ER_OPEN);
      struct stat st{};
      // Asks the open descriptor, not the path, so the file checked is the one read later.
      if (::fstat(opened->get(), &st) != 0) return fail(s, ZIP_ER_OPEN);
      if (!S_ISREG(st.st_mode)) {
        // fstat succeeded and left no error behind, so fail needs one set here.
        errno = EINVAL;
        return fail(s, ZIP_ER_OPEN);
      }
      s.file = std::move(*opened);
      return 0;
    }
    case ZIP_SOURCE_READ:
      for (;;) {
        const ssize_t n = ::read(s.file.get(), data, length);
        // Zero is the end of the file and is passed on like a byte count.
        if (n >= 0) return n;
        if (errno != EINTR && errno != EAGAIN) return fail(s, ZIP_ER_READ);
      }
    case ZIP_SOURCE_CLOSE:
      s.file.reset();
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s.size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s.error, data, length);
    case ZIP_SOURCE_FREE:
      // The source owns its state, and this is the last command it gets; s is gone after this
      // line.
      delete &s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list ends at -1. It has no seek command, so libzip reads the file from front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Lets the early returns in write_archive drop the archive without writing it.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// The text from zip_strerror belongs to the archive, so it is copied into a new string before the
// archive goes.
dori::Error archive_error(zip_t* archive) { return dori::Error(std::string("Couldn't write the archive: ") + zip_strerror(archive)); }

// Adds the source as `name`, Deflate at the default level, dated 1980-01-01.
dori::Status add(zip_t* archive, const std::string& name, zip_source_t* source) {
  // Callers pass the result of creating a source unchecked; libzip has then left the reason in the
  // archive.
  if (source == nullptr) return archive_error(archive);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // zip_file_add takes the source over only when it succeeds. Freeing it here also runs
    // ZIP_SOURCE_FREE for a content file, which deletes its FileSource. The failure below must not
    // free it, as the archive owns it by then.
    zip_source_free(source);
    return archive_error(archive);
  }
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0 ||
      zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0) {
    return archive_error(archive);
  }
  return dori::ok();
}

// Joins the names with the forward slashes zip entries use: folder "config" and file "a\b.txt"
// give "config/a/b.txt".
std::string entry_name(const char* folder, const std::filesystem::path& relative) {
  std::string name = dori::utf8::lossy(relative.generic_string());
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return std::string(folder) + "/" + name;
}

dori::Status write_archive(const std::filesystem::path& profile_dir, const Instance& profile,
                           const std::filesystem::path& part, const content_files::Skip& skip) {
  auto folders = content_files::list(profile_dir, skip);
  if (!folders) return folders.error();
  int code = 0;
  // With ZIP_EXCL an existing file at this path is an error and is not opened as an archive to add
  // to.
  Archive archive(zip_open(part.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return dori::Error("Couldn't create " + part.string() + ": " + text);
  }
  // libzip reads the buffer when the archive is closed below.
  const std::string metadata = ExportedMetadata::of(profile).to_text();
  if (auto st = add(archive.get(), std::string(kMetadataEntry),
                    zip_source_buffer(archive.get(), metadata.data(), metadata.size(), 0));
      !st) {
    return st;
  }
  for (const content_files::Folder& folder : *folders) {
    for (const content_files::File& file : folder.files) {
      // Held by a bare pointer because ownership passes to the source once zip_source_function
      // succeeds; only its failure leaves the delete to this loop.
      auto* state = new FileSource(folder.fd, file.relative, file.size);
      zip_source_t* source = zip_source_function(archive.get(), &file_source, state);
      if (source == nullptr) {
        delete state;
        return archive_error(archive.get());
      }
      if (auto st = add(archive.get(), entry_name(folder.name.c_str(), file.relative), source); !st) return st;
    }
  }
  // The content files are opened and read in here. On failure the archive stays allocated and the
  // unique_ptr discards it; on success libzip has already freed it, so the pointer is released to
  // avoid a second free.
  if (zip_close(archive.get()) != 0) return archive_error(archive.get());
  (void)archive.release();
  return dori::ok();
}

// Stays in the target's folder, so the later rename does not cross file systems: "pack.zip" and
// "ab12" give "pack.zip.part-ab12".
std::filesystem::path part_path(const std::filesystem::path& target, std::string_view random) {
  std::filesystem::path part = target;
  part += ".part-";
  part += std::string(random);
  return part;
}

}  // namespace

// Builds the archive under a temporary name and renames it over the target only when it is
// complete, so a failure leaves an earlier file at the target as it was.
dori::Status write(const std::filesystem::path& data_dir, const Instance& profile,
                   const std::filesystem::path& target) {
  if (!profile.id || !is_valid_id(*profile.id)) return no_usable_id();
  auto random = new_profile_id();
  if (!random) return random.error();
  const std::filesystem::path part = part_path(target, *random);
  content_files::Skip skip;
  // Identifies a file already at the target by device and inode, so that the listing can skip it
  // when it lies inside a content folder. With no such file the skip stays empty.
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) skip = std::pair{st.st_dev, st.st_ino};
  dori::Status written = write_archive(dir(data_dir, *profile.id), profile, part, skip);
  if (written && ::rename(part.c_str(), target.c_str()) != 0) {
    written = dori::Error::io(std::error_code(errno, std::generic_category()), "Couldn't save " + target.string());
  }
  // A failure before zip_close may have left no file to remove, so the result is ignored.
  if (!written) ::unlink(part.c_str());
  return written;
}

}  // namespace dori_core::instance::archive
