#pragma once
// Helpers shared by the stored-record tests: a spy on the atomic writers'
// rename and a look for files moved aside.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "dori/core/files/detail.hpp"

namespace record_test {

namespace fs = std::filesystem;

// While alive, every rename of the atomic writers is recorded (source path
// and its permission bits) and, with `fail` set, refused with EIO. Renames
// inside an opened folder are recorded with the folder's path.
class RenameSpy {
 public:
  explicit RenameSpy(bool fail = false) {
    std::lock_guard lock(mutex());
    state() = State{fail, {}, {}};
    previous_ = dori_core::files::detail::set_rename_for_tests(&spy);
    previous_at_ = dori_core::files::detail::set_renameat_for_tests(&spy_at);
  }
  ~RenameSpy() {
    dori_core::files::detail::set_rename_for_tests(previous_);
    dori_core::files::detail::set_renameat_for_tests(previous_at_);
  }
  RenameSpy(const RenameSpy&) = delete;
  RenameSpy& operator=(const RenameSpy&) = delete;

  std::vector<fs::path> sources() const {
    std::lock_guard lock(mutex());
    return state().sources;
  }
  std::vector<unsigned> modes() const {
    std::lock_guard lock(mutex());
    return state().modes;
  }

 private:
  struct State {
    bool fail = false;
    std::vector<fs::path> sources;
    std::vector<unsigned> modes;
  };
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static State& state() {
    static State s;
    return s;
  }
  static int spy(const char* from, const char* to) {
    std::lock_guard lock(mutex());
    struct stat st{};
    state().sources.emplace_back(from);
    state().modes.push_back(::stat(from, &st) == 0 ? (st.st_mode & 07777) : 0u);
    if (state().fail) {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  }
  static int spy_at(int from_dir, const char* from, int to_dir, const char* to) {
    std::error_code ec;
    const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(from_dir), ec);
    {
      std::lock_guard lock(mutex());
      struct stat st{};
      state().sources.push_back(folder / from);
      state().modes.push_back(::fstatat(from_dir, from, &st, AT_SYMLINK_NOFOLLOW) == 0 ? (st.st_mode & 07777) : 0u);
      if (state().fail) {
        errno = EIO;
        return -1;
      }
    }
    return ::renameat(from_dir, from, to_dir, to);
  }

  dori_core::files::RenameFn previous_;
  dori_core::files::RenameAtFn previous_at_;
};

// Whether `name` is a temporary name of the folder writers for `target`:
// ".{target}.{16 hexadecimal digits}.tmp".
inline bool is_random_temp_name(const std::string& name, const std::string& target) {
  const std::string head = "." + target + ".";
  if (name.size() != head.size() + 16 + 4 || !name.starts_with(head) || !name.ends_with(".tmp")) return false;
  return name.find_first_not_of("0123456789abcdef", head.size()) == head.size() + 16;
}

// The files "{name}.broken-{millis}" beside `file`.
inline std::vector<fs::path> set_aside_copies(const fs::path& file) {
  std::vector<fs::path> out;
  std::string prefix = file.filename().string() + ".broken-";
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

}  // namespace record_test
