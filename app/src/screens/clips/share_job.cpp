// Sharing an MP4 clip: the selected part cut first, the clip (its last two
// minutes at most) compressed at most 720 pixels high by the ffmpeg
// program, uploaded with its thumbnail, and the link kept in its side file
// for a whole-clip share. The clip folder is the game's: the clip and its
// ".share" copies are reached through descriptors, and FFmpeg and the
// upload get their links. The link and the session token reach no log.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {

namespace {

namespace folder_io = dori_core::folder_io;
namespace clip_tools = dori_core::media::clip_tools;

// In seconds. A clip of exactly 120 is encoded whole, since both length tests use a strict
// greater-than.
constexpr double kLastPart = 120;

// The metadata's "seconds" as a number (a decimal text too); else 0.
double side_seconds(const std::optional<dori_core::Json>& meta) {
  // A result of 0 stands for an unknown length: share_args then adds no "-sseof", so the clip is
  // encoded from its start however long it is.
  if (!meta || !meta->is_object() || !meta->contains("seconds")) return 0;
  const dori_core::Json& value = (*meta)["seconds"];
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  const std::string& text = value.get_ref<const std::string&>();
  double parsed = 0;
  // from_chars ignores the locale and stops at the first character it can't use, so the end is
  // checked too: "12.5" gives 12.5, while "12.5s" gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return error == std::errc() && end == text.data() + text.size() ? parsed : 0.0;
}

// A new file in the share folder whose name keeps its ending, for FFmpeg to
// tell the format by; removed again when the job ends.
class ShareFile {
 public:
  // O_EXCL fails on a name that exists, so a leftover from an earlier job is unlinked first. A
  // failed open isn't reported here; callers must ask made() before using the file.
  ShareFile(int dir, std::string name) : dir_(dir), name_(std::move(name)) {
    ::unlinkat(dir_, name_.c_str(), 0);
    fd_ = dori::UniqueFd(::openat(dir_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  }
  // Unlinks through dir_, so the folder's descriptor must still be open. In run() it is declared
  // before both ShareFiles and so is closed after them.
  ~ShareFile() { ::unlinkat(dir_, name_.c_str(), 0); }
  // A copy's destructor would remove the file while the first object still uses it.
  ShareFile(const ShareFile&) = delete;
  ShareFile& operator=(const ShareFile&) = delete;

  bool made() const { return static_cast<bool>(fd_); }
  // The path names the open descriptor, so it is of use only while this object lives.
  std::string link() const { return clip_tools::descriptor_path(fd_.get()); }
  int fd() const { return fd_.get(); }

 private:
  // Borrowed, not closed here.
  int dir_;
  std::string name_;
  dori::UniqueFd fd_;
};

// Stops at the first step that fails and returns its error. The ShareFile destructors remove both
// temporary copies on every return, so the upload has to finish before this function ends.
dori::Result<std::optional<dori_net::social::clips::Uploaded>> run(const ShareJob& job,
                                                                  const std::function<void(std::string)>& status) {
  const std::string file = dori::utf8::lossy(job.clip.filename().native());
  std::string base = file;
  // "fight.mp4" gives "fight", from which the names of the two copies and of the ".jpg" thumbnail
  // are built.
  if (base.ends_with(".mp4")) base.resize(base.size() - 4);
  if (!job.token || !job.base_url) return dori::Error("Sign in to the Dori Network first (Friends, top right)");
  const std::optional<std::string> ffmpeg = clip_tools::find_ffmpeg(job.ffmpeg_folder);
  if (!ffmpeg) return dori::Error(std::string(clip_tools::kNotInstalled));
  std::filesystem::path folder = job.clip.parent_path();
  // A bare file name has an empty parent path, which can't be opened as a folder.
  if (folder.empty()) folder = ".";
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(folder, false);
  if (!dir) return dir.error();
  const dori::Result<dori::UniqueFd> share = folder_io::open_subfolder(dir->get(), ".share", true);
  if (!share) return share.error();
  const dori::Result<folder_io::RegularFile> source = folder_io::open_regular_beneath(dir->get(), job.clip.filename());
  if (!source) return source.error();

  double length = side_seconds(job.meta);
  std::string input = clip_tools::descriptor_path(source->fd.get());
  // Needs a start of 0 or more that lies before the end: 0 to 15 is cut, 5 to 5 shares the whole
  // clip.
  const bool cut = job.start >= 0 && job.start < job.end;
  // Made even when nothing is cut, so its failure counts only inside the branch below.
  ShareFile part(share->get(), base + ".part.mp4");
  if (cut) {
    status("Cutting the trimmed part...");
    if (!part.made()) return dori::Error::from_errno();
    if (dori::Status made = clip_tools::export_trim(*ffmpeg, input, part.link(), job.start, job.end); !made) {
      return made.error();
    }
    // From here the cut copy is the source. A cut from 30 to 200 has a length of 170, so only its
    // last 120 seconds are compressed.
    input = part.link();
    length = job.end - job.start;
  }
  status(length > kLastPart ? "Compressing the last 2 minutes..." : "Compressing...");
  ShareFile small(share->get(), base + ".share.mp4");
  if (!small.made()) return dori::Error::from_errno();
  const std::vector<std::string> args =
      share_args(input, small.link(), length, encoder_threads(job.processors), clip_tools::has_encoder(*ffmpeg, "libsvtav1"),
                 clip_tools::has_encoder(*ffmpeg, "libopus"));
  if (dori::Status compressed = clip_tools::run_ffmpeg(*ffmpeg, args, 3600); !compressed) return compressed.error();
  struct stat st{};
  // The size is read through our own descriptor once ffmpeg has ended; 5242880 bytes count as 5
  // MB.
  if (::fstat(small.fd(), &st) != 0) return dori::Error::from_errno();
  status("Uploading " + dori_core::files::format_decimal(static_cast<double>(st.st_size) / 1048576.0, 1) + " MB...");

  // The length sent matches what was encoded: 170 becomes 120, 45 stays 45.
  const dori_net::social::clips::Query query =
      dori_net::social::clips::upload_query(job.meta, std::min(length, kLastPart));
  std::filesystem::path thumbnail;
  // The thumbnail is optional: if it can't be opened, the path stays empty and the upload goes on.
  // The descriptor is held until the upload returns, because the path refers to it.
  const dori::Result<folder_io::RegularFile> picture = folder_io::open_regular_beneath(dir->get(), base + ".jpg");
  if (picture) thumbnail = clip_tools::descriptor_path(picture->fd.get());
  const dori::Result<dori_net::social::clips::Uploaded> uploaded =
      dori_net::social::clips::upload(job.agent ? *job.agent : dori_net::http::Agent(), *job.base_url, *job.token,
                                      small.link(), thumbnail, query);
  if (!uploaded) return uploaded.error();
  if (!cut) dori_net::social::clips::save_share(job.clip, base, *uploaded);
  return std::optional<dori_net::social::clips::Uploaded>(*uploaded);
}

}  // namespace

// Half the processors, rounded down, but at least one: 8 gives 4, 3 gives 1, and 0 or a negative
// count gives 1.
unsigned encoder_threads(long processors) { return processors >= 2 ? static_cast<unsigned>(processors / 2) : 1u; }

std::vector<std::string> share_args(const std::string& input, const std::string& output, double length, unsigned threads,
                                    bool svtav1, bool opus) {
  // The "-y" is needed because run() has already created the output file to get a descriptor for
  // it.
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-y"};
  // An input option, so it must stand before "-i". It counts back from the end: a 300 second clip
  // is read from second 180.
  if (length > kLastPart) args.insert(args.end(), {"-sseof", "-" + dori_core::files::format_decimal(kLastPart, 3)});
  // The height is never enlarged, and -2 keeps the shape with an even width, which yuv420p needs:
  // 1920x1080 becomes 1280x720, 854x480 stays. The single quotes keep the commas inside min() from
  // ending a filter.
  args.insert(args.end(), {"-i", input, "-vf",
                           "hqdn3d=3:2:4:4,scale=-2:'min(720,ih)':flags=lanczos,fps='min(60,source_fps)'", "-pix_fmt",
                           "yuv420p"});
  const std::string n = std::to_string(threads);
  if (svtav1) {
    // The two encoders use different CRF scales, so this 50 can't be compared with the 32 for
    // x264. At 60 frames a second, 300 frames put key frames at most 5 seconds apart.
    args.insert(args.end(), {"-c:v", "libsvtav1", "-preset", "8", "-crf", "50", "-g", "300", "-svtav1-params",
                             "tune=0:enable-overlays=1:scd=1:film-grain=0:mbr=1000:lp=" + n});
  } else {
    // The rate cap works only together with a buffer size, here two seconds' worth of the cap.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "slow", "-tune", "animation", "-crf", "32", "-maxrate",
                             "1500k", "-bufsize", "3000k", "-profile:v", "high", "-threads", n});
  }
  if (opus) {
    args.insert(args.end(), {"-c:a", "libopus", "-b:a", "48k", "-ac", "2"});
  } else {
    args.insert(args.end(), {"-c:a", "aac", "-b:a", "64k"});
  }
  // Moves the index to the front of the file, so playback can start before the whole file has
  // arrived.
  args.insert(args.end(), {"-movflags", "+faststart"});
  // ffmpeg picks the container by the output's ending, so a path without ".mp4" needs it named.
  // Output options must come before the output path, which is therefore added last.
  if (!output.ends_with(".mp4")) args.insert(args.end(), {"-f", "mp4"});
  args.push_back(output);
  return args;
}

std::optional<dori_net::social::clips::Uploaded> share_clip(const ShareJob& job,
                                                            const std::function<void(std::string)>& status) {
  // Failures end here as a status text, and the caller gets an empty result.
  dori::Result<std::optional<dori_net::social::clips::Uploaded>> shared = run(job, status);
  if (!shared) {
    status("Couldn't share: " + shared.error().message);
    return std::nullopt;
  }
  return *shared;
}

}  // namespace dori_launcher::screens::media::view
