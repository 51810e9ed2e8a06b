// The arcade's output through SDL: the dummy driver opens, plays and ends;
// the disk driver's file holds the samples of the mixer's first block,
// after whatever silence SDL wrote while the device was paused.

#include "dori/launcher/screens/home/arcade/audio_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"

namespace {

namespace audio = dori_world::audio;
using dori::testsupport::eventually;
using dori_launcher::screens::home::arcade::audio_output_starter;

bool output_running(const audio::Audio& engine) { return engine.mixer.use_count() > 1; }

TEST(ArcadeAudioOutput, DummyDriverPlaysAndEndsAfterTheStop) {
  const dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  audio::Audio engine(false);
  engine.set_output_starter(audio_output_starter());
  engine.start_output();
  ASSERT_TRUE(output_running(engine));
  audio::play_sound(engine, "click", 1, 1);
  // The device pulls the mixer: the effect plays out.
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard hold(engine.mixer->lock);
    return engine.mixer->mixer.voices.empty();
  }));
  engine.stop_all();
  ASSERT_TRUE(eventually([&] { return !output_running(engine); }));
}

// A loop of distinct values playing at full level from the first sample.
void prepare(audio::Audio& engine, const audio::SharedSamples& loop) {
  const std::lock_guard hold(engine.mixer->lock);
  engine.mixer->mixer.track = audio::Mixer::Track{loop, 0};
  engine.mixer->mixer.fade = 1;
}

TEST(ArcadeAudioOutput, DiskDriverWritesTheMixedBlock) {
  const dori::testsupport::TempDir dir;
  const auto file = dir.path() / "arcade.raw";
  const dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const dori::testsupport::ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  const dori::testsupport::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
  auto loop = std::make_shared<audio::Samples>(4096);
  for (std::size_t i = 0; i < loop->size(); ++i) (*loop)[i] = static_cast<float>(0.8 * std::sin(0.05 * static_cast<double>(i)));
  const audio::SharedSamples shared = loop;

  audio::Audio reference(false);
  reference.start_output();
  prepare(reference, shared);
  std::vector<std::int16_t> expected(audio::kBlock);
  audio::Mixer::fill(*reference.mixer, *reference.pending, expected);

  audio::Audio engine(false);
  engine.set_output_starter(audio_output_starter());
  prepare(engine, shared);
  engine.start_output();
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard hold(engine.mixer->lock);
    return engine.mixer->mixer.track->position >= audio::kBlock;
  }));
  engine.stop_all();
  ASSERT_TRUE(eventually([&] { return !output_running(engine); }));

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), 2 * samples.size());
  // SDL writes silence while the device is still paused, which a loaded
  // machine can give a turn or more before the output starts: the block
  // comes after that silence, whole.
  const auto sounding = [](const std::vector<std::int16_t>& v) {
    return static_cast<std::size_t>(std::find_if(v.begin(), v.end(), [](std::int16_t x) { return x != 0; }) - v.begin());
  };
  ASSERT_NE(expected[100], 0);
  ASSERT_LE(sounding(expected), sounding(samples)) << "the file sounds before the block does";
  const std::size_t from = sounding(samples) - sounding(expected);
  ASSERT_GE(samples.size(), from + audio::kBlock);
  const std::vector<std::int16_t> written(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                          samples.begin() + static_cast<std::ptrdiff_t>(from + audio::kBlock));
  EXPECT_EQ(written, expected);
}

}  // namespace
