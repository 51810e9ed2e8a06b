// Music themes: the names each plays, the loop's length and peak, the
// generated melody's repeat, determinism and the SHA-256 pin of every loop.
// DORI_UPDATE_GOLDEN=1 writes the pins anew.

#include "dori/world/audio/music.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "audio/sample_pins.hpp"

namespace {

namespace audio = dori_world::audio;
namespace music = dori_world::audio::music;

// Every distinct theme under one of its names, with its loop length.
const std::map<std::string, std::int64_t> kLoops = {
    {"forest", 16 * 69631},  {"ash", 16 * 69631},   {"cave", 1'365'664}, {"frost", 16 * 75600},
    {"crypt", 16 * 67846},   {"foundry", 16 * 50884}, {"spire", 16 * 63000}, {"boss0", 16 * 34815},
    {"boss1", 16 * 38347},   {"boss2", 529'200},    {"snake", 16 * 52920}, {"fallback", 16 * 49000},
};

TEST(MusicThemes, NamesPlayTheirTheme) {
  struct Case {
    const char* name;
    const char* plays;
  };
  const Case cases[] = {
      {"world", "forest"},    {"dungeon", "crypt"},  {"blocks", "fallback"}, {"trade", "fallback"},
      {"inventory", "fallback"}, {"", "fallback"},   {"Forest", "fallback"}, {"boss3", "fallback"},
  };
  for (const Case& c : cases) EXPECT_EQ(&music::theme_for(c.name), &music::theme_for(c.plays)) << c.name;
  EXPECT_NE(&music::theme_for("forest"), &music::theme_for("fallback"));
  EXPECT_NE(&music::theme_for("crypt"), &music::theme_for("fallback"));
  EXPECT_EQ(audio::render_music("dungeon"), audio::render_music("crypt"));
}

TEST(MusicThemes, BarsRoundDownAndLoopsAreSixteenBars) {
  for (const auto& [name, length] : kLoops) {
    EXPECT_EQ(16 * music::bar_samples(music::theme_for(name)), length) << name;
  }
}

// A generated phrase is made in bars 0 to 7 and replayed in 8 to 15; the
// themes outside the boss fights leave bars 0 and 1 quiet.
TEST(MusicThemes, GeneratedMelodiesRepeatAfterEightBars) {
  for (const char* name : {"cave", "frost", "crypt", "foundry", "spire", "boss0", "boss1", "boss2"}) {
    const auto& theme = music::theme_for(name);
    const auto bars = music::melody_bars(theme);
    for (std::size_t b = 2; b < 8; ++b) {
      EXPECT_FALSE(bars[b].empty()) << name << " bar " << b;
      EXPECT_EQ(bars[b + 8], bars[b]) << name << " bar " << b;
    }
    EXPECT_EQ(bars[0].empty(), !theme.boss) << name;
    EXPECT_FALSE(bars[8].empty()) << name;
    for (const auto& bar : bars) {
      for (const auto& note : bar) {
        EXPECT_GE(note.pitch, 64) << name;
        EXPECT_LE(note.pitch, 84) << name;
      }
    }
  }
  // The same seed draws the same melody.
  EXPECT_EQ(music::melody_bars(music::theme_for("cave")), music::melody_bars(music::theme_for("cave")));
}

TEST(MusicThemes, FixedTablesPlayInEveryBar) {
  const auto bars = music::melody_bars(music::theme_for("snake"));
  EXPECT_EQ(bars[0], bars[4]);  // phrase 5 is phrase 1 again
  EXPECT_EQ(bars[1], bars[5]);
  EXPECT_EQ(bars[0], bars[8]);
  EXPECT_EQ(bars[0].front(), (music::Note{0, 76, 1}));
}

TEST(MusicThemes, SameNameRendersTheSameLoop) { EXPECT_EQ(audio::render_music("snake"), audio::render_music("snake")); }

TEST(MusicThemes, EveryLoopHasItsLengthPeakAndPin) {
  std::map<std::string, std::string> got;
  for (const auto& [name, length] : kLoops) {
    const auto loop = audio::render_music(name);
    EXPECT_EQ(static_cast<std::int64_t>(loop.size()), length) << name;
    float peak = 0;
    for (const float s : loop) peak = std::max(peak, std::abs(s));
    EXPECT_EQ(peak, 0.72F) << name;
    got[name] = dori_world::testing::samples_sha256(loop);
  }
  dori_world::testing::expect_pins(got, "music_pins.txt");
}

}  // namespace
