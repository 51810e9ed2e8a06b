/*
 * Gives fuzz targets on-disk and in-memory inputs built from raw bytes. One scratch folder is made
 * lazily per process, and files written through put_file carry a time from a counter that lasts
 * for the whole run. The gzip and ZIP builders work purely in memory with zlib and libzip and
 * return owned strings, while parts returns views into its caller's text. A failed system or
 * library call that would spoil an input ends in fail, which aborts, so callers get no error value
 * to check.
 */
#include "fuzz_support.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <system_error>

namespace dori_fuzz {
namespace {

namespace fs = std::filesystem;

// 2020-01-01, a time stamp ZIP's DOS form can hold.
constexpr std::time_t kZipTime = 1577836800;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
  std::abort();
}

class Scratch {
 public:
  // An empty TMPDIR counts as unset. mkdtemp fills in the X's inside pattern itself, so path_ may
  // be taken from it only after the call.
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dori-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder in " + pattern);
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor. An abort
  // skips static destructors, so the folder then stays on disk.
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Drops one reference; libzip frees the source itself when the last one goes.
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

const fs::path& scratch_dir() {
  static const Scratch scratch;
  return scratch.path();
}

void put_file(const fs::path& path, std::string_view bytes) {
  static std::time_t next_time = kZipTime;
  std::error_code ec;
  // The error is not checked here because a missing folder makes the open below fail.
  fs::create_directories(path.parent_path(), ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot open " + path.string());
  // write may take fewer bytes than asked, so each round drops what was written and goes on with
  // the rest.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) fail("cannot write " + path.string());
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Set after the last write, which would otherwise put the current time back. The first file gets
  // kZipTime, the second kZipTime + 1, and so on.
  const timespec times[2] = {{next_time, 0}, {next_time, 0}};
  ++next_time;
  if (::futimens(fd, times) != 0 || ::close(fd) != 0) fail("cannot finish " + path.string());
}

std::string as_gzip(std::string_view bytes, int level) {
  if (bytes.starts_with("\x1F\x8B")) return std::string(bytes);
  z_stream stream{};
  // Window bits 15 + 16: a gzip wrapper.
  if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail("cannot start gzip");
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete;
  // the string is cut to total_out afterwards.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) fail("cannot gzip");
  return out;
}

// The views point into `text`, whose bytes must outlive them. With count 3, "a\n--8<--\nb" gives
// "a", "b" and "": the first mark is found at 1, the rest starts at 9, and once no mark is left
// the text becomes empty.
std::vector<std::string_view> parts(std::string_view text, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() < count) {
    const std::size_t end = text.find(kPartEnd);
    out.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + kPartEnd.size());
  }
  return out;
}

std::string zip_bytes(const std::vector<ZipEntry>& entries) {
  // libzip writes nothing for an archive without entries: the end record alone.
  if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail("cannot make a ZIP buffer");
  // The archive frees its source when closed; this reference keeps it for reading.
  zip_source_keep(buffer.get());
  // ZIP_TRUNCATE starts a new archive instead of parsing the still empty buffer as one.
  std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) fail("cannot open a ZIP buffer");
  for (const ZipEntry& entry : entries) {
    // The final 0 leaves the bytes with the caller and libzip does not copy them, so they must
    // stay valid until zip_close, which reads them.
    zip_source_t* data = zip_source_buffer(archive.get(), entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = data ? zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    // A successful add hands data to the archive; after a failed one it is still ours to free. A
    // name given twice fails here, as ZIP_FL_OVERWRITE is not set.
    if (index < 0) {
      zip_source_free(data);
      fail("cannot add " + entry.name + ": " + zip_strerror(archive.get()));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive.get(), at, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(archive.get(), at, kZipTime, 0) != 0) {
      fail("cannot set up " + entry.name);
    }
  }
  // On success zip_close frees the archive, so the pointer is released next to avoid a second
  // free. On failure the archive remains valid and can still give its error text.
  if (zip_close(archive.get()) != 0) fail(std::string("cannot write the ZIP: ") + zip_strerror(archive.get()));
  (void)archive.release();

  zip_source_t* source = buffer.get();
  zip_stat_t st;
  zip_stat_init(&st);
  // st.size means something only when its valid bit is set, and the source must be open before it
  // is read.
  if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0)
    fail("cannot read the ZIP back");
  std::string out(st.size, '\0');
  const zip_int64_t got = zip_source_read(source, out.data(), out.size());
  zip_source_close(source);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) fail("cannot read the ZIP back");
  return out;
}

}  // namespace dori_fuzz
