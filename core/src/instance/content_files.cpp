#include "instance/content_files.hpp"

#include <sys/stat.h>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::instance::content_files {

fs::path Folder::root() const { return folder_io::path_of(fd->get()); }

dori::Result<std::vector<Folder>> list(const fs::path& profile_dir, const Skip& skip) {
  std::vector<Folder> out;
  for (const char* name : kFolders) {
    const fs::path path = profile_dir / name;
    // A link in a folder's place is not followed: it is left out.
    auto opened = folder_io::open_last_step(path, false);
    if (!opened) continue;
    Folder folder{name, path, std::make_shared<dori::UniqueFd>(std::move(*opened)), {}};
    // The walk never enters a link; the files are opened through the
    // folder's descriptor later.
    auto walked = files::walk(path, files::kNoDepthLimit);
    if (!walked) return walked.error().wrap(path.string());
    for (const fs::path& entry : *walked) {
      struct stat st{};
      if (::lstat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (skip && st.st_dev == skip->first && st.st_ino == skip->second) continue;
      fs::path relative = entry.lexically_relative(path);
      if (relative.empty() || *relative.begin() == "..") return dori::Error(entry.string() + " is not below " + path.string());
      folder.files.push_back(File{std::move(relative), static_cast<std::uint64_t>(st.st_size)});
    }
    out.push_back(std::move(folder));
  }
  return out;
}

}  // namespace dori_core::instance::content_files
