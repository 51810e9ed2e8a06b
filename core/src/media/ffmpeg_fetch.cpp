// Getting FFmpeg when the machine has none and the endpoints name a build:
// a checked download into the launcher's tools folder, then only the
// executable taken out of it.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <sstream>

#include "dori/core/download/download.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "zip_reader.hpp"

namespace dori_core::media::clip_tools {

namespace {

namespace fs = std::filesystem;

// The executable out of a ZIP archive, streamed into "ffmpeg.part".
dori::Status from_zip(int dir, const fs::path& archive_path) {
  auto archive = zip_reader::open_file(archive_path);
  if (!archive) return archive.error();
  zip_t* zip = archive->get();
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) continue;
    const std::string_view name(raw);
    // Matches the file at the top or in a folder, such as "build/bin/ffmpeg", but not "ffmpeg.exe"
    // or "myffmpeg".
    if (name != "ffmpeg" && !name.ends_with("/ffmpeg")) continue;
    if (!zip_reader::is_regular_entry(zip, static_cast<zip_uint64_t>(i))) continue;
    const zip_reader::Entry entry(zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0));
    if (!entry) return dori::Error("Couldn't read ffmpeg in the download");
    ::unlinkat(dir, "ffmpeg.part", 0);
    // The old part file has just been unlinked, and O_EXCL insists on creating a new one, so
    // nothing is written through a link or into a file already there.
    dori::UniqueFd out(::openat(dir, "ffmpeg.part", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0755));
    if (!out) return dori::Error::from_errno();
    // The budget caps the unpacked bytes, whatever size the archive states; a copy that doesn't
    // fit in it comes back as false, not as an error.
    std::uint64_t budget = kMaxFFmpegBytes;
    const dori::Result<bool> copied = zip_reader::copy_within(entry.get(), name, out.get(), budget);
    if (!copied) return copied.error();
    if (!*copied) return dori::Error("ffmpeg in the download is too large");
    // Closed before the file gets its final name, since Linux refuses to run a program that is
    // still open for writing.
    out.reset();
    // A rename within one folder is a single step, so "ffmpeg" appears complete, and a failed copy
    // leaves only the part file behind.
    if (::renameat(dir, "ffmpeg.part", dir, "ffmpeg") != 0) return dori::Error::from_errno();
    return dori::ok();
  }
  return dori::Error("No ffmpeg in the download");
}

// The executable out of a ".tar.xz" archive: its member in a "bin" folder,
// alone unpacked into "unpack", then moved out.
dori::Status from_tar(int dir, const fs::path& folder, const fs::path& archive_path) {
  const auto listed = run_limited({"tar", {"-tJf", archive_path.string()}}, 300);
  if (!listed) return listed.error();
  // run_limited succeeds once tar has run at all, so a timeout, a signal and a failing exit are
  // told apart from success here.
  if (!listed->finished || !WIFEXITED(listed->status) || WEXITSTATUS(listed->status) != 0) {
    return dori::Error("Couldn't unpack FFmpeg (tar)");
  }
  std::optional<std::string> member;
  std::istringstream lines(listed->output);
  for (std::string line; std::getline(lines, line);) {
    const fs::path p(line);
    // Takes "build/bin/ffmpeg", but not "build/ffmpeg", an absolute path or a line with ".." in
    // it, so the name stays below the folder it is unpacked into. The first match wins.
    if (p.filename() == "ffmpeg" && p.parent_path().filename() == "bin" && !p.is_absolute() &&
        line.find("..") == std::string::npos) {
      member = line;
      break;
    }
  }
  if (!member) return dori::Error("No ffmpeg in the download");
  const fs::path unpack = folder / "unpack";
  std::error_code ec;
  // Clears what an earlier, interrupted run may have left, so that the file found later comes from
  // this archive.
  fs::remove_all(unpack, ec);
  fs::create_directories(unpack, ec);
  if (ec) return dori::Error::io(ec);
  // The "--" ends tar's options, so a member name that starts with a dash isn't taken for one.
  // With --no-same-owner the file belongs to the current user even when that is root.
  const auto unpacked =
      run_limited({"tar", {"-xJf", archive_path.string(), "-C", unpack.string(), "--no-same-owner", "--", *member}}, 300);
  if (!unpacked) return unpacked.error();
  if (!unpacked->finished || !WIFEXITED(unpacked->status) || WEXITSTATUS(unpacked->status) != 0) {
    return dori::Error("Couldn't unpack FFmpeg (tar)");
  }
  {
    // Unpacked as a regular file, with no link on its way.
    const dori::Result<dori::UniqueFd> unpacked_dir = folder_io::open(unpack);
    if (!unpacked_dir) return unpacked_dir.error();
    if (!folder_io::open_regular_beneath(unpacked_dir->get(), *member)) return dori::Error("No ffmpeg in the download");
    // A rename can't cross file systems; "unpack" is made inside the target folder for this move.
    if (::renameat(unpacked_dir->get(), member->c_str(), dir, "ffmpeg") != 0) return dori::Error::from_errno();
  }
  fs::remove_all(unpack, ec);
  if (ec) return dori::Error::io(ec);
  return dori::ok();
}

// Downloads the archive against its SHA-256, takes the executable out of it, then makes that
// executable runnable. The order matters: nothing is unpacked before the download has succeeded.
dori::Status fetch(const dori_core::Env& env, const fs::path& folder, const std::string& address,
                   const std::string& sha256) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return dori::Error::io(ec);
  const dori::Result<dori::UniqueFd> dir = folder_io::open(folder);
  if (!dir) return dir.error();
  // The address's ending alone picks the format; anything but ".tar.xz" is handled as a ZIP.
  const bool tar = address.ends_with(".tar.xz");
  const std::string archive = tar ? "download.tar.xz" : "download.zip";
  const fs::path archive_path = folder / archive;
  // Deletes the archive on each way out, failures included. It borrows the descriptor and the
  // name, so it has to be declared after dir and archive to be destroyed before them.
  struct Remove {
    int dir;
    const std::string& name;
    ~Remove() { ::unlinkat(dir, name.c_str(), 0); }
  } const remove{dir->get(), archive};
  if (dori::Status got = download::download_checked_at(env, address, dir->get(), archive,
                                                       download::Checksum{download::Checksum::Kind::Sha256, sha256}, -1);
      !got) {
    return got.error();
  }
  if (dori::Status taken = tar ? from_tar(dir->get(), folder, archive_path) : from_zip(dir->get(), archive_path); !taken) {
    return taken.error();
  }
  struct stat st{};
  if (::fstatat(dir->get(), "ffmpeg", &st, AT_SYMLINK_NOFOLLOW) != 0) return dori::Error::from_errno();
  // Adds the owner's execute bit and keeps the other permissions, so 0644 becomes 0744; the mask
  // drops the file type bits from st_mode.
  if (::fchmodat(dir->get(), "ffmpeg", (st.st_mode & 07777) | 0100, 0) != 0) return dori::Error::from_errno();
  return dori::ok();
}

}  // namespace

// Looks for a working FFmpeg before and after the download. The second look is needed because a
// correct download can still be a build that doesn't run here. The log gets the full error, the
// caller its message only.
dori::Result<std::string> fetch_ffmpeg(const dori_core::Env& env, const fs::path& folder, const std::string& address,
                                       const std::string& sha256, FindFFmpeg find) {
  // Fetches into one folder share the names of the archive, the part file and "unpack", so two at
  // once in this process would overwrite each other's files.
  static std::mutex one_at_a_time;
  const std::lock_guard held(one_at_a_time);
  // A fetch that ran meanwhile may have brought it.
  if (std::optional<std::string> found = find(folder)) return *found;
  if (dori::Status fetched = fetch(env, folder, address, sha256); !fetched) {
    log_line("WARN", "Couldn't download FFmpeg: " + fetched.error().full());
    return dori::Error("Couldn't download FFmpeg: " + fetched.error().message);
  }
  if (std::optional<std::string> found = find(folder)) return *found;
  return dori::Error("The downloaded FFmpeg doesn't run on this PC");
}

}  // namespace dori_core::media::clip_tools
