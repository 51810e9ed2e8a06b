#include "dori/core/media/trim.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/utf8.hpp"

namespace dori_core::media::mjpeg_avi {
namespace {

dori::Error system_error(dori::Error error) {
  error.message = system_text(error);
  return error;
}

std::string without_avi(std::string name) {
  constexpr std::string_view kAvi = ".avi";
  if (name.ends_with(kAvi)) name.resize(name.size() - kAvi.size());
  return name;
}

dori::Status write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error(dori::Error::from_errno());
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Puts `bytes` under the first free trimmed name in `dir`: written to
// "{name}.part" first, then moved to the name unless something took it
// meanwhile, in which case the next number is tried. Gives the name.
dori::Result<std::string> place(int dir, const std::string& base, std::span<const std::uint8_t> bytes) {
  for (std::uint64_t n = 1;; ++n) {
    const std::string name = base + "-trim" + (n == 1 ? std::string() : std::to_string(n)) + ".avi";
    if (folder_io::stat_at(dir, name, false)) continue;
    const std::string part = name + ".part";
    dori::Result<dori::UniqueFd> file = folder_io::open_beneath(dir, part, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file && file.error().code == std::errc::file_exists) continue;
    if (!file) return system_error(file.error());
    if (dori::Status written = write_all(file->get(), bytes); !written) return written.error();
    file->reset();
    if (folder_io::rename_no_replace(dir, part.c_str(), dir, name.c_str()) == 0) return name;
    if (errno != EEXIST) return system_error(dori::Error::from_errno());
    // Ours alone (made with O_EXCL): it goes, and the next name is tried.
    ::unlinkat(dir, part.c_str(), 0);
  }
}

}  // namespace

dori::Result<fs::path> write_trimmed(const fs::path& source, const Clip& clip, std::int64_t first, std::int64_t last) {
  first = std::max<std::int64_t>(first, 0);
  const auto final_index = static_cast<std::int64_t>(clip.count() == 0 ? 0 : clip.count() - 1);
  last = std::min(std::max<std::int64_t>(last, 0), final_index);
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::int64_t i = first; i <= last; ++i) {
    dori::Result<std::vector<std::uint8_t>> frame = clip.frame(static_cast<std::uint64_t>(i));
    if (!frame) return frame.error();
    frames.push_back(std::move(*frame));
  }

  const fs::path last_part = source.filename();
  const bool plain = !last_part.empty() && last_part != "." && last_part != "..";
  const std::string base = plain ? without_avi(dori::utf8::lossy(last_part.native())) : std::string();
  dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(source.parent_path(), false);
  if (!dir) return system_error(dir.error());

  const std::vector<std::uint8_t> bytes = file_bytes(frames, clip.fps(), clip.width(), clip.height());
  const dori::Result<std::string> name = place(dir->get(), base, bytes);
  if (!name) return name.error();
  const std::string base2 = without_avi(*name);
  if (!frames.empty()) {
    const std::vector<std::uint8_t>& thumbnail = frames.front();
    const std::string_view shown(reinterpret_cast<const char*>(thumbnail.data()), thumbnail.size());
    if (dori::Status saved = folder_io::write_at(dir->get(), base2 + ".jpg", shown); !saved) {
      return system_error(saved.error());
    }
  }
  const std::string side = base + ".json";
  if (const auto st = folder_io::stat_at(dir->get(), side, false); st) {
    const fs::path here = folder_io::path_of(dir->get());
    if (dori::Status copied = folder_io::copy_beneath(here, side, here, base2 + ".json", true); !copied) {
      return system_error(copied.error());
    }
  }
  return source.parent_path() / *name;
}

}  // namespace dori_core::media::mjpeg_avi
