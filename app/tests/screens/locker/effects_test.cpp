// The letter colours of every effect, the rules that tie them to the text,
// the hashes and the noise, and the pictures a frame leaves.

#include "dori/launcher/screens/locker/effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "screens/locker/name_style_fixture.hpp"

namespace dori_launcher::screens::locker::effects {
namespace {

using testing::Box;
using testing::Effect;
using testing::NameScene;
using testing::plain;
using testing::preset;

// Three colours, speed 13, spread 6, "Abcdef": u runs 0, 0.2, ... 1.
NameStyle table_style(Effect effect) {
  NameStyle style = plain(effect, {0xff2d3c, 0x5aa9ff, 0xffd86f});
  style.speed = 13;
  style.spacing = 6;
  return style;
}

// One expected frame: the time is in seconds and the colours are 0xRRGGBB, one for each letter in
// reading order, with no alpha byte.
struct ColourRow {
  Effect effect;
  double t;
  std::vector<std::uint32_t> colours;
};

// Pins whole frames, so a change to a formula, its speed scaling or its rounding shows up as a
// changed row. The three times tell still effects from moving ones: Solid and Gradient repeat the
// same row, while Wave and Rainbow give a new one.
TEST(NameEffects, EveryEffectGivesItsLettersTheirColours) {
  // Many rows start from the colours spread along the text, and that base can be worked out by
  // hand. Letter 1 has u = 0.2, which is 0.4 of the way from the first colour to the second: red
  // 255 - 165 * 0.4 = 189, green 45 + 124 * 0.4 = 94.6, blue 60 + 195 * 0.4 = 138, so 0xbd5f8a.
  // Shimmer, Neon, Sparkle and Glitch show it wherever their highlight or dimming does not reach
  // the letter.
  const std::vector<ColourRow> rows = {
      {Effect::Solid, 0.0, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Solid, 0.5, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Solid, 1.25, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Gradient, 0.0, {0xd44d6f, 0xa372a8, 0x7297e2, 0x72b0ea, 0xa3bebf, 0xd4cc94}},
      {Effect::Gradient, 0.5, {0xd44d6f, 0xa372a8, 0x7297e2, 0x72b0ea, 0xa3bebf, 0xd4cc94}},
      {Effect::Gradient, 1.25, {0xd44d6f, 0xa372a8, 0x7297e2, 0x72b0ea, 0xa3bebf, 0xd4cc94}},
      {Effect::Wave, 0.0, {0xff2d3c, 0xcc5479, 0x987ab5, 0x65a1f2, 0x82b4dc, 0xb6c3af}},
      {Effect::Wave, 0.5, {0xffa25f, 0xff6d4f, 0xff373f, 0xd64c6d, 0xa273aa, 0x6f99e6}},
      {Effect::Wave, 1.25, {0x8ab7d5, 0xbec5a8, 0xf1d47b, 0xffb163, 0xff7c54, 0xff4744}},
      {Effect::Rainbow, 0.0, {0xff4747, 0xffa947, 0xf3ff47, 0x91ff47, 0x47ff60, 0x47ffc2}},
      {Effect::Rainbow, 0.5, {0xff47fa, 0xff4798, 0xff5847, 0xffba47, 0xe2ff47, 0x80ff47}},
      {Effect::Rainbow, 1.25, {0x4798ff, 0x5947ff, 0xbb47ff, 0xff47e1, 0xff477f, 0xff7147}},
      {Effect::Pulse, 0.0, {0x5aa9ff, 0x7a91da, 0x987ab6, 0xb46594, 0xcd5377, 0xe1435f}},
      {Effect::Pulse, 0.5, {0xffd86f, 0xfcd772, 0xf2d47a, 0xe3d087, 0xcfca99, 0xb7c3ae}},
      {Effect::Pulse, 1.25, {0xcb5479, 0xb26796, 0x967cb8, 0x7893dc, 0x5caafd, 0x7cb3e2}},
      {Effect::Shimmer, 0.0, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Shimmer, 0.5, {0xffdbdd, 0xcd85a6, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Shimmer, 1.25, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x82b6e3, 0xe0e3d6, 0xffeab0}},
      {Effect::Neon, 0.0, {0x72141b, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Neon, 0.5, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Neon, 1.25, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Sparkle, 0.0, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x98c3e8, 0xe8ebe1, 0xffd86f}},
      {Effect::Sparkle, 0.5, {0xff9098, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Sparkle, 1.25, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Fire, 0.0, {0x699ece, 0x9eb8b9, 0x4d8bd3, 0x636ea5, 0x7aadd5, 0x9aa594}},
      {Effect::Fire, 0.5, {0x6f78b4, 0x796292, 0x889d9b, 0x85a5b3, 0x7595a9, 0xb0b9a0}},
      {Effect::Fire, 1.25, {0x7e918f, 0x5e91c0, 0x7e989f, 0x4882c4, 0x598cbe, 0x6f75af}},
      {Effect::Aurora, 0.0, {0x5aa9ff, 0xa1bdc1, 0xd6cc93, 0xeed37d, 0xe6d185, 0xc3c7a3}},
      {Effect::Aurora, 0.5, {0x6fafed, 0xb3c2b1, 0xe7d184, 0xfdd771, 0xf1d47c, 0xc6c8a1}},
      {Effect::Aurora, 1.25, {0x85b5d9, 0xbcc5a9, 0xe6d184, 0xf7d676, 0xe5d186, 0xb5c3b0}},
      {Effect::Glitch, 0.0, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Glitch, 0.5, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Glitch, 1.25, {0xff2d3c, 0xbd5f8a, 0x7b90d8, 0x7bb2e2, 0xbdc5a9, 0xffd86f}},
      {Effect::Chroma, 0.0, {0xff1919, 0xff7019, 0xffc719, 0xe0ff19, 0x8aff19, 0x33ff19}},
      {Effect::Chroma, 0.5, {0x19ff8a, 0x19ffe1, 0x19c7ff, 0x1970ff, 0x1a19ff, 0x7019ff}},
      {Effect::Chroma, 1.25, {0x19cbff, 0x1975ff, 0x191eff, 0x6c19ff, 0xc219ff, 0xff19e5}},
      {Effect::Stripes, 0.0, {0xff2d3c, 0x5aa9ff, 0xffd86f, 0xff2d3c, 0x5aa9ff, 0xffd86f}},
      {Effect::Stripes, 0.5, {0x5aa9ff, 0xffd86f, 0x5aa9ff, 0xffd86f, 0xff2d3c, 0x5aa9ff}},
      {Effect::Stripes, 1.25, {0xff2d3c, 0x5aa9ff, 0xffd86f, 0xff2d3c, 0x5aa9ff, 0xffd86f}},
      {Effect::Scanner, 0.0, {0xffd86f, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Scanner, 0.5, {0xff2d3c, 0xffaf63, 0xff5147, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Scanner, 1.25, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff674d, 0xff995c}},
      {Effect::Heartbeat, 0.0, {0xff343e, 0xff343e, 0xff343e, 0xff343e, 0xff343e, 0xff343e}},
      {Effect::Heartbeat, 0.5, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Heartbeat, 1.25, {0xff965b, 0xff965b, 0xff965b, 0xff965b, 0xff965b, 0xff965b}},
      {Effect::Strobe, 0.0, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Strobe, 0.5, {0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff}},
      {Effect::Strobe, 1.25, {0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff, 0x5aa9ff}},
      {Effect::Lava, 0.0, {0x99bbc8, 0xa3bebf, 0xa4bebe, 0xa8bfbb, 0xa8bfbb, 0x9fbdc3}},
      {Effect::Lava, 0.5, {0x74b0e8, 0x78b2e5, 0x70afec, 0x66acf4, 0x5ea6fa, 0x7694de}},
      {Effect::Lava, 1.25, {0x5ca8fd, 0x7297e3, 0x947dba, 0xaf699b, 0xc45981, 0xd74b6b}},
      {Effect::Electric, 0.0, {0xeb2937, 0xaa557c, 0x7386ca, 0x75a9d7, 0xabb399, 0xf0cb68}},
      {Effect::Electric, 0.5, {0xf12a38, 0xb75c85, 0x7387cb, 0x6c9cc7, 0xa4ab92, 0xd2b25b}},
      {Effect::Electric, 1.25, {0xd92633, 0xb55b84, 0x7387cb, 0x6fa2cd, 0xa0a78f, 0xdebc61}},
      {Effect::Reveal, 0.0, {0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Reveal, 0.5, {0xffd86f, 0xffd86f, 0xffaa61, 0xff2d3c, 0xff2d3c, 0xff2d3c}},
      {Effect::Reveal, 1.25, {0xffd86f, 0xffd86f, 0xffd86f, 0xffd86f, 0xffd86f, 0xffd86f}},
      {Effect::Matrix, 0.0, {0xff303d, 0xff313d, 0xff5347, 0xff2f3d, 0xffa861, 0xffa560}},
      {Effect::Matrix, 0.5, {0xffa25f, 0xffa25f, 0xffc569, 0xffa15f, 0xff5849, 0xff5448}},
      {Effect::Matrix, 1.25, {0xff8a58, 0xff8a58, 0xffad62, 0xff8958, 0xff4042, 0xff3c41}},
      {Effect::Duo, 0.0, {0xad6b9e, 0xac6b9e, 0xad6b9d, 0xac6b9e, 0xad6b9d, 0xac6b9e}},
      {Effect::Duo, 0.5, {0x5da7fb, 0xfc2f40, 0x5da7fb, 0xfc2f40, 0x5da7fb, 0xfc2f40}},
      {Effect::Duo, 1.25, {0xb56493, 0xa472a8, 0xb56493, 0xa472a8, 0xb56493, 0xa472a8}},
  };
  for (const ColourRow& row : rows) {
    // The vectors are compared whole, so a missing or extra letter fails as well as a colour that
    // is off by one.
    EXPECT_EQ(letter_colors(table_style(row.effect), "Abcdef", row.t), row.colours)
        << dori_core::shared::name_style::effect_name(row.effect) << " at " << row.t << " s";
  }
}

// Fixes a few values that tie the formulas to real settings: a preset's gradient, the hue the
// rainbow starts from, and the speed and spacing at which phase and spread are exactly 1.
TEST(NameEffects, AnchorsOfTheFormulas) {
  const NameStyle dori = preset("Dori");
  NameStyle gradient = dori;
  gradient.effect = Effect::Gradient;
  // An icon would put two more letters in front of the name and move u for the rest, so the five
  // colours below hold only without one.
  gradient.icon = 0;
  // A gradient does not move, so three unrelated times must give the same colours.
  for (const double t : {0.0, 0.5, 7.3}) {
    EXPECT_EQ(letter_colors(gradient, "Aspen", t),
              (std::vector<std::uint32_t>{0xff2d3c, 0xff545d, 0xff7a7e, 0xffa6a9, 0xffd1d3}))
        << t;
  }
  // The style's one colour is white, yet the first letter is red: the rainbow makes its own hues
  // and takes nothing from the colour list.
  EXPECT_EQ(letter_colors(plain(Effect::Rainbow, {0xffffff}), "Aspen", 0).front(), 0xff4747u);
  NameStyle normal = plain(Effect::Solid, {0xffffff});
  normal.speed = 10;
  // Speed 10 is the unit: one second at that speed moves the phase by exactly 1. The comparison is
  // exact, so the scaling may not leave a rounding error here.
  const FrameValues one_second = frame_values(normal, 1.0, 4);
  EXPECT_EQ(one_second.phase, 1.0);
  EXPECT_EQ(one_second.spread, 1.0);
}

// Effects whose colour depends on the letter only through u.
const Effect kAlongTheText[] = {Effect::Gradient, Effect::Wave,    Effect::Rainbow, Effect::Pulse,
                                Effect::Shimmer,  Effect::Aurora, Effect::Scanner};

// Letters sit at u = i / (n - 1), and reverse replaces u by 1 - u. For effects that see only u,
// reversing must therefore give the same colours in the opposite order.
TEST(NameEffects, PositionAlongTheTextAndReverse) {
  for (const Effect effect : kAlongTheText) {
    const char* name = dori_core::shared::name_style::effect_name(effect).data();
    NameStyle style = table_style(effect);
    const std::vector<std::uint32_t> forward = letter_colors(style, "Abcdef", 0.5);
    // A text of one letter has no n - 1 to divide by. It takes u = 0 and so matches the first
    // letter of the longer text.
    EXPECT_EQ(letter_colors(style, "A", 0.5).front(), forward.front()) << name << ": u = 0";
    style.reverse = true;
    // With the single letter at u = 0, reversing moves it to 1 - 0 = 1, the place of the last
    // letter.
    EXPECT_EQ(letter_colors(style, "A", 0.5).front(), forward.back()) << name << ": reversed, u = 1";
    EXPECT_EQ(letter_colors(style, "Abcdef", 0.5), std::vector<std::uint32_t>(forward.rbegin(), forward.rend()))
        << name << " is mirrored";
  }
  // Letter indexes and noise stay as they are.
  for (const Effect effect : {Effect::Stripes, Effect::Chroma, Effect::Duo, Effect::Fire}) {
    // These effects work from the letter's index or from noise, so reverse must not touch them.
    // Duo would show a mistake at once: with six letters, flipping the index turns 0 into 5, an
    // even letter into an odd one, and the two alternating colours would change places.
    NameStyle style = table_style(effect);
    const std::vector<std::uint32_t> forward = letter_colors(style, "Abcdef", 0.5);
    style.reverse = true;
    EXPECT_EQ(letter_colors(style, "Abcdef", 0.5), forward) << dori_core::shared::name_style::effect_name(effect);
  }
}

// With a single colour there is nothing to blend between, so the effects split into those that
// stay on it and those that bring in a second colour of their own.
TEST(NameEffects, OneColour) {
  constexpr std::uint32_t kColour = 0x6496c8;  // 100, 150, 200
  for (const double t : {0.0, 0.4, 1.3, 2.9}) {
    // Both blend only between colours of the style, so a blend of the one colour with itself has
    // to give it back exactly, without drifting by a rounding step.
    for (const Effect effect : {Effect::Wave, Effect::Aurora}) {
      for (const std::uint32_t c : letter_colors(plain(effect, {kColour}), "Abcdef", t)) EXPECT_EQ(c, kColour);
    }
  }
  // From black the blends towards white are greys, and some frames show one.
  for (const Effect effect : {Effect::Scanner, Effect::Heartbeat, Effect::Reveal, Effect::Duo}) {
    // Greyness alone would also hold for an effect that stayed black throughout, so this flag
    // records that some letter did become lighter.
    bool lighter = false;
    for (int step = 0; step < 300; ++step) {
      // 300 steps of 10 ms cover three seconds, enough for each of these effects to show a lighter
      // frame.
      for (const std::uint32_t c : letter_colors(plain(effect, {0x000000}), "Abcdef", step * 0.01)) {
        EXPECT_TRUE((c >> 16) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF)) << std::hex << c;
        lighter = lighter || c != 0;
      }
    }
    EXPECT_TRUE(lighter) << dori_core::shared::name_style::effect_name(effect);
  }
  // Matrix fades to 35 % of the colour (35, 52, 70), never below.
  std::uint32_t darkest_red = 255;
  // Steps of 1 ms over ten seconds are fine enough to meet the darkest moment. 35 % of 150 is
  // 52.5, so the green bound of 52 leaves room for either rounding.
  for (int step = 0; step < 10000; ++step) {
    for (const std::uint32_t c : letter_colors(plain(Effect::Matrix, {kColour}), "Abcdef", step * 0.001)) {
      darkest_red = std::min(darkest_red, c >> 16);
      EXPECT_TRUE(((c >> 8) & 0xFF) >= 52 && (c & 0xFF) >= 70) << std::hex << c;
    }
  }
  // The loop proves only a lower bound for green and blue; this shows that the floor is really
  // reached, since 35 % of red 100 is 35.
  EXPECT_EQ(darkest_red, 35u);
}

// The icon and its space are drawn as letters of the text, so they take part in the colour spread
// and shift the name's own letters along it.
TEST(NameEffects, AnIconStandsWithASpaceInFront) {
  NameStyle style = plain(Effect::Gradient, {0x000000, 0xffffff});
  style.icon = 2;
  EXPECT_EQ(drawn_text(style, "Abcd"), "★ Abcd");
  const std::vector<std::uint32_t> colours = letter_colors(style, "Abcd", 0);
  // Letters are counted as characters, not bytes: the star takes three bytes in UTF-8 but one
  // colour, which makes 1 + 1 + 4 = 6.
  ASSERT_EQ(colours.size(), 6u);
  // u = 1 / 5 = 0.2 between black and white gives 255 * 0.2 = 51, which is 0x33 in all three
  // channels.
  EXPECT_EQ(colours[1], 0x333333u) << "the space is letter 1 of 6";
  style.icon = 0;
  EXPECT_EQ(drawn_text(style, "Abcd"), "Abcd");
  EXPECT_EQ(icon_glyph(20), "☯");
  // A number past the known icons gives empty text instead of reading beyond the table.
  EXPECT_EQ(icon_glyph(21), "");
}

// Walks through 20 seconds in 5 ms steps and checks that a swapped letter implies a burst. The
// reverse need not hold: during a burst a letter may keep its own glyph.
TEST(NameEffects, GlitchSwapsLettersOnlyInBursts) {
  const NameStyle style = preset("Glitch");
  int swaps = 0;
  int bursts = 0;
  for (int step = 0; step < 4000; ++step) {
    const FrameValues frame = frame_values(style, step * 0.005, 8);
    bursts += frame.glitch_burst ? 1 : 0;
    for (std::size_t i = 0; i < 8; ++i) {
      const std::optional<std::size_t> glyph = glitch_glyph(style, frame, i);
      if (!glyph) continue;
      ++swaps;
      EXPECT_TRUE(frame.glitch_burst);
      // The result is an index into the glyph table, whose size is checked below to be the same
      // 16, so it can be used there directly.
      EXPECT_LT(*glyph, 16u);
    }
  }
  // Without these two counts the loop would also pass if no burst or swap ever came.
  EXPECT_GT(swaps, 0);
  EXPECT_GT(bursts, 0);
  EXPECT_EQ(glitch_glyphs().size(), 16u);
  // The frame comes from the glitch style but the style passed is Solid, so the effect itself has
  // to decide, not only the frame's values.
  EXPECT_FALSE(glitch_glyph(plain(Effect::Solid, {0xffffff}), frame_values(style, 0.1, 8), 0)) << "glitch only";
}

struct HashRow {
  std::uint64_t stream;
  std::array<double, 3> at;  // k = 0, 1, -1
};

// Hash, noise and step feed the irregular effects, so their results are pinned to the last bit: a
// changed constant or mixing step would alter the look of those effects everywhere.
TEST(NameEffects, HashesStepsAndNoise) {
  // The same key gives unrelated values in different streams, which keeps effects that use the
  // same letter or time step from moving together.
  const std::vector<HashRow> rows = {
      {stream::kElectricFlashChance, {0.3781073073803033, 0.2898696134386286, 0.43625927173945767}},
      {stream::kElectricFlashPosition, {0.588416454959632, 0.1838941072831376, 0.21652286482742678}},
      {stream::kNeonNameDim, {0.5966468865745284, 0.4398214540487755, 0.7139052944635983}},
      {stream::kGlitchBurst, {0.9230780076662612, 0.3499932088731432, 0.46285376908063347}},
      {stream::kNeonLetterDim, {0.028343169458789008, 0.8501164190533329, 0.742624146474471}},
      {stream::kSparkleOffset, {0.2007863590000284, 0.43876091780089177, 0.5259307320348704}},
      {stream::kSparkleTwinkle, {0.5618942671896823, 0.8534235873707634, 0.7938161791404206}},
      {stream::kGlitchColour, {0.9186578798663307, 0.9520136577264776, 0.9428669622056803}},
      {stream::kGlitchSwap, {0.7978434264363446, 0.5597213546098275, 0.49292731168815385}},
      {stream::kMatrixOffset, {0.1356049567007418, 0.13825123721403665, 0.2660336813761919}},
      {stream::kValueNoise, {0.6115191846929201, 0.3907243936248348, 0.5318127608147689}},
  };
  for (const HashRow& row : rows) {
    EXPECT_EQ(hash(0, row.stream), row.at[0]) << std::hex << row.stream;
    EXPECT_EQ(hash(1, row.stream), row.at[1]) << std::hex << row.stream;
    // All bits set is what -1 becomes as an unsigned key, so negative steps hash like other keys.
    EXPECT_EQ(hash(~std::uint64_t{0}, row.stream), row.at[2]) << std::hex << row.stream;
  }
  EXPECT_EQ(hash(0, 0), 0.0);
  // Rebuilds the key that the noise uses for a grid point. The casts to unsigned come before the
  // products, so negative coordinates wrap modulo 2^64 instead of overflowing a signed type.
  const auto corner = [](std::int64_t x, std::int64_t t) {
    return hash((static_cast<std::uint64_t>(x) * 73856093ULL) ^ (static_cast<std::uint64_t>(t) * 19349663ULL),
                stream::kValueNoise);
  };
  for (const auto& [x, t] : {std::pair<std::int64_t, std::int64_t>{3, 7}, {-2, -5}, {0, 0}, {40, 1}}) {
    // On whole coordinates there is no fraction to blend, so the noise must equal the hash of that
    // grid point, on the negative side too.
    EXPECT_EQ(value_noise(static_cast<double>(x), static_cast<double>(t)), corner(x, t)) << x << ", " << t;
  }
  // Between grid points the value is blended from the corners around it, here x 2 and 3 with t 7
  // and 8, so this number pins the blending curve.
  EXPECT_EQ(value_noise(2.5, 7.25), 0.15201234206004277);
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so step has to
  // settle these cases first: NaN gives 0 and values too large either way stop at the limits.
  EXPECT_EQ(step(std::nan("")), 0);
  EXPECT_EQ(step(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(step(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(step(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
  // Rounds down, not towards zero; otherwise -0.5 and 0.5 would share step 0 and that step would
  // last twice as long.
  EXPECT_EQ(step(-0.5), -1);
  EXPECT_EQ(step(2.999), 2);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::effects
