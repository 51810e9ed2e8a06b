// The audio engine headless: the mixer driven by calling Mixer::fill, the
// output's source pulled by hand, and the render threads of real themes.

#include "dori/world/audio/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "dori/testsupport/wait.hpp"
#include "dori/world/audio_out/output.hpp"

namespace {

namespace audio = dori_world::audio;
namespace audio_out = dori_world::audio_out;
using dori::testsupport::eventually;

// Runs the audio engine without a sound device: the tests ask for effects and themes, advance the
// mixer themselves through Mixer::fill or a Source, and then read the mixer's state under its
// lock. Flat samples from this helper make the output depend on gain, fade and limit alone. Themes
// are still rendered on real threads, which the fixture follows through the use counts of the
// shared mixer and pending slot. A rendered loop waits in the pending slot until a fill takes it,
// so tests wait for the thread first and fill afterwards.
audio::SharedSamples constant(std::size_t length, float value) {
  return std::make_shared<const audio::Samples>(length, value);
}

// An engine whose output is started without a thread: the test pulls.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // start_output hands over a record instead of opening a device. Keeping it here lets a test
    // build a Source from it, but the record also holds a share of the mixer.
    engine.set_output_starter([this](audio::OutputRecord r) { records.push_back(std::move(r)); });
  }
  void TearDown() override {
    // The records must go first: while one is held, the mixer's use count cannot fall to 1 and
    // this wait would run out.
    records.clear();
    // Render threads hold the shared parts until they end.
    EXPECT_TRUE(eventually([&] { return engine.mixer.use_count() == 1 && engine.pending.use_count() == 1; }));
  }

  template <class F>
  auto with_mixer(F f) {
    // f runs with the mixer's lock held, so it should only read or set mixer fields and not call
    // engine operations that take the lock. The plain auto return type copies the result, so no
    // reference into the mixer outlives the lock.
    const std::lock_guard hold(engine.mixer->lock);
    return f(engine.mixer->mixer);
  }
  std::vector<std::int16_t> fill(std::size_t n = audio::kBlock) {
    std::vector<std::int16_t> out(n);
    // Besides mixing, a fill also takes a finished loop out of the pending slot, so some tests
    // call it only for that.
    audio::Mixer::fill(*engine.mixer, *engine.pending, out);
    return out;
  }
  // A named sound of its own samples in the cache.
  void cache(const std::string& name, audio::SharedSamples samples) {
    with_mixer([&](audio::Mixer& m) { m.sounds[name] = std::move(samples); });
  }
  // Render threads hold the mixer beside the engine and the records.
  bool rendering() const { return engine.mixer.use_count() > static_cast<long>(1 + records.size()); }

  // The argument says whether the engine is silent; true is tried in SilentEngineStartsNoOutput.
  audio::Audio engine{false};
  std::vector<audio::OutputRecord> records;
};

TEST_F(Engine, ThirteenthEffectIsDroppedAndReplacesNothing) {
  engine.start_output();
  // Each voice gets a gain of its own, from 0 to 1.1, so the check below shows that slot i still
  // holds effect i. The thirteenth's 0.99 matches none of them.
  for (int i = 0; i < 12; ++i) audio::play_sound(engine, "jump", 0.1F * static_cast<float>(i), 1.0);
  audio::play_sound(engine, "jump", 0.99F, 1.0);
  with_mixer([](audio::Mixer& m) {
    ASSERT_EQ(m.voices.size(), 12U);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(m.voices[i].gain, 0.1F * static_cast<float>(i));
  });
}

TEST_F(Engine, EffectsWaitForOutputAndTheirFlag) {
  struct Case {
    const char* what;
    bool start;
    bool sounds_on;
    std::size_t voices;
  };
  for (const Case c : {Case{"before the output", false, true, 0}, Case{"sounds off", true, false, 0},
                       Case{"both", true, true, 1}}) {
    // No starter is set on this engine; start_output alone is enough for play_sound to add voices.
    audio::Audio fresh(false);
    fresh.set_sounds_enabled(c.sounds_on);
    if (c.start) fresh.start_output();
    audio::play_sound(fresh, "dig", 1, 1);
    const std::lock_guard hold(fresh.mixer->lock);
    EXPECT_EQ(fresh.mixer->mixer.voices.size(), c.voices) << c.what;
    // Not even synthesised or cached when refused.
    EXPECT_EQ(fresh.mixer->mixer.sounds.size(), c.voices) << c.what;
  }
}

TEST_F(Engine, UnknownNamesAreRememberedAsUnknown) {
  engine.start_output();
  // Names are case-sensitive: "dig" is a sound, "Dig" is not. The second call finds the null
  // entry, so the cache still has one name and no voice is added.
  audio::play_sound(engine, "Dig", 1, 1);
  audio::play_sound(engine, "Dig", 1, 1);
  with_mixer([](audio::Mixer& m) {
    ASSERT_EQ(m.sounds.size(), 1U);
    EXPECT_EQ(m.sounds.at("Dig"), nullptr);
    EXPECT_TRUE(m.voices.empty());
  });
  // The cache is asked before the synthesiser: a cached list plays as is.
  const auto own = constant(10, 0.25F);
  cache("jump", own);
  audio::play_sound(engine, "jump", 1, 1);
  // Compares pointers, not contents: the voice shares the cached buffer itself.
  with_mixer([&](audio::Mixer& m) { EXPECT_EQ(m.voices.at(0).samples, own); });
}

// 1,024 samples heard for two blocks at step 1.0, for one at step 2.0.
TEST_F(Engine, VoiceStepSetsHowLongItPlays) {
  for (const double step : {1.0, 2.0}) {
    audio::Audio fresh(false);
    fresh.start_output();
    {
      const std::lock_guard hold(fresh.mixer->lock);
      fresh.mixer->mixer.sounds["tone"] = constant(1024, 0.2F);
    }
    audio::play_sound(fresh, "tone", 1, step);
    // Three blocks are 1,536 samples, more than either voice needs, so the end of the sound falls
    // inside the buffer at both steps.
    std::vector<std::int16_t> out(3 * audio::kBlock);
    audio::Mixer::fill(*fresh.mixer, *fresh.pending, out);
    const auto heard = static_cast<std::size_t>(std::count_if(out.begin(), out.end(), [](std::int16_t s) { return s != 0; }));
    EXPECT_EQ(heard, static_cast<std::size_t>(1024 / step)) << step;
    // The count of non-zero samples equals the position of the last one plus one only if the sound
    // has no gap: 1,024 samples at step 1, 512 at step 2.
    EXPECT_NE(out[heard - 1], 0) << step;
    const std::lock_guard hold(fresh.mixer->lock);
    EXPECT_TRUE(fresh.mixer->mixer.voices.empty()) << step;
  }
}

TEST_F(Engine, SoftLimitNeverPassesTwentySixThousand) {
  struct Case {
    float sample;
    std::size_t voices;
    std::int16_t out;
  };
  // One full voice gives 20,812. Twelve would add up to 249,744, far beyond 16 bits, but are
  // pressed to 26,000, and negative input mirrors this.
  for (const Case c : {Case{1.0F, 1, 20812}, Case{-1.0F, 1, -20812}, Case{0.0F, 1, 0}, Case{1.0F, 12, 26000},
                       Case{-1.0F, 12, -26000}}) {
    audio::Audio fresh(false);
    fresh.start_output();
    // Set explicitly, so the expected numbers do not rest on the default volume.
    fresh.set_sound_volume(1);
    {
      const std::lock_guard hold(fresh.mixer->lock);
      // The samples last exactly one block, so its first and last output must be equal.
      fresh.mixer->mixer.sounds["full"] = constant(audio::kBlock, c.sample);
    }
    for (std::size_t v = 0; v < c.voices; ++v) audio::play_sound(fresh, "full", 1, 1);
    std::vector<std::int16_t> out(audio::kBlock);
    audio::Mixer::fill(*fresh.mixer, *fresh.pending, out);
    EXPECT_EQ(out.front(), c.out) << c.sample << " x " << c.voices;
    EXPECT_EQ(out.back(), c.out) << c.sample << " x " << c.voices;
  }
}

TEST_F(Engine, SameThemeDoesNothingUntilStopped) {
  audio::Music::set_theme(engine, "boss2");
  EXPECT_TRUE(rendering());
  ASSERT_TRUE(eventually([&] { return !rendering(); }));
  // The theme asked for is remembered after its render has ended, so the same name starts no new
  // thread. stop_all empties the name, and the request after it renders again.
  audio::Music::set_theme(engine, "boss2");
  EXPECT_FALSE(rendering());
  engine.stop_all();
  with_mixer([](audio::Mixer& m) { EXPECT_EQ(m.theme, ""); });
  audio::Music::set_theme(engine, "boss2");
  EXPECT_TRUE(rendering());
}

TEST_F(Engine, OnlyTheLastThemeAskedForArrives) {
  // Both renders may run at once and end in either order. The lengths differ, so the size of the
  // track tells which theme arrived.
  audio::Music::set_theme(engine, "boss2");  // 529,200 samples
  audio::Music::set_theme(engine, "boss0");  // 557,040
  ASSERT_TRUE(eventually([&] { return !rendering(); }));
  fill();
  // With nothing playing it starts at once.
  with_mixer([](audio::Mixer& m) {
    ASSERT_TRUE(m.track.has_value());
    EXPECT_EQ(m.track->samples->size(), 557'040U);
  });
  // A loop whose theme is no longer asked for is dropped when taken.
  {
    const std::lock_guard hold(engine.pending->lock);
    // Plays the part of a late render: boss0 is the current theme, so the next fill must discard
    // this loop and leave the track alone. The lock is released before that fill.
    engine.pending->loop = audio::PendingSlot::Loop{"boss2", constant(100, 0.5F)};
  }
  fill();
  with_mixer([](audio::Mixer& m) {
    EXPECT_EQ(m.next_track, nullptr);
    EXPECT_EQ(m.track->samples->size(), 557'040U);
  });
}

// The old loop fades out (8,333 samples' time constant) until a block
// starts below 0.01, then the new one starts at its beginning.
TEST_F(Engine, NewLoopWaitsForTheOldOneToFadeOut) {
  engine.start_output();
  const auto old_loop = constant(100'000, 0.5F);
  const auto new_loop = constant(100'000, -0.5F);
  with_mixer([&](audio::Mixer& m) {
    m.track = audio::Mixer::Track{old_loop, 0};
    m.fade = 1;
    m.next_track = new_loop;
  });
  std::size_t blocks = 0;
  float fade_before = 1;
  for (;; ++blocks) {
    // Read before the fill, because the switch is decided by the fade at the start of a block.
    fade_before = with_mixer([](audio::Mixer& m) { return m.fade; });
    fill();
    if (with_mixer([&](audio::Mixer& m) { return m.track->samples == new_loop; })) break;
    ASSERT_GE(fade_before, 0.01F) << blocks;
    // Ends the test should the switch never come.
    ASSERT_LT(blocks, 200U);
  }
  // After 74 blocks the fade is about 0.0106, after 75 about 0.00997. So 75 fills still play the
  // old loop, and the next one starts the new.
  EXPECT_LT(fade_before, 0.01F);
  // (1 - 0.00012)^(512 k) < 0.01 first at k = 75.
  EXPECT_EQ(blocks, 75U);
  with_mixer([](audio::Mixer& m) {
    // The new loop supplies the whole block in which it starts, so it is already one block in.
    EXPECT_EQ(m.track->position, audio::kBlock);
    EXPECT_EQ(m.next_track, nullptr);
  });
  const float fade_now = with_mixer([](audio::Mixer& m) { return m.fade; });
  fill();
  EXPECT_GT(with_mixer([](audio::Mixer& m) { return m.fade; }), fade_now);
}

TEST_F(Engine, MusicOffFadesOutWhileTheLoopMovesOn) {
  engine.start_output();
  with_mixer([&](audio::Mixer& m) {
    m.track = audio::Mixer::Track{constant(10'000, 0.5F), 0};
    m.fade = 1;
  });
  engine.set_music_enabled(false);
  const auto first = fill();
  const auto later = fill();
  EXPECT_LT(std::abs(later.back()), std::abs(first.front()));
  const auto off = with_mixer([](audio::Mixer& m) { return std::pair(m.fade, m.track->position); });
  // Turning music off lowers the fade but does not pause the loop: two blocks move it to 1,024,
  // and a third after turning music on again to 1,536.
  EXPECT_EQ(off.second, 2 * audio::kBlock);
  engine.set_music_enabled(true);
  fill();
  const auto on = with_mixer([](audio::Mixer& m) { return std::pair(m.fade, m.track->position); });
  EXPECT_GT(on.first, off.first);
  EXPECT_EQ(on.second, 3 * audio::kBlock);
}

// Pulls until next returns nothing. silent also stays true for a source that gives no samples at
// all, so callers check the count as well.
std::size_t samples_until_end(audio_out::Source& source, bool& silent) {
  std::size_t n = 0;
  silent = true;
  while (const auto s = source.next()) {
    silent = silent && *s == 0;
    ++n;
  }
  return n;
}

TEST_F(Engine, StopEndsTheOutputAfterElevenSilentBlocks) {
  engine.start_output();
  ASSERT_EQ(records.size(), 1U);
  audio::play_sound(engine, "roar", 1, 1);
  audio_out::Source source(records[0]);
  // Pulls exactly one block, so that stop_all falls on a block boundary and the samples left form
  // whole blocks.
  for (std::size_t i = 0; i < audio::kBlock; ++i) ASSERT_TRUE(source.next().has_value());
  engine.stop_all();
  with_mixer([](audio::Mixer& m) { EXPECT_TRUE(m.voices.empty()); });
  bool silent = false;
  // With the voices gone and no track set, the mixer has nothing to sound, yet the output goes on
  // for 11 blocks, 5,632 samples, until master has run down to 0.
  EXPECT_EQ(samples_until_end(source, silent), 11 * audio::kBlock);
  EXPECT_TRUE(silent);
  EXPECT_FALSE(source.next().has_value());
  EXPECT_LE(with_mixer([](audio::Mixer& m) { return m.master; }), 0.0F);
}

TEST_F(Engine, RestartWhileStoppingHandsOverAtTheNextBlock) {
  engine.start_output();
  audio_out::Source old_source(records.at(0));
  for (std::size_t i = 0; i < audio::kBlock; ++i) ASSERT_TRUE(old_source.next().has_value());
  engine.stop_all();
  // 700 samples are one block and 188 of the next, so the restart comes in the middle of a block
  // that is already mixed.
  for (std::size_t i = 0; i < 700; ++i) ASSERT_TRUE(old_source.next().has_value());
  engine.start_output();
  ASSERT_EQ(records.size(), 2U);
  // The new output gets a number of its own, and the one before it ends at its next block instead
  // of mixing beside it.
  EXPECT_EQ(records[1].number, 2U);
  EXPECT_EQ(with_mixer([](audio::Mixer& m) { return m.master; }), 1.0F);
  // The rest of the block it had mixed, then nothing.
  bool silent = false;
  // 1,024 - 700 = 324 samples were left of the mixed block. A source that had run through the
  // whole stop would give many more.
  EXPECT_EQ(samples_until_end(old_source, silent), 2 * audio::kBlock - 700);
  audio_out::Source new_source(records[1]);
  audio::play_sound(engine, "roar", 1, 1);
  std::size_t heard = 0;
  // An ended source counts as silence here, so the sum is above 0 only if the new output really
  // carries the sound.
  for (std::size_t i = 0; i < 4 * audio::kBlock; ++i) heard += new_source.next().value_or(0) != 0 ? 1 : 0;
  EXPECT_GT(heard, 0U);
}

TEST_F(Engine, SilentEngineStartsNoOutput) {
  audio::Audio silent(true);
  int starts = 0;
  // A silent engine must not call its starter even when one is set; without that its mixer stays
  // inactive and play_sound adds no voice.
  silent.set_output_starter([&](audio::OutputRecord) { ++starts; });
  silent.start_output();
  audio::play_sound(silent, "jump", 1, 1);
  EXPECT_EQ(starts, 0);
  const std::lock_guard hold(silent.mixer->lock);
  EXPECT_FALSE(silent.mixer->mixer.active);
  EXPECT_TRUE(silent.mixer->mixer.voices.empty());
}

TEST_F(Engine, VolumesAreStoredUnchanged) {
  engine.set_music_volume(0.123F);
  engine.set_sound_volume(0.0F);
  // An exact comparison, so a setter that rounded or rescaled the value would fail; 0 is kept as
  // it is too.
  EXPECT_EQ(engine.music_volume(), 0.123F);
  EXPECT_EQ(engine.sound_volume(), 0.0F);
}

using EngineLocks = Engine;

TEST_F(EngineLocks, MixerLockUnderThePendingLockStops) {
#ifdef NDEBUG
  // The order is mixer first, then pending. Without assertions nothing checks it, so the statement
  // below would not die.
  GTEST_SKIP() << "the lock order is checked only in a build with assertions";
#endif
  // This style runs the death test in a newly started process instead of only forking, which suits
  // a program that has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const std::lock_guard pending(engine.pending->lock);
        const std::lock_guard mixer(engine.mixer->lock);
      },
      "a lock taken after a later one");
}

// Every path that takes both locks, at once on three threads.
TEST_F(EngineLocks, OperationsTogetherKeepTheOrder) {
  engine.start_output();
  std::atomic<bool> done = false;
  // Fills without pause, as a real output would. It works through references and takes no share of
  // the mixer, so rendering() still counts render threads only.
  std::thread output([&] {
    std::vector<std::int16_t> out(audio::kBlock);
    while (!done) audio::Mixer::fill(*engine.mixer, *engine.pending, out);
  });
  for (const char* theme : {"boss2", "boss0", "boss2"}) {
    audio::Music::set_theme(engine, theme);
    audio::play_sound(engine, "hit", 1, 1);
  }
  ASSERT_TRUE(eventually([&] { return !rendering(); }));
  // The render threads have ended by now, but a loop becomes the track only when the filling
  // thread takes it, hence a second wait.
  ASSERT_TRUE(eventually([&] { return with_mixer([](audio::Mixer& m) { return m.track.has_value(); }); }));
  engine.stop_all();
  // Must come before the join, since the thread leaves its loop only on this flag. It is still
  // filling during stop_all, which puts those two side by side as well.
  done = true;
  output.join();
}

}  // namespace
