/*
 * Checks the AVI writer byte by byte and the reader against hand-made files. Small helpers build
 * chunks, lists and headers, including ones with false sizes, and riff wraps them into a file that
 * ClipFile puts on disk for read. Writer tests compare fixed offsets in the output of file_bytes;
 * reader tests look at the frame entries, rate and size that come back, and at the texts of
 * failures. The last test lets FFmpeg judge a written clip.
 */
#include "dori/core/media/mjpeg_avi.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "dori/little_endian.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::media::mjpeg_avi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using dori::testsupport::TempDir;

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Starts from empty bytes, so the result is one complete chunk: code, size, data and, after odd
// data, a pad byte. The array type admits only literals of four characters and their closing null.
Bytes chunk(const char (&code)[5], const Bytes& data) { return write_chunk({}, fourcc(code), data); }

// The type counts as part of the list's data, so the size field is 4 more than the length of
// inner.
Bytes list(const char (&type)[5], const Bytes& inner) { return chunk("LIST", join({text(type), inner})); }

// A chunk header whose size field says `size` whatever follows.
Bytes header(const char (&code)[5], std::uint32_t size) {
  // With no data and no check, this allows sizes that are negative, too long or otherwise untrue,
  // which chunk can't produce.
  Bytes out;
  dori::LittleEndianWriter(out).u32(fourcc(code)).u32(size);
  return out;
}

// Frame time first, then seven fields of zero, which puts width at byte 32 and height at byte 36.
// The 40 bytes written are then filled up with zeros to size, or cut: a size of 39 takes away the
// last byte of the height.
Bytes main_header(std::uint32_t micros, std::uint32_t width, std::uint32_t height, std::size_t size = 56) {
  Bytes out;
  dori::LittleEndianWriter w(out);
  w.u32(micros);
  for (int i = 1; i < 8; ++i) w.u32(0);
  w.u32(width).u32(height);
  out.resize(size);
  return out;
}

// A RIFF file around `body`; the walk ignores the first 12 bytes.
Bytes riff(const Bytes& body) { return join({text("RIFF"), header("AVI ", 0), body}); }

// Puts the bytes on disk for as long as the object lives. path is built from dir, so dir has to be
// declared first.
struct ClipFile {
  TempDir dir;
  fs::path path = dir / "dori-clips" / "clip.avi";
  explicit ClipFile(const Bytes& bytes) {
    fs::create_directory(dir / "dori-clips");
    dori::testsupport::write_file(path, std::string(bytes.begin(), bytes.end()));
  }
};

// Needs four bytes from at onwards; the result of the read is used without a check.
std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
  dori::LittleEndianReader r(std::span<const std::uint8_t>(bytes).subspan(at));
  return *r.u32();
}

std::string fourcc_at(const Bytes& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
}

TEST(MjpegAviWriter, ThreeFramesFollowTheFileLayout) {
  const std::vector<Bytes> frames{filled(5, 1), filled(6, 2), filled(7, 3)};
  const Bytes file = file_bytes(frames, 30.0, 16, 16);
  // Padded sizes 6, 6, 8: the frames take 14 + 14 + 16 bytes.
  const std::size_t movi_data = 44;
  // The 8 bytes are the RIFF header. The 224 are the AVI type (4), the header list (200), the
  // start of the movi list (12) and the header of the index (8). The 48 are three index entries of
  // 16 bytes.
  ASSERT_EQ(file.size(), 8u + 224 + movi_data + 48);

  // The first frame starts at 224 and the others follow at 238 and 252, each after an 8-byte
  // header and padded data; the index begins at 268.
  const std::vector<std::pair<std::size_t, std::string>> codes{
      {0, "RIFF"}, {8, "AVI "}, {12, "LIST"}, {20, "hdrl"}, {24, "avih"}, {88, "LIST"}, {96, "strl"},
      {100, "strh"}, {108, "vids"}, {112, "MJPG"}, {164, "strf"}, {188, "MJPG"}, {212, "LIST"}, {220, "movi"},
      {224, "00dc"}, {238, "00dc"}, {252, "00dc"}, {268, "idx1"}, {276, "00dc"}, {292, "00dc"}, {308, "00dc"}};
  for (const auto& [at, code] : codes) EXPECT_EQ(fourcc_at(file, at), code) << "at " << at;

  // Some values are derived. The frame time is 1000000 / 30 = 33333, and the data rate is the
  // largest frame times the frame rate, 7 * 30. The stream's rate is 30000 over a scale of 1000,
  // and the image size is 16 * 16 * 3 = 768. Sizes in chunk headers and index leave out the
  // padding, while positions include it: the second frame lies 14 bytes after the first, at 18
  // from the list type.
  const std::vector<std::pair<std::size_t, std::uint32_t>> values{
      {4, 224 + movi_data + 48}, {16, 192}, {28, 56},
      // main header
      {32, 33333}, {36, 7 * 30}, {40, 0}, {44, 0x10}, {48, 3}, {52, 0}, {56, 1}, {60, 15}, {64, 16}, {68, 16},
      {72, 0}, {84, 0}, {92, 116}, {104, 56},
      // stream header
      {116, 0}, {124, 0}, {128, 1000}, {132, 30000}, {136, 0}, {140, 3}, {144, 15}, {148, 0xFFFFFFFFu}, {152, 0},
      {156, 0}, {160, 16 | 16u << 16}, {168, 40},
      // stream format
      {172, 40}, {176, 16}, {180, 16}, {184, 1 | 24u << 16}, {192, 768}, {196, 0}, {208, 0},
      // movi and the frames
      {216, 4 + movi_data}, {228, 5}, {242, 6}, {256, 7}, {272, 48},
      // index: flags, position from the list type, size
      {280, 0x10}, {284, 4}, {288, 5}, {300, 4 + 14}, {304, 6}, {316, 4 + 28}, {320, 7}};
  for (const auto& [at, value] : values) EXPECT_EQ(u32_at(file, at), value) << "at " << at;
  // The first frame's data covers bytes 232 to 236, so its pad is byte 237.
  EXPECT_EQ(file[237], 0) << "the odd frame is padded";
  EXPECT_EQ(file[234], 1);
}

TEST(MjpegAviWriter, EmptyClipAndChunks) {
  // All that remains is the fixed part: 224 bytes up to the end of the movi list and 8 for the
  // header of an empty index.
  const Bytes file = file_bytes({}, 15.0, 0, 0);
  EXPECT_EQ(file.size(), 232u);
  EXPECT_EQ(u32_at(file, 216), 4u) << "movi list of size 4";
  EXPECT_EQ(u32_at(file, 228), 0u) << "idx1 of size 0";
  EXPECT_EQ(u32_at(file, 36), 0u) << "largest frame 0";

  // The chunk is added after the bytes passed in, and its size says 3 although a pad follows. The
  // explicit length of 14 is needed because the text contains null bytes, at which a plain literal
  // would end.
  EXPECT_EQ(write_chunk(text("ab"), fourcc("00dc"), text("xyz")), text(std::string("ab00dc\x03\0\0\0xyz\0", 14)));
  EXPECT_EQ(write_chunk({}, fourcc("JUNK"), {}), text(std::string("JUNK\0\0\0\0", 8)));
}

TEST(MjpegAviWriter, FloatsSaturate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fractions are cut towards zero, values out of range stop at the nearest limit, and NaN becomes
  // 0. The lowest value is written as a subtraction because 2147483648 by itself doesn't fit an
  // int.
  const std::vector<std::pair<double, std::int32_t>> cases{{nan, 0},
                                                           {1e300, 2147483647},
                                                           {-1e300, -2147483647 - 1},
                                                           {3e9, 2147483647},
                                                           {-5.7, -5},
                                                           {5.7, 5},
                                                           {-2147483648.0, -2147483647 - 1}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(saturate_i32(value), expected) << value;
  // A NaN rate writes 0s; a tiny one saturates the frame time.
  const std::vector<Bytes> one{filled(2, 0)};
  const Bytes odd = file_bytes(one, nan, 1, 1);
  EXPECT_EQ(u32_at(odd, 32), 0u);
  EXPECT_EQ(u32_at(odd, 36), 0u);
  EXPECT_EQ(u32_at(odd, 132), 0u);
  // The frame time would be 1e15 microseconds, far beyond 32 bits.
  const Bytes slow = file_bytes(one, 1e-9, 1, 1);
  EXPECT_EQ(u32_at(slow, 32), 2147483647u);
  // The rate is -30 * 1000, stored in the unsigned field as its two's complement.
  const Bytes negative = file_bytes(one, -30.0, 1, 1);
  EXPECT_EQ(u32_at(negative, 132), static_cast<std::uint32_t>(-30000));
}

TEST(MjpegAviReader, WrittenClipReadsBack) {
  std::vector<Bytes> frames;
  // Gives sizes 10, 343, 676 and 1010, so padded and unpadded chunks are mixed.
  for (std::uint8_t i = 0; i < 4; ++i) frames.push_back(filled(10 + i * 333 + (i == 3 ? 1 : 0), i));
  frames.push_back(filled(1001, 9));
  frames.push_back(filled(4, 7));
  const ClipFile file(file_bytes(frames, 24.0, 320, 180));
  const auto clip = read(file.path);
  ASSERT_TRUE(clip) << clip.error().message;
  ASSERT_EQ((*clip)->count(), frames.size());
  // The file keeps whole microseconds: 1000000 / 24 is rounded to 41667, so the rate reads back as
  // slightly less than 24.
  EXPECT_DOUBLE_EQ((*clip)->fps(), 1'000'000.0 / 41667);
  EXPECT_EQ((*clip)->width(), 320u);
  EXPECT_EQ((*clip)->height(), 180u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto bytes = (*clip)->frame(i);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, frames[i]) << i;
  }
  // The odd 1,001-byte chunk is followed by a pad; the next one begins 1,010
  // bytes after its header.
  const auto& entries = (*clip)->frames();
  // Offsets point at a frame's data, 8 bytes after its header. The distance is 8 for the header,
  // 1001 for the data and 1 for the pad.
  EXPECT_EQ(entries[5].offset - 8, entries[4].offset - 8 + 1010);
  const auto past = (*clip)->frame(6);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message, "no frame 6");
}

// One hand-made file body and what the reader should make of it. riff adds the first 12 bytes, so
// body starts directly with chunks.
struct WalkCase {
  const char* name;
  Bytes body;
  std::vector<std::uint32_t> sizes;  // of the frames found
  double fps;
  std::uint32_t width;
};

// Wraps inner in depth lists, one inside the other, to reach the limit of the walk from both
// sides.
Bytes nested(int depth, const Bytes& inner) {
  Bytes out = inner;
  for (int i = 0; i < depth; ++i) out = list("rec ", out);
  return out;
}

TEST(MjpegAviReader, WalkTable) {
  // Used when the main header is absent or too short. It is about 15.0002 and so differs from the
  // exact 15.0 expected when a header is there but its frame time is zero or negative.
  const double fallback = 1'000'000.0 / 66666;
  // Damage isn't an error here: the walk stops at a size that is negative or runs past the end,
  // and keeps the frames found before it. A chunk counts as a frame when its code ends in dc,
  // whatever the stream number. Lists are entered down to 63 levels, while the contents of an
  // index or a second RIFF are passed over, even if they hold frame codes.
  const std::vector<WalkCase> cases{
      {"no main header", chunk("00dc", filled(3, 1)), {3}, fallback, 0},
      {"short main header", join({chunk("avih", main_header(20000, 64, 48, 39)), chunk("00dc", filled(2, 1))}), {2}, fallback, 0},
      {"zero frame time", join({chunk("avih", main_header(0, 64, 48)), chunk("00dc", filled(2, 1))}), {2}, 15.0, 64},
      {"negative frame time", chunk("avih", main_header(0x80000000u, 8, 8)), {}, 15.0, 8},
      {"header inside lists", list("hdrl", list("strl", chunk("avih", main_header(40000, 2, 2)))), {}, 25.0, 2},
      {"any stream, only dc", join({chunk("01dc", filled(4, 1)), chunk("00wb", filled(6, 1)), chunk("00db", filled(8, 1)),
                                    chunk("02dc", filled(5, 1))}), {4, 5}, fallback, 0},
      {"index ignored", join({chunk("00dc", filled(2, 1)), chunk("idx1", join({header("00dc", 0x10), header("\0\0\0\0", 99)}))}), {2}, fallback, 0},
      {"negative size keeps earlier frames", join({chunk("00dc", filled(2, 1)), header("00dc", 0xFFFFFFF0u), chunk("00dc", filled(2, 1))}), {2}, fallback, 0},
      {"overlong last frame", join({chunk("00dc", filled(2, 1)), header("00dc", 100), filled(20, 0)}), {2}, fallback, 0},
      {"overlong list ends the walk", join({chunk("00dc", filled(1, 1)), header("LIST", 1000), text("movi"), chunk("00dc", filled(2, 1))}), {1}, fallback, 0},
      {"63 lists deep", nested(63, chunk("00dc", filled(2, 1))), {2}, fallback, 0},
      {"64 lists deep", nested(64, chunk("00dc", filled(2, 1))), {}, fallback, 0},
      {"extension RIFF passed over", join({chunk("00dc", filled(2, 1)), chunk("RIFF", join({text("AVIX"), list("movi", chunk("00dc", filled(4, 1)))}))}), {2}, fallback, 0},
      {"not an AVI", text("just some text that is not a clip at all"), {}, fallback, 0},
      {"truncated header", text("00d"), {}, fallback, 0},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipFile file(riff(c.body));
    const auto clip = read(file.path);
    ASSERT_TRUE(clip) << clip.error().message;
    std::vector<std::uint32_t> sizes;
    for (const FrameEntry& entry : (*clip)->frames()) sizes.push_back(entry.size);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_DOUBLE_EQ((*clip)->fps(), c.fps);
    EXPECT_EQ((*clip)->width(), c.width);
    // A clip without frames still opens; the failure comes only when a frame is asked for.
    if (sizes.empty()) {
      const auto none = (*clip)->frame(0);
      ASSERT_FALSE(none);
      EXPECT_EQ(none.error().message, "no frame 0");
    }
  }
}

TEST(MjpegAviReader, FileLimitsAndFailures) {
  TempDir dir;
  fs::create_directory(dir / "clips");
  // Writes only the head and then stretches the file to size, so even 2 GB should take up hardly
  // any disk space where sparse files are supported.
  const auto sparse = [&](const char* name, std::uint64_t size, const Bytes& head) {
    const fs::path path = dir / "clips" / name;
    dori::testsupport::write_file(path, std::string(head.begin(), head.end()));
    fs::resize_file(path, size);
    return path;
  };
  // Exactly 2^31 bytes is already too large; one byte less is accepted below.
  const auto huge = read(sparse("huge.avi", std::uint64_t{1} << 31, {}));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, "Clip too large (2048 MB)");
  // Just below the limit: one padding chunk covers the file, so the walk
  // reads a few headers only.
  const std::uint64_t largest = (std::uint64_t{1} << 31) - 1;
  // The 30 bytes are the RIFF start (12), the frame chunk (8 + 2) and the JUNK header (8), so the
  // padding chunk ends exactly at the end of the file.
  const auto fits = read(sparse("fits.avi", largest,
                                riff(join({chunk("00dc", filled(2, 5)), header("JUNK", static_cast<std::uint32_t>(largest - 30))}))));
  ASSERT_TRUE(fits) << fits.error().message;
  EXPECT_EQ((*fits)->count(), 1u);

  const auto missing = read(dir / "clips" / "missing.avi");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");

  // The file shrinks after the open: the frame read comes up short.
  const fs::path shrinking = dir / "clips" / "shrinking.avi";
  const std::vector<Bytes> frames{filled(100, 1), filled(100, 2)};
  const Bytes bytes = file_bytes(frames, 30, 16, 16);
  dori::testsupport::write_file(shrinking, std::string(bytes.begin(), bytes.end()));
  const auto clip = read(shrinking);
  ASSERT_TRUE(clip);
  // The frames' data starts at 232 and 340, so the cut leaves the first frame whole and the second
  // with its header only. The open clip still has both entries, so the loss shows only when frame
  // 1 is read.
  fs::resize_file(shrinking, 340);
  const auto cut = (*clip)->frame(1);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message, "failed to fill whole buffer");
  EXPECT_TRUE((*clip)->frame(0)) << "frames before the cut still read";
}

// The link leads to a complete clip from the writer, so the refusal concerns the link and not the
// contents.
TEST(MjpegAviReader, LinkedClipIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "clips");
  const std::vector<Bytes> one{filled(2, 1)};
  const Bytes bytes = file_bytes(one, 30, 16, 16);
  dori::testsupport::write_file(dir / "real.avi", std::string(bytes.begin(), bytes.end()));
  fs::create_symlink(dir / "real.avi", dir / "clips" / "link.avi");
  EXPECT_FALSE(read(dir / "clips" / "link.avi"));
}


// The written clip as FFmpeg sees it: three real JPEG frames (made by the
// machine's ffmpeg) in one file, read back by ffprobe with every frame
// decoded.
TEST(MjpegAviWriter, FFmpegReadsTheWrittenClip) {
  const auto ffprobe = dori::spawn::run({"ffprobe", "-hide_banner", "-version"}, dori::spawn::Stderr::Discard);
  if (!ffprobe || ffprobe->code != 0) GTEST_SKIP() << "no ffprobe on this machine";
  TempDir dir;
  // The pattern numbers its files from 1, so the loop below reads f1.jpg to f3.jpg.
  const auto made = dori::spawn::run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                      "testsrc=size=16x16:rate=30", "-frames:v", "3", "-c:v", "mjpeg", "-pix_fmt",
                                      "yuvj420p", (dir / "f%d.jpg").string()},
                                     dori::spawn::Stderr::Merge);
  ASSERT_TRUE(made && made->code == 0) << (made ? made->bytes : made.error().full());
  std::vector<Bytes> frames;
  for (int i = 1; i <= 3; ++i) {
    const std::string jpeg = dori::testsupport::read_file(dir / ("f" + std::to_string(i) + ".jpg"));
    ASSERT_GT(jpeg.size(), 100u);
    frames.emplace_back(jpeg.begin(), jpeg.end());
  }
  const ClipFile file(file_bytes(frames, 30.0, 16, 16));

  // The frame count comes from decoding and not from the header, so a wrong chunk size or position
  // would show up. Error messages are merged into the output and appear in the text of a failed
  // check.
  const auto probed = dori::spawn::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                                        "-of", "default=noprint_wrappers=1", file.path.string()},
                                       dori::spawn::Stderr::Merge);
  ASSERT_TRUE(probed) << probed.error().full();
  EXPECT_EQ(probed->code, 0) << probed->bytes;
  // The rate of 30/1 is the stream header's 30000 over 1000, reduced.
  for (const char* line : {"codec_name=mjpeg\n", "width=16\n", "height=16\n", "r_frame_rate=30/1\n",
                           "nb_read_frames=3\n"}) {
    EXPECT_NE(probed->bytes.find(line), std::string::npos) << line << "in\n" << probed->bytes;
  }
}

}  // namespace
}  // namespace dori_core::media::mjpeg_avi
