/*
 * Fetches a native launcher update, unpacks it into a folder named after its version, and makes it
 * the one the next start runs. download_native gets the archive and passes it to unpack, which
 * places the entries, checks the result against its manifest, clears old markers and writes
 * current.txt last. That file is the switch: until it is written, a failure leaves the previously
 * chosen version in force. The path and manifest checks here are also what the boot code relies on
 * before it starts a version.
 */
#include "dori/system/app_update/native.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/update_flow/report.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/unique_fd.hpp"

namespace dori_system::app_update {

namespace fs = std::filesystem;
namespace us_ns = update_service;
using dori_core::Json;

namespace {

// 25 tries have 24 pauses between them, so a step that keeps failing gives up after about six
// seconds of waiting.
constexpr int kTries = 25;
constexpr std::chrono::milliseconds kTryPause{250};
constexpr std::size_t kCopyBlock = 8192;

std::int64_t millis_since(dori::clock::SteadyTime start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::steady_now() - start).count();
}

// Runs `step` up to 25 times, 250 ms apart; the last failure is returned.
template <class Step>
dori::Status retried(const us_ns::UpdateService& us, Step step) {
  dori::Status st = step();
  for (int attempt = 2; !st && attempt <= kTries; ++attempt) {
    us.pause(kTryPause);
    st = step();
  }
  return st;
}

dori::Status io_status(const std::error_code& ec) { return ec ? dori::Status(dori::Error::io(ec)) : dori::ok(); }

// Links are not followed, so a link counts as missing even if it leads to a regular file.
bool is_regular(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

std::optional<Json> read_manifest(const fs::path& build) {
  auto text = dori_core::files::read_file(build / kManifestName);
  if (!text) return std::nullopt;
  auto manifest = dori_core::parse_json(*text);
  if (!manifest) return std::nullopt;
  return std::move(*manifest);
}

std::string binary_of(const Json& manifest) {
  auto it = manifest.find("binary");
  return it != manifest.end() && it->is_string() ? it->get<std::string>() : "dori-launcher";
}

// -1 stands for a missing or unusable number and equals no real Java version, so check_build turns
// the build down. Unsigned values above the signed range are caught first, as the conversion would
// change them.
std::int64_t java_feature_of(const Json& manifest) {
  auto it = manifest.find("javaFeature");
  if (it == manifest.end() || !it->is_number_integer()) return -1;
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  return it->get<std::int64_t>();
}

// The manifest rules in order; the first failure's sentence.
dori::Status check_build(const us_ns::UpdateService& us, const fs::path& build, const std::string& version) {
  // Decides whether the unpacked folder can be started here. It runs on the files on disk, after
  // unpacking, so it also catches entries that place_entries skipped, provided the manifest lists
  // them.
  auto manifest = read_manifest(build);
  if (!manifest || !manifest->is_object()) return dori::Error("The update has no manifest");
  us_ns::log(us.env, "[app] manifest: " + manifest->dump());
  const auto kind = manifest->find("kind");
  // A kind that is missing, or that isn't a string, fails here too, since JSON values of different
  // types compare unequal.
  if (kind == manifest->end() || *kind != "native") return dori::Error("The update isn't a native launcher build");
  const std::int64_t java = java_feature_of(*manifest);
  if (java != static_cast<std::int64_t>(us.env.java_major)) {
    return dori::Error("The update needs Java " + std::to_string(java) + ", this install has " +
                       std::to_string(us.env.java_major));
  }
  const auto platform = manifest->find("platform");
  if (platform == manifest->end() || *platform != kPlatformName) {
    return dori::Error("The update is for " + (platform == manifest->end() ? std::string("null") : platform->dump()) +
                       ", this is " + kPlatformName);
  }
  if (const auto files = manifest->find("files"); files != manifest->end() && files->is_array()) {
    for (const Json& file : *files) {
      if (!file.is_string()) continue;
      const std::string name = file.get<std::string>();
      // The name is checked before it is joined to the folder; a path with ".." could otherwise be
      // satisfied by a file outside the build.
      if (!is_plain_relative_path(name) || !is_regular(build / name)) {
        return dori::Error("The update is missing " + name);
      }
    }
  }
  const std::string binary = binary_of(*manifest);
  if (!is_plain_relative_path(binary) || !is_regular(build / binary)) {
    return dori::Error("The update has no " + binary + " (version " + version + ")");
  }
  // Comes last because the archive may not have recorded execute permission, without which the
  // boot code's execve would fail.
  return make_executable(build / binary);
}

using ArchivePtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using EntryPtr = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

// The permission bits an entry asks for, owner read and write added, only
// the lowest nine kept (so never set-user-id); nothing for the default.
std::optional<mode_t> entry_mode(zip_t* archive, zip_uint64_t index, bool& regular) {
  zip_uint8_t host = 0;
  zip_uint32_t attributes = 0;
  regular = true;
  // No attributes means no wish: the file keeps the mode that open and the umask gave it.
  if (zip_file_get_external_attributes(archive, index, 0, &host, &attributes) != 0 || attributes == 0) {
    return std::nullopt;
  }
  mode_t mode = 0;
  if (host == ZIP_OPSYS_UNIX) {
    // Unix archives keep the mode in the upper 16 bits: 0x81ED0000 gives 0100755 and in the end
    // 0755, while a read-only 0100444 ends as 0644 through the added owner bits.
    mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    // Type 0 means that the archive recorded none, which is accepted. Links, devices and
    // directories are not regular, and place_entries skips them.
    regular = type == 0 || type == S_IFREG;
  } else if (host == ZIP_OPSYS_DOS) {
    mode = (attributes & 0x10) != 0 ? 040775 : 0100664;
    // A read-only DOS file goes from 0664 to 0444 here, and the owner bits added at the end make
    // it 0644.
    if ((attributes & 0x01) != 0) mode &= 0555;
  } else {
    return std::nullopt;
  }
  return static_cast<mode_t>((mode | 0600) & 0777);
}

// Copies an opened entry into `out`, within the per-entry and total limits.
dori::Result<std::uint64_t> copy_entry(zip_file_t* entry, int out, const std::string& name, std::uint64_t entry_limit,
                                       std::uint64_t& budget) {
  char block[kCopyBlock];
  std::uint64_t copied = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(entry, block, sizeof block);
    if (n < 0) return dori::Error(name + ": " + zip_error_strerror(zip_file_get_error(entry)));
    if (n == 0) return copied;
    copied += static_cast<std::uint64_t>(n);
    // Counts the bytes that really come out, not the size the archive claims. The test stands
    // before the write and the subtraction, so nothing over the limit reaches the disk and the
    // unsigned budget can't wrap. With 10000 left, a full block of 8192 leaves 1808 and a second
    // full block fails.
    if (copied > entry_limit || static_cast<std::uint64_t>(n) > budget) {
      return dori::Error(name + " unpacks to more than the update may hold");
    }
    budget -= static_cast<std::uint64_t>(n);
    if (auto st = dori::write_all(out, block, static_cast<std::size_t>(n)); !st) return st.error();
  }
}

struct Unpacked {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Unpacks entry by entry, each into a ".part" file that is renamed when complete. On failure the
// files placed so far remain, and done tells the caller how many there were.
dori::Status place_entries(const us_ns::UpdateService& us, const fs::path& archive_path, const fs::path& destination,
                           Unpacked& done) {
  int code = 0;
  // Nothing is changed in the archive, so it is discarded and not closed with zip_close, which is
  // meant for writing changes back.
  ArchivePtr archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &code), &zip_discard);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message is copied into the failure before zip_error_fini, which frees the text it may
    // point to.
    dori::Error failure(archive_path.filename().string() + ": " + zip_error_strerror(&error));
    zip_error_fini(&error);
    return failure;
  }
  // One budget serves the whole archive, as copy_entry lowers it by reference; the entry limit
  // applies afresh to each file.
  std::uint64_t budget = us.unpack_total_limit;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
    const std::string name = raw ? raw : "";
    // Folder entries need no work of their own, since the parents of each file are created below.
    // A backslash at the end marks a folder in some archives.
    if (name.ends_with('/') || name.ends_with('\\')) continue;
    bool regular = true;
    const auto mode = entry_mode(archive.get(), index, regular);
    // An unsuitable entry is skipped and does not fail the update. A missing name has become empty
    // text above and ends here too.
    if (name.empty() || !is_plain_relative_path(name) || !regular) {
      us_ns::log(us.env, "[app] skipped zip entry " + name);
      continue;
    }
    const fs::path target = destination / name;
    if (auto st = dori_core::files::create_dirs(target.parent_path()); !st) return st;
    fs::path temp = target;
    temp += ".part";
    {
      // O_TRUNC clears what an earlier attempt left, and O_NOFOLLOW makes the open fail if the
      // temporary name is a link, so no file elsewhere is written through it.
      dori::UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
      if (!out.valid()) return dori::Error::from_errno();
      EntryPtr entry(zip_fopen_index(archive.get(), index, 0), &zip_fclose);
      if (!entry) return dori::Error(name + ": " + zip_error_strerror(zip_get_error(archive.get())));
      auto copied = copy_entry(entry.get(), out.get(), name, us.unpack_entry_limit, budget);
      if (!copied) return copied.error();
      // Set on the open file because open's own mode is cut by the umask, and before the rename,
      // so the final name appears with its permissions in place.
      if (mode && ::fchmod(out.get(), *mode) != 0) return dori::Error::from_errno();
      // Closed explicitly and checked, since some file systems report a failed write only at this
      // point. The rename must wait for it.
      if (!out.close()) return dori::Error::from_errno();
      done.bytes += *copied;
    }
    auto placed = retried(us, [&] {
      std::error_code ec;
      // A rename within one folder replaces the target in one step, so the final name holds the
      // old file or the whole new one, also where unpack could not remove an older copy.
      fs::rename(temp, target, ec);
      return io_status(ec);
    });
    if (!placed) {
      us_ns::log(us.env, "[app] couldn't place " + target.string() + ": " + placed.error().full());
      return placed;
    }
    ++done.files;
  }
  return dori::ok();
}

dori::Status clear_marker(const us_ns::UpdateService& us, const std::string& name) {
  const fs::path marker = native_dir(us.env) / name;
  return retried(us, [&] { return remove_if_present(marker); });
}

}  // namespace

// For names that become a single path part, such as versions and package names. Any ".." is
// refused, even inside a name like "1..2".
dori::Status check_plain_file_name(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return dori::Error("Not a plain file name: " + std::string(name));
  }
  return dori::ok();
}

// Accepts "lib/a.so" and refuses "/a", "./a", "a/", "lib//a.so" and anything with "..", a colon, a
// backslash or a null character. Empty text passes, so place_entries tests for it separately;
// elsewhere it leads to the build folder itself, which is_regular turns down.
bool is_plain_relative_path(std::string_view path) {
  // The length is given because a view made from the literal alone would end before the null
  // character.
  if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos ||
      path.find("..") != std::string_view::npos || path.starts_with("/")) {
    return false;
  }
  for (const auto& part : fs::path(path)) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  // Needs its own search, as going through the parts treats repeated slashes as one.
  return path.find("//") == std::string_view::npos;
}

// A file that is already gone counts as success, so callers can clear markers without looking
// first. unlink does not remove folders.
dori::Status remove_if_present(const fs::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return dori::ok();
  return dori::Error::from_errno();
}

// Any defect, from an unreadable manifest to a missing program, gives the same empty result: this
// version can't be started.
std::optional<fs::path> manifest_binary(const fs::path& build) {
  auto manifest = read_manifest(build);
  if (!manifest || !manifest->is_object()) return std::nullopt;
  const auto binary = manifest->find("binary");
  if (binary == manifest->end() || !binary->is_string()) return std::nullopt;
  const std::string name = binary->get<std::string>();
  if (!is_plain_relative_path(name) || !is_regular(build / name)) return std::nullopt;
  return build / name;
}

dori::Status make_executable(const fs::path& path) {
  if (::chmod(path.c_str(), 0755) != 0) return dori::Error::from_errno();
  return dori::ok();
}

// Call this only once the version is unpacked and checked, since the next start acts on the name
// found here.
dori::Status write_current(const us_ns::UpdateService& us, const std::string& version) {
  const fs::path dir = native_dir(us.env);
  // Synced before the rename: a power cut leaves the old name or the new one,
  // never an empty file that would read as no update.
  auto st = retried(us, [&] { return dori_core::files::write_atomic(dir / "current.txt", version); });
  if (!st) us_ns::log(us.env, "[app] couldn't write current.txt: " + st.error().full());
  return st;
}

dori::Status clear_failed_marker(const us_ns::UpdateService& us, const std::string& version) {
  return clear_marker(us, "failed-" + version);
}

dori::Status clear_booting_marker(const us_ns::UpdateService& us, const std::string& version) {
  return clear_marker(us, "booting-" + version);
}

// Applies the tests that hop_to_current makes before a start: the name in current.txt, a usable
// program and no "failed-" marker. It does not compare the version with the installed one.
bool is_prepared(const us_ns::UpdateService& us, const std::string& version) {
  const fs::path dir = native_dir(us.env);
  auto current = dori_core::files::read_file(dir / "current.txt");
  if (!current) return false;
  std::string_view text = *current;
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return false;
  // Surrounding white space is ignored, as it is when the boot code reads the same file.
  text = text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
  if (text != version || !check_plain_file_name(version)) return false;
  std::error_code ec;
  return manifest_binary(dir / version).has_value() && !fs::exists(dir / ("failed-" + version), ec);
}

dori::Status download_native(const us_ns::UpdateService& us, const us_ns::Asset& package, const std::string& version,
                             const TextFn& progress, const us_ns::ProgressFn& listener) {
  const auto started = dori::clock::steady_now();
  if (auto st = dori_core::files::create_dirs(native_dir(us.env)); !st) return st;
  const fs::path updates = us_ns::updates_dir(us.env);
  if (auto st = dori_core::files::create_dirs(updates); !st) return st;
  // The package name is joined to the updates folder below, so it has to be a single plain name.
  if (auto st = check_plain_file_name(package.name); !st) return st;
  const fs::path target = updates / package.name;
  us_ns::log(us.env, "[app] download " + package.name + " (" + std::to_string(package.size) + " bytes, sha256 " +
                         package.digest.value_or("null") + ") -> " + target.string());
  if (progress) progress("Downloading Dori Client " + version + "...");
  if (auto st = game_jars::fetch_asset(us, package, target, listener); !st) return st;
  std::error_code ec;
  const auto size = fs::file_size(target, ec);
  if (ec) return dori::Error::io(ec);
  us_ns::log(us.env, "[app] downloaded in " + std::to_string(millis_since(started)) + " ms, " + std::to_string(size) +
                         " bytes on disk");
  return unpack(us, target, version, progress);
}

// The steps run from harmless to final, with current.txt written after everything that can still
// turn the update down.
dori::Status unpack(const us_ns::UpdateService& us, const fs::path& archive, const std::string& version,
                    const TextFn& progress) {
  const auto started = dori::clock::steady_now();
  if (auto st = check_plain_file_name(version); !st) return st;
  const fs::path native = native_dir(us.env);
  if (auto st = dori_core::files::create_dirs(native); !st) return st;
  if (progress) progress("Unpacking the update...");
  const fs::path destination = native / version;
  std::error_code ec;
  // The size is only for the log; if it can't be read, -1 is shown and opening the archive reports
  // the real problem.
  const auto archive_size = fs::file_size(archive, ec);
  us_ns::log(us.env, "[app] unpack " + archive.string() + " (" +
                         (ec ? std::string("-1") : std::to_string(archive_size)) + " bytes) -> " + destination.string());
  if (fs::exists(destination, ec)) {
    // Starting from an empty folder keeps files of an older copy from mixing with the new ones. If
    // it can't be removed the work still goes on, because each entry replaces its own target.
    auto removed = retried(us, [&] {
      std::error_code remove_ec;
      fs::remove_all(destination, remove_ec);
      return io_status(remove_ec);
    });
    us_ns::log(us.env, removed ? "[app] removed an older copy of " + version
                               : "[app] couldn't remove the older copy (" + removed.error().full() +
                                     ") - overwriting its files instead");
  }
  if (auto st = dori_core::files::create_dirs(destination); !st) return st;

  Unpacked done;
  if (auto st = place_entries(us, archive, destination, done); !st) {
    us_ns::log(us.env, "[app] unpack failed after " + std::to_string(done.files) +
                           " files: " + update_flow::shorten(st.error()));
    return st;
  }
  us_ns::log(us.env, "[app] unpacked " + std::to_string(done.files) + " files, " + std::to_string(done.bytes) +
                         " bytes in " + std::to_string(millis_since(started)) + " ms");

  if (auto st = check_build(us, destination, version); !st) {
    us_ns::log(us.env, "[app] check failed: " + st.error().full() + " - this update needs the installer");
    // A build that failed its check is of no use, so its folder is removed as far as possible; the
    // error returned is still that of the check.
    fs::remove_all(destination, ec);
    return st;
  }
  us_ns::log(us.env, "[app] check passed (java " + std::to_string(us.env.java_major) + ", platform " + kPlatformName +
                         ")");
  // Both markers go before current.txt is written. A "failed-" marker from an earlier copy would
  // make the next start refuse this one, and an old counter could condemn it after a single bad
  // start.
  if (auto st = clear_failed_marker(us, version); !st) return st;
  if (auto st = clear_booting_marker(us, version); !st) return st;
  if (auto st = write_current(us, version); !st) return st;
  us_ns::log(us.env, "[app] current.txt -> " + version + " - the next launcher start runs it (" +
                         std::to_string(millis_since(started)) + " ms total)");
  // The update is already in force here, so an archive that can't be deleted is only logged.
  if (auto st = remove_if_present(archive); !st) us_ns::log(us.env, "[app] zip stays for now (" + st.error().full() + ")");
  return dori::ok();
}

}  // namespace dori_system::app_update
