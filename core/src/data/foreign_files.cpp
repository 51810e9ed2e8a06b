/*
 * Answers type questions about paths, reads bounded files and compares paths by their components.
 * The checks rest on one lstat helper, so a link is reported as a link and fails the folder and
 * regular-file tests; is_dir alone uses stat and follows. The path functions work on components,
 * not on raw text, and leave links unresolved.
 */
#include "data/foreign_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modinfo/modinfo.hpp"

namespace dori_core::data::foreign_files {

namespace {

// An empty path, a missing file and a failed lookup all give nullopt, so callers cannot tell them
// apart.
std::optional<struct stat> own_status(const fs::path& path) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

}  // namespace

bool is_plain_dir(const fs::path& path) {
  const auto st = own_status(path);
  return st && S_ISDIR(st->st_mode);
}

bool is_plain_file(const fs::path& path) {
  const auto st = own_status(path);
  return st && S_ISREG(st->st_mode);
}

bool exists_here(const fs::path& path) { return own_status(path).has_value(); }

bool is_dir(const fs::path& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool plain_file_in(const fs::path& folder, std::string_view name) {
  return is_plain_dir(folder) && is_plain_file(folder / name);
}

// For "mods/a.jar" with `last` regular, "mods" must be a real folder and "a.jar" a regular file. A
// `last` other than directory or regular accepts whatever exists at the end.
bool plain_below(const fs::path& base, const fs::path& relative, fs::file_type last) {
  // Collected first so the loop knows which part is last: "mods/" ends in an empty part that would
  // otherwise count as the final step.
  std::vector<fs::path> parts;
  for (const fs::path& part : relative) {
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  if (parts.empty()) return last == fs::file_type::directory && is_dir(base);
  fs::path at = base;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A ".." would climb out of `base`, and a part with a root would make the append below replace
    // `at` entirely.
    if (parts[i] == ".." || parts[i].has_root_path()) return false;
    at /= parts[i];
    const auto st = own_status(at);
    if (!st) return false;
    const bool final = i + 1 == parts.size();
    if (!final && !S_ISDIR(st->st_mode)) return false;
    if (final) {
      if (last == fs::file_type::directory) return S_ISDIR(st->st_mode);
      if (last == fs::file_type::regular) return S_ISREG(st->st_mode);
      return true;
    }
  }
  return false;
}

std::vector<fs::path> plain_subfolders(const fs::path& folder) {
  std::vector<fs::path> out;
  files::DirEntries entries(folder);
  while (auto entry = entries.next()) {
    const fs::path path = entry->path();
    // An entry listed without a type is looked up by its path; the others are judged by the listed
    // type, sparing a system call.
    const bool dir = entry->type == fs::file_type::none ? is_plain_dir(path) : entry->type == fs::file_type::directory;
    if (dir) out.push_back(path);
  }
  sort_paths(out);
  return out;
}

void sort_paths(std::vector<fs::path>& paths) {
  // Comparing native text differs from comparing paths, which goes by component: here "a-b" sorts
  // before "a/b" because '-' is the lower byte, while path order puts "a/b" first.
  std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
}

std::optional<std::string> read_text(const fs::path& path) {
  auto bytes = folder_io::read_regular(AT_FDCWD, path, kMaxTextBytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<Json> read_json(const fs::path& path, bool lenient) {
  const auto text = read_text(path);
  if (!text) return std::nullopt;
  if (lenient) return modinfo::parse_json_lenient(*text);
  auto value = parse_json(*text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

fs::path normalise(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const fs::path& part : path) {
    if (part.empty() || part == ".") continue;
    // "a/b/../c" becomes "a/c". A leading ".." stays, as does one directly after the root, so the
    // root is never popped.
    if (part == ".." && !parts.empty() && parts.back() != ".." && !parts.back().has_root_path()) {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  fs::path out;
  for (const fs::path& part : parts) out /= part;
  return out;
}

fs::path absolute_normal(const fs::path& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return normalise(ec ? path : absolute);
}

// A ".." is compared as an ordinary name, so "a/../b" and "b" differ unless both are normalised
// first.
bool same_path(const fs::path& a, const fs::path& b) {
  const auto parts = [](const fs::path& p) {
    std::vector<fs::path> out;
    for (const fs::path& part : p) {
      if (!part.empty() && part != ".") out.push_back(part);
    }
    return out;
  };
  return parts(a) == parts(b);
}

// Whole components are compared, so "/a/bc" is not within "/a/b". A path is within itself, and an
// empty root holds every path.
bool within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (const fs::path& r : root) {
    if (r.empty()) continue;  // a trailing separator
    if (p == path.end() || *p != r) return false;
    ++p;
  }
  return true;
}

std::string name_of(const fs::path& path) { return files::file_name_string(path); }

std::string lower_name(const fs::path& path) { return dori::ascii::lower(name_of(path)); }

}  // namespace dori_core::data::foreign_files
