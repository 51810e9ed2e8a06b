/*
 * Reads and builds Motion JPEG AVI files. Reading walks the file's chunks once and notes where
 * each frame lies; the Clip made from that keeps the file open and reads a frame's bytes when
 * asked, under its lock. Building works from the frame sizes alone: file_layout gives the bytes
 * before and after the frames, and the frames' own chunks go between them in the same order.
 * file_bytes does all of this in memory.
 */
#include "dori/core/media/mjpeg_avi.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/little_endian.hpp"
#include "dori/guards.hpp"

namespace dori_core::media::mjpeg_avi {
namespace {

constexpr std::size_t kBlock = 8192;
// Bounds the recursion, so deeply nested lists can't use up the stack.
constexpr int kMaxDepth = 64;
// Used when no avih chunk is found; 1,000,000 / 66,666 is just over 15 frames a second.
constexpr std::uint32_t kDefaultMicrosPerFrame = 66666;

dori::Error short_read() { return dori::Error(dori::ErrorKind::Io, "failed to fill whole buffer"); }

dori::Error system_error(int err) {
  dori::Error error = dori::Error::from_errno(err);
  error.message = system_text(error);
  return error;
}

// Reads exactly `size` bytes at `offset`.
dori::Status read_exactly(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  // pread may return fewer bytes than asked for, so it repeats until all are there; the file
  // ending first is an error.
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error(errno);
    if (n == 0) return short_read();
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// 32-bit fields at absolute positions, read through one block of the file.
class FieldReader {
 public:
  explicit FieldReader(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

  // Answers from the block when all four bytes lie in it, otherwise loads a new block that starts
  // at the field. With bytes 0 to 8191 held, a field at 8188 is answered at once, while one at
  // 8190 loads again from 8190.
  dori::Result<std::uint32_t> u32(std::uint64_t at) {
    if (at < start_ || at + 4 > start_ + filled_) {
      if (at + 4 > file_size_) return short_read();
      // Near the file's end the block is shorter, but the check above leaves at least four bytes
      // in it.
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, file_size_ - at));
      if (dori::Status read = read_exactly(fd_, at, block_.data(), want); !read) return read.error();
      start_ = at;
      filled_ = want;
    }
    dori::LittleEndianReader field(std::span<const std::uint8_t>(block_).subspan(static_cast<std::size_t>(at - start_), 4));
    return *field.u32();
  }

 private:
  int fd_;
  std::uint64_t file_size_;
  std::array<std::uint8_t, kBlock> block_{};
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

struct Walk {
  FieldReader& fields;
  std::vector<FrameEntry> frames;
  std::uint32_t micros = kDefaultMicrosPerFrame;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Positions are 64-bit and every size is checked against the level's
  // end, so nothing here overflows or leaves the file.
  dori::Status level(std::uint64_t start, std::uint64_t end, int depth) {
    // Neither case is an error: the walk goes on with the frames found so far, as it does for the
    // broken sizes below.
    if (depth >= kMaxDepth || start + 8 > end) return {};
    std::uint64_t p = start;
    while (frames.size() < kMaxFrames) {
      const dori::Result<std::uint32_t> code = fields.u32(p);
      if (!code) return code.error();
      const dori::Result<std::uint32_t> raw_size = fields.u32(p + 4);
      if (!raw_size) return raw_size.error();
      const auto size = static_cast<std::int32_t>(*raw_size);
      // Sizes count as signed, so 0x80000000 and above end this level.
      if (size < 0) return {};
      const std::uint64_t d = p + 8;
      const auto length = static_cast<std::uint64_t>(size);
      // A chunk that runs past its level, as the last one of a file cut short does, isn't kept.
      if (d + length > end) return {};
      if (*code == fourcc("LIST")) {
        // A list's data starts with a four-byte type, so its chunks begin after 8 + 4 bytes.
        if (dori::Status inner = level(p + 12, d + length, depth + 1); !inner) return inner;
      } else if (*code == fourcc("avih") && size >= 40) {
        // The frame time lies at 0, the width at 32 and the height at 36, which is why the chunk
        // must have at least 40 bytes.
        const auto m = fields.u32(d);
        if (!m) return m.error();
        const auto w = fields.u32(d + 32);
        if (!w) return w.error();
        const auto h = fields.u32(d + 36);
        if (!h) return h.error();
        micros = *m;
        width = *w;
        height = *h;
      } else if ((*code >> 16) == (fourcc("00dc") >> 16)) {
        // Only the last two characters of the code were compared, so "01dc" counts as a frame just
        // as "00dc" does.
        frames.push_back(FrameEntry{d, static_cast<std::uint32_t>(size)});
      }
      // Chunks are padded to an even length: after 5 bytes of data the next one starts at d + 6.
      const std::uint64_t q = d + length + (length % 2);
      if (q + 8 > end) return {};
      p = q;
    }
    return {};
  }
};

}  // namespace

// Without a system code the message stays as it is; with one it reads like "No such file or
// directory (os error 2)".
std::string system_text(const dori::Error& error) {
  if (!error.code) return error.message;
  return error.code.message() + " (os error " + std::to_string(error.code.value()) + ")";
}

Clip::Clip(dori::UniqueFd file, std::vector<FrameEntry> frames, double fps, std::uint32_t width, std::uint32_t height)
    : file_(std::move(file)), frames_(std::move(frames)), fps_(fps), width_(width), height_(height) {}

dori::Result<std::vector<std::uint8_t>> Clip::frame(std::uint64_t index) const {
  if (index >= frames_.size()) return dori::Error("no frame " + std::to_string(index));
  dori::thread::note_blocking("mjpeg_avi::frame");
  const FrameEntry& entry = frames_[static_cast<std::size_t>(index)];
  std::vector<std::uint8_t> bytes(entry.size);
  const std::lock_guard lock(file_mutex_);
  // The walk kept the frame inside the file as it was then; if the file has been shortened since,
  // this is an error and no partial frame is returned.
  if (dori::Status read = read_exactly(file_.get(), entry.offset, bytes.data(), bytes.size()); !read) {
    return read.error();
  }
  return bytes;
}

// Passes a frame on in pieces, so memory use stays at one buffer, which the caller can reuse for
// the next frame. A 250-byte frame with a 100-byte piece reaches sink as 100, 100 and 50 bytes; an
// empty frame never calls it.
dori::Status Clip::copy_frame(std::uint64_t index, std::vector<std::uint8_t>& piece, const Sink& sink) const {
  if (index >= frames_.size()) return dori::Error("no frame " + std::to_string(index));
  dori::thread::note_blocking("mjpeg_avi::copy_frame");
  const FrameEntry& entry = frames_[static_cast<std::size_t>(index)];
  if (piece.empty()) piece.resize(kCopyPiece);
  // Stays locked while sink runs, so a slow sink holds up other readers of this clip.
  const std::lock_guard lock(file_mutex_);
  for (std::uint64_t done = 0; done < entry.size;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), entry.size - done));
    if (dori::Status read = read_exactly(file_.get(), entry.offset + done, piece.data(), n); !read) return read;
    // An error from sink stops the copy and is returned; the pieces already passed on aren't taken
    // back.
    if (dori::Status taken = sink(std::span<const std::uint8_t>(piece.data(), n)); !taken) return taken;
    done += n;
  }
  return {};
}

dori::Result<ClipPtr> read(const fs::path& path) {
  dori::Result<folder_io::RegularFile> file = folder_io::open_regular_in_last_step(path);
  if (!file) {
    dori::Error error = file.error();
    error.message = system_text(error);
    return error;
  }
  const std::uint64_t size = file->size();
  if (size >= kMaxFileBytes) return dori::Error("Clip too large (" + std::to_string(size / 1048576) + " MB)");
  FieldReader fields(file->fd.get(), size);
  Walk walk{fields, {}};
  // The first 12 bytes are the RIFF code, its size and the form type. The walk is bounded by the
  // file's real size, not by the one written there.
  if (dori::Status walked = walk.level(12, size, 0); !walked) return walked.error();
  const auto micros = static_cast<std::int32_t>(walk.micros);
  // 40,000 microseconds give 25 frames a second; zero, or a value that is negative as a signed
  // number, gives 15.
  const double fps = micros > 0 ? 1'000'000.0 / micros : 15.0;
  return std::make_shared<const Clip>(std::move(file->fd), std::move(walk.frames), fps, walk.width, walk.height);
}

// Converting a double that doesn't fit is undefined in C++, so NaN becomes 0 and the rest stop at
// the limits: 3e9 gives 2147483647.
std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// Appends one chunk to the buffer and returns it. The size field leaves out the padding byte: 3
// bytes of data state 3 but add 8 + 3 + 1 = 12.
std::vector<std::uint8_t> write_chunk(std::vector<std::uint8_t> buffer, std::uint32_t code,
                                      std::span<const std::uint8_t> data) {
  dori::LittleEndianWriter out(buffer);
  out.u32(code).u32(static_cast<std::uint32_t>(data.size())).bytes(data);
  if (data.size() % 2 != 0) buffer.push_back(0);
  return buffer;
}

std::array<std::uint8_t, 8> frame_chunk_head(std::uint32_t size) {
  std::vector<std::uint8_t> bytes;
  dori::LittleEndianWriter(bytes).u32(fourcc("00dc")).u32(size);
  std::array<std::uint8_t, 8> head{};
  std::copy(bytes.begin(), bytes.end(), head.begin());
  return head;
}

// Needs no frame data, so frames can be written one by one. The index holds only if the writer
// follows the head with each frame's chunk head, its bytes and a zero after an odd size, in the
// order of frame_sizes.
FileLayout file_layout(std::span<const std::uint32_t> frame_sizes, double fps, std::uint32_t width,
                       std::uint32_t height) {
  // The movi list: its code, then each frame's chunk (a position the index
  // tells, counted from the code).
  std::uint64_t movi = 4;
  std::vector<std::uint8_t> index;
  index.reserve(16 * frame_sizes.size());
  dori::LittleEndianWriter entries(index);
  std::uint32_t largest = 0;
  for (const std::uint32_t size : frame_sizes) {
    // For frames of 5 and 10 bytes the first entry tells 4, the second 4 + 8 + 5 + 1 = 18, and
    // movi ends at 36.
    entries.u32(fourcc("00dc")).u32(0x10).u32(static_cast<std::uint32_t>(movi)).u32(size);
    largest = std::max(largest, size);
    movi += 8 + std::uint64_t{size} + size % 2;
  }
  const auto n = static_cast<std::uint32_t>(frame_sizes.size());
  const auto bits = [](double v) { return static_cast<std::uint32_t>(saturate_i32(v)); };

  std::vector<std::uint8_t> main_header;
  // The order of the fields is the format: read() finds the frame time, width and height again at
  // 0, 32 and 36. At 30 frames a second the frame time is 33333.
  dori::LittleEndianWriter(main_header)
      .u32(bits(std::floor(1'000'000.0 / fps + 0.5)))
      .u32(bits(largest * fps))
      .u32(0)
      .u32(0x10)
      .u32(n)
      .u32(0)
      .u32(1)
      .u32(largest + 8)
      .u32(width)
      .u32(height)
      .u32(0).u32(0).u32(0).u32(0);

  std::vector<std::uint8_t> stream_header;
  // The rate is a fraction over 1000, so 29.97 frames a second are written as 1000 and 29970.
  dori::LittleEndianWriter(stream_header)
      .u32(fourcc("vids"))
      .u32(fourcc("MJPG"))
      .u32(0)
      .u16(0)
      .u16(0)
      .u32(0)
      .u32(1000)
      .u32(bits(std::floor(fps * 1000 + 0.5)))
      .u32(0)
      .u32(n)
      .u32(largest + 8)
      .u32(0xFFFFFFFFu)
      .u32(0)
      .i16(0)
      .i16(0)
      .i16(static_cast<std::int16_t>(width))
      .i16(static_cast<std::int16_t>(height));

  std::vector<std::uint8_t> stream_format;
  dori::LittleEndianWriter(stream_format)
      .u32(40)
      .i32(static_cast<std::int32_t>(width))
      .i32(static_cast<std::int32_t>(height))
      .u16(1)
      .u16(24)
      .u32(fourcc("MJPG"))
      .u32(width * height * 3)
      .i32(0).i32(0).u32(0).u32(0);

  std::vector<std::uint8_t> strl;
  // Lists are built from the inside out, because a list's size stands before its data.
  dori::LittleEndianWriter(strl).u32(fourcc("strl"));
  strl = write_chunk(std::move(strl), fourcc("strh"), stream_header);
  strl = write_chunk(std::move(strl), fourcc("strf"), stream_format);
  std::vector<std::uint8_t> hdrl;
  dori::LittleEndianWriter(hdrl).u32(fourcc("hdrl"));
  hdrl = write_chunk(std::move(hdrl), fourcc("avih"), main_header);
  hdrl = write_chunk(std::move(hdrl), fourcc("LIST"), strl);

  FileLayout layout;
  layout.index = write_chunk({}, fourcc("idx1"), index);
  std::vector<std::uint8_t> lists;
  dori::LittleEndianWriter(lists).u32(fourcc("AVI "));
  lists = write_chunk(std::move(lists), fourcc("LIST"), hdrl);
  // Sizes are cut to 32 bits as every chunk's is.
  const std::uint64_t riff = lists.size() + 8 + movi + layout.index.size();
  dori::LittleEndianWriter(layout.head).u32(fourcc("RIFF")).u32(static_cast<std::uint32_t>(riff));
  layout.head.insert(layout.head.end(), lists.begin(), lists.end());
  // The head stops right after "movi", where the first frame's chunk follows.
  dori::LittleEndianWriter(layout.head).u32(fourcc("LIST")).u32(static_cast<std::uint32_t>(movi)).u32(fourcc("movi"));
  return layout;
}

// Holds the whole file in memory, a second copy of all the frames included.
std::vector<std::uint8_t> file_bytes(std::span<const std::vector<std::uint8_t>> frames, double fps,
                                     std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> sizes;
  sizes.reserve(frames.size());
  for (const std::vector<std::uint8_t>& frame : frames) sizes.push_back(static_cast<std::uint32_t>(frame.size()));
  FileLayout layout = file_layout(sizes, fps, width, height);
  std::vector<std::uint8_t> out = std::move(layout.head);
  for (const std::vector<std::uint8_t>& frame : frames) {
    const std::array<std::uint8_t, 8> head = frame_chunk_head(static_cast<std::uint32_t>(frame.size()));
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), frame.begin(), frame.end());
    // Must match the size % 2 that file_layout counted, or each later index position would be off
    // by one.
    if (frame.size() % 2 != 0) out.push_back(0);
  }
  out.insert(out.end(), layout.index.begin(), layout.index.end());
  return out;
}

}  // namespace dori_core::media::mjpeg_avi
