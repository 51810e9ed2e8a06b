/*
 * Finds, switches, moves, backs up, deletes and hashes files of one profile, and reads or writes
 * its line files. A path is first reduced to the names below the profile folder, and one outside
 * it is refused. open_entry then opens the folders on the way, and the work is done relative to
 * those descriptors rather than by walking the full path again. A file may lie under its plain
 * name or its disabled one, and locate settles which of the two is there.
 */
#include "dori/doctor/fix_runner/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "dori/core/download/download.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/doctor/java.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::fix_runner {
namespace {

namespace folder_io = dori_core::folder_io;

constexpr std::string_view kDisabled = dori_core::mods::kDisabledSuffix;
// Far above any real options.txt or iris.properties.
constexpr std::size_t kMostLineFileBytes = 16u << 20;

// An entry of the profile: the profile folder, the entry's folder (both
// opened without following links), that folder's name and the entry's name.
struct Entry {
  // Both descriptors close with the Entry, so a number taken from get() must not be used after it
  // is gone.
  dori::UniqueFd profile;
  dori::UniqueFd folder;
  std::string folder_name;
  std::string name;
};

// The plain names leading from the profile folder to `path`, which must lie
// strictly inside it.
dori::Result<std::vector<std::string>> parts_inside(const fs::path& profile_dir, const fs::path& path) {
  const auto outside = [&] { return dori::Error(path.string() + " is not inside the profile"); };
  std::vector<std::string> parts;
  // Works on the text alone and asks nothing of the disk. With the profile /p,
  // "/p/mods/../config/a.txt" gives "config" and "a.txt", "/p/../x" starts with ".." and is
  // refused, and "/p" itself leaves no parts. A relative path against an absolute profile also
  // yields no parts.
  for (const fs::path& part : path.lexically_normal().lexically_relative(profile_dir.lexically_normal())) {
    if (part == "..") return outside();
    if (!part.empty() && part != ".") parts.push_back(part.native());
  }
  if (parts.empty()) return outside();
  return parts;
}

fs::path joined(const std::vector<std::string>& parts) {
  fs::path out;
  for (const std::string& part : parts) out /= part;
  return out;
}

// Opens everything up to the last name but doesn't ask whether that name exists; this is left to
// the callers.
dori::Result<Entry> open_entry(const fs::path& profile_dir, const fs::path& path, bool create_folders) {
  auto parts = parts_inside(profile_dir, path);
  if (!parts) return parts.error();
  auto root = folder_io::open(profile_dir);
  // Only a profile folder that is missing gets created; any other failure to open it is returned.
  if (!root && create_folders && root.error().code == std::errc::no_such_file_or_directory) {
    if (auto made = dori_core::files::create_dirs(profile_dir); !made) return made.error();
    root = folder_io::open(profile_dir);
  }
  if (!root) return root.error();
  // All names but the last are folders: for mods/a.jar this opens mods and leaves a.jar as the
  // entry's name.
  auto folder = folder_io::open_below(root->get(), std::span(*parts).first(parts->size() - 1), create_folders);
  if (!folder) return folder.error();
  // Gives "mods" for mods/a.jar, and the profile folder's own name for an entry directly inside
  // the profile.
  std::string folder_name = parts->size() > 1 ? (*parts)[parts->size() - 2] : profile_dir.filename().native();
  return Entry{std::move(*root), std::move(*folder), std::move(folder_name), parts->back()};
}

bool exists_at(const Entry& entry, const std::string& name) {
  // Any failure of the stat, not just a missing entry, counts as not there.
  return folder_io::stat_at(entry.folder.get(), name, false).has_value();
}

std::string text_name(const fs::path& path) { return dori::utf8::lossy(dori_core::files::file_name_string(path)); }

bool is_off(const fs::path& path) { return text_name(path).ends_with(kDisabled); }

// The path with ".disabled" cut from its name, or added to it.
fs::path twin(const fs::path& path) {
  return path.parent_path() / dori_core::mods::switched_name(path.filename().native(), is_off(path));
}

dori::Error move_error(const fs::path& from, const fs::path& to, const dori::Error& why) {
  return dori::Error(from.string() + " -> " + to.string() + ": " + why.text());
}

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in an opened folder; the descriptor stays the caller's.
dori::Result<std::vector<std::string>> names_in(int folder) {
  // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
  // the caller's stays open. The two share one read position, so the folder should not have been
  // listed through this descriptor before.
  dori::UniqueFd listing(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!listing) return dori::Error::from_errno();
  // Until this succeeds the duplicate still belongs to listing; afterwards listing lets go of it,
  // or it would be closed twice.
  std::unique_ptr<DIR, DirClose> dir(::fdopendir(listing.get()));
  if (!dir) return dori::Error::from_errno();
  (void)listing.release();
  // The names are gathered completely before returning, so remove_at can delete entries without
  // disturbing a listing in progress.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

// Deletes `name` in `folder`, a folder with everything below it; links are
// removed themselves.
dori::Status remove_at(int folder, const std::string& name) {
  const auto st = folder_io::stat_at(folder, name, false);
  // An entry already gone counts as removed. errno has to be read before another call can change
  // it.
  if (!st) return errno == ENOENT ? dori::ok() : dori::Status(dori::Error::from_errno());
  if (!S_ISDIR(st->st_mode)) {
    if (::unlinkat(folder, name.c_str(), 0) != 0) return dori::Error::from_errno();
    return dori::ok();
  }
  auto sub = folder_io::open_subfolder(folder, name, false);
  if (!sub) return sub.error();
  auto names = names_in(sub->get());
  if (!names) return names.error();
  // The contents go first, because AT_REMOVEDIR takes only an empty folder. The first failure
  // stops the work, and what was deleted until then stays deleted.
  for (const std::string& inner : *names) {
    if (auto removed = remove_at(sub->get(), inner); !removed) return removed;
  }
  if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return dori::Error::from_errno();
  return dori::ok();
}

}  // namespace

// Looks for the path as given and then for its twin: asked for mods/a.jar, it may answer
// mods/a.jar.disabled, and the other way round. A folder that can't be opened or a path outside
// the profile also reads as not found.
std::optional<fs::path> locate(const fs::path& profile_dir, const fs::path& path) {
  auto entry = open_entry(profile_dir, path, false);
  if (!entry) return std::nullopt;
  if (exists_at(*entry, entry->name)) return path;
  const fs::path other = twin(path);
  if (exists_at(*entry, other.filename().native())) return other;
  return std::nullopt;
}

// Takes either form of the name, since locate finds the one present.
dori::Status set_enabled(const fs::path& profile_dir, const fs::path& path, bool on) {
  const auto found = locate(profile_dir, path);
  if (!found) return dori::Error("the file is gone");
  // The two differ exactly when the file is already as wanted: a file that is off has is_off true,
  // which differs from on being false.
  if (is_off(*found) != on) return dori::ok();
  auto entry = open_entry(profile_dir, *found, false);
  if (!entry) return move_error(*found, twin(*found), entry.error());
  auto switched =
      dori_core::mods::switch_file(entry->profile.get(), entry->folder.get(), entry->folder_name, entry->name, on);
  if (!switched) return move_error(*found, twin(*found), switched.error());
  return dori::ok();
}

dori::Status move_file(const fs::path& profile_dir, const fs::path& from, const fs::path& to) {
  auto source = open_entry(profile_dir, from, false);
  if (!source) return move_error(from, to, source.error());
  auto target = open_entry(profile_dir, to, false);
  if (!target) return move_error(from, to, target.error());
  // A target that already exists makes the move fail instead of being overwritten, and a missing
  // target folder was already an error above.
  if (folder_io::rename_no_replace(source->folder.get(), source->name.c_str(), target->folder.get(),
                                   target->name.c_str()) != 0) {
    return move_error(from, to, dori::Error::from_errno());
  }
  return dori::ok();
}

// Moves the file to the folder of the same name under backups, so mods/a.jar goes to
// backups/mods/a.jar. Missing backup folders are created on the way.
dori::Status back_up(const fs::path& profile_dir, const fs::path& file) {
  const std::string folder_name = text_name(file.parent_path());
  const fs::path backups = profile_dir / "backups" / folder_name;
  const fs::path wanted = backups / file.filename();
  auto source = open_entry(profile_dir, file, false);
  if (!source) return move_error(file, wanted, source.error());
  auto target = open_entry(profile_dir, wanted, true);
  if (!target) return target.error();
  // Kept as a path so that it can be split: "a.jar.disabled" is passed on as "a.jar" and
  // ".disabled".
  const fs::path name = source->name;
  const auto moved = folder_io::move_keeping_both(source->folder.get(), source->name, target->folder.get(),
                                                  name.stem().native(), name.extension().native());
  if (!moved) return move_error(file, wanted, moved.error());
  return dori::ok();
}

// Removing something that isn't there succeeds, whether the entry itself or a folder above it is
// missing, so a repeated call does no harm.
dori::Status remove_path(const fs::path& profile_dir, const fs::path& path) {
  auto entry = open_entry(profile_dir, path, false);
  if (!entry) {
    // A folder on the way that is not there: nothing to remove.
    if (entry.error().code == std::errc::no_such_file_or_directory) return dori::ok();
    return entry.error();
  }
  return remove_at(entry->folder.get(), entry->name);
}

dori::Result<std::string> sha1_of(const fs::path& profile_dir, const fs::path& file) {
  auto entry = open_entry(profile_dir, file, false);
  if (!entry) return entry.error();
  // O_NONBLOCK keeps the open from waiting forever should the name belong to a pipe without a
  // writer.
  auto opened = folder_io::open_beneath(entry->folder.get(), entry->name, O_RDONLY | O_NONBLOCK);
  if (!opened) return opened.error().wrap(file.string());
  return dori_core::download::sha1_opened(std::move(*opened));
}

// An empty optional says that the file doesn't exist, which callers can tell from a file without
// text and from a failure to read.
dori::Result<std::optional<std::vector<std::string>>> read_lines(const fs::path& profile_dir, const fs::path& file) {
  auto parts = parts_inside(profile_dir, file);
  if (!parts) return parts.error();
  auto text = folder_io::read_beneath(profile_dir, joined(*parts), kMostLineFileBytes);
  if (!text) {
    if (text.error().code == std::errc::no_such_file_or_directory) return std::optional<std::vector<std::string>>();
    return text.error();
  }
  if (!dori::utf8::valid(*text)) return dori::Error(text_name(file) + " is not UTF-8 text");
  std::vector<std::string> lines;
  for (std::string_view line : java::lines(*text)) lines.emplace_back(line);
  return std::optional(std::move(lines));
}

// Ends each line with a newline, so "a" and "b" become "a\nb\n" and an empty list gives an empty
// file. A last line read without a newline gains one when written back.
dori::Status write_lines(const fs::path& profile_dir, const fs::path& file, const std::vector<std::string>& lines) {
  auto parts = parts_inside(profile_dir, file);
  if (!parts) return parts.error();
  if (auto made = dori_core::files::create_dirs(profile_dir); !made) return made;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return folder_io::write_beneath(profile_dir, joined(*parts), bytes);
}

}  // namespace dori_doctor::fix_runner
