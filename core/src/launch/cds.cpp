/*
 * Chooses the class-sharing flags for a game start and builds a missing base archive in the
 * background. cds_flags returns flags only once the base archive exists; otherwise it registers
 * the archive in a shared list, starts a detached thread and lets the current start go on without
 * flags. That thread runs java to write the archive, logs the outcome and takes the entry out
 * again, so a later start can find the file.
 */
#include "dori/core/launch/cds.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "dori/core/log.hpp"
#include "dori/immortal.hpp"

extern char** environ;

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreated = "Created the Java class-sharing archive (faster game starts from the next launch)";
constexpr const char* kNotCreated = "Couldn't create the Java class-sharing archive - starting without it";

// The base archives whose dump runs, under one lock that is never held
// while a process runs.
struct DumpList {
  std::mutex mutex;
  std::vector<fs::path> paths;
};

// Never destroyed: a dump's detached thread may still reach it at exit.
DumpList& dumps() {
  static dori::Immortal<DumpList> list;
  return *list;
}

// Paths are equal when their components are: "a//b/" equals "a/b".
bool same_path(const fs::path& a, const fs::path& b) {
  auto ai = a.begin(), bi = b.begin();
  auto skip_empty = [](fs::path::iterator& it, const fs::path& p) {
    while (it != p.end() && it->empty()) ++it;
  };
  for (;;) {
    skip_empty(ai, a);
    skip_empty(bi, b);
    if (ai == a.end() || bi == b.end()) return ai == a.end() && bi == b.end();
    if (*ai != *bi) return false;
    ++ai;
    ++bi;
  }
}

bool exists_following_links(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The folder exists, has a write bit and this user may write it.
bool writable_folder(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // For root, access() can grant writing whatever the mode says, so a folder without write bits is
  // ruled out here first.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(dir.c_str(), W_OK) == 0;
}

void forget_dump(const fs::path& base_archive) {
  auto& list = dumps();
  std::lock_guard lock(list.mutex);
  std::erase_if(list.paths, [&](const fs::path& p) { return same_path(p, base_archive); });
}

// Runs the program with its output discarded and waits for it; false when
// it could not be started.
bool run_quietly(const fs::path& program, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The strings are all in place before the loop takes pointers to them; a later push_back could
  // move them and leave argv dangling.
  std::vector<std::string> owned;
  owned.push_back(program.string());
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // True even for a failing exit status: create_cds_archive judges success by whether the archive
  // file exists.
  return true;
}

}  // namespace

// /opt/jdk/bin/java with major 21 gives /opt/jdk/lib/server/classes.jsa, with 25 classes_coh.jsa.
// A bare "java" has no parent folder and gives nothing.
std::optional<fs::path> base_archive_path(const fs::path& java, std::uint32_t major) {
  fs::path bin = java.parent_path();
  if (bin.empty() || bin == java) return std::nullopt;
  fs::path home = bin.parent_path();
  if (home.empty() || home == bin) return std::nullopt;
  return home / "lib" / "server" / (major >= 25 ? "classes_coh.jsa" : "classes.jsa");
}

fs::path dynamic_archive_path(const fs::path& profile_dir, std::uint32_t major) {
  return profile_dir / ("dori-cds-" + std::to_string(major) + (major >= 25 ? "-coh" : "") + ".jsa");
}

std::vector<std::string> cds_flags(const fs::path& java, std::uint32_t major, const fs::path& profile_dir) {
  // -XX:+AutoCreateSharedArchive exists from Java 19 on; an older JVM would refuse to start over
  // it.
  if (major < 19) return {};
  auto base = base_archive_path(java, major);
  if (!base) return {};

  if (exists_following_links(*base)) {
    return {"-XX:SharedArchiveFile=" + dynamic_archive_path(profile_dir, major).string(),
            "-XX:+AutoCreateSharedArchive", "-Xlog:cds=off", "-Xlog:cds+dynamic=off"};
  }

  if (!writable_folder(base->parent_path())) return {};
  {
    auto& list = dumps();
    // Test and insertion share one lock, so two starts at once can't dump the same archive twice.
    // The block ends before the thread starts because forget_dump takes the same mutex.
    std::lock_guard lock(list.mutex);
    if (std::any_of(list.paths.begin(), list.paths.end(), [&](const fs::path& p) { return same_path(p, *base); }))
      return {};
    list.paths.push_back(*base);
  }
  try {
    std::thread([java, archive = *base, compact = major >= 25] {
      // An exception leaving a thread function would end the launcher, so it is dropped here and
      // just the list entry is cleared.
      try {
        create_cds_archive(java, archive, compact);
      } catch (...) {
        forget_dump(archive);
      }
    }).detach();
  } catch (const std::system_error&) {
    forget_dump(*base);
    log_info(kNotCreated);
  }
  return {};
}

void create_cds_archive(const fs::path& java, const fs::path& base_archive, bool compact_headers) {
  std::vector<std::string> args;
  // An archive fits just the object header layout it was dumped with, so this flag goes with the
  // _coh name that base_archive_path picks.
  if (compact_headers) args.emplace_back("-XX:+UseCompactObjectHeaders");
  args.emplace_back("--enable-native-access=ALL-UNNAMED");
  args.emplace_back("-Xshare:dump");

  if (!run_quietly(java, args)) {
    log_info(kNotCreated);
  } else {
    log_info(exists_following_links(base_archive) ? kCreated : kNotCreated);
  }
  forget_dump(base_archive);
}

std::vector<fs::path> cds_dumps_in_progress() {
  auto& list = dumps();
  std::lock_guard lock(list.mutex);
  return list.paths;
}

}  // namespace dori_core::launch
