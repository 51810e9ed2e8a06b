/*
 * Checks write_trimmed against real AVI files in a temporary folder: which frames it keeps, how it
 * names the new clip with its thumbnail and side file, and what is on disk after a refusal. Folder
 * writes a source clip and opens it with read, a test hands both the path and the open clip to
 * write_trimmed, and frames_of or read_file inspects the result. In the small clips a frame's
 * content is its own number, so a wrong start or order shows as a byte mismatch.
 */
#include "dori/core/media/trim.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "dori/little_endian.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "memory_peak.hpp"

namespace dori_core::media::mjpeg_avi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// Frame i holds its own number, so any mix-up shows.
Bytes numbered(std::size_t i) {
  const std::string s = "frame-" + std::to_string(i);
  return Bytes(s.begin(), s.end());
}

// dir is declared before clips because clips is built from it; the constructor body then creates
// the folder that clip() writes into.
struct Folder {
  TempDir dir;
  fs::path clips = dir / "dori-clips";
  Folder() { fs::create_directory(clips); }

  // Writes count numbered frames as a 16 by 16 AVI and returns it opened. The file stays in clips,
  // where write_trimmed is given its path. A failed open is recorded and gives nullptr.
  ClipPtr clip(const std::string& name, std::size_t count, double fps = 30.0) const {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i < count; ++i) frames.push_back(numbered(i));
    const Bytes bytes = file_bytes(frames, fps, 16, 16);
    write_file(clips / name, std::string(bytes.begin(), bytes.end()));
    auto opened = read(clips / name);
    EXPECT_TRUE(opened);
    return opened ? *opened : nullptr;
  }
};

std::vector<Bytes> frames_of(const fs::path& path) {
  const auto clip = read(path);
  EXPECT_TRUE(clip) << path;
  std::vector<Bytes> out;
  if (!clip) return out;
  for (std::size_t i = 0; i < (*clip)->count(); ++i) out.push_back(*(*clip)->frame(i));
  return out;
}

TEST(TrimmedClip, TakesTheNextFreeNameWithThumbnailAndSideFile) {
  const Folder f;
  const ClipPtr clip = f.clip("match.avi", 30);
  write_file(f.clips / "match-trim.avi", "taken");
  write_file(f.clips / "match-trim2.avi", "taken too");
  write_file(f.clips / "match.json", R"({"recap":{}})");
  // Both ends count: 10 to 19 keeps ten frames, and new frame i is source frame 10 + i. With the
  // first two names taken, the search goes on to match-trim3.
  const auto made = write_trimmed(f.clips / "match.avi", *clip, 10, 19);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, f.clips / "match-trim3.avi");
  const std::vector<Bytes> kept = frames_of(*made);
  ASSERT_EQ(kept.size(), 10u);
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], numbered(10 + i));
  const Bytes first = numbered(10);
  EXPECT_EQ(read_file(f.clips / "match-trim3.jpg"), std::string(first.begin(), first.end()));
  EXPECT_EQ(read_file(f.clips / "match-trim3.json"), R"({"recap":{}})");
  EXPECT_EQ(read_file(f.clips / "match-trim.avi"), "taken") << "nothing is replaced";
  EXPECT_FALSE(fs::exists(f.clips / "match-trim3.avi.part"));
}

TEST(TrimmedClip, RangesAreClamped) {
  const Folder f;
  const ClipPtr clip = f.clip("long.avi", 300);
  write_file(f.clips / "long.json", "{}");
  // The start -5 becomes 0 and the end 1'000'000 becomes 299, the last frame.
  const auto all = write_trimmed(f.clips / "long.avi", *clip, -5, 1'000'000);
  ASSERT_TRUE(all);
  EXPECT_EQ(frames_of(*all).size(), 300u);

  // A start beyond the end keeps nothing but still succeeds. The file from the call above already
  // holds long-trim.avi, hence trim2.
  const auto none = write_trimmed(f.clips / "long.avi", *clip, 50, 20);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, f.clips / "long-trim2.avi");
  EXPECT_TRUE(frames_of(*none).empty());
  EXPECT_FALSE(fs::exists(f.clips / "long-trim2.jpg")) << "no thumbnail without frames";
  EXPECT_EQ(read_file(f.clips / "long-trim2.json"), "{}") << "the side file is copied all the same";

  const ClipPtr empty = f.clip("empty.avi", 0);
  // With no frames in the source there is nothing to clamp to, so even 0 to 0 is an error, and no
  // file is left under the target name.
  const auto failed = write_trimmed(f.clips / "empty.avi", *empty, 0, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no frame 0");
  EXPECT_FALSE(fs::exists(f.clips / "empty-trim.avi"));
}

TEST(TrimmedClip, NamesAndHeaders) {
  const Folder f;
  // The lower-case ending .avi is dropped before "-trim" is added, but .AVI is kept as part of the
  // name.
  const std::vector<std::pair<std::string, std::string>> names{{"clip", "clip-trim.avi"}, {"clip.AVI", "clip.AVI-trim.avi"}};
  for (const auto& [source, target] : names) {
    const ClipPtr clip = f.clip(source, 3, 24.0);
    const auto made = write_trimmed(f.clips / source, *clip, 0, 2);
    ASSERT_TRUE(made) << source;
    EXPECT_EQ(made->filename(), target);
  }
  const std::string written = read_file(f.clips / "clip-trim.avi");
  const Bytes bytes(written.begin(), written.end());
  const auto at = [&bytes](std::size_t offset) { return *dori::LittleEndianReader(std::span<const std::uint8_t>(bytes).subspan(offset)).u32(); };
  // 1'000'000 / 24 is 41666.67, rounded to 41667. The stream header further on holds the rate
  // without rounding, as 24000 / 1000.
  EXPECT_EQ(at(32), 41667u) << "microseconds per frame";
  EXPECT_EQ(at(64), 16u);
  EXPECT_EQ(at(68), 16u);
  EXPECT_EQ(at(128), 1000u);
  EXPECT_EQ(at(132), 24000u) << "rate over the scale";
}

// The frames go from the clip into the new file a piece at a time: a save
// of 64 MiB of frames holds no more than a few of them.
TEST(TrimmedClip, ASaveHoldsNoMoreMemoryForALongerRange) {
  const Folder f;
  constexpr std::uint32_t kFrameBytes = 1 << 20;
  constexpr std::size_t kFrames = 64;
  {
    // Written the same way, a frame at a time.
    const std::vector<std::uint32_t> sizes(kFrames, kFrameBytes);
    const FileLayout layout = file_layout(sizes, 30, 16, 16);
    // The stream lives in this inner block so that it is flushed and closed before read opens the
    // file.
    std::ofstream out(f.clips / "long.avi", std::ios::binary);
    const auto put = [&out](std::span<const std::uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    put(layout.head);
    Bytes frame(kFrameBytes);
    for (std::size_t i = 0; i < kFrames; ++i) {
      std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(i));
      put(frame_chunk_head(kFrameBytes));
      put(frame);
    }
    put(layout.index);
  }
  const auto clip = read(f.clips / "long.avi");
  ASSERT_TRUE(clip);
  ASSERT_EQ((*clip)->count(), kFrames);
  dori_bench::PeakAbove peak;
  // Measuring starts after the source is written and opened, so only the save itself counts.
  // Holding all 62 kept frames would take 62 MiB against the limit of 8.
  peak.start();
  const auto made = write_trimmed(f.clips / "long.avi", **clip, 1, 62);
  peak.stop();
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_LT(peak.kib(), 8 * 1024) << "KiB held at most";
  // Frames 0 and 63 are dropped. Each takes away an 8-byte chunk head, its 1 MiB of data and a
  // 16-byte index entry.
  EXPECT_EQ(fs::file_size(*made), fs::file_size(f.clips / "long.avi") - 2 * (8 + kFrameBytes) - 2 * 16);
  const auto kept = read(*made);
  ASSERT_TRUE(kept);
  ASSERT_EQ((*kept)->count(), 62u);
  for (const std::size_t i : {0, 30, 61}) {
    const auto bytes = (*kept)->frame(i);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Bytes(kFrameBytes, static_cast<std::uint8_t>(i + 1))) << i;
  }
  EXPECT_EQ(fs::file_size(f.clips / "long-trim.jpg"), kFrameBytes) << "the first kept frame";
}

TEST(TrimmedClip, FailuresAndLeftovers) {
  const Folder f;
  const ClipPtr clip = f.clip("race.avi", 5);
  // A ".part" left by an earlier save is not written through.
  write_file(f.clips / "race-trim.avi.part", "left");
  // The leftover .part is enough to make race-trim count as taken, although race-trim.avi itself
  // does not exist.
  const auto made = write_trimmed(f.clips / "race.avi", *clip, 0, 4);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->filename(), "race-trim2.avi");
  EXPECT_EQ(read_file(f.clips / "race-trim.avi.part"), "left");

  // The folder went away after the open.
  fs::remove_all(f.clips);
  const auto gone = write_trimmed(f.clips / "race.avi", *clip, 0, 4);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace dori_core::media::mjpeg_avi
