#include "dori/core/files/dir_entries.hpp"

#include <system_error>
#include <utility>

namespace dori_core::files {
namespace {

// The entry's type as the listing told it, without a look-up for each
// entry of a large folder (the shared temporary folder has thousands);
// looked up without following where the listing did not tell it.
std::filesystem::file_type own_type(const std::filesystem::directory_entry& entry) {
  using std::filesystem::file_type;
  std::error_code ec;
  if (entry.is_symlink(ec)) return file_type::symlink;
  if (!ec && entry.is_regular_file(ec)) return file_type::regular;
  if (!ec && entry.is_directory(ec)) return file_type::directory;
  return entry.symlink_status(ec).type();
}

}  // namespace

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
    return DirEntry{folders_[index_], it_->path().filename().string(), own_type(*it_)};
  }
  return std::nullopt;
}

}  // namespace dori_core::files
