/*
 * Checks the kill-effect clips as WAV data, the step from saved to playback volume, and real
 * playback through its counters and the raw file SDL's disk driver writes. The playback tests
 * follow one path: snapshot the counters, request sounds, pump the Ui until none is playing, then
 * compare differences, so counts left by earlier tests do not matter.
 */
#include "dori/launcher/screens/cosmetics/kill_fx_sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

#include "dori/core/data/kill_fx.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "installed_app.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

TEST(KillFxClips, EveryKindHasAMono16BitClipAt44100Hz) {
  const std::vector<std::string> kinds = {"gg",        "grave",     "glitch",    "katana",     "meteor",
                                          "reaper",    "shadow",    "vortex",    "jackpot",    "orbital",
                                          "phoenix",   "shatter",   "thunder",   "tornado",    "blackhole",
                                          "frostbite", "supernova", "lineclear", "voxelbreak", "cuberocket"};
  // With the lookups below, an equal count also catches a clip that was added without being listed
  // here.
  EXPECT_EQ(kill_fx_clips().size(), kinds.size());
  // Reads a little-endian number by starting at its highest byte: 44 AC 00 00 gives 0xAC44, which
  // is 44100.
  const auto word = [](std::span<const unsigned char> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  for (const std::string& kind : kinds) {
    const auto clip = kill_fx_clip(kind);
    ASSERT_TRUE(clip) << kind;
    // A 44-byte header plus a tenth of a second of sound; stopping here also keeps the fixed
    // header offsets below in range.
    ASSERT_GT(clip->size(), 44u + 88200u / 10) << kind;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clip->data()), 4), "RIFF");
    EXPECT_EQ(word(*clip, 22, 2), 1u) << kind << ": mono";
    EXPECT_EQ(word(*clip, 24, 4), 44100u);
    // Bytes per second: 44100 samples of one channel at 2 bytes each.
    EXPECT_EQ(word(*clip, 28, 4), 88200u);
    EXPECT_EQ(word(*clip, 34, 2), 16u);
  }
  // The lookup takes whole names only: "gg" being a prefix of "ggg" is not enough.
  EXPECT_FALSE(kill_fx_clip("ggg"));
  EXPECT_FALSE(kill_fx_clip(""));
}

TEST(KillFxClips, PlaybackVolume) {
  // Playback is 0.8 of the saved volume, except that 0.001 and below are silent instead of very
  // faint.
  const struct {
    float saved, played;
  } cases[] = {{0, 0}, {0.0005f, 0}, {0.001f, 0}, {0.5f, 0.4f}, {1, 0.8f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(kill_fx_playback_volume(c.saved), c.played) << c.saved;
}

// The sound threads on SDL's "disk" driver, which plays into a file.
struct KillFxSound : ::testing::Test {
  // Declared first because the installed app is built from its path; members go in reverse order,
  // so the directory outlives the app and the Ui.
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path(), false};
  dori_ui::ui::Ui ui;
  KillFxSound() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir.path() / "out.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "5", 1);
    ::unsetenv("DORI_UI_HEADLESS");
  }
  ~KillFxSound() override {
    // Runs before the members are destroyed, so the last sound ends while the Ui, the directory
    // and the driver settings still exist.
    settled();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
  }
  bool settled() { return launcher_test::pump_until(ui, [] { return kill_fx_sound_counts().playing == 0; }); }
};

TEST_F(KillFxSound, ANewRequestStopsTheSoundPlaying) {
  // A sound still ending from before would otherwise be counted in the differences below.
  ASSERT_TRUE(settled());
  const KillFxSoundCounts before = kill_fx_sound_counts();
  play_kill_fx_sound("grave");
  play_kill_fx_sound("gg");
  ASSERT_TRUE(settled());
  const KillFxSoundCounts after = kill_fx_sound_counts();
  EXPECT_EQ(after.started - before.started, 2u);
  EXPECT_EQ(after.superseded - before.superseded, 1u) << "the first stops";
  // The second sound may end under either counter, so only their sum is fixed.
  EXPECT_EQ(after.finished + after.silent - before.finished - before.silent, 1u) << "the second plays out";
}

// What reaches the device: the clip's samples at the saved volume, from the
// first on (the disk driver writes each buffer once the next is asked for,
// so all but the last are in the file when the sound has finished), after
// the silence it may write while the device is still paused.
TEST_F(KillFxSound, AClipPlaysItsSamplesAtTheSavedVolume) {
  dori_core::Env env;
  env.data_dir = dir.path();
  // play_kill_fx_sound takes no volume, so the level is saved first, in the directory the
  // installed app was given. Saved 0.5 plays at 0.4, the factor used for the expected samples.
  ASSERT_TRUE(dori_core::data::kill_fx::set_volume(env, 0.5f));
  ASSERT_TRUE(settled());
  const KillFxSoundCounts before = kill_fx_sound_counts();
  play_kill_fx_sound("gg");
  ASSERT_TRUE(settled());
  ASSERT_EQ(kill_fx_sound_counts().finished - before.finished, 1u);

  const auto clip = kill_fx_clip("gg");
  ASSERT_TRUE(clip);
  const std::string_view bytes(reinterpret_cast<const char*>(clip->data()), clip->size());
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string_view::npos);
  // Samples start 8 bytes after the chunk name, past its 4 letters and 4-byte size, and take 2
  // bytes each.
  std::vector<std::int16_t> want((clip->size() - data - 8) / 2);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto low = static_cast<std::uint8_t>(bytes[data + 8 + 2 * i]);
    const auto high = static_cast<std::uint8_t>(bytes[data + 9 + 2 * i]);
    // Joined as unsigned, then read as signed: bytes 00 80 give 0x8000, or -32768, which at 0.4
    // becomes -13107.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    want[i] = static_cast<std::int16_t>(std::clamp(static_cast<float>(sample) * 0.4f, -32768.0f, 32767.0f));
  }
  const std::string out = dori::testsupport::read_file(dir.path() / "out.raw");
  std::vector<std::int16_t> played(out.size() / 2);
  std::memcpy(played.data(), out.data(), played.size() * 2);
  // The driver's thread runs from the device's opening, which is paused:
  // on a loaded machine it may write a buffer of silence or more before
  // the device plays (the clip itself begins with sound).
  constexpr std::size_t kBuffer = 1024;
  const auto silent = [](auto from) {
    return std::all_of(from, from + kBuffer, [](std::int16_t s) { return s == 0; });
  };
  // The loop below drops leading silent buffers, so a clip that began with one would lose its own
  // samples there.
  ASSERT_FALSE(silent(want.begin()));
  std::size_t paused = 0;
  // The size is tested first, because silent() reads a whole buffer from its start.
  while (paused + kBuffer <= played.size() && silent(played.begin() + static_cast<std::ptrdiff_t>(paused))) {
    paused += kBuffer;
  }
  played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(paused));
  ASSERT_GE(played.size() + 1024, want.size()) << "the clip's buffers but the last are written";
  const std::size_t compared = std::min(played.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(compared), played.begin()));
}

TEST_F(KillFxSound, AnUnknownKindAndAQuietVolumeStillSupersede) {
  dori_core::Env env;
  env.data_dir = dir.path();
  // This volume plays as 0, yet the request still counts as started and can be superseded.
  ASSERT_TRUE(dori_core::data::kill_fx::set_volume(env, 0.0005f));
  const KillFxSoundCounts before = kill_fx_sound_counts();
  play_kill_fx_sound("grave");
  play_kill_fx_sound("no-such-effect");
  ASSERT_TRUE(settled());
  const KillFxSoundCounts after = kill_fx_sound_counts();
  EXPECT_EQ(after.started - before.started, 1u) << "an unknown kind plays nothing";
  EXPECT_EQ(after.superseded - before.superseded, 1u);
}

// The Locker raises the one generation the sounds follow: its kill-effect
// choice and "Play with sound" stop the sound playing.
TEST_F(KillFxSound, TheLockersGenerationStopsTheSoundPlaying) {
  ASSERT_TRUE(settled());
  const KillFxSoundCounts before = kill_fx_sound_counts();
  play_kill_fx_sound("grave");
  // Raised directly, with no second request, so the sound is superseded while only one was
  // started.
  dori_ui::aura_fx::sound_generation().fetch_add(1);
  ASSERT_TRUE(settled());
  const KillFxSoundCounts after = kill_fx_sound_counts();
  EXPECT_EQ(after.started - before.started, 1u);
  EXPECT_EQ(after.superseded - before.superseded, 1u);
  EXPECT_EQ(after.finished, before.finished);
}

// The fixture clears the headless variable, so the test sets it just around the request.
TEST_F(KillFxSound, NothingPlaysHeadless) {
  ::setenv("DORI_UI_HEADLESS", "1", 1);
  const KillFxSoundCounts before = kill_fx_sound_counts();
  play_kill_fx_sound("gg");
  ::unsetenv("DORI_UI_HEADLESS");
  EXPECT_EQ(kill_fx_sound_counts().started, before.started);
}

}  // namespace
}  // namespace dori_launcher::screens::cosmetic_ui
