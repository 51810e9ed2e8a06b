/*
 * Reads summaries of the worlds in a saves folder and brings new ones in from a folder or a zip.
 * `import_world` opens the saves folder, clears import folders that no running import holds, and
 * then picks the route. A picked folder is copied straight to a free name; a zip is unpacked into
 * a locked import folder beside the worlds, and the world found there is renamed into place, or
 * copied when renaming can't be done. Both routes use `find_world_root` to locate level.dat and
 * `take_world_dir` to claim a name.
 */
#include "dori/core/world/importer.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <span>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/nbt.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "zip_reader.hpp"

namespace dori_core::world::importer {

namespace fs = std::filesystem;
using nbt::NbtCompound;

namespace {

constexpr std::size_t kUnpackChunk = 65536;
constexpr int kNameTries = 100'000;
// A level keeps at most this many numbers and strings; a real one has a few
// dozen.
constexpr std::uint64_t kMaxLevelKeys = 10'000;

// The scalar keys of a world's level: those of the root's "Data" compound
// when it has one, else the root's. Lists, arrays and other compounds are
// read past, so a level.dat of any shape costs no more memory than its keys.
std::optional<NbtCompound> read_level_keys(int world) {
  auto file = folder_io::open_file_beneath(folder_io::path_of(world), "level.dat", O_RDONLY);
  if (!file) return std::nullopt;
  auto source = nbt::gzip_source(std::move(*file));
  nbt::Stream stream(*source, {.bytes = kMaxLevelBytes, .tags = kMaxLevelKeys});
  auto read = nbt::read_root_scalars(stream, "Data");
  if (!read) return std::nullopt;
  if (read->inner) return std::move(*read->inner);
  return std::move(read->root);
}

std::string name_text(const fs::path& path) { return dori::utf8::lossy(files::file_name_string(path)); }

// The summary of the opened world folder at `path`.
std::optional<WorldSummary> summary_of(int world, const fs::path& path) {
  const auto keys = read_level_keys(world);
  // A folder with no readable level.dat gives nothing, and that is how `list_worlds` tells worlds
  // from other folders.
  if (!keys) return std::nullopt;
  WorldSummary summary;
  summary.folder = name_text(path);
  const nbt::NbtTag* level_name = keys->find("LevelName");
  const std::string* text = level_name != nullptr ? level_name->as_string() : nullptr;
  summary.name = text != nullptr ? *text : summary.folder;
  if (const auto icon = folder_io::stat_at(world, "icon.png", false); icon && S_ISREG(icon->st_mode)) {
    summary.icon = path / "icon.png";
  }
  if (const nbt::NbtTag* tag = keys->find("LastPlayed")) summary.last_played = tag->as_long().value_or(0);
  // The low byte alone decides: 1 and -1 read as hardcore, 256 doesn't.
  if (const nbt::NbtTag* tag = keys->find("hardcore")) summary.hardcore = (tag->as_long().value_or(0) & 0xff) != 0;
  if (const nbt::NbtTag* tag = keys->find("GameType")) {
    const std::int32_t mode = tag->as_int().value_or(0);
    // The range is checked before the narrowing cast, which would turn 257 into 1; values outside
    // 0 to 3 become 0.
    summary.game_mode = mode >= 0 && mode <= 3 ? static_cast<std::uint8_t>(mode) : 0;
  }
  return summary;
}

bool is_regular_no_follow(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dangling link reads as absent here. `take_world_dir` still steps past it, because creating
// something at that path fails with file_exists.
bool exists_following(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Turns a name into a single path component: " a/b: " becomes "a_b_". The names "." and ".." are
// replaced, since they would mean the saves folder itself or its parent.
std::string clean_world_name(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  // Compared as unsigned, so bytes of UTF-8 text above 0x7f aren't taken for blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const auto first = std::find_if_not(out.begin(), out.end(), blank);
  const auto last = std::find_if_not(out.rbegin(), out.rend(), blank).base();
  out = first < last ? std::string(first, last) : std::string();
  if (out.empty() || out == "." || out == "..") return "Imported World";
  return out;
}

fs::path numbered(const fs::path& saves, const std::string& name, int n) {
  return n == 1 ? saves / name : saves / (name + " (" + std::to_string(n) + ")");
}

// Uses mkdir because it fails when the path exists, and `take_world_dir` needs that file_exists
// error to move on to the next name.
dori::Status make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) != 0) return dori::Error::from_errno();
  return dori::ok();
}

// Imports of this process hold their folder's lock from its creation to its
// removal; the sweep for folders left by a crash takes the same mutex, so it
// never meets a folder made but not yet locked.
std::mutex& import_folders_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A locked ".import-{}" folder; the lock ends with the object.
struct ImportFolder {
  fs::path path;
  // Also the descriptor that entries are unpacked below, so it has to stay open for the whole
  // unpacking.
  dori::UniqueFd lock;
};

// The last eight bytes of a random version-4 UUID as one number: the top
// bit set, the next one clear.
dori::Result<std::uint64_t> random_import_number() {
  std::array<unsigned char, 8> bytes{};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until all eight are filled.
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return dori::Error::from_errno();
    }
    got += static_cast<std::size_t>(n);
  }
  bytes[0] = static_cast<unsigned char>((bytes[0] & 0x3f) | 0x80);
  std::uint64_t number = 0;
  for (const unsigned char b : bytes) number = number << 8 | b;
  return number;
}

dori::Result<ImportFolder> make_import_folder(const fs::path& saves) {
  auto number = random_import_number();
  if (!number) return number.error();
  ImportFolder folder{saves / (std::string(kImportPrefix) + std::to_string(*number)), {}};
  std::lock_guard guard(import_folders_mutex());
  if (auto made = make_folder(folder.path); !made) return made.error();
  folder.lock = dori::UniqueFd(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.lock || ::flock(folder.lock.get(), LOCK_EX | LOCK_NB) != 0) {
    // The error is taken from errno before the removal can change it.
    const dori::Error failed = dori::Error::from_errno();
    (void)files::remove_any(folder.path);
    return failed;
  }
  return folder;
}

// Removes the import folders that no running import holds.
void sweep_import_folders(const fs::path& saves) {
  std::lock_guard guard(import_folders_mutex());
  files::DirEntries entries(saves);
  while (auto entry = entries.next()) {
    if (!entry->file_name.starts_with(kImportPrefix)) continue;
    dori::UniqueFd held(::open(entry->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // flock belongs to the opened file, so the lock of an import in this same process conflicts
    // here just as another process's does. Without LOCK_NB the sweep would wait for that import to
    // end.
    if (!held || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0) continue;
    (void)files::remove_tree(entry->path(), false);
  }
}

// An entry's stored name resolved to parts below the unpacking folder: "\"
// separates like "/", "." parts vanish and ".." takes back the part before;
// nothing for an absolute name, a drive prefix or a ".." with nothing left.
std::optional<std::vector<std::string>> entry_parts(std::string_view stored) {
  // Traced: "a\b/../c" gives the parts a and c, while "a/../../b" and "C:x" give nothing.
  std::string name(stored);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.starts_with('/')) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && dori::ascii::lower(name[0]) >= 'a' && dori::ascii::lower(name[0]) <= 'z')
    return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part = std::string_view(name).substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

// Writes the entries of one archive below one folder. The archive, the descriptor and the limits
// are borrowed and must outlive the object, and one object must serve the whole archive because
// the byte total is kept in it.
class Unzipper {
 public:
  Unzipper(zip_t* archive, int folder, const ImportLimits& limits)
      : archive_(archive), folder_(folder), limits_(limits), chunk_(kUnpackChunk) {}

  dori::Status entry(zip_uint64_t index) {
    zip_reader::Entry file(zip_fopen_index(archive_, index, 0));
    if (!file) return dori::Error(zip_strerror(archive_));
    const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    const std::string stored = raw != nullptr ? raw : "";
    auto parts = entry_parts(stored);
    if (!parts) return dori::Error("Unsafe path in zip: " + stored);
    if (stored.ends_with('/') || stored.ends_with('\\')) {
      auto made = folder_io::open_below(folder_, *parts, true);
      return made ? dori::ok() : dori::Status(made.error());
    }
    // Only regular files come out of a world zip: no links, devices or FIFOs.
    if (parts->empty() || !zip_reader::is_regular_entry(archive_, index)) return dori::ok();
    // Zips may leave out folder entries or list them after their files, so the parents are made
    // here as needed.
    auto dir = folder_io::open_below(folder_, std::span(*parts).first(parts->size() - 1), true);
    if (!dir) return dir.error();
    // A repeated name truncates the earlier file. O_NOFOLLOW refuses a link as the last part, and
    // O_NONBLOCK keeps a FIFO from stalling the open; the fstat below then turns away what isn't a
    // regular file.
    dori::UniqueFd out(::openat(dir->get(), parts->back().c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!out) return dori::Error::from_errno();
    struct stat st{};
    if (::fstat(out.get(), &st) != 0) return dori::Error::from_errno();
    if (!S_ISREG(st.st_mode)) return dori::Error(stored + " is not a regular file");
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), chunk_.data(), chunk_.size());
      if (got < 0) return dori::Error(zip_file_strerror(file.get()));
      if (got == 0) break;
      written_ += static_cast<std::uint64_t>(got);
      // Counts inflated bytes over all entries, before they are written, so the output stays
      // within the limit whatever sizes the archive claims.
      if (written_ > limits_.bytes) return dori::Error("That zip is too big to be a world");
      if (auto put = dori::write_all(out.get(), chunk_.data(), static_cast<std::size_t>(got)); !put) return put;
    }
    // Some file systems report a failed write at close, so its result counts too.
    if (!out.close()) return dori::Error::from_errno();
    return dori::ok();
  }

 private:
  zip_t* archive_;
  int folder_;
  const ImportLimits& limits_;
  std::vector<char> chunk_;
  std::uint64_t written_ = 0;
};

dori::Result<std::string> import_folder(const fs::path& saves, const fs::path& source) {
  auto root = find_world_root(source);
  if (!root) return root.error();
  if (!*root) return dori::Error("That folder isn't a Minecraft world (no level.dat found)");
  // Named after the folder that holds level.dat: picking "Downloads" with
  // "Downloads/Castle/level.dat" inside gives "Castle".
  auto destination = take_world_dir(saves, name_text(**root), make_folder);
  if (!destination) return destination.error();
  if (auto copied = copy_world(**root, *destination); !copied) return copied.error();
  return files::file_name_string(*destination);
}

// Unpacks into the import folder and moves the world found there into the
// saves folder.
dori::Result<std::string> unzip_world(const fs::path& saves, const fs::path& source, const ImportFolder& folder,
                                      const ImportLimits& limits) {
  auto opened = zip_reader::open_file(source);
  if (!opened) return opened.error();
  const zip_int64_t count = zip_get_num_entries(opened->get(), 0);
  if (count < 0) return dori::Error(zip_strerror(opened->get()));
  if (static_cast<std::uint64_t>(count) > limits.entries) return dori::Error("That zip is too big to be a world");
  Unzipper unzipper(opened->get(), folder.lock.get(), limits);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (auto st = unzipper.entry(static_cast<zip_uint64_t>(i)); !st) return st.error();
  }
  opened->reset();

  auto root = find_world_root(folder.path);
  if (!root) return root.error();
  if (!*root) return dori::Error("That zip doesn't contain a Minecraft world (no level.dat found)");
  std::string name;
  // With level.dat at the top of the zip the root is the import folder, whose name is a prefix and
  // a number, so the zip's own name is used: "Castle.zip" gives "Castle".
  if (**root == folder.path) {
    const std::string given = files::file_name_string(source);
    name = dori::utf8::lossy(given.substr(0, given.size() - std::min<std::size_t>(4, given.size())));
  } else {
    name = name_text(**root);
  }
  // The game's lock file never reaches the saves folder.
  if (auto removed = files::remove_any(**root / "session.lock"); !removed) return removed.error();
  // Separates two failures: file_exists means the name is taken and the next is tried, while
  // anything else means renaming doesn't work here and sends the world to the copy below.
  bool moved_elsewhere = false;
  auto destination = take_world_dir(saves, name, [&](const fs::path& path) -> dori::Status {
    if (folder_io::rename_no_replace(AT_FDCWD, (*root)->c_str(), AT_FDCWD, path.c_str()) == 0) return dori::ok();
    const dori::Error failed = dori::Error::from_errno();
    if (failed.code != std::errc::file_exists) moved_elsewhere = true;
    return failed;
  });
  if (!destination && moved_elsewhere) {
    // The rename could not be done at all: the world is copied instead.
    destination = take_world_dir(saves, name, make_folder);
    if (!destination) return destination.error();
    if (auto copied = copy_world(**root, *destination); !copied) return copied.error();
  }
  if (!destination) return destination.error();
  return files::file_name_string(*destination);
}

dori::Result<std::string> import_zip(const fs::path& saves, const fs::path& source, const ImportLimits& limits) {
  auto folder = make_import_folder(saves);
  if (!folder) return folder.error();
  dori::Result<std::string> imported = unzip_world(saves, source, *folder, limits);
  // Runs after success and failure alike. A world at the top of the zip takes the import folder
  // along when it is renamed, so the path may be gone already.
  const dori::Status removed = files::remove_tree(folder->path, true);
  // An import error takes precedence; a failed removal is reported when the import itself
  // succeeded.
  if (imported && !removed) return removed.error();
  return imported;
}

}  // namespace

std::optional<std::int64_t> last_played(const fs::path& world) {
  const auto folder = folder_io::open_last_step(world, false);
  const auto keys = folder ? read_level_keys(folder->get()) : std::nullopt;
  const nbt::NbtTag* tag = keys ? keys->find("LastPlayed") : nullptr;
  return tag != nullptr ? tag->as_long() : std::nullopt;
}

std::optional<WorldSummary> world_summary(const fs::path& world) {
  const auto folder = folder_io::open_last_step(world, false);
  if (!folder) return std::nullopt;
  return summary_of(folder->get(), world);
}

std::vector<WorldSummary> list_worlds(const fs::path& saves) {
  std::vector<WorldSummary> worlds;
  const auto folder = folder_io::open_last_step(saves, false);
  if (!folder) return worlds;
  for (const std::string& name : folder_io::names(folder->get())) {
    // An import under way may already hold a level.dat, so its folder is kept out of the list.
    if (name.starts_with(kImportPrefix)) continue;
    const auto world = folder_io::open_subfolder(folder->get(), name, false);
    if (!world) continue;
    if (auto summary = summary_of(world->get(), saves / name)) worlds.push_back(std::move(*summary));
  }
  // Latest played first; worlds with equal times keep the order in which their names were read.
  std::stable_sort(worlds.begin(), worlds.end(),
                   [](const WorldSummary& a, const WorldSummary& b) { return a.last_played > b.last_played; });
  return worlds;
}

// Success with an empty value means no world was found; an error means the folders couldn't be
// walked.
dori::Result<std::optional<fs::path>> find_world_root(const fs::path& folder) {
  struct stat st{};
  // A level.dat directly in the folder wins without a walk. A link to a regular file is accepted
  // here, while the deeper search takes regular files alone.
  if (::stat((folder / "level.dat").c_str(), &st) == 0 && S_ISREG(st.st_mode)) return std::optional<fs::path>(folder);
  auto entries = files::walk(folder, 3);
  if (!entries) return entries.error();
  std::optional<fs::path> best;
  std::ptrdiff_t best_depth = 0;
  for (std::size_t i = 1; i < entries->size(); ++i) {
    const fs::path& entry = (*entries)[i];
    if (entry.filename() != "level.dat" || !is_regular_no_follow(entry)) continue;
    if (files::file_name_string(entry.parent_path()).starts_with("__MACOSX")) continue;
    const std::ptrdiff_t depth = std::distance(entry.begin(), entry.end());
    // The shallowest level.dat wins, and the first one met wins a tie: a/level.dat beats
    // a/b/level.dat.
    if (!best || depth < best_depth) {
      best = entry.parent_path();
      best_depth = depth;
    }
  }
  return best;
}

// Picks a name and creates nothing, so the path can be taken before the caller uses it;
// `take_world_dir` does both steps.
fs::path unique_world_dir(const fs::path& saves, const std::string& name) {
  const std::string clean = clean_world_name(name);
  for (int n = 1;; ++n) {
    fs::path path = numbered(saves, clean, n);
    if (!exists_following(path)) return path;
  }
}

// `take` must create something at the path, or fail with file_exists if it is occupied. With
// "World" and "World (2)" present it is first called for "World (3)".
dori::Result<fs::path> take_world_dir(const fs::path& saves, const std::string& name,
                                      const std::function<dori::Status(const fs::path&)>& take) {
  const std::string clean = clean_world_name(name);
  for (int n = 1; n <= kNameTries; ++n) {
    fs::path path = numbered(saves, clean, n);
    if (exists_following(path)) continue;
    const dori::Status taken = take(path);
    if (taken) return path;
    if (taken.error().code != std::errc::file_exists) return taken.error();
  }
  return dori::Error("No free folder name for " + clean);
}

dori::Status copy_world(const fs::path& source, const fs::path& destination) {
  if (auto made = files::create_dirs(destination); !made) return made;
  auto entries = files::walk(source, files::kNoDepthLimit);
  if (!entries) return entries.error();
  for (std::size_t i = 1; i < entries->size(); ++i) {
    const fs::path& entry = (*entries)[i];
    struct stat st{};
    // lstat makes a link neither a folder nor a regular file, so links are left out of the copy.
    if (::lstat(entry.c_str(), &st) != 0) return dori::Error::from_errno();
    const fs::path relative = entry.lexically_relative(source);
    if (S_ISDIR(st.st_mode)) {
      if (auto made = folder_io::open_folder_beneath(destination, relative, true); !made) return made.error();
    } else if (S_ISREG(st.st_mode) && entry.filename() != "session.lock") {
      if (auto copied = folder_io::copy_beneath(source, relative, destination); !copied) return copied;
    }
  }
  return dori::ok();
}

dori::Result<std::string> import_world(const fs::path& saves, const fs::path& source, const ImportLimits& limits) {
  // The saves folder is the game's: a link there is refused, and the import
  // works in the folder opened, whatever is renamed or linked meanwhile.
  auto opened = folder_io::open_last_step(saves, true);
  if (!opened) return opened.error();
  // This path comes from the open descriptor, so `opened` must stay in scope until the import
  // returns.
  const fs::path folder = folder_io::path_of(opened->get());
  sweep_import_folders(folder);
  std::error_code ec;
  // Checked first, so a folder named "x.zip" is copied as a folder. With `ec` a missing source
  // counts as no directory instead of throwing.
  if (fs::is_directory(source, ec)) return import_folder(folder, source);
  if (dori::ascii::lower(files::file_name_string(source)).ends_with(".zip")) return import_zip(folder, source, limits);
  return dori::Error("Pick a world folder or a .zip file");
}

}  // namespace dori_core::world::importer
