/*
 * Describes files by time, length and content hash, and keeps the last known description of each
 * path in one process-wide registry. fingerprint reads a file to build its state, note_own_write
 * stores the state of bytes this program wrote, and record_file_state swaps in a new state and
 * hands back the old one for comparison.
 */
#include "dori/core/settings/file_state.hpp"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/settings/sip_hash.hpp"

namespace dori_core::settings {
namespace {

// Compares paths by their text alone, without asking the file system: "a/./b/" and "a/b" both give
// {"a", "b"}. A leading "." and any ".." are kept, so "./a" and "a" differ.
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

// Case matters, and a name whose only dot comes first, such as ".json", has no extension.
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
  // Never destroyed: a writer thread still finishing at the program's end
  // (a card's thumbnail) notes its write into a live registry.
  static FileRegistry* const r = new FileRegistry;
  return *r;
}

dori::Result<FileStamp> file_stamp(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return dori::Error::from_errno();
  FileStamp stamp;
  // Whole milliseconds: 5 s and 250,000,000 ns give 5250. A time before 1970 leaves the field at
  // its initial value.
  if (st.st_mtim.tv_sec >= 0) stamp.modified_ms = st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  stamp.length = static_cast<std::uint64_t>(st.st_size);
  return stamp;
}

std::uint64_t content_hash(std::string_view bytes) {
  SipHasher13 h;
  h.write_u64(bytes.size());
  h.write(bytes);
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
  // Length and hash come from the same bytes read above; a failed stamp costs only the time, which
  // becomes 0.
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

// Returns nothing the first time a path is seen. It takes no lock itself, so a caller sharing the
// registry with other threads must hold its mutex.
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
