// Sound effects: every name's length, the layers' first samples, the
// vocabulary's edges, the noise's seed and the SHA-256 pin of every effect.
// DORI_UPDATE_GOLDEN=1 writes the pins anew.

#include "dori/world/audio/sfx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "audio/sample_pins.hpp"
#include "dori/java_random.hpp"

namespace {

namespace audio = dori_world::audio;
namespace sfx = dori_world::audio::sfx;

// Every name and its length in samples.
const std::map<std::string, std::size_t> kLengths = {
    {"dig", 1102},     {"hit", 1984},      {"hop", 1764},       {"bat", 661},       {"eat", 1764},
    {"bow", 1764},     {"orb", 4410},      {"jump", 2425},      {"land", 1323},     {"step", 771},
    {"hurt", 4851},    {"open", 1764},     {"close", 1764},     {"turn", 441},      {"move", 441},
    {"drop", 1764},    {"fire", 4851},     {"roar", 19845},     {"slam", 7717},     {"dive", 6615},
    {"rune", 5512},    {"vent", 15434},    {"talk", 3855},      {"gate", 13230},    {"break", 3528},
    {"place", 1543},   {"swing", 1984},    {"craft", 4408},     {"click", 661},     {"death", 15434},
    {"clear", 5510},   {"level", 6172},    {"erupt", 13230},    {"chest", 5292},    {"lever", 1323},
    {"equip", 1764},   {"clank", 1323},    {"trade", 2204},     {"pickup", 1984},   {"mobdie", 3968},
    {"rotate", 771},   {"whoosh", 7717},   {"unseal", 11025},   {"volley", 2646},   {"summon", 7936},
    {"potion", 5512},  {"crumble", 6615},  {"shatter", 6615},   {"victory", 16975}, {"gameover", 13230},
    {"teleport", 5512}, {"telegraph", 5512}, {"rune_wrong", 5292},
};

TEST(SoundEffects, EveryNameHasItsLength) {
  ASSERT_EQ(kLengths.size(), 53U);
  for (const auto& [name, length] : kLengths) {
    const auto samples = audio::synth_sound(name);
    ASSERT_TRUE(samples.has_value()) << name;
    EXPECT_EQ(samples->size(), length) << name;
  }
}

TEST(SoundEffects, DurationsRoundDown) {
  EXPECT_EQ(sfx::noise(0.035, 0.05, 0.1).size(), 771U);
  EXPECT_EQ(sfx::tone(sfx::Wave::Square, 0.045, 500, 500, 0.5, 0.1).size(), 992U);
  EXPECT_EQ(sfx::notes({100, 200}, 0.045, 0.5, 0.1).size(), 2U * 992U);
}

TEST(SoundEffects, NamesOutsideTheVocabularyGiveNothing) {
  for (const char* name : {"Dig", "", "DIG", "dig ", "rune-wrong", "boss0"}) {
    EXPECT_FALSE(audio::synth_sound(name).has_value()) << '"' << name << '"';
  }
}

// The contour starts at 0; a note starts at full level, up or down.
TEST(SoundEffects, FirstSamplesOfEachLayer) {
  struct Case {
    const char* what;
    audio::Samples samples;
    float first;
  };
  const Case cases[] = {
      {"square sweep", sfx::tone(sfx::Wave::Square, 0.1, 200, 900, 0.5, 0.3), 0.0F},
      {"triangle sweep", sfx::tone(sfx::Wave::Triangle, 0.1, 900, 200, 0, 0.3), 0.0F},
      {"noise", sfx::noise(0.1, 0.5, 0.3), 0.0F},
      {"note below the duty", sfx::notes({440, 880}, 0.05, 0.5, 0.24), 0.24F},
      {"note past the duty", sfx::notes({440}, 0.05, 0.01, 0.24), -0.24F},
  };
  for (const Case& c : cases) EXPECT_EQ(c.samples.front(), c.first) << c.what;
  // The second note of a jingle starts its own phase at full level.
  const auto jingle = sfx::notes({440, 880}, 0.05, 0.5, 0.24);
  EXPECT_EQ(jingle[1102], 0.24F);
  EXPECT_EQ(std::abs(jingle[1101]), static_cast<float>(0.24 * (1 - 0.7 * 1101 / 1102.0)));
}

TEST(SoundEffects, ShorterLayerEndsInsideTheLonger) {
  const auto fire = *audio::synth_sound("fire");
  const auto noise = sfx::noise(0.22, 0.25, 0.26);
  const auto tri = sfx::tone(sfx::Wave::Triangle, 0.18, 180, 90, 0, 0.1);
  ASSERT_EQ(tri.size(), 3969U);
  EXPECT_EQ(fire[100], noise[100] + tri[100]);
  for (std::size_t i = 3969; i < fire.size(); ++i) ASSERT_EQ(fire[i], noise[i]) << i;
}

// "land" is one noise layer from java.util.Random seeded with its length.
TEST(SoundEffects, NoiseIsSeededWithItsLength) {
  const auto first = *audio::synth_sound("land");
  EXPECT_EQ(first, *audio::synth_sound("land"));
  dori::JavaRandom random(1323);
  double y = 0;
  for (std::size_t i = 0; i < 52; ++i) {
    y = y + (2 * random.next_double() - 1 - y) * 0.08;
    const double t = static_cast<double>(i) / 1323;
    ASSERT_EQ(first[i], static_cast<float>(0.22 * y * 2.2 * (t / 0.04))) << i;
  }
}

// The phase accumulates fractionally: 990 Hz has periods of 22 and 23.
TEST(SoundEffects, NotePeriodsAreNotRounded) {
  const auto note = sfx::notes({990}, 0.5, 0.5, 1);
  std::map<std::size_t, int> periods;
  std::size_t last_rise = 0;
  for (std::size_t i = 1; i < note.size(); ++i) {
    if (note[i - 1] < 0 && note[i] > 0) {
      if (last_rise != 0) ++periods[i - last_rise];
      last_rise = i;
    }
  }
  EXPECT_EQ(periods.size(), 2U);
  EXPECT_GT(periods[22], 0);
  EXPECT_GT(periods[23], 0);
}

// "turn" (700 Hz) and "move" (520 Hz) rise every 31.5 and 42.4 samples.
TEST(SoundEffects, ConstantBlipsKeepTheirPitch) {
  struct Case {
    const char* name;
    std::size_t shorter;
  };
  for (const Case c : {Case{"turn", 31}, Case{"move", 42}}) {
    const auto blip = *audio::synth_sound(c.name);
    std::size_t last_rise = 0;
    for (std::size_t i = 1; i < blip.size(); ++i) {
      if (!(blip[i - 1] < 0 && blip[i] > 0)) continue;
      if (last_rise != 0) {
        EXPECT_TRUE(i - last_rise == c.shorter || i - last_rise == c.shorter + 1) << c.name << ' ' << i;
      }
      last_rise = i;
    }
    EXPECT_GT(last_rise, blip.size() - c.shorter - 2) << c.name;
  }
}

TEST(SoundEffects, EveryEffectMatchesItsPin) {
  std::map<std::string, std::string> got;
  for (const auto& [name, length] : kLengths) got[name] = dori_world::testing::samples_sha256(*audio::synth_sound(name));
  dori_world::testing::expect_pins(got, "sfx_pins.txt");
}

}  // namespace
