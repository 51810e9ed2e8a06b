#include "dori/core/files/dir_entries.hpp"

#include <system_error>
#include <utility>

namespace dori_core::files {

DirEntries::DirEntries(std::filesystem::path folder) { folders_.push_back(std::move(folder)); }

DirEntries::DirEntries(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

std::optional<DirEntry> DirEntries::next() {
  std::error_code ec;
  while (index_ < folders_.size()) {
    if (!open_) {
      it_ = std::filesystem::directory_iterator(folders_[index_], ec);
      open_ = true;
      if (ec) it_ = {};
    } else {
      it_.increment(ec);
      if (ec) it_ = {};  // the rest of this folder cannot be read
    }
    if (it_ == std::filesystem::directory_iterator{}) {
      open_ = false;
      ++index_;
      continue;
    }
    std::error_code type_ec;
    return DirEntry{folders_[index_], it_->path().filename().string(), it_->symlink_status(type_ec).type()};
  }
  return std::nullopt;
}

}  // namespace dori_core::files
