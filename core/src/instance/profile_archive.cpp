/*
 * Turns a profile's exportable settings into JSON text and back, and imports a zip archive as a
 * new profile. An import checks the entry count and reads the metadata before it touches the disk,
 * then makes the profile folder and passes each entry through target_for, which picks its place or
 * drops it. Unpacker writes the accepted ones under limits on single and total size. The record is
 * saved last, and a failure on the way removes the new folder.
 */
#include "dori/core/instance/profile_archive.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "dori/core/record_io.hpp"
#include "zip_reader.hpp"

namespace dori_core::instance {
namespace {

// The order counts: read_nth picks the member by position in this list, so its cases have to
// change together with it.
constexpr const char* kKeys[] = {"mcVersion", "ramMinMb", "ramMaxMb", "extraJvmArgs"};

bool read_value(const Json& v, std::optional<std::string>& out) { return record_io::read_field(v, out); }

bool read_value(const Json& v, std::optional<std::int32_t>& out) {
  if (v.is_null()) return true;
  std::int32_t n = 0;
  if (!record_io::read_field(v, n)) return false;
  out = n;
  return true;
}

// Reads the i-th value in key order into its member.
bool read_nth(const Json& v, std::size_t i, ExportedMetadata& m) {
  switch (i) {
    case 0: return read_value(v, m.mc_version);
    case 1: return read_value(v, m.ram_min_mb);
    case 2: return read_value(v, m.ram_max_mb);
    default: return read_value(v, m.extra_jvm_args);
  }
}

}  // namespace

// Filled by position, so the order here must follow the members' declaration. The two memory
// values have the same type, and swapping them would still compile.
ExportedMetadata ExportedMetadata::of(const Instance& profile) {
  return {profile.mc_version, profile.ram_min_mb, profile.ram_max_mb, profile.extra_jvm_args};
}

std::string ExportedMetadata::to_text() const {
  Json out = Json::object();
  if (mc_version) out["mcVersion"] = *mc_version;
  if (ram_min_mb) out["ramMinMb"] = *ram_min_mb;
  if (ram_max_mb) out["ramMaxMb"] = *ram_max_mb;
  if (extra_jvm_args) out["extraJvmArgs"] = *extra_jvm_args;
  return gson::to_file_text(out);
}

// Takes an object, or an array with the values in kKeys order: ["1.20.1", 2048, 4096] sets the
// version and both memory values and leaves the Java arguments unset. An array of more than four
// values is refused, other keys in an object are ignored, and one value of the wrong type refuses
// the whole text.
std::optional<ExportedMetadata> ExportedMetadata::parse(std::string_view text) {
  Json v;
  if (!gson::parse_strict(text, v)) return std::nullopt;
  record_io::drop_null_members(v);
  ExportedMetadata m;
  if (v.is_array()) {
    if (v.size() > std::size(kKeys)) return std::nullopt;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!read_nth(v[i], i, m)) return std::nullopt;
    return m;
  }
  if (!v.is_object()) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    auto it = v.find(kKeys[i]);
    if (it != v.end() && !read_nth(*it, i, m)) return std::nullopt;
  }
  return m;
}

}  // namespace dori_core::instance

namespace dori_core::instance::archive {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBlock = 64 * 1024;
constexpr std::string_view kContentFolders[] = {"mods", "resourcepacks", "shaderpacks", "config"};
// Given to an imported profile whose metadata names no version.
constexpr std::string_view kDefaultVersion = "26.3";

using ZipEntry = zip_reader::Entry;
using zip_reader::is_regular_entry;

// "mods/a//./b.jar" -> {"mods", "a", "b.jar"}: empty and "." parts vanish.
std::vector<std::string> split_parts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "mods/a.jar" has 10 characters: the first round takes "mods" and goes on at 5, the second
  // finds no slash, takes "a.jar" and sets start to 11, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

bool is_content_folder(std::string_view part) {
  for (auto folder : kContentFolders)
    if (part == folder) return true;
  return false;
}

// One import's unpacking into the new profile folder, opened once so that
// every write stays below it.
class Unpacker {
 public:
  // `budget`: the bytes all entries together may unpack to.
  Unpacker(zip_t* archive, dori::UniqueFd profile, const Limits& limits, std::uint64_t budget)
      : archive_(archive), profile_(std::move(profile)), limits_(limits), budget_(budget) {}

  // An entry that is not wanted returns ok and is skipped, while an error ends the whole import.
  // The entry is opened before its name is judged, so one that cannot be opened fails the import
  // even if it would have been skipped.
  dori::Status entry(zip_uint64_t index) {
    ZipEntry file(zip_fopen_index(archive_, index, 0));
    const char* raw = zip_get_name(archive_, index, 0);
    const std::string name = raw != nullptr ? raw : "";
    if (!file) return dori::Error("Couldn't read " + name + " in the archive: " + zip_strerror(archive_));
    auto target = target_for(name);
    if (!target || !is_regular_entry(archive_, index)) return dori::ok();
    // Names that differ only in letter case would be one file on some disks:
    // the first one stays, a later exact repeat replaces it.
    const std::string folded = dori::ascii::lower(*target);
    auto placed = placed_.find(folded);
    if (placed != placed_.end() && placed->second != *target) return dori::ok();
    // Turns down an entry that admits to being too large before anything is written. copy() still
    // counts the real bytes, as the declared size may be wrong.
    if (auto st = check_declared_size(index, name); !st) return st;
    auto moved = unpack(file.get(), name, split_parts(*target), placed != placed_.end());
    if (!moved) return moved.error();
    // Only files this import has written are remembered, as only those may be replaced by a later
    // repeat.
    if (*moved) placed_.emplace(folded, *target);
    return dori::ok();
  }

 private:
  dori::Status too_large(const std::string& name) const {
    return dori::Error("The archive entry " + name + " is too large to import");
  }

  // What the next entry may take: the smaller of the limit for one entry and the rest of the
  // budget. With a budget of 100, 70 written and an entry limit of 50 it is 30. The inner min
  // keeps the unsigned subtraction from wrapping around.
  std::uint64_t room() const {
    return std::min(limits_.entry_bytes, budget_ - std::min(budget_, written_));
  }

  // An entry that declares no size passes here and is left to copy(). A size of exactly room() is
  // accepted.
  dori::Status check_declared_size(zip_uint64_t index, const std::string& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > room())
      return too_large(name);
    return dori::ok();
  }

  // Writes the entry to a temporary file and moves it into place. False when
  // something not written by this import already stands there.
  dori::Result<bool> unpack(zip_file_t* file, const std::string& name, const std::vector<std::string>& parts,
                            bool replace) {
    // Opens the folders above the file, making those that are missing, from the profile's handle
    // and not from a path. target_for gives at least two parts, so there is always a folder and a
    // file name.
    auto opened = folder_io::open_below(profile_.get(), std::span(parts).first(parts.size() - 1), true);
    if (!opened) return opened.error();
    auto out = folder_io::NewFile::create(opened->get(), parts.back());
    if (!out) return out.error();
    if (auto copied = copy(file, name, out->fd()); !copied) return copied.error();
    // Comes after the copy, so a failed or oversized entry never stands under its final name.
    auto placed = out->commit(replace);
    if (placed) return true;
    if (placed.error().code == std::errc::file_exists) return false;
    return placed.error();
  }

  // Copies the entry's bytes, never more than the limits allow whatever the
  // archive declares.
  dori::Status copy(zip_file_t* file, const std::string& name, int out) {
    const std::uint64_t allowed = room();
    std::uint64_t left = allowed;
    auto copied = zip_reader::copy_within(file, name + " in the archive", out, left);
    if (!copied) return copied.error();
    if (!*copied) return too_large(name);
    // left has shrunk by the bytes copied, so the difference is this entry's size. The sum is
    // never lowered: an entry that a later repeat replaces still counts against the budget.
    written_ += allowed - left;
    return dori::ok();
  }

  zip_t* archive_;
  dori::UniqueFd profile_;
  // Held by reference, so the caller's limits must outlive this object.
  const Limits& limits_;
  const std::uint64_t budget_;
  std::uint64_t written_ = 0;
  std::map<std::string, std::string> placed_;  // case-folded target -> target
};

// The metadata entry's record: nothing when the entry is missing, cannot be
// opened or does not parse; a failure when its bytes cannot be read.
dori::Result<std::optional<ExportedMetadata>> read_metadata(zip_t* archive, const Limits& limits) {
  const std::string entry_name(kMetadataEntry);
  const zip_int64_t index = zip_name_locate(archive, entry_name.c_str(), 0);
  if (index < 0) return std::optional<ExportedMetadata>{};
  ZipEntry file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) return std::optional<ExportedMetadata>{};
  std::string text;
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), block.data(), block.size());
    if (n < 0) return dori::Error("Couldn't read " + entry_name + ": " + zip_file_strerror(file.get()));
    if (n == 0) break;
    // Checked before the block is added, so text never grows past the limit; exactly the limit is
    // still accepted.
    if (text.size() + static_cast<std::size_t>(n) > limits.metadata_bytes)
      return dori::Error("The archive entry " + entry_name + " is too large to import");
    text.append(block.data(), static_cast<std::size_t>(n));
  }
  // Text that is not UTF-8 fails the import, whereas valid text that does not parse only means an
  // import with default settings.
  if (!dori::utf8::valid(text)) return dori::Error("Couldn't read " + entry_name + ": it is not UTF-8 text");
  return ExportedMetadata::parse(text);
}

}  // namespace

// Decides where an entry goes below the profile, or that it is left out. "mods/sub/b.jar" stays as
// it is, "pack/lib/x.JAR" becomes "mods/x.JAR", "pack/config/a/b.toml" becomes "config/a/b.toml",
// and "readme.txt" is dropped. The jar rule comes before the config one, so "pack/config/a.jar"
// ends up in mods.
std::optional<std::string> target_for(std::string_view entry_name) {
  if (entry_name.empty() || entry_name.back() == '/' || entry_name.back() == '\\') return std::nullopt;
  if (entry_name == kMetadataEntry) return std::nullopt;
  std::string name(entry_name);
  // Done before the checks below, so that they and the split see a single kind of separator and a
  // "..\" part is caught as well.
  for (char& c : name)
    if (c == '\\') c = '/';
  // Absolute names, drive letters such as "C:" and embedded zero bytes, which would cut the name
  // short as a C string, are refused.
  if (name.front() == '/' || name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
    return std::nullopt;
  auto parts = split_parts(name);
  for (const auto& part : parts)
    if (part == "..") return std::nullopt;

  std::string target;
  // The slash must follow directly: neither "mods" alone nor "modsx/a" counts as lying in mods.
  auto starts_with_folder = [&](std::string_view folder) {
    return name.size() > folder.size() && name.starts_with(folder) && name[folder.size()] == '/';
  };
  if (std::any_of(std::begin(kContentFolders), std::end(kContentFolders), starts_with_folder)) {
    target = name;
  } else if (dori::ascii::lower(name).ends_with(".jar")) {
    target = "mods/" + name.substr(name.rfind('/') + 1);
  } else if (auto at = name.find("config/"); at != std::string::npos) {
    target = name.substr(at);
  } else {
    return std::nullopt;
  }
  // A folder and a file at least, below one of the four content folders.
  parts = split_parts(target);
  // Catches what shrinks in the split: "mods/." passes the folder test above but leaves only
  // "mods", which names no file.
  if (parts.size() < 2 || !is_content_folder(parts.front())) return std::nullopt;
  std::string joined = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) joined += "/" + parts[i];
  return joined;
}

// Everything that can be refused from the archive's count and metadata is settled before an id is
// drawn, so such a failure leaves nothing to clean up.
dori::Result<Instance> import(const fs::path& data_dir, const fs::path& archive_path, const std::string& name,
                              const Limits& limits) {
  std::uint64_t file_bytes = 0;
  auto opened = zip_reader::open_file(archive_path, &file_bytes);
  if (!opened) return opened.error();
  zip_t* zip = opened->get();
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries)
    return dori::Error("The archive holds too many entries to import");
  auto metadata = read_metadata(zip, limits);
  if (!metadata) return metadata.error();
  const ExportedMetadata meta = metadata->value_or(ExportedMetadata{});

  auto id = new_profile_id();
  if (!id) return id.error();
  auto made = [&]() -> dori::Result<Instance> {
    if (auto st = ensure_dirs(data_dir, *id); !st) return st.error();
    // Needs the folder that ensure_dirs has just made. O_NOFOLLOW makes the open fail if a link
    // stands in its place.
    dori::UniqueFd profile_fd(::open(dir(data_dir, *id).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!profile_fd) return dori::Error::from_errno();
    // What a bomb could unpack grows with the archive's own size only.
    const std::uint64_t budget = std::min(
        limits.total_bytes, std::max(limits.expansion_floor_bytes, file_bytes * limits.expansion));
    // With a floor of 100, a factor of 10 and a total limit of 1000, an archive of 5 bytes may
    // unpack to 100, one of 50 to 500 and one of 200 to 1000.
    Unpacker unpacker(zip, std::move(profile_fd), limits, budget);
    for (zip_int64_t i = 0; i < count; ++i) {
      if (auto st = unpacker.entry(static_cast<zip_uint64_t>(i)); !st) return st.error();
    }

    // Built and saved only once every entry is unpacked, so list() finds no record for an import
    // still under way.
    Instance profile;
    profile.id = *id;
    profile.name = name;
    profile.mc_version = meta.mc_version.value_or(std::string(kDefaultVersion));
    profile.icon = Icon::builtin("diamond");
    profile.created_at_epoch_millis = dori::clock::now_millis();
    profile.ram_min_mb = meta.ram_min_mb;
    profile.ram_max_mb = meta.ram_max_mb;
    // Java arguments from a file someone handed over would run on the next
    // Play; the player sets them again if wanted.
    if (meta.extra_jvm_args) log_warn("Left out the Java arguments of the imported profile " + name);
    if (auto st = Instance::save(data_dir, profile); !st) return st.error();
    return profile;
  }();
  // A failed import leaves no half-made profile folder behind.
  if (!made) (void)files::remove_tree(dir(data_dir, *id), false);
  return made;
}

}  // namespace dori_core::instance::archive
