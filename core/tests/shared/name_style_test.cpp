/*
 * Checks the text form of a name style: seven fields between bars that parse reads and to_text
 * writes. Parsing either gives a style whose numbers are already held in range or gives nothing,
 * while writing puts numbers down as they stand. The presets tie both directions together, since
 * each one must survive being written and read again. The last test calls normalised directly on a
 * style built by hand, where parse is not there to refuse it first.
 */
#include "dori/core/shared/name_style.hpp"

#include <gtest/gtest.h>

namespace {

namespace ns = dori_core::shared::name_style;
using ns::Effect;
using ns::NameStyle;

// The fields in order: a leading 1, the effect, the speed, the letters, the colours, the icon and
// the places. Among the letters b is bold and g is glow; among the places c is chat, t the tab
// list and n above the head. It is also the expected text of preset 0.
constexpr const char* kDefaultStyleText = "1|wave|10|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn";

TEST(NameStyleText, TheDefaultStyleBothWays) {
  const auto parsed = ns::parse(kDefaultStyleText);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, ns::default_style());
  EXPECT_EQ(ns::to_text(ns::default_style()), kDefaultStyleText);
  EXPECT_EQ(ns::to_text(*ns::parse("1|wave|10|bg|FF2D3C,Ff7A7e,FFD1D3|1|ctn")), kDefaultStyleText) << "hex written lower";
}

TEST(NameStyleText, TextsOutsideTheFormGiveNone) {
  // The texts break one field each: a leading 2, a field too few or too many, a capital in the
  // effect name, a speed that is no whole number, or an empty speed. 2147483648 is one more than
  // 32 signed bits hold. An empty colour between two others is refused, as are five digits, the
  // digit g and a seventh colour.
  const char* cases[] = {
      "2|wave|10|bg|ff2d3c|1|ctn",        "1|wave|10|bg|ff2d3c|1",          "1|wave|10|bg|ff2d3c|1|ctn|x",
      "1|Wave|10|bg|ff2d3c|1|ctn",        "1|wave|ten|bg|ff2d3c|1|ctn",     "1|wave|1.5|bg|ff2d3c|1|ctn",
      "1|wave|10|bg|ff2d3c|x|ctn",        "1|wave||bg|ff2d3c|1|ctn",        "1|wave|2147483648|bg|ff2d3c|1|ctn",
      "1|wave|10|bg|ff2d3c,,ff7a7e|1|ctn", "1|wave|10|bg||1|ctn",           "1|wave|10|bg|,,,|1|ctn",
      "1|wave|10|bg|ff2d3|1|ctn",         "1|wave|10|bg|ff2d3g|1|ctn",
      "1|wave|10|bg|111111,222222,333333,444444,555555,666666,777777|1|ctn",
  };
  for (const char* text : cases) EXPECT_EQ(ns::parse(text), std::nullopt) << text;
}

TEST(NameStyleText, FieldsAreReadAndNormalised) {
  // Speed is held to 1 to 40, so 99 gives 40 and -5 gives 1. An icon outside 0 to 20 becomes 0,
  // not the nearest end: 21 gives 0. In the letters a digit sets the spacing and a capital the
  // font counted from A, so 3C is spacing 3 and font 2. Without a usable digit the spacing is 5.
  const struct {
    const char* text;
    std::int32_t speed, spacing, font, icon;
    std::size_t colors;
  } cases[] = {
      {"1|solid|99|b9Z|ffffff|1|c", 40, 9, 0, 1, 1},    // b9Z: spacing 9, font 25 held to 0
      {"1|solid|0||ffffff,|-3|c", 1, 5, 0, 0, 1},       // one colour and a comma after it
      {"1|solid|+7|3C|ffffff|21|c", 7, 3, 2, 0, 1},
      {"1|solid|-5|0|ffffff|20|c", 1, 5, 0, 20, 1},     // 0 is no spacing
      {"1|solid|10|12AB|a,b|4|", 10, 2, 1, 4, 0},
  };
  for (const auto& c : cases) {
    const auto style = ns::parse(c.text);
    // A count of 0 marks a text that must be refused, here for colours that are not six hex
    // digits. The other numbers of that row are not compared.
    if (c.colors == 0) {
      EXPECT_EQ(style, std::nullopt) << c.text;
      continue;
    }
    ASSERT_TRUE(style) << c.text;
    EXPECT_EQ(style->speed, c.speed) << c.text;
    EXPECT_EQ(style->spacing, c.spacing) << c.text;
    EXPECT_EQ(style->font, c.font) << c.text;
    EXPECT_EQ(style->icon, c.icon) << c.text;
    EXPECT_EQ(style->colors.size(), c.colors) << c.text;
  }
  // Letters may come in any order, and an unknown one such as x is skipped without refusing the
  // text.
  const auto letters = ns::parse("1|neon|10|xgrbiu|000001|0|nxc");
  ASSERT_TRUE(letters);
  EXPECT_TRUE(letters->bold && letters->italic && letters->underline && letters->glow && letters->reverse);
  EXPECT_TRUE(letters->in_chat && letters->above_head && !letters->in_tab_list);
  EXPECT_EQ(letters->colors, std::vector<std::uint32_t>{1});
  // Empty letters and empty places are accepted, unlike an empty speed or an empty colour list.
  const auto nowhere = ns::parse("1|neon|10||000001|0|");
  ASSERT_TRUE(nowhere);
  EXPECT_FALSE(nowhere->in_chat || nowhere->in_tab_list || nowhere->above_head);
  const auto six = ns::parse("1|duo|10||111111,222222,333333,444444,555555,666666|0|c");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->colors.size(), 6u);
}

TEST(NameStyleText, At96UnitsAndNoFurther) {
  // 1|wave|10|bg|...|1|ctn around a letters field grown to the limit.
  const std::string head = "1|wave|10|";
  const std::string tail = "|ff2d3c|1|ctn";
  // The head has 10 characters and the tail 13, which leaves 73 for the letters.
  const std::string fits = head + std::string(96 - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(fits.size(), 96u);
  EXPECT_TRUE(ns::parse(fits));
  EXPECT_FALSE(ns::parse(head + std::string(96 - head.size() - tail.size() + 1, 'x') + tail));
  // U+1F600 is two units in four bytes: the limit counts units, not bytes.
  const auto smileys = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\xF0\x9F\x98\x80";
    return out;
  };
  EXPECT_TRUE(ns::parse(head + smileys(36) + tail)) << "95 units in 167 bytes";
  // Each smiley adds two units to the 23 around them, so 36 give 95 and 37 give 97; 96 itself
  // can't be reached this way.
  EXPECT_FALSE(ns::parse(head + smileys(37) + tail)) << "97 units";
}

TEST(NameStyleText, WritingLettersAsTheyAre) {
  NameStyle s = ns::default_style();
  s.bold = true;
  s.glow = false;
  s.spacing = 3;
  s.font = 2;
  s.effect = Effect::Duo;
  // The first colour has a bit above the 24 colour bits, which must not show in the text. The
  // second needs zeros in front to fill six digits.
  s.colors = {0x1000000 | 0xabcdef, 0x5};
  EXPECT_EQ(ns::to_text(s), "1|duo|10|b3C|abcdef,000005|1|ctn");
  // Spacing 5 and font 0 are what parse assumes when the letters name neither, so neither is
  // written.
  s.spacing = 5;
  s.font = 0;
  s.italic = s.underline = s.reverse = true;
  s.in_tab_list = false;
  s.speed = 99;  // not normalised when written
  EXPECT_EQ(ns::to_text(s), "1|duo|99|biur|abcdef,000005|1|cn");
}

TEST(NameStylePresets, TwentySevenInOrder) {
  const auto& presets = ns::presets();
  ASSERT_EQ(presets.size(), 27u);
  const struct {
    std::size_t index;
    const char* name;
    const char* text;
  } cases[] = {
      {0, "Dori", kDefaultStyleText},
      {2, "Aurora", "1|aurora|6|g|3ddc97,2dd4bf,5aa9ff,b46cff|10|ctn"},
      {6, "Ocean", "1|wave|7||0b6cff,2dd4bf,9bf6ff|0|ctn"},
      {8, "Sakura", "1|sparkle|8|i|ffb7c5,ff7aa2,ffffff|8|ctn"},
      {17, "Royal", "1|gradient|10|bi|7b2ff7,f107a3|3|ctn"},
      {26, "Ice & Fire", "1|duo|8|b|5aa9ff,ff5a3c|0|ctn"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(presets[c.index].name, c.name);
    EXPECT_EQ(ns::to_text(presets[c.index].style), c.text) << c.name;
  }
  // Equality after reading also shows that the presets are within range, as parse would otherwise
  // change a number or refuse the text.
  for (const auto& preset : presets) {
    EXPECT_EQ(ns::parse(ns::to_text(preset.style)), preset.style) << preset.name << " reads back as written";
  }
  // The table above samples six presets; this list pins the effect and position of all 27.
  std::vector<std::string_view> effects;
  for (const auto& preset : presets) effects.push_back(ns::effect_name(preset.style.effect));
  EXPECT_EQ(effects, (std::vector<std::string_view>{"wave", "fire", "aurora", "rainbow", "neon", "shimmer", "wave",
                                                    "glitch", "sparkle", "pulse", "shimmer", "pulse", "wave",
                                                    "sparkle", "gradient", "chroma", "solid", "gradient", "stripes",
                                                    "scanner", "heartbeat", "strobe", "lava", "electric", "reveal",
                                                    "matrix", "duo"}));
}

TEST(NameStyleModel, NormalisedHoldsEveryField) {
  NameStyle s;
  s.speed = -4;
  s.spacing = 12;
  s.font = -1;
  s.icon = 21;
  // No colour was set on this style, and the result has a single white.
  EXPECT_EQ(ns::normalised(s).colors, std::vector<std::uint32_t>{0xFFFFFF});
  EXPECT_EQ(ns::normalised(s).speed, 1);
  EXPECT_EQ(ns::normalised(s).spacing, 9);
  EXPECT_EQ(ns::normalised(s).font, 0);
  EXPECT_EQ(ns::normalised(s).icon, 0);
  // Seven colours are cut to six here, while parse refuses a text with seven.
  s.colors.assign(7, 1);
  EXPECT_EQ(ns::normalised(s).colors.size(), 6u);
}

}  // namespace
