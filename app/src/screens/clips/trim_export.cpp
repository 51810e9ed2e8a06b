// Save trimmed of an MP4 clip: the range cut by FFmpeg into a new clip
// beside the source, a thumbnail from two thirds into it, and its side
// file. The clip folder is the game's: the source is read and the new
// files are made through descriptors, and FFmpeg gets their links.

#include <sys/stat.h>

#include <cmath>
#include <utility>

#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {

namespace {

namespace folder_io = dori_core::folder_io;
namespace clip_tools = dori_core::media::clip_tools;

bool taken(int dir, const std::string& name) { return folder_io::stat_at(dir, name, false).has_value(); }

// The first "{base}-trim-{t}" (then "-2", "-3" ...) whose three files are
// all free.
std::string free_name(int dir, const std::string& base, std::int64_t t) {
  // For base "fight" and t 100 the first try is "fight-trim-100"; if even just its .jpg exists,
  // "fight-trim-100-2" is tried next.
  const std::string stem = base + "-trim-" + std::to_string(t);
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (!taken(dir, name + ".mp4") && !taken(dir, name + ".jpg") && !taken(dir, name + ".json")) return name;
  }
}

// Makes the video, then the picture, then the side file, committing each before the next begins.
// The first error ends the job, and files committed before it stay.
dori::Result<std::string> save_trim(const TrimJob& job) {
  // The name also goes into the side file's JSON and so has to be valid UTF-8; the source itself
  // is opened by its native name.
  const std::string file = dori::utf8::lossy(job.clip.filename().native());
  std::string base = file;
  if (base.ends_with(".mp4")) base.resize(base.size() - 4);
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(job.clip.parent_path(), false);
  if (!dir) return dir.error();
  const dori::Result<folder_io::RegularFile> source = folder_io::open_regular_beneath(dir->get(), job.clip.filename());
  if (!source) return source.error();
  const std::string name = free_name(dir->get(), base, job.now_seconds);

  dori::Result<folder_io::NewFile> video = folder_io::NewFile::create(dir->get(), name + ".mp4");
  if (!video) return video.error();
  // FFmpeg gets links to the open descriptors, so source and video must stay open until it
  // returns.
  if (dori::Status cut = clip_tools::export_trim(job.ffmpeg, clip_tools::descriptor_path(source->fd.get()),
                                                 clip_tools::descriptor_path(video->fd()), job.start, job.end);
      !cut) {
    return cut.error();
  }
  if (dori::Status placed = video->commit(false); !placed) return placed.error();

  const double d = job.end - job.start;
  dori::Result<folder_io::NewFile> picture = folder_io::NewFile::create(dir->get(), name + ".jpg");
  if (!picture) return picture.error();
  // The committed clip is opened afresh by name, so the picture comes from the finished cut and
  // not from the source.
  const dori::Result<folder_io::RegularFile> made = folder_io::open_regular_beneath(dir->get(), name + ".mp4");
  if (!made) return made.error();
  // Times count from the start of the new clip: a 9 s cut is seeked to 6.000. The width becomes
  // 480, and -2 lets FFmpeg choose an even height that keeps the proportions.
  if (dori::Status shot = clip_tools::run_ffmpeg(
          job.ffmpeg,
          {"-hide_banner", "-loglevel", "error", "-y", "-ss", dori_core::files::format_decimal(std::max(2 * d / 3, 0.0), 3),
           "-i", clip_tools::descriptor_path(made->fd.get()), "-frames:v", "1", "-vf", "scale=480:-2", "-q:v", "4",
           "-f", "image2", clip_tools::descriptor_path(picture->fd())},
          30);
      !shot) {
    return shot.error();
  }
  if (dori::Status placed = picture->commit(false); !placed) return placed.error();

  const std::string side = trimmed_side(job.meta, d, file).dump();
  dori::Result<folder_io::NewFile> json = folder_io::NewFile::create(dir->get(), name + ".json");
  if (!json) return json.error();
  // write may take fewer bytes than asked, so it goes on from where it stopped. An interrupted
  // call is repeated; any other failure returns before the commit.
  for (std::size_t done = 0; done < side.size();) {
    const ssize_t n = ::write(json->fd(), side.data() + done, side.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return dori::Error::from_errno();
    done += static_cast<std::size_t>(n);
  }
  if (dori::Status placed = json->commit(false); !placed) return placed.error();
  // Rounded half up, so 7.5 s reads as 8 s. The text must begin with "Saved":
  // View::save_trimmed_video tells success from failure by that word.
  return "Saved the trimmed clip (" + std::to_string(static_cast<std::int64_t>(std::floor(d + 0.5))) + " s)";
}

}  // namespace

// Starts from the source's side data, or from an empty object when there is none or it isn't an
// object. The share link is dropped because it leads to the source clip, and known_link would
// otherwise offer it for the cut.
dori_core::Json trimmed_side(const std::optional<dori_core::Json>& meta, double seconds, const std::string& from) {
  dori_core::Json side = meta && meta->is_object() ? *meta : dori_core::Json::object();
  side.erase("shareUrl");
  side.erase("shareExpires");
  // JSON has no infinity or NaN, so such a length is written as null.
  side["seconds"] = std::isfinite(seconds) ? dori_core::Json(seconds) : dori_core::Json(nullptr);
  side["trimmedFrom"] = from;
  return side;
}

// Turns either outcome into one line for the viewer; the log gets the error's full text, the
// viewer its short message.
std::string export_trimmed(const TrimJob& job) {
  dori::Result<std::string> saved = save_trim(job);
  if (saved) return *saved;
  dori_core::log_line("WARN", "Couldn't trim the clip: " + saved.error().full());
  return "Couldn't trim: " + saved.error().message;
}

}  // namespace dori_launcher::screens::media::view
