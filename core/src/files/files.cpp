/*
 * Provides the file operations the rest of the program builds on: saving, reading, listing,
 * copying, removing and per-path locking. The replacing saves write a temporary file beside the
 * target, sync it and rename it over the target, so a reader finds the old content or the new.
 * Temporary names carry the process id, by which a later save of the same target finds and removes
 * what dead processes left. PathLock keeps the threads of this process apart through one shared
 * table; write_via_sibling_temp takes it itself, write_atomic leaves that to its caller.
 */
#include "dori/core/files/files.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/guards.hpp"
#include "dori/immortal.hpp"
#include "dori/utf8.hpp"

namespace dori_core::files {
namespace {

// Has to run before any other call that may change errno, close and unlink included.
dori::Error last_error() { return dori::Error::from_errno(errno); }

dori::Error to_error(const std::error_code& ec) { return dori::Error::io(ec); }

int real_rename(const char* from, const char* to) { return ::rename(from, to); }

// Atomic because a test may swap the function while another thread is saving.
std::atomic<RenameFn> g_rename{&real_rename};

int real_renameat(int from_dir, const char* from, int to_dir, const char* to) {
  return ::renameat(from_dir, from, to_dir, to);
}

std::atomic<RenameAtFn> g_renameat{&real_renameat};

// Writes all bytes to a fresh or truncated file.
dori::Status write_file_unnamed(const fs::path& path, const std::string& bytes, unsigned mode, bool sync) {
  // Never through a link: a file named by the launcher is written, not
  // whatever a link left in its place points at.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return last_error();
  // A file left over under the same name keeps its old bits; narrow them
  // before a byte is written when the caller asked for fewer.
  if (mode != 0666 && ::fchmod(fd, mode) != 0) {
    // Taken before the close, which may put its own value in errno.
    auto err = last_error();
    ::close(fd);
    return err;
  }
  std::size_t done = 0;
  // write may take fewer bytes than it was offered, so each round goes on from `done`.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto err = last_error();
      ::close(fd);
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  // The content has to be on disk before the caller renames the file; otherwise a power cut could
  // leave the new name with missing content.
  if (sync && ::fsync(fd) != 0) {
    auto err = last_error();
    ::close(fd);
    return err;
  }
  // Some file systems, networked ones above all, report a failed write only on close, so its
  // result counts as well.
  if (::close(fd) != 0) return last_error();
  return dori::ok();
}

// The same; a failure names the file.
dori::Status write_file(const fs::path& path, const std::string& bytes, unsigned mode, bool sync) {
  dori::Status st = write_file_unnamed(path, bytes, mode, sync);
  if (!st) return st.error().at_path(path.string());
  return st;
}

bool is_permission_denied(int err) { return err == EACCES || err == EPERM; }

// A per-process unique nanosecond stamp for temporary names.
std::int64_t unique_nanos() {
  static std::mutex m;
  static std::int64_t last = 0;
  std::lock_guard lock(m);
  std::int64_t now = dori::clock::now_nanos();
  // The clock may repeat a value or step back. With `last` at 100 and the clock at 100 or below,
  // the result is 101, so no two calls share a stamp.
  if (now <= last) now = last + 1;
  last = now;
  return now;
}

// Takes a decimal number off the front of `text`.
std::optional<long long> take_number(std::string_view& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a minus sign, which is refused here, as is a number too large for the type;
  // `text` is then left as it was. "12-3" gives 12 and leaves "-3".
  if (ec != std::errc() || end == text.data() || text.front() == '-') return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// kill reads 0 and negative numbers as groups of processes, so they must not get as far as
// process_runs.
std::optional<pid_t> as_pid(std::optional<long long> number) {
  if (!number || *number <= 0 || *number > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(*number);
}

// The process id in a temporary name of `target`'s saves: "{stem}.tmp{pid}"
// or "{stem}.tmp{pid}-{n}" of write_via_sibling_temp, ".{name}.{pid}.{nanos}.tmp"
// of write_atomic.
std::optional<pid_t> temp_owner(std::string_view entry, const fs::path& target) {
  // For the target "a.json" the two beginnings are "a.tmp" and ".a.json.", so "a.tmp12-3" and
  // ".a.json.12.99.tmp" both give 12.
  const std::string sibling = fs::path(target.filename()).replace_extension("tmp").string();
  const std::string atomic = "." + dori::utf8::lossy(target.filename().string()) + ".";
  std::string_view rest = entry;
  if (take_prefix(rest, sibling)) {
    const auto pid = as_pid(take_number(rest));
    // The name has to be used up completely: "a.tmp12x" belongs to some other file and must not be
    // removed.
    if (pid && (rest.empty() || (take_prefix(rest, "-") && take_number(rest) && rest.empty()))) return pid;
    return std::nullopt;
  }
  rest = entry;
  if (take_prefix(rest, atomic)) {
    const auto pid = as_pid(take_number(rest));
    if (pid && take_prefix(rest, ".") && take_number(rest) && rest == ".tmp") return pid;
  }
  return std::nullopt;
}

// Signal 0 is not delivered and only asks whether the process exists; EPERM says that it does,
// under another user. A number since given to a new process counts as running, and the file stays.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files that saves of `target` by processes no longer
// running left behind when they were killed mid-write.
void remove_stale_temps(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  DirEntries entries(folder);
  while (auto entry = entries.next()) {
    const auto pid = temp_owner(entry->file_name, target);
    // Files of this very process are left alone, since another thread may be writing one right
    // now.
    if (!pid || *pid == ::getpid() || process_runs(*pid)) continue;
    struct stat st{};
    const fs::path path = entry->path();
    // A failed removal is ignored: the clean-up must not stop the save that called it.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
}

// One path's lock and how many threads hold or wait for it; the entry is
// freed when the last of them lets go.
struct LockEntry {
  // Recursive, so a thread that holds a path can lock it again, for instance by calling
  // write_via_sibling_temp under its own PathLock.
  std::recursive_mutex mutex;
  // Changed under the table's mutex, not under this entry's.
  std::size_t users = 0;
};
using LockSlot = std::pair<const std::string, LockEntry>;

struct LockTable {
  std::mutex mutex;
  // An unordered_map keeps its elements where they are when it grows, so a PathLock can hold on to
  // its slot while other paths are added.
  std::unordered_map<std::string, LockEntry> entries;
};

// Detached threads (a world relaunch loop, a background save) may still
// take a path's lock while the process exits.
LockTable& lock_table() {
  static dori::Immortal<LockTable> table;
  return *table;
}

// Works on the text without resolving links: "/a/./b/../c" and "/a/c" share a lock, while a link
// and its target have one each.
std::string lock_key(const fs::path& path) {
  std::error_code ec;
  fs::path abs = path.is_absolute() ? path : fs::absolute(path, ec);
  return (ec ? path : abs).lexically_normal().string();
}

}  // namespace

namespace detail {
// Null puts the real rename back. The previous function is returned, so a test can restore it.
RenameFn set_rename_for_tests(RenameFn fn) {
  return g_rename.exchange(fn != nullptr ? fn : &real_rename);
}

RenameFn current_rename() { return g_rename.load(); }

RenameAtFn set_renameat_for_tests(RenameAtFn fn) {
  return g_renameat.exchange(fn != nullptr ? fn : &real_renameat);
}

RenameAtFn current_renameat() { return g_renameat.load(); }

std::size_t path_lock_entries_for_tests() {
  std::lock_guard lock(lock_table().mutex);
  return lock_table().entries.size();
}

std::size_t path_lock_users_for_tests(const fs::path& path) {
  std::lock_guard lock(lock_table().mutex);
  const auto it = lock_table().entries.find(lock_key(path));
  return it == lock_table().entries.end() ? 0 : it->second.users;
}
}  // namespace detail

fs::path data_root(bool dev) {
  const char* home = std::getenv("HOME");
  // Without HOME the result is relative, and so depends on the current folder.
  fs::path base = home != nullptr ? fs::path(home) : fs::path();
  return base / (dev ? ".dado-divovu-dev" : ".dado-divovu");
}

// The dev flag redirects only an env that points at the usual folder; any other folder is kept as
// given.
fs::path data_dir(const Env& env) {
  if (!env.dev) return env.data_dir;
  if (settings::PathLess::equal(env.data_dir, data_root(false))) return data_root(true);
  return env.data_dir;
}

fs::path client_jar_path(const fs::path& game_data_dir, const std::string& version) {
  return game_data_dir / "gamedata" / "versions" / version / "client.jar";
}

dori::Status create_dirs(const fs::path& path) {
  if (path.empty()) return dori::ok();
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return to_error(ec).at_path(path.string());
  // create_directories reports success for an existing non-folder in some
  // cases; make sure a folder stands there.
  if (!fs::is_directory(path, ec)) return dori::Error::from_errno(ENOTDIR).at_path(path.string());
  return dori::ok();
}

// Stops at the first folder that cannot be made. The logs go through data_dir, so in dev mode they
// may lie under another root than the rest.
dori::Status ensure_data_dirs(const Env& env) {
  for (const fs::path& p : {env.data_dir, env.data_dir / "config", env.data_dir / "profiles",
                            env.data_dir / "capes", data_dir(env) / "logs"}) {
    if (auto st = create_dirs(p); !st) return st;
  }
  return dori::ok();
}

// Writes in place and without a sync, unlike write_atomic, so an interrupted call can leave a
// partial file.
dori::Status write_creating_dirs(const fs::path& path, std::string bytes) {
  fs::path parent = path.parent_path();
  if (!parent.empty()) {
    if (auto st = create_dirs(parent); !st) return st;
  }
  return write_file(path, bytes, 0666, false);
}

dori::Status write_atomic(const fs::path& path, std::string bytes) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (auto st = create_dirs(folder); !st) return st;
  remove_stale_temps(path);

  std::string name = dori::utf8::lossy(path.filename().string());
  // In the target's own folder, because rename cannot cross file systems. temp_owner recognises
  // leftovers by this shape, so the two have to change together.
  fs::path tmp = folder / ("." + name + "." + std::to_string(::getpid()) + "." + std::to_string(unique_nanos()) + ".tmp");

  dori::Status result = write_file(tmp, bytes, 0666, true);
  if (result) {
    RenameFn rename_fn = g_rename.load();
    int err = 0;
    // Only a refused permission is tried again: nine tries with waits of 10, 20 and so on up to 80
    // ms, 360 ms in all. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 9; ++attempt) {
      if (attempt > 0) dori::clock::sleep(std::chrono::milliseconds(10 * attempt));
      if (rename_fn(tmp.c_str(), path.c_str()) == 0) {
        err = 0;
        break;
      }
      err = errno;
      if (!is_permission_denied(err)) break;
    }
    // Never written in place instead: a write cut short there would leave
    // neither the old file nor the new one.
    result = err == 0 ? dori::ok() : dori::Status(dori::Error::from_errno(err));
  }
  ::unlink(tmp.c_str());
  if (!result) return result.error().at_path(path.string());
  settings::note_own_write(path, bytes);
  return result;
}

// Lists `path` first and a folder before its contents. Depth 0 gives the path alone, 1 adds its
// direct entries. Links are listed but not entered, and the first error ends the whole walk.
dori::Result<std::vector<fs::path>> walk(const fs::path& path, std::uint64_t depth) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec) return to_error(ec);
  std::vector<fs::path> out{path};
  if (depth >= 1 && fs::is_directory(st)) {
    fs::directory_iterator it(path, ec);
    if (ec) return to_error(ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return to_error(ec);
      fs::path entry = path / it->path().filename();
      fs::file_status est = it->symlink_status(ec);
      if (ec) return to_error(ec);
      if (depth > 1 && fs::is_directory(est)) {
        auto sub = walk(entry, depth - 1);
        if (!sub) return sub.error();
        // The inner walk begins with the folder itself, so it is not added separately.
        out.insert(out.end(), sub->begin(), sub->end());
      } else {
        out.push_back(entry);
      }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is seen only here.
    if (ec) return to_error(ec);
  }
  return out;
}

// Removes a file, an empty folder or a link itself, not what it points at. A missing entry counts
// as done, also when it vanishes between the two calls; a folder with contents is an error.
dori::Status remove_any(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return dori::ok();
    return last_error();
  }
  int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (rc != 0 && errno != ENOENT) return last_error();
  return dori::ok();
}

dori::Status remove_tree(const fs::path& path, bool strict) {
  // Each folder is opened without following a link, so a link put in the
  // tree meanwhile never leads the removal out of it.
  const std::string name = file_name_string(path);
  // Refuses paths that end in no usable name, such as "/" or "a/..".
  if (name.empty()) return dori::Error::from_errno(EINVAL);
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  auto dir = folder_io::open(folder);
  if (!dir) return dir.error().code == std::errc::no_such_file_or_directory ? dori::ok() : dori::Status(dir.error());
  return folder_io::remove_at(dir->get(), name, strict);
}

dori::Status copy_entry(const fs::path& source, const fs::path& target) {
  struct stat tst{};
  if (::lstat(target.c_str(), &tst) == 0) {
    std::error_code e1, e2;
    fs::path a = fs::canonical(source, e1);
    fs::path b = fs::canonical(target, e2);
    // Source and target are one and the same file, and the removal below would destroy the only
    // copy.
    if (!e1 && !e2 && a == b) return dori::ok();
    int rc = S_ISDIR(tst.st_mode) ? ::rmdir(target.c_str()) : ::unlink(target.c_str());
    if (rc != 0) return last_error();
  }
  struct stat sst{};
  // Follows links, so a link is copied as what it points at.
  if (::stat(source.c_str(), &sst) != 0) return last_error();
  if (S_ISDIR(sst.st_mode)) {
    // Makes the folder alone; its contents are separate entries for the caller to copy.
    if (::mkdir(target.c_str(), 0777) != 0) return last_error();
    return dori::ok();
  }
  std::error_code ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return to_error(ec);
  fs::permissions(target, static_cast<fs::perms>(sst.st_mode & 07777), ec);
  if (ec) return to_error(ec);
  return dori::ok();
}

bool is_plain_name(std::string_view name) {
  // The length 3 is given because the list contains a null character, at which a plain string
  // would end.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string shown_path(const fs::path& path) {
  std::string text = dori::utf8::lossy(path.native());
  const char* home = std::getenv("HOME");
  std::string_view prefix = home ? std::string_view(home) : std::string_view();
  while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
  if (prefix.size() <= 1 || !text.starts_with(prefix)) return text;
  // The home folder must end at a component: with HOME as "/home/u", "/home/u/x" becomes "~/x"
  // while "/home/u2/x" is left whole.
  if (text.size() != prefix.size() && text[prefix.size()] != '/') return text;
  return "~" + text.substr(prefix.size());
}

std::string file_name_string(const fs::path& path) {
  // The last component, where trailing separators and "." components after
  // the first do not count ("a/b/" and "a/b/." both end in "b").
  std::string last;
  bool first = true;
  for (const fs::path& part : path) {
    std::string s = part.string();
    if (s.empty() || (s == "." && !first)) continue;
    first = false;
    last = std::move(s);
  }
  // None of these names an entry of its own folder; the empty text tells the caller to refuse the
  // path.
  if (last.empty() || last == "." || last == ".." || last == "/") return "";
  return dori::utf8::lossy(last);
}

dori::Result<std::string> read_file(const fs::path& path) {
  dori::thread::note_blocking("files::read_file", path.native());
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error().at_path(path.string());
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto err = last_error().at_path(path.string());
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// With process 12 the first call turns "a.json" into "a.tmp12" and the next gives "-1" at the end.
// The counter is shared by all targets, and temp_owner reads both forms.
fs::path sibling_temp_path(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path tmp = target;
  std::string ext = "tmp" + std::to_string(::getpid());
  unsigned n = counter.fetch_add(1);
  if (n > 0) ext += "-" + std::to_string(n);
  tmp.replace_extension(ext);
  return tmp;
}

dori::Status write_via_sibling_temp(const fs::path& target, const std::string& bytes, unsigned mode) {
  fs::path parent = target.parent_path();
  if (!parent.empty()) {
    if (auto st = create_dirs(parent); !st) return st;
  }
  // Held until the rename is done, so two threads saving one target take turns.
  PathLock lock(target);
  remove_stale_temps(target);
  return write_through_temp(target, sibling_temp_path(target), bytes, mode);
}

dori::Status write_through_temp(const fs::path& target, const fs::path& temp, const std::string& bytes, unsigned mode) {
  // The mode is given to the temporary file and travels with the rename, so the content is not
  // seen under the target's name with wider bits.
  dori::Status result = write_file(temp, bytes, mode, true);
  if (result && g_rename.load()(temp.c_str(), target.c_str()) != 0) result = last_error();
  // A failed save leaves no copy behind (the settings' copy holds the AI token).
  if (!result) {
    ::unlink(temp.c_str());
    return result.error().at_path(target.string());
  }
  return result;
}

PathLock::PathLock(const fs::path& path) {
  std::string key = lock_key(path);
  LockTable& table = lock_table();
  LockSlot* slot;
  {
    std::lock_guard lock(table.mutex);
    // The count goes up under the table's mutex before the wait begins, which keeps the entry from
    // being erased while this thread waits for it.
    slot = &*table.entries.try_emplace(std::move(key)).first;
    ++slot->second.users;
  }
  // Outside the table's mutex, since waiting with it held would stall the locks of all other
  // paths.
  slot->second.mutex.lock();
  slot_ = slot;
}

PathLock::~PathLock() {
  auto* slot = static_cast<LockSlot*>(slot_);
  // Comes before the count goes down: at zero the entry is erased, and a mutex must not be
  // destroyed while held.
  slot->second.mutex.unlock();
  LockTable& table = lock_table();
  std::lock_guard lock(table.mutex);
  // Erased by iterator, because the key lies inside the element that is being destroyed.
  if (--slot->second.users == 0) table.entries.erase(table.entries.find(slot->first));
}

dori::Status set_aside_if_unusable(const fs::path& path, const std::function<bool(const std::string&)>& usable,
                                   std::size_t limit) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  auto dir = folder_io::open(folder);
  // No folder holds no file to keep.
  if (!dir) return dir.error().code == std::errc::no_such_file_or_directory ? dori::ok() : dori::Status(dir.error());
  return folder_io::set_aside_if_unusable(dir->get(), path.filename().string(), path.string(), usable, limit);
}

std::optional<std::uint64_t> available_space(fs::path path) {
  std::error_code ec;
  // A folder yet to be made will take its space where its nearest existing parent lies: if only
  // "/a" exists, "/a/b/c" asks about "/a". A relative path with no existing part ends up empty and
  // gives none.
  while (!fs::exists(path, ec)) {
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail is the space open to ordinary users, counted in units of f_frsize; widening it first
  // keeps the product from overflowing on 32-bit types.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace dori_core::files
