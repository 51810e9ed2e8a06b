#pragma once
// The state of a tree, to show that reading it changed nothing.

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

namespace dori::testsupport {

namespace fs = std::filesystem;

// Every path below `root` with its type, size, modification time and link
// target, looked up without following links.
inline std::map<std::string, std::string> tree_state(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) state += " -> " + fs::read_symlink(it->path()).string();
    out[it->path().lexically_relative(root).string()] = state;
  }
  return out;
}

}  // namespace dori::testsupport
