#pragma once
// A folder listing that never fails: a folder that cannot be read yields no
// entries, and entries that cannot be read are skipped.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori_core::files {

struct DirEntry {
  std::filesystem::path folder;
  std::string file_name;
  // The entry's own type (a link is a link), as the listing tells it or
  // looked up without following; none when that failed.
  std::filesystem::file_type type = std::filesystem::file_type::none;

  std::filesystem::path path() const { return folder / file_name; }
};

// Lists the entries of one or more folders, one folder after the other, in
// the order the system yields them (not sorted).
class DirEntries {
 public:
  explicit DirEntries(std::filesystem::path folder);
  explicit DirEntries(std::vector<std::filesystem::path> folders);

  // The next entry, or nothing at the end.
  std::optional<DirEntry> next();

 private:
  std::vector<std::filesystem::path> folders_;
  std::size_t index_ = 0;
  bool open_ = false;
  std::filesystem::directory_iterator it_;
};

}  // namespace dori_core::files
