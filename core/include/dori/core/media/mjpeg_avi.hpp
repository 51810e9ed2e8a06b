#pragma once
// Motion-JPEG AVI clips: every video frame one complete JPEG picture in its
// own RIFF chunk. The reader indexes a clip without loading its pictures and
// keeps the file open, so any one frame is read on its own; the writer lays
// a file out from its frames' sizes alone, so the frames can be streamed
// into it, or builds a whole file in memory from JPEG frames.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::media::mjpeg_avi {

namespace fs = std::filesystem;

// Files of this size or more are refused.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;
// The walk stops listing frames here: 16 bytes each stay in memory.
inline constexpr std::size_t kMaxFrames = std::size_t{1} << 20;

// Where one frame's JPEG bytes lie: just past its chunk header, without
// the pad byte.
struct FrameEntry {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  bool operator==(const FrameEntry&) const = default;
};

// An opened clip; never changed after the open, shared between the UI
// thread and workers. Frame reads are served one after the other.
class Clip {
 public:
  Clip(dori::UniqueFd file, std::vector<FrameEntry> frames, double fps, std::uint32_t width, std::uint32_t height);

  const std::vector<FrameEntry>& frames() const { return frames_; }
  std::size_t count() const { return frames_.size(); }
  double fps() const { return fps_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // The JPEG bytes of frame `index` (0-based); "no frame {}" past the end,
  // "failed to fill whole buffer" when the file ends early. Blocking.
  dori::Result<std::vector<std::uint8_t>> frame(std::uint64_t index) const;
  // The same bytes handed to `sink` in order, read through `piece` (made
  // kCopyPiece bytes when it is empty) a piece at a time: a frame of any
  // size costs one piece of memory, and the piece serves every frame. The
  // first failure of the sink ends it.
  using Sink = std::function<dori::Status(std::span<const std::uint8_t>)>;
  dori::Status copy_frame(std::uint64_t index, std::vector<std::uint8_t>& piece, const Sink& sink) const;
  static constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

 private:
  mutable std::mutex file_mutex_;
  dori::UniqueFd file_;
  std::vector<FrameEntry> frames_;
  double fps_;
  std::uint32_t width_;
  std::uint32_t height_;
};

using ClipPtr = std::shared_ptr<const Clip>;

// Opens and indexes the clip at `path` (its folder may be another
// program's: neither the folder nor the file is reached through a link).
// Blocking; for workers only. Damaged structure is no failure: the frames
// found before it are kept.
dori::Result<ClipPtr> read(const fs::path& path);

// A four-character code as it lies in the file.
constexpr std::uint32_t fourcc(const char (&code)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(code[0])} | std::uint32_t{static_cast<std::uint8_t>(code[1])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(code[2])} << 16 | std::uint32_t{static_cast<std::uint8_t>(code[3])} << 24;
}

// Appends one chunk to `buffer`: the code, the data length as u32 (cut to
// 32 bits), the data and a zero byte when the length is odd.
std::vector<std::uint8_t> write_chunk(std::vector<std::uint8_t> buffer, std::uint32_t code,
                                      std::span<const std::uint8_t> data);

// A clip file for frames of these sizes at `fps` (the picture size goes
// into the headers as given): the bytes before the first frame's chunk and
// the index after the last. Each frame's chunk lies between them in order:
// frame_chunk_head(size), the frame's bytes, and a zero byte after an odd
// size.
struct FileLayout {
  std::vector<std::uint8_t> head;
  std::vector<std::uint8_t> index;
};
FileLayout file_layout(std::span<const std::uint32_t> frame_sizes, double fps, std::uint32_t width,
                       std::uint32_t height);
std::array<std::uint8_t, 8> frame_chunk_head(std::uint32_t size);

// A whole clip file of `frames` (each one JPEG picture) so laid out.
std::vector<std::uint8_t> file_bytes(std::span<const std::vector<std::uint8_t>> frames, double fps,
                                     std::uint32_t width, std::uint32_t height);

// A float stored as a signed 32-bit number: saturated at both ends, 0 for
// not-a-number.
std::int32_t saturate_i32(double value);

// The failure text of a system error: its description and number.
std::string system_text(const dori::Error& error);

}  // namespace dori_core::media::mjpeg_avi
