#include "dori/core/media/trim.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <span>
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

// Writes the bytes of a new file to its descriptor.
using Writer = std::function<dori::Status(int fd)>;

dori::Status write_all(int fd, std::span<const std::uint8_t> bytes) {
  if (dori::Status written = dori::write_all(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()); !written) {
    return system_error(written.error());
  }
  return {};
}

// Puts what `writer` writes under the first free trimmed name in `dir`:
// written to "{name}.part" first, then moved to the name unless something
// took it meanwhile, in which case the next number is tried. Gives the
// name.
dori::Result<std::string> place(int dir, const std::string& base, const Writer& writer) {
  for (std::uint64_t n = 1;; ++n) {
    const std::string name = base + "-trim" + (n == 1 ? std::string() : std::to_string(n)) + ".avi";
    if (folder_io::stat_at(dir, name, false)) continue;
    const std::string part = name + ".part";
    dori::Result<dori::UniqueFd> file = folder_io::open_beneath(dir, part, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file && file.error().code == std::errc::file_exists) continue;
    if (!file) return system_error(file.error());
    if (dori::Status written = writer(file->get()); !written) {
      file->reset();
      ::unlinkat(dir, part.c_str(), 0);
      return written.error();
    }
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
  // The frames are copied one piece at a time from the clip into the new
  // file: the memory a save takes does not grow with the range.
  if (first <= last && static_cast<std::uint64_t>(first) >= clip.count()) {
    return dori::Error("no frame " + std::to_string(first));
  }
  std::vector<std::uint32_t> sizes;
  for (std::int64_t i = first; i <= last; ++i) sizes.push_back(clip.frames()[static_cast<std::size_t>(i)].size);
  std::vector<std::uint8_t> piece;
  const auto copy = [&clip, &piece](std::int64_t i, int fd) {
    return clip.copy_frame(static_cast<std::uint64_t>(i), piece,
                           [fd](std::span<const std::uint8_t> bytes) { return write_all(fd, bytes); });
  };

  const fs::path last_part = source.filename();
  const bool plain = !last_part.empty() && last_part != "." && last_part != "..";
  const std::string base = plain ? without_avi(dori::utf8::lossy(last_part.native())) : std::string();
  dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(source.parent_path(), false);
  if (!dir) return system_error(dir.error());

  const dori::Result<std::string> name = place(dir->get(), base, [&](int fd) -> dori::Status {
    const FileLayout layout = file_layout(sizes, clip.fps(), clip.width(), clip.height());
    if (dori::Status head = write_all(fd, layout.head); !head) return head;
    for (std::int64_t i = first; i <= last; ++i) {
      const std::uint32_t size = sizes[static_cast<std::size_t>(i - first)];
      if (dori::Status chunk = write_all(fd, frame_chunk_head(size)); !chunk) return chunk;
      if (dori::Status frame = copy(i, fd); !frame) return frame;
      if (size % 2 != 0) {
        if (dori::Status pad = write_all(fd, std::array<std::uint8_t, 1>{0}); !pad) return pad;
      }
    }
    return write_all(fd, layout.index);
  });
  if (!name) return name.error();
  const std::string base2 = without_avi(*name);
  if (!sizes.empty()) {
    // The thumbnail is the first kept frame's picture as it is.
    dori::Result<folder_io::NewFile> thumbnail = folder_io::NewFile::create(dir->get(), base2 + ".jpg");
    if (!thumbnail) return system_error(thumbnail.error());
    if (dori::Status copied = copy(first, thumbnail->fd()); !copied) return copied.error();
    if (::fsync(thumbnail->fd()) != 0) return system_error(dori::Error::from_errno());
    if (dori::Status saved = thumbnail->commit(); !saved) return system_error(saved.error());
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
