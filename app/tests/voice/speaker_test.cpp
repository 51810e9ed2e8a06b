// The speaker side sample by sample: the mix of the playing members, the
// volume, limiter and clip, the interpolation into the device's rate and
// channels, and each sample format.

#include "dori/launcher/voice/speaker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/launcher/voice/voice.hpp"

namespace dori_launcher::voice {
namespace {

class Speaker : public ::testing::Test {
 protected:
  // A playing member with the given samples queued.
  void member(const std::string& id, std::vector<float> samples, bool playing = true) {
    auto& m = shared_->members.members[id];
    m.queue.assign(samples.begin(), samples.end());
    m.playing = playing;
  }
  void settings(float volume, bool limiter) {
    shared_->config.output_volume = volume;
    shared_->config.limiter = limiter;
  }
  template <class Sample = float>
  std::vector<Sample> play(SpeakerState& state, std::size_t samples) {
    std::vector<Sample> out(samples, Sample{7});
    speaker_callback<Sample>(state, out);
    return out;
  }

  std::shared_ptr<VoiceShared> shared_ = std::make_shared<VoiceShared>();
};

TEST_F(Speaker, MixesThePlayingMembersAtTheOutputVolume) {
  settings(0.5F, true);
  member("a", std::vector<float>(100, 0.2F));
  member("b", std::vector<float>(100, 0.3F));
  member("c", std::vector<float>(100, 0.9F), false);  // waiting for its start level
  SpeakerState state(shared_, 0, 48000, 1);
  const std::vector<float> out = play(state, 8);
  // The interpolation starts between two zeros.
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0.25F, 0.25F, 0.25F, 0.25F, 0.25F, 0.25F}));
  // One block: the rest of the buffer and two more.
  EXPECT_EQ(shared_->members.members["a"].queue.size(), 100u - 9);
  EXPECT_EQ(shared_->members.members["c"].queue.size(), 100u);
  EXPECT_EQ(state.pending.size(), 2u);
}

TEST_F(Speaker, LimitsSoftlyOrClips) {
  for (const auto& [limiter, expected] : {std::pair{false, 1.0F}, std::pair{true, 0.99964F}}) {
    shared_->members.members.clear();
    settings(1.0F, limiter);
    member("a", std::vector<float>(100, 0.75F));
    member("b", std::vector<float>(100, 0.75F));
    SpeakerState state(shared_, 0, 48000, 1);
    const std::vector<float> out = play(state, 6);
    EXPECT_NEAR(out[4], expected, 1e-5F) << limiter;
    EXPECT_LE(out[4], 1.0F);
  }
  settings(3.0F, false);
  member("a", std::vector<float>(100, -0.2F));
  member("b", std::vector<float>(100, -0.2F));
  SpeakerState state(shared_, 0, 48000, 1);
  EXPECT_EQ(play(state, 4)[3], -1.0F);
}

TEST(SoftLimit, BendsAboveTheKneeAndNeverReachesOne) {
  const float w = 1.0F - 0.8F;
  EXPECT_EQ(w, 0.19999999F);
  EXPECT_EQ(soft_limit(0.8F), 0.8F);
  EXPECT_EQ(soft_limit(-0.5F), -0.5F);
  EXPECT_EQ(soft_limit(1.5F), 0.8F + w * std::tanh((1.5F - 0.8F) / w));
  EXPECT_NEAR(soft_limit(1.5F), 0.99964F, 1e-5F);
  EXPECT_EQ(soft_limit(-1.5F), -soft_limit(1.5F));
  EXPECT_LE(soft_limit(100.0F), 1.0F);
  EXPECT_GT(soft_limit(0.81F), 0.8F);
  EXPECT_TRUE(std::isnan(soft_limit(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(Speaker, AMemberThatRunsDryWaitsForItsStartLevelAgain) {
  settings(1.0F, true);
  member("a", std::vector<float>(3, 0.1F));
  member("b", std::vector<float>(100, 0.2F));
  SpeakerState state(shared_, 0, 48000, 1);
  const std::vector<float> out = play(state, 8);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0.3F, 0.3F, 0.3F, 0.2F, 0.2F, 0.2F}));
  EXPECT_FALSE(shared_->members.members["a"].playing);
  // Samples arriving afterwards wait until the decoder says play.
  shared_->members.members["a"].queue.assign(100, 0.1F);
  EXPECT_EQ(play(state, 4), (std::vector<float>(4, 0.2F)));
}

TEST_F(Speaker, InterpolatesInto44100StereoWithOneValuePerFrame) {
  settings(1.0F, false);
  std::vector<float> ramp;
  for (int i = 0; i < 2000; ++i) ramp.push_back(static_cast<float>(i + 1) * 0.0001F);
  member("a", ramp);
  SpeakerState state(shared_, 0, 44100, 2);
  EXPECT_DOUBLE_EQ(state.step, 48000.0 / 44100.0);
  // Two buffers: the state carries over between them.
  std::vector<float> out = play(state, 2 * 300);
  const std::vector<float> more = play(state, 2 * 301);
  out.insert(out.end(), more.begin(), more.end());
  for (std::size_t k = 1; k < out.size() / 2; ++k) {
    ASSERT_EQ(out[2 * k], out[2 * k + 1]) << k;
    // Frame k stands at k * step samples of the mix, whose first two are the
    // starting zeros.
    const double expected = (static_cast<double>(k) * state.step - 1.0) * 0.0001;
    ASSERT_NEAR(out[2 * k], expected, 1e-6) << k;
  }
}

TEST_F(Speaker, PlaysSilenceWhileDeafenedOrOnceItsGenerationIsOver) {
  member("a", std::vector<float>(100, 0.5F));
  shared_->config.deafened = true;
  SpeakerState state(shared_, 3, 48000, 2);
  shared_->generation = 3;
  EXPECT_EQ(play<std::uint16_t>(state, 6), std::vector<std::uint16_t>(6, 32768));
  EXPECT_EQ(play<std::int16_t>(state, 6), std::vector<std::int16_t>(6, 0));
  EXPECT_EQ(shared_->members.members["a"].queue.size(), 100u) << "queues keep what they hold";
  EXPECT_EQ(state.phase, 0.0);

  shared_->config.deafened = false;
  shared_->generation = 4;
  EXPECT_EQ(play<float>(state, 6), std::vector<float>(6, 0.0F));
  shared_->generation = 3;
  shared_->stop = true;
  EXPECT_EQ(play<std::int32_t>(state, 6), std::vector<std::int32_t>(6, 0));
  EXPECT_EQ(shared_->members.members["a"].queue.size(), 100u);
}

TEST(ToDevice, ConvertsEachFormatWithSaturation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(to_device<float>(0.3F), 0.3F);
  struct Case {
    float v;
    std::int16_t s16;
    std::uint16_t u16;
    std::int32_t s32;
  };
  const Case cases[] = {
      {0.0F, 0, 32768, 0},
      {0.5F, 16384, 49152, 1 << 30},
      {-0.5F, -16384, 16384, -(1 << 30)},
      {1.0F, 32767, 65535, INT32_MAX},
      {-1.0F, -32768, 0, INT32_MIN},
      {2.0F, 32767, 65535, INT32_MAX},
      {-2.0F, -32768, 0, INT32_MIN},
      {-0.00001F, 0, 32768, -21474},
      {nan, 0, 32768, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_device<std::int16_t>(c.v), c.s16) << c.v;
    EXPECT_EQ(to_device<std::uint16_t>(c.v), c.u16) << c.v;
    EXPECT_EQ(to_device<std::int32_t>(c.v), c.s32) << c.v;
  }
}

}  // namespace
}  // namespace dori_launcher::voice
