#include "dori/core/world/importer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <string_view>

#include "dori/unique_fd.hpp"

namespace dori_core::world::importer {

namespace {

// level.dat is small; a larger inflated file is not one.
constexpr std::size_t kMaxLevelBytes = 32u << 20;
constexpr int kMaxDepth = 512;

enum Tag : unsigned char {
  kEnd = 0, kByte, kShort, kInt, kLong, kFloat, kDouble, kByteArray, kString, kList, kCompound, kIntArray, kLongArray
};

std::optional<std::string> inflate_file(const std::filesystem::path& path) {
  // A world belongs to its game: only a regular file is read, and a FIFO
  // put in its place is never waited on.
  dori::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzdopen(fd.get(), "rb"), &gzclose);
  if (!file) return std::nullopt;
  (void)fd.release();  // the gz stream closes it
  std::string out;
  char block[16384];
  for (;;) {
    const int n = gzread(file.get(), block, sizeof block);
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    if (out.size() + static_cast<std::size_t>(n) > kMaxLevelBytes) return std::nullopt;
    out.append(block, static_cast<std::size_t>(n));
  }
}

// A reader over big-endian NBT that looks for one long tag by name.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  std::optional<std::int64_t> find_last_played() {
    unsigned char type = 0;
    if (!byte(type) || type != kCompound || !skip_name()) return std::nullopt;
    return compound(0) ? found_ : std::nullopt;
  }

 private:
  bool take(std::size_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  bool number(std::size_t bytes, std::uint64_t& value) {
    if (data_.size() - at_ < bytes) return false;
    value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data_[at_++]);
    return true;
  }
  bool byte(unsigned char& b) {
    std::uint64_t v = 0;
    if (!number(1, v)) return false;
    b = static_cast<unsigned char>(v);
    return true;
  }
  bool count(std::uint64_t& n) {
    if (!number(4, n)) return false;
    return (n & 0x80000000u) == 0;  // a negative length is damage
  }
  bool name(std::string_view& text) {
    std::uint64_t length = 0;
    if (!number(2, length) || data_.size() - at_ < length) return false;
    text = data_.substr(at_, length);
    at_ += length;
    return true;
  }
  bool skip_name() {
    std::string_view ignored;
    return name(ignored);
  }

  // Reads one compound's entries; stops early once the tag is found.
  bool compound(int depth) {
    if (depth > kMaxDepth) return false;
    for (;;) {
      unsigned char type = 0;
      if (!byte(type)) return false;
      if (type == kEnd) return true;
      std::string_view key;
      if (!name(key)) return false;
      if (type == kLong && key == "LastPlayed") {
        std::uint64_t value = 0;
        if (!number(8, value)) return false;
        found_ = static_cast<std::int64_t>(value);
        return true;
      }
      if (!payload(type, depth + 1) || found_) return found_.has_value();
    }
  }

  bool payload(unsigned char type, int depth) {
    if (depth > kMaxDepth) return false;
    std::uint64_t n = 0;
    switch (type) {
      case kByte: return take(1);
      case kShort: return take(2);
      case kInt: case kFloat: return take(4);
      case kLong: case kDouble: return take(8);
      case kByteArray: return count(n) && take(n);
      case kIntArray: return count(n) && n <= data_.size() && take(n * 4);
      case kLongArray: return count(n) && n <= data_.size() && take(n * 8);
      case kString: return skip_name();
      case kCompound: return compound(depth);
      case kList: {
        unsigned char element = 0;
        if (!byte(element) || !count(n)) return false;
        for (std::uint64_t i = 0; i < n && !found_; ++i) {
          if (!payload(element, depth + 1)) return false;
        }
        return true;
      }
      default: return false;
    }
  }

  std::string_view data_;
  std::size_t at_ = 0;
  std::optional<std::int64_t> found_;
};

}  // namespace

std::optional<std::int64_t> last_played(const std::filesystem::path& world) {
  auto data = inflate_file(world / "level.dat");
  if (!data) return std::nullopt;
  return Reader(*data).find_last_played();
}

}  // namespace dori_core::world::importer
