/*
 * Gives tests temporary folders that go away with their owner, one kind also serving as HOME, and
 * helpers for whole files and the .broken- copies beside them. Removed paths stay in a locked set
 * shared by the process, so that a final sweep can delete folders that came back. HOME is shared
 * by the process too, so nested TempHomes must end in reverse order.
 */
#include "dori/testsupport/temp_home.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dori::testsupport {
namespace {

struct Removed {
  std::mutex lock;
  std::set<fs::path> paths;
};

// The static is built on first use, so it is ready even for a folder made during static
// initialisation.
Removed& removed() {
  static Removed r;
  return r;
}

fs::path make_temp_dir(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  fs::path made(buf.data());
  // A name given again belongs to its new owner.
  Removed& r = removed();
  const std::lock_guard hold(r.lock);
  r.paths.erase(made);
  return made;
}

// Filesystem errors are dropped, because this runs in destructors, where an escaping exception
// would end the program.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  // Restore permissions a test may have taken away so the tree can go.
  for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    // Links are skipped because permissions() follows them and would change a folder outside the
    // tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(p, ec);
}

// Removes the folder and remembers it, for a late writer that makes it again.
void remove_made(const fs::path& p) {
  remove_quietly(p);
  Removed& r = removed();
  const std::lock_guard hold(r.lock);
  r.paths.insert(p);
}

}  // namespace

TempHome::TempHome() : path_(make_temp_dir("dori-home-")) {
  // An unset HOME leaves old_home_ empty, so the destructor unsets it again instead of setting it
  // to nothing.
  if (const char* h = std::getenv("HOME")) old_home_ = h;
  setenv("HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
  if (old_home_) setenv("HOME", old_home_->c_str(), 1);
  else unsetenv("HOME");
  remove_made(path_);
}

TempDir::TempDir() : path_(make_temp_dir("dori-test-")) {}
TempDir::~TempDir() { remove_made(path_); }

void remove_temp_folders_made_again() {
  Removed& r = removed();
  std::set<fs::path> paths;
  {
    const std::lock_guard hold(r.lock);
    // The set is emptied under the lock and the slow deleting happens outside it.
    paths.swap(r.paths);
  }
  for (const fs::path& p : paths) {
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link left at the path counts as existing.
    if (fs::exists(fs::symlink_status(p, ec))) remove_quietly(p);
  }
}

void write_file(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("couldn't write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("couldn't read " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

std::vector<fs::path> kept_aside_paths(const fs::path& file) {
  std::vector<fs::path> copies;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
    if (e.path().filename().string().starts_with(file.filename().string() + ".broken-")) copies.push_back(e.path());
  }
  // Directory order is unspecified. The sort is by text, so a copy ending in -10 comes before one
  // ending in -2.
  std::sort(copies.begin(), copies.end());
  return copies;
}

}  // namespace

std::vector<std::string> kept_aside(const fs::path& file) {
  std::vector<std::string> out;
  for (const fs::path& copy : kept_aside_paths(file)) out.push_back(read_file(copy));
  return out;
}

void remove_kept_aside(const fs::path& file) {
  for (const fs::path& copy : kept_aside_paths(file)) fs::remove(copy);
}

std::string read_or_empty(const fs::path& path) {
  try {
    return read_file(path);
  } catch (...) {
    return "";
  }
}

}  // namespace dori::testsupport
