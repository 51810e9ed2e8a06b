#include "dori/core/settings/file_state.hpp"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"

namespace dori_core::settings {
namespace {

std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  bool first = true;
  for (const auto& c : p) {
    std::string s = c.string();
    if (s.empty()) continue;
    if (s == "." && !first) continue;
    first = false;
    out.push_back(std::move(s));
  }
  return out;
}

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// SipHash-1-3 with both keys zero, over a byte stream fed in pieces.
class SipHasher13 {
 public:
  void write(const unsigned char* p, std::size_t n) {
    total_ += n;
    while (n > 0) {
      tail_ |= static_cast<std::uint64_t>(*p) << (8 * ntail_);
      ++p;
      --n;
      if (++ntail_ == 8) {
        s_.compress(tail_);
        tail_ = 0;
        ntail_ = 0;
      }
    }
  }
  std::uint64_t finish() {
    std::uint64_t b = (static_cast<std::uint64_t>(total_ & 0xff) << 56) | tail_;
    s_.compress(b);
    s_.v2 ^= 0xff;
    s_.round();
    s_.round();
    s_.round();
    return s_.v0 ^ s_.v1 ^ s_.v2 ^ s_.v3;
  }

 private:
  SipState s_;
  std::uint64_t tail_ = 0;
  int ntail_ = 0;
  std::uint64_t total_ = 0;
};

bool has_json_extension(const fs::path& path) {
  std::string name = path.filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return name.substr(dot + 1) == "json";
}

}  // namespace

bool PathLess::operator()(const fs::path& a, const fs::path& b) const { return components(a) < components(b); }

bool PathLess::equal(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

FileRegistry& registry() {
  static FileRegistry r;
  return r;
}

dori::Result<FileStamp> file_stamp(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return dori::Error::from_errno();
  FileStamp stamp;
  if (st.st_mtim.tv_sec >= 0) stamp.modified_ms = st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  stamp.length = static_cast<std::uint64_t>(st.st_size);
  return stamp;
}

std::uint64_t content_hash(std::string_view bytes) {
  SipHasher13 h;
  unsigned char len[8];
  std::uint64_t n = bytes.size();
  for (int i = 0; i < 8; ++i) len[i] = static_cast<unsigned char>(n >> (8 * i));
  h.write(len, 8);
  h.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return h.finish();
}

FileState fingerprint(const fs::path& path) {
  auto bytes = files::read_file(path);
  if (!bytes) {
    if (bytes.error().code == std::errc::no_such_file_or_directory) return FileState::missing();
    return FileState::unreadable();
  }
  if (has_json_extension(path)) {
    Json v;
    if (!gson::parse_strict(*bytes, v) || !v.is_object()) return FileState::unreadable();
  }
  auto stamp = file_stamp(path);
  return FileState::present(stamp ? stamp->modified_ms : 0, bytes->size(), content_hash(*bytes));
}

void note_own_write(const fs::path& path, std::string_view bytes) {
  auto stamp = file_stamp(path);
  std::int64_t modified = stamp ? stamp->modified_ms : 0;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::uint64_t length = stamp ? stamp->length : bytes.size();
  r.known[path] = FileState::present(modified, length, content_hash(bytes));
}

std::optional<FileState> record_file_state(fs::path path, FileState state) {
  auto& known = registry().known;
  auto it = known.find(path);
  if (it == known.end()) {
    known.emplace(std::move(path), state);
    return std::nullopt;
  }
  FileState previous = it->second;
  it->second = state;
  return previous;
}

}  // namespace dori_core::settings
