#include "dori/core/launch/natives.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/log.hpp"
#include "dori/unique_fd.hpp"
#include "game_files.hpp"
#include "zip_reader.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

namespace {

constexpr int kRemoveRetries = 5;

// Entries that are skipped without a word: folders and the jar's own files.
bool is_quietly_skipped(std::string_view name) {
  return name.empty() || name.back() == '/' || name.back() == '\\' || name.starts_with("META-INF/");
}

// The entry's name as steps inside the folder: "." and empty steps go, a
// ".." undoes the step before it. Nothing when the name is absolute, holds a
// NUL, a backslash or a drive letter (names meant for another system's
// paths are refused like a climb), or climbs above the folder.
std::optional<std::vector<std::string>> enclosed_steps(std::string_view name) {
  if (name.empty() || zip_reader::is_foreign_name(name)) return std::nullopt;
  std::vector<std::string> steps;
  while (!name.empty()) {
    const std::size_t slash = name.find('/');
    const std::string_view step = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step != "..") {
      steps.emplace_back(step);
    } else if (steps.empty()) {
      return std::nullopt;
    } else {
      steps.pop_back();
    }
  }
  if (steps.empty()) return std::nullopt;
  return steps;
}

// Writes the entry at `steps` below the open folder `root`. Every step is
// opened without following a link, so nothing already standing in the
// folder leads the bytes out of it. `budget` is what the jar may still
// unpack to; it shrinks as bytes are written.
dori::Status copy_entry(zip_t* archive, zip_uint64_t index, int root, const std::vector<std::string>& steps,
                        const std::string& name, std::uint64_t& budget) {
  zip_reader::Entry entry(zip_fopen_index(archive, index, 0));
  if (!entry) return dori::Error("Couldn't read " + name + ": " + zip_strerror(archive));
  auto dir = folder_io::open_below(root, std::span(steps).first(steps.size() - 1), true);
  if (!dir) return dir.error();
  const char* file = steps.back().c_str();
  dori::UniqueFd out(::openat(dir->get(), file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) return dori::Error::from_errno();
  auto copied = zip_reader::copy_within(entry.get(), name, out.get(), budget);
  if (!copied) return copied.error();
  if (!*copied) {
    out.reset();
    ::unlinkat(dir->get(), file, 0);
    return dori::Error("The natives jar is too large to unpack: " + name);
  }
  if (!out.close()) return dori::Error::from_errno();
  return dori::ok();
}

// The unpacking folder, made and opened when the first file is written.
dori::Result<dori::UniqueFd> open_folder(const fs::path& folder) {
  if (auto st = files::create_dirs(folder); !st) return st.error();
  dori::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return dori::Error::from_errno();
  return fd;
}

// Removes an entry of `dir` (a folder with all it holds), retrying after
// waits of 100 ms doubling up to 1600 ms. False when it stays.
bool remove_with_retries(int dir, const std::string& name) {
  auto wait = std::chrono::milliseconds(100);
  for (int retry = 0;; ++retry) {
    const dori::Status removed = folder_io::remove_at(dir, name);
    if (removed) return true;
    if (removed.error().code == std::errc::directory_not_empty || retry == kRemoveRetries) return false;
    dori::clock::sleep(wait);
    wait *= 2;
  }
}

// Empties the folder `name` of the profile folder; false when something in
// it could not be removed. Nothing is reached through a link: the game
// writes this folder.
bool empty_folder(int profile, const std::string& name) {
  const auto st = folder_io::stat_at(profile, name, false);
  if (!st) return errno == ENOENT;
  // A link or file standing in the folder's place goes, never what it points at.
  if (!S_ISDIR(st->st_mode)) return remove_with_retries(profile, name);
  auto folder = folder_io::open_subfolder(profile, name, false);
  if (!folder) return false;
  std::vector<std::string> entries = folder_io::names(folder->get());
  std::sort(entries.begin(), entries.end());
  bool emptied = true;
  for (const std::string& entry : entries) {
    if (!remove_with_retries(folder->get(), entry)) emptied = false;
  }
  return emptied;
}

void remove_old_alternatives(int profile, const std::string& name) {
  const std::string prefix = name + "-";
  for (const std::string& entry : folder_io::names(profile)) {
    if (!entry.starts_with(prefix)) continue;
    const auto st = folder_io::stat_at(profile, entry, false);
    if (st && S_ISDIR(st->st_mode)) (void)folder_io::remove_at(profile, entry, false);
  }
}

// The folder to fill, opened: the natives folder emptied, or a fresh
// sibling when a file in it stays in use.
dori::Result<std::pair<fs::path, dori::UniqueFd>> choose_folder(const fs::path& natives_dir) {
  const std::string name = files::file_name_string(natives_dir);
  if (name.empty()) return dori::Error(natives_dir.string() + " names no folder");
  if (auto made = files::create_dirs(natives_dir.parent_path()); !made) return made.error();
  auto profile = folder_io::open(natives_dir.parent_path());
  if (!profile) return profile.error();
  std::string chosen = name;
  if (empty_folder(profile->get(), name)) {
    remove_old_alternatives(profile->get(), name);
  } else {
    chosen = name + "-" + std::to_string(dori::clock::now_millis());
    log_info("A file in " + natives_dir.string() + " is still in use - using " +
             (natives_dir.parent_path() / chosen).string());
  }
  auto folder = folder_io::open_subfolder(profile->get(), chosen, true);
  if (!folder) return folder.error();
  return std::pair{natives_dir.parent_path() / chosen, std::move(*folder)};
}

// The classifier of this system's natives jar, or nothing.
std::optional<std::string> classifier_of(const Json& entry) {
  const std::string* pattern = text_member(member(entry, "natives"), detail::kOsName);
  if (!pattern) return std::nullopt;
  std::string classifier = *pattern;
  static constexpr std::string_view kArch = "${arch}";
  for (std::size_t at = classifier.find(kArch); at != std::string::npos; at = classifier.find(kArch, at + 2)) {
    classifier.replace(at, kArch.size(), "64");
  }
  return classifier;
}

// Writes the jar's entries below the folder `open_root` opens, which is
// called when the first file is written.
dori::Status extract_into(const fs::path& jar, const std::function<dori::Result<dori::UniqueFd>()>& open_root,
                          std::uint64_t max_bytes) {
  std::uint64_t budget = max_bytes;
  dori::UniqueFd root;
  int code = 0;
  zip_reader::Archive archive(zip_open(jar.c_str(), ZIP_RDONLY, &code));
  if (!archive) return dori::Error("Couldn't open " + jar.string() + ": " + zip_reader::open_error(code));
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // libzip hands names over with any NUL byte turned into a blank.
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) return dori::Error("Couldn't read " + jar.string() + ": " + zip_strerror(archive.get()));
    const std::string name = raw;
    if (is_quietly_skipped(name)) continue;
    const auto steps = enclosed_steps(name);
    if (!steps) {
      log_warn("[launch] " + jar.filename().string() + ": entry " + detail::clip(name) +
               " refused: its name would leave the natives folder");
      continue;
    }
    if (!zip_reader::is_regular_entry(archive.get(), index)) continue;
    if (!root) {
      auto opened = open_root();
      if (!opened) return opened.error();
      root = std::move(*opened);
    }
    if (auto st = copy_entry(archive.get(), index, root.get(), *steps, name, budget); !st) return st;
  }
  return dori::ok();
}

dori::Status fetch_and_extract(const Env& env, const std::string& url, const fs::path& jar,
                               const std::optional<std::string>& sha1, std::int64_t size, int folder) {
  if (auto st = detail::download_library(env, url, jar, sha1, size, {}); !st) return st;
  return extract_into(jar, [folder]() -> dori::Result<dori::UniqueFd> { return folder_io::open_below(folder, {}, false); },
                      kMaxUnpackedBytes);
}

dori::Status version_natives(const Env& env, const Json& libraries, const fs::path& root, int folder) {
  if (!libraries.is_array()) return dori::ok();
  for (const Json& entry : libraries) {
    if (const Json* rules = member(entry, "rules"); rules && !rules_allow(*rules)) continue;
    const auto classifier = classifier_of(entry);
    if (!classifier) continue;
    const Json* download = member(member(member(entry, "downloads"), "classifiers"), classifier->c_str());
    if (download == nullptr || !download->is_object()) continue;
    const std::string* path = text_member(download, "path");
    const std::string* url = text_member(download, "url");
    if (!path || !url) continue;
    const auto relative = detail::contained_path(*path);
    if (!relative) return dori::Error("refused natives path " + detail::clip(*path));
    const std::string* sha1 = text_member(download, "sha1");
    const std::int64_t size = detail::int64_of(member(download, "size")).value_or(-1);
    if (auto st = fetch_and_extract(env, *url, root / *relative, sha1 ? std::optional<std::string>(*sha1) : std::nullopt,
                                    size, folder);
        !st) {
      return st;
    }
  }
  return dori::ok();
}

dori::Status loader_natives(const Env& env, const Json& libraries, const fs::path& root, int folder) {
  if (!libraries.is_array()) return dori::ok();
  for (const Json& entry : libraries) {
    if (member(entry, "downloads")) continue;
    const auto classifier = classifier_of(entry);
    if (!classifier) continue;
    const std::string* name = text_member(&entry, "name");
    if (!name) continue;
    const auto parts = detail::split_coordinates(*name);
    const auto relative = parts.size() < 3 ? std::nullopt : detail::maven_path(parts[0], parts[1], parts[2], *classifier);
    if (!relative) return dori::Error("bad library name " + *name);
    if (auto st = fetch_and_extract(env, detail::repository_base(entry) + *relative, root / *relative, std::nullopt, -1,
                                    folder);
        !st) {
      return st;
    }
  }
  return dori::ok();
}

}  // namespace

dori::Status extract_jar(const fs::path& jar, const fs::path& folder, std::uint64_t max_bytes) {
  return extract_into(jar, [&] { return open_folder(folder); }, max_bytes);
}

dori::Result<fs::path> extract_natives(const Env& env, const fs::path& natives_dir, const Json& version_libraries,
                                       const Json& loader_libraries) {
  auto folder = choose_folder(natives_dir);
  if (!folder) return folder.error();
  const int fd = folder->second.get();
  const fs::path root = env.game_data_dir / "gamedata" / "libraries";
  if (auto st = version_natives(env, version_libraries, root, fd); !st) return st.error();
  if (auto st = loader_natives(env, loader_libraries, root, fd); !st) return st.error();
  return folder->first;
}

}  // namespace dori_core::launch
