/*
 * Checks how make_texture turns an import source into a cloak texture, animated or still, and how
 * group_frames and gif_delay_cs settle which frames and delays it gets. Animated tests start from
 * an Animation, which puts the same frames in memory and in a real GIF on disk, because the job
 * reads the file again. Still tests use still_source, which has no file behind it. The result is a
 * variant: animated, info_of and still unpack a success and record a test failure on a JobError,
 * while error_of serves the tests that expect one. Small JobLimits bring the budget and frame
 * limits within reach of small pictures.
 */
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::locker::cape_art {
namespace {

namespace codec = dori_canvas::codec;

// A frame of w x h whose colour bands move with `i`.
Picture frame(std::uint32_t w, std::uint32_t h, std::uint32_t i) {
  // The width is widened first, so the product is not computed in 32 bits.
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Bands are 16 pixels wide on the diagonal and repeat after four. Each frame shifts them by
      // 8: pixel (0, 8) is in band 0 of frame 0, but (0 + 8 + 8) / 16 puts it in band 1 of frame
      // 1.
      const std::uint32_t band = ((x + y + i * 8) / 16) % 4;
      // Blue carries the frame number, so neighbouring frames differ even where their bands agree.
      // Alpha is always full.
      pixels[std::size_t{y} * w + x] = 0xFF000000u | (band * 60) << 16 | (200 - band * 40) << 8 | (i * 5 & 0xFF);
    }
  }
  return Picture::from_pixels(w, h, std::move(pixels));
}

// Frames in a GIF file of our own encoder, and the import source the
// dialog would make of it.
struct Animation {
  dori::testsupport::TempDir dir;
  std::shared_ptr<ImportSource> source = std::make_shared<ImportSource>();
  std::vector<std::uint8_t> bytes;

  // The encoder and the source get identical pixels, and the file's delays pass through
  // gif_delay_cs while the source keeps the milliseconds. The encoded bytes are kept so that a
  // test can tell a file passed on from one encoded anew.
  Animation(std::uint32_t w, std::uint32_t h, std::size_t count, Kind kind, std::uint32_t delay_ms = 50) {
    codec::GifEncoder encoder(w, h);
    for (std::size_t i = 0; i < count; ++i) {
      source->frames.push_back(frame(w, h, static_cast<std::uint32_t>(i)));
      source->delays.push_back(delay_ms);
      EXPECT_TRUE(encoder.add(w, h, source->frames.back().pixels(), gif_delay_cs(delay_ms)));
    }
    auto file = encoder.finish();
    EXPECT_TRUE(file);
    bytes = std::move(*file);
    source->path = dir / "picked.gif";
    dori::testsupport::write_file(source->path, std::string(bytes.begin(), bytes.end()));
    source->kind = kind;
    source->first = source->frames.front();
    source->animated = true;
  }

  // The job shares the source instead of copying it, so a test that edits source->frames also
  // changes what its jobs see.
  TextureJob job(bool use_as_texture, std::uint64_t scale = 1) const {
    TextureJob j{source, {}, use_as_texture};
    j.settings.scale = scale;
    return j;
  }
};

// Returns an empty Animated after a failure, so the test goes on to its other expectations instead
// of reading a missing value.
Animated animated(const JobResult& result) {
  if (const auto* error = std::get_if<JobError>(&result)) ADD_FAILURE() << error->message;
  const auto* gif = std::get_if<Animated>(&result);
  return gif ? *gif : Animated{};
}

codec::GifInfo info_of(const JobResult& result) {
  const auto info = codec::gif_info(animated(result).gif);
  return info ? *info : codec::GifInfo{};
}

// The placeholder lets a test require just some error, by comparing unequal to it, without fixing
// the wording.
std::string error_of(const JobResult& result) {
  const auto* error = std::get_if<JobError>(&result);
  return error ? error->message : "(no error)";
}

TEST(GroupFrames, ManyFramesBecomeTheLimitWithSummedDelays) {
  std::vector<std::uint32_t> delays(300);
  for (std::size_t i = 0; i < delays.size(); ++i) delays[i] = static_cast<std::uint32_t>(10 + i);
  const FrameGroups groups = group_frames(delays, 300);
  ASSERT_EQ(groups.first.size(), 128u);
  ASSERT_EQ(groups.delay_ms.size(), 128u);
  for (std::size_t i = 0; i < 128; ++i) {
    // Integer division spreads 300 frames over 128 groups of two or three: group 0 is frames 0 and
    // 1, group 2 is frames 4 to 6. The delays all differ, so a group shifted by one frame would
    // give another sum; group 0 sums to 10 + 11 = 21.
    const std::size_t begin = 300 * i / 128, end = 300 * (i + 1) / 128;
    EXPECT_EQ(groups.first[i], begin);
    std::uint32_t sum = 0;
    for (std::size_t k = begin; k < end; ++k) sum += delays[k];
    EXPECT_EQ(groups.delay_ms[i], sum) << i;
  }
  // Few frames stay their own groups; a delay of 0 or 10 ms becomes 20.
  const std::vector<std::uint32_t> short_ones = {0, 10, 20, 35};
  const FrameGroups own = group_frames(short_ones, 4);
  EXPECT_EQ(own.first, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(own.delay_ms, (std::vector<std::uint32_t>{20, 20, 20, 35}));
  // The frame count decides, not the length of the delay list: four delays with a count of 0 give
  // no groups.
  EXPECT_TRUE(group_frames(short_ones, 0).first.empty());
}

TEST(GroupFrames, GifDelaysAreRoundedHundredthsOfAtLeastTwo) {
  const struct {
    std::uint32_t ms, cs;
  } cases[] = {{0, 2}, {10, 2}, {20, 2}, {24, 2}, {25, 3}, {94, 9}, {95, 10}, {1000, 100}};
  for (const auto& c : cases) EXPECT_EQ(gif_delay_cs(c.ms), c.cs) << c.ms;
}

TEST(TextureJob, AStandardAnimatedTextureThatFitsIsKeptByteForByte) {
  const Animation a(512, 256, 40, Kind::Standard);
  // 512 x 256 is the 64 x 32 layout at scale 8, and 40 frames are below the 128 that group_frames
  // keeps.
  const JobResult result = make_texture(a.job(true));
  EXPECT_EQ(animated(result).gif, a.bytes);
}

TEST(TextureJob, AnimatedTexturesOutsideTheRulesAreEncodedAnew) {
  const struct {
    const char* name;
    std::uint32_t w, h;
    std::size_t frames;
    Kind kind;
    JobLimits limits;
    std::uint32_t out_w, out_h, out_frames;
  } cases[] = {
      {"1000 x 500 to scale 16", 1000, 500, 3, Kind::Standard, {}, 1024, 512, 3},
      {"OptiFine at 64 x 32", 46, 22, 3, Kind::OptiFine, {}, 64, 32, 3},
      {"OptiFine already 64 wide", 64, 32, 2, Kind::OptiFine, {}, 64, 32, 2},
      {"cropped 44 x 34", 44, 34, 2, Kind::Cropped, {}, 128, 64, 2},
      {"more frames than the limit", 64, 32, 5, Kind::Standard, {15'663'104, 4}, 64, 32, 4},
      {"a square texture of 2048", 2048, 2048, 1, Kind::StandardWithElytra, {}, 1024, 1024, 1},
  };
  // Each row breaks one condition for keeping the file. 1000 / 64 is about 15.6 and goes up to
  // scale 16; 44 x 34 is 22 x 17 twice, so it becomes 128 x 64; the square texture is cut to 1024
  // wide.
  for (const auto& c : cases) {
    const Animation a(c.w, c.h, c.frames, c.kind);
    const JobResult result = make_texture(a.job(true), c.limits);
    // The 64 x 32 OptiFine row keeps its size and frame count, so only the changed bytes show that
    // it was encoded anew.
    EXPECT_NE(animated(result).gif, a.bytes) << c.name;
    const codec::GifInfo info = info_of(result);
    EXPECT_EQ(info.screen, (codec::Size{c.out_w, c.out_h})) << c.name;
    EXPECT_EQ(info.frames, c.out_frames) << c.name;
  }
}

TEST(TextureJob, AnAnimationOverTheBudgetHalvesItsScaleOrIsRefusedAtOne) {
  const Animation a(128, 64, 3, Kind::Standard);
  // The sizes at scales 2 and 1 with room for both.
  JobLimits roomy;
  roomy.frame_limit = 2;  // not reusable: encoded anew at scale 2
  const auto at_two = animated(make_texture(a.job(true), roomy)).gif.size();
  JobLimits just_one = roomy;
  // One byte less than the measured size at scale 2 forces exactly one halving, and the test does
  // not depend on how well the encoder compresses.
  just_one.size_budget = at_two - 1;
  const JobResult halved = make_texture(a.job(true), just_one);
  EXPECT_EQ(info_of(halved).screen, (codec::Size{64, 32}));
  EXPECT_LE(animated(halved).gif.size(), just_one.size_budget);

  JobLimits none = roomy;
  // Too little even for scale 1, so no halving helps. Both ways in are tried: a ready texture, and
  // a picture painted from scale 4.
  none.size_budget = 100;
  EXPECT_EQ(error_of(make_texture(a.job(true), none)),
            "This animation is too big for an animated cloak - try a shorter GIF");
  EXPECT_EQ(error_of(make_texture(a.job(false, 4), none)),
            "This animation is too big for an animated cloak - try a shorter GIF");
}

TEST(TextureJob, AnAnimatedPictureIsPaintedAtScale16AtMost) {
  const Animation a(40, 30, 2, Kind::Picture, 0);
  // Scale 32 would be 2048 x 1024; the animation gets 16, hence 1024 x 512.
  const JobResult result = make_texture(a.job(false, 32));
  const codec::GifInfo info = info_of(result);
  EXPECT_EQ(info.screen, (codec::Size{1024, 512}));
  EXPECT_EQ(info.frames, 2u);
  const auto decoded = codec::decode_gif_animation(animated(result).gif, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frames[0].delay_ms, 20u) << "a 0 ms frame shows for 20 ms";
  // The blank parts of the texture are black (to the quantiser's precision), not see-through.
  const std::uint32_t blank = decoded->frames[0].pixels.argb[1023];
  EXPECT_EQ(blank >> 24, 0xFFu);
  EXPECT_LT(std::max({(blank >> 16) & 0xFFu, (blank >> 8) & 0xFFu, blank & 0xFFu}), 16u) << std::hex << blank;
}

TEST(TextureJob, TheFileIsReadAgainAndItsFailuresEndTheJob) {
  Animation a(64, 32, 2, Kind::Standard);
  {
    // Grown past 64 MiB since the dialog read it: refused before it is read.
    std::filesystem::resize_file(a.source->path, kMaxSourceBytes + 1);
    // The exact message tells a refusal for size from a failure to decode the lengthened file.
    EXPECT_EQ(error_of(make_texture(a.job(true))), "This picture is too big to use as a cloak");
  }
  {
    // A link where the picture was (a game may plant one in its own
    // screenshots) is not followed.
    Animation linked(64, 32, 2, Kind::Standard);
    const std::filesystem::path target = linked.source->path.string() + ".real";
    std::filesystem::rename(linked.source->path, target);
    // The link leads to the untouched, valid GIF, so only the link itself can make the job fail.
    std::filesystem::create_symlink(target, linked.source->path);
    EXPECT_NE(error_of(make_texture(linked.job(true))), "(no error)");
  }
  std::filesystem::remove(a.source->path);
  EXPECT_NE(error_of(make_texture(a.job(true))), "(no error)");
  // Now the file is gone and the frames are empty as well; whichever error comes back shows which
  // check runs first.
  a.source->frames.clear();
  EXPECT_NE(error_of(make_texture(a.job(true))), "no frames") << "the read comes first";

  // Here the file is intact, so the missing frames are the only thing left to fail on.
  Animation empty(64, 32, 1, Kind::Standard);
  empty.source->frames.clear();
  EXPECT_EQ(error_of(make_texture(empty.job(true))), "no frames");
}

Picture picture_of(std::uint32_t w, std::uint32_t h) { return frame(w, h, 3); }

// Sets no path, since a still is made from the picture in memory alone. The frame list must take
// its copy before `first` is moved into the source.
std::shared_ptr<ImportSource> still_source(Picture first, Kind kind) {
  auto source = std::make_shared<ImportSource>();
  source->frames = {first};
  source->delays = {100};
  source->kind = kind;
  source->first = std::move(first);
  return source;
}

RgbaImage still(const JobResult& result) {
  if (const auto* error = std::get_if<JobError>(&result)) ADD_FAILURE() << error->message;
  const auto* s = std::get_if<Still>(&result);
  return s ? s->texture : RgbaImage{};
}

TEST(TextureJob, AConvertedPictureAtTwoKHalvesTillItFitsAndStopsAt256) {
  const auto source = still_source(picture_of(90, 60), Kind::Picture);
  TextureJob job{source, {}, false};
  job.settings.scale = 32;
  job.settings.elytra = true;
  const RgbaImage full = still(make_texture(job));
  EXPECT_EQ(full.width, 2048u);
  EXPECT_EQ(full.height, 1024u);

  JobLimits tiny;
  // No PNG fits in one byte, so the scale halves from 32 through 16 and 8 to 4 and stops there.
  // Unlike an animation, a still over its budget is returned, not refused.
  tiny.size_budget = 1;
  const RgbaImage smallest = still(make_texture(job, tiny));
  EXPECT_EQ(smallest.width, 256u);
  EXPECT_EQ(smallest.height, 128u);
  // The texture is what the PNG holds: the painted picture, opaque faces and blank elsewhere.
  PaintSettings at4 = job.settings;
  at4.scale = 4;
  // Matching a direct paint at scale 4 means the result has to look painted from the source
  // picture, not shrunk from the larger texture.
  EXPECT_EQ(smallest, paint(source->first, at4).to_rgba());
}

TEST(TextureJob, AStillTextureIsNormalizedToAtMost2048) {
  const struct {
    std::uint32_t w, h;
    Kind kind;
    std::uint32_t out_w, out_h;
  } cases[] = {
      {128, 64, Kind::Standard, 128, 64},
      {46, 22, Kind::OptiFine, 64, 32},
      {4096, 2048, Kind::Standard, 2048, 1024},
  };
  for (const auto& c : cases) {
    const auto source = still_source(picture_of(c.w, c.h), c.kind);
    const RgbaImage out = still(make_texture(TextureJob{source, {}, true}));
    EXPECT_EQ(out.width, c.out_w);
    EXPECT_EQ(out.height, c.out_h);
    // Only the 128 x 64 row keeps its width, so only there can the pixels be compared with the
    // source.
    if (c.w == c.out_w) {
      EXPECT_EQ(out, source->first.to_rgba()) << "unchanged";
    }
  }
}

}  // namespace
}  // namespace dori_launcher::screens::locker::cape_art
