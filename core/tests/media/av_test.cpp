/*
 * Checks probing and decoding of video clips against small files generated once for the whole
 * suite. Pictures carry their index in their colour, so a decoded pixel tells which source picture
 * was delivered. Probe reads a clip's properties, Pictures delivers scaled frames at a requested
 * rate, and Sound delivers interleaved samples. The latter two are opened at a start time and then
 * read until nothing more comes.
 */
#include "dori/core/media/av.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "clip_fixture.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::media::av {
namespace {

using dori::testsupport::TempDir;
using testing::ClipSpec;
using testing::frame_index;
using testing::write_clip;

// The clips every case here reads, made once.
class ClipDecoding : public ::testing::Test {
 protected:
  // Runs once before the first test, and each test relies on these files being there unchanged.
  // The default clip has 60 pictures at 30 a second, so it lasts 2 seconds; fast.mp4 has 120 at
  // 120 and lasts one.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    ASSERT_TRUE(write_clip(path("tone.mp4"), ClipSpec{}));
    ASSERT_TRUE(write_clip(path("silent.mp4"), ClipSpec{.sound_seconds = 0}));
    ASSERT_TRUE(write_clip(path("fast.mp4"), ClipSpec{.fps = 120, .frames = 120, .sound_seconds = 0, .gop = 30}));
    ASSERT_TRUE(write_clip(path("large.mp4"), ClipSpec{.width = 1920, .height = 1080, .frames = 1, .sound_seconds = 0}));
    dori::testsupport::write_file(path("notes.mp4"), "just some words, not a video\n");
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  // The frame indices of every picture from `start`, at 16 x 10.
  static std::vector<int> indices(const std::string& name, double start, double fps, std::size_t most = 1000) {
    // Opening can fail, so the error is reported and an empty list returned before the result is
    // dereferenced.
    auto pictures = Pictures::open(path(name), start, 16, 10, fps, nullptr);
    EXPECT_TRUE(pictures) << (pictures ? "" : pictures.error().message);
    std::vector<int> seen;
    if (!pictures) return seen;
    // Four bytes for each pixel. The sample below is taken at row 5, column 8, the middle of the
    // picture, which is byte (5 * 16 + 8) * 4 = 352. The limit is tested before next, so no
    // picture beyond it is decoded.
    std::vector<std::uint8_t> buffer(16 * 10 * 4);
    while (seen.size() < most && (*pictures)->next(buffer)) seen.push_back(frame_index(&buffer[(5 * 16 + 8) * 4]));
    return seen;
  }

  // Static because the suite's setup has no test object, and a pointer so that the folder is
  // deleted at the suite's teardown and not at program exit.
  static TempDir* dir_;
};
TempDir* ClipDecoding::dir_ = nullptr;

TEST_F(ClipDecoding, ProbeReadsLengthRateSizeAndSound) {
  struct Case {
    const char* name;
    double duration;
    double fps;
    int width;
    int height;
    bool sound;
  };
  for (const Case& c : {Case{"tone.mp4", 2.0, 30, 64, 36, true}, Case{"silent.mp4", 2.0, 30, 64, 36, false},
                        Case{"fast.mp4", 1.0, 120, 64, 36, false}, Case{"large.mp4", 1.0 / 30, 30, 1920, 1080, false}}) {
    SCOPED_TRACE(c.name);
    const auto info = probe(path(c.name));
    ASSERT_TRUE(info) << info.error().message;
    // The container's length may differ slightly from pictures divided by rate, so it gets a
    // tolerance, while the rate must match.
    EXPECT_NEAR(info->duration, c.duration, 0.05);
    EXPECT_DOUBLE_EQ(info->fps, c.fps);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->has_audio, c.sound);
  }
}

TEST_F(ClipDecoding, ProbeFailuresTellMissingFromUnreadable) {
  EXPECT_EQ(probe(path("gone.mp4")).error().message, kMissing);
  EXPECT_EQ(probe(path("notes.mp4")).error().message, kNotVideo);
  // A link in the clip's place is not followed.
  ASSERT_EQ(::symlink(path("tone.mp4").c_str(), path("link.mp4").c_str()), 0);
  EXPECT_EQ(probe(path("link.mp4")).error().message, kNotVideo);
  // The scheme is matched by case, so capitals make the text count as no address.
  EXPECT_TRUE(is_address("https://example.invalid/a.mp4"));
  EXPECT_FALSE(is_address("HTTPS://example.invalid/a.mp4"));
}

TEST_F(ClipDecoding, PicturesComeEveryStepFromTheStart) {
  std::vector<int> expected;
  // The index wraps at kIndexCycle, so expected values are taken modulo that.
  for (int i = 0; i < 60; ++i) expected.push_back(i % testing::kIndexCycle);
  EXPECT_EQ(indices("tone.mp4", 0, 30), expected);
  // A start between key pictures: decoded from the key before and left out
  // up to the start.
  const std::vector<int> from_one = indices("tone.mp4", 1.0, 30);
  ASSERT_EQ(from_one.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(from_one[i], (30 + i) % testing::kIndexCycle) << i;
  // 0.5 seconds at 30 a second is picture 15, so the three pictures read are 15, 16 and 17.
  const std::vector<int> from_middle = indices("tone.mp4", 0.5, 30, 3);
  EXPECT_EQ(from_middle, (std::vector<int>{15, 16, 17}));
}

TEST_F(ClipDecoding, RatesDifferingFromTheSourceDropOrRepeat) {
  // 120 pictures a second read at 60: every second one.
  const std::vector<int> halved = indices("fast.mp4", 0, 60);
  ASSERT_EQ(halved.size(), 60u);
  for (int k = 0; k < 60; ++k) EXPECT_EQ(halved[k], (2 * k) % testing::kIndexCycle) << k;
  // 30 read at 60: each twice.
  const std::vector<int> doubled = indices("silent.mp4", 0, 60, 6);
  EXPECT_EQ(doubled, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST_F(ClipDecoding, LargePictureScaledDown) {
  auto pictures = Pictures::open(path("large.mp4"), 0, 1600, 900, 30, nullptr);
  ASSERT_TRUE(pictures);
  std::vector<std::uint8_t> buffer(1600 * 900 * 4);
  ASSERT_TRUE((*pictures)->next(buffer));
  // Row 450, column 800 is the middle of the 1600 by 900 result. The clip holds a single picture,
  // so the following next has to report the end.
  EXPECT_EQ(frame_index(&buffer[(450 * 1600 + 800) * 4]), 0);
  EXPECT_FALSE((*pictures)->next(buffer));
  // A buffer too small for the size is never written.
  std::vector<std::uint8_t> small(16);
  auto again = Pictures::open(path("large.mp4"), 0, 1600, 900, 30, nullptr);
  ASSERT_TRUE(again);
  EXPECT_FALSE((*again)->next(small));
  // A side above the limit is refused when opening, before any picture is asked for.
  EXPECT_FALSE(Pictures::open(path("large.mp4"), 0, kMaxPictureSide + 2, 900, 30, nullptr));
}

TEST_F(ClipDecoding, SoundIsStereoAt48kFromTheStart) {
  for (const double start : {0.0, 1.0}) {
    SCOPED_TRACE(start);
    auto sound = Sound::open(path("tone.mp4"), start, nullptr);
    ASSERT_TRUE(sound) << sound.error().message;
    // A stereo sample pair takes 4 bytes, so this holds 960 pairs, or 20 ms at 48000 a second.
    std::vector<std::uint8_t> chunk(3840);
    std::vector<std::int16_t> samples;
    while (const std::size_t n = (*sound)->read(chunk)) {
      // Whole pairs in each chunk keep left on even and right on odd positions once the chunks are
      // joined; the sums below depend on that.
      ASSERT_EQ(n % 4, 0u);
      const auto* s = reinterpret_cast<const std::int16_t*>(chunk.data());
      samples.insert(samples.end(), s, s + n / 2);
    }
    // Halved because each moment has one sample per channel. Starting at 1.0 leaves about one
    // second of the two.
    const double seconds = static_cast<double>(samples.size()) / 2 / kSoundRate;
    EXPECT_NEAR(seconds, 2.0 - start, 0.05);
    // A 0.3 tone in both channels: its loudness.
    double sum[2] = {0, 0};
    for (std::size_t i = 0; i < samples.size(); ++i) sum[i % 2] += double(samples[i]) * samples[i];
    // The root mean square of a sine is its peak divided by the square root of 2, so 0.3 gives
    // about 0.212. Dividing by 32768 brings the 16-bit samples to the same scale.
    for (const double channel : sum) EXPECT_NEAR(std::sqrt(channel / (samples.size() / 2.0)) / 32768, 0.3 / std::sqrt(2.0), 0.03);
  }
  // A clip without sound fails at opening instead of giving an empty stream.
  EXPECT_FALSE(Sound::open(path("silent.mp4"), 0, nullptr));
}

}  // namespace
}  // namespace dori_core::media::av
