/*
 * Checks that Mixer sums its running players into a buffer and tracks when they end. Expectations
 * are read through mix(), which consumes samples, so the calls inside a test depend on their
 * order.
 */
#include "ui_sounds/mixer.hpp"

#include <gtest/gtest.h>

namespace dori_ui::ui_sounds {
namespace {

std::shared_ptr<const Samples> samples(std::vector<std::int16_t> values) {
  return std::make_shared<const Samples>(std::move(values));
}

std::vector<std::int16_t> mix(Mixer& mixer, std::size_t count) {
  // Prefilled with 123, so a mixer that adds to the buffer or leaves its tail untouched fails the
  // comparison.
  std::vector<std::int16_t> out(count, 123);
  mixer.mix(out);
  return out;
}

TEST(SoundMixer, SumsThePlayersAtTheirVolumesAndClamps) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> a;
    float volume_a;
    std::vector<std::int16_t> b;
    float volume_b;
    std::vector<std::int16_t> out;
  };
  // Each row mixes four samples: 10000 * 0.3548134 is 3548.134 and comes out as 3548, and 30000 +
  // 30000 is held at 32767.
  const Case cases[] = {
      {"one at -9 dB", {10000, -10000, 3}, 0.3548134f, {}, 1, {3548, -3548, 1, 0}},
      {"two overlap", {1000, 1000}, 1, {500, -500, 700}, 1, {1500, 500, 700, 0}},
      {"clamped high", {30000, 30000}, 1, {30000, -30000}, 1, {32767, 0, 0, 0}},
      {"clamped low", {-30000}, 1, {-30000}, 1, {-32768, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    mixer.start(samples(c.a), c.volume_a);
    if (!c.b.empty()) mixer.start(samples(c.b), c.volume_b);
    EXPECT_EQ(mix(mixer, 4), c.out) << c.what;
  }
}

TEST(SoundMixer, APlayerFinishesAfterItsSamplesAndStoppingSilencesIt) {
  Mixer mixer;
  const Mixer::PlayerId a = mixer.start(samples({1, 2, 3, 4, 5, 6}), 1);
  const Mixer::PlayerId b = mixer.start(samples({7, 7, 7, 7, 7, 7}), 1);
  EXPECT_EQ(mixer.playing(), 2u);
  EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{8, 9, 10, 11}));
  EXPECT_FALSE(mixer.finished(a));
  mixer.stop(b);
  EXPECT_TRUE(mixer.finished(b));
  // Player a resumes at its fifth sample, now without b's 7, and zeros follow its sixth.
  EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{5, 6, 0, 0}));
  EXPECT_TRUE(mixer.finished(a));
  EXPECT_EQ(mixer.playing(), 0u);
  EXPECT_EQ(mix(mixer, 2), (std::vector<std::int16_t>{0, 0}));
}

}  // namespace
}  // namespace dori_ui::ui_sounds
