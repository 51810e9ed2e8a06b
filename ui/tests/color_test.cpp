/*
 * Checks how colour texts are read, from hex forms and names through rgb, hsb, derive and ladder
 * to looked-up names, and the helpers for blending and deriving. One table drives parse_color,
 * where nullopt marks a text that has to be refused, while Color::parse gives black for what it
 * cannot read. Colours are compared by expect_color, within 1e-9 a channel.
 */
#include "dori/ui/color.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dori_ui::color {
namespace {

constexpr double k(int v) { return v / 255.0; }

// Looks names up in a fixed table.
Lookup table(std::map<std::string, std::string> names) {
  // The map moves into the closure because the returned views point into its strings; they stay
  // valid only as long as the lookup itself.
  return [names = std::move(names)](std::string_view name) -> std::optional<std::string_view> {
    auto it = names.find(std::string(name));
    if (it == names.end()) return std::nullopt;
    return std::string_view(it->second);
  };
}

void expect_color(const std::optional<Color>& got, const std::optional<Color>& want, const std::string& text) {
  // A mismatch returns here, before anything is dereferenced; two empty values pass and leave at
  // the next check.
  ASSERT_EQ(got.has_value(), want.has_value()) << text;
  if (!got) return;
  EXPECT_NEAR(got->red, want->red, 1e-9) << text;
  EXPECT_NEAR(got->green, want->green, 1e-9) << text;
  EXPECT_NEAR(got->blue, want->blue, 1e-9) << text;
  EXPECT_NEAR(got->alpha, want->alpha, 1e-9) << text;
}

struct ColorCase {
  std::string text;
  std::optional<Color> want;
};

class ParseColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ParseColorTest, Reads) {
  const ColorCase& c = GetParam();
  // -x leads on to -y, so it takes two lookups. 0x33 is 0.2, and a colour this dark brightens by
  // only 0.6 of the amount asked: 0.2 + 0.8 x 0.06 = 0.248.
  expect_color(parse_color(c.text, table({{"-x", "derive(-y, 10%)"}, {"-y", "#333333"}})), c.want, c.text);
}

const Color kRed{1, 0, 0, 1};
const Color kBlack{0, 0, 0, 1};

// A short hex digit is doubled, so the 8 of #fff8 is 0x88 = 136. rgb keeps a channel above 1 and
// hsba keeps an alpha of 2, while rgba caps alpha at 1. Hue wraps, so -120 is 240, blue. The first
// argument of ladder only picks the place by its brightness: black takes the stop at 0%, white the
// one at 100%.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseColorTest,
    ::testing::Values(
        ColorCase{"#FFF", Color{1, 1, 1, 1}}, ColorCase{"#fff8", Color{1, 1, 1, k(136)}},
        ColorCase{"#ff000080", Color{1, 0, 0, k(128)}}, ColorCase{"#12", std::nullopt},
        ColorCase{"#1234567", std::nullopt}, ColorCase{"#ggg", std::nullopt},
        ColorCase{"RED", kRed}, ColorCase{"Red", kRed}, ColorCase{"transparent", Color{0, 0, 0, 0}},
        ColorCase{"dodgerblue", Color{k(30), k(144), 1, 1}}, ColorCase{"darkred", std::nullopt},
        ColorCase{"skyblue", std::nullopt},
        // Function names are case-sensitive; "RGB(...)" goes to the lookup.
        ColorCase{"RGB(255,0,0)", std::nullopt}, ColorCase{"rgb(255, 0, 0)", kRed},
        ColorCase{"rgb(100%, 0%, 0%)", kRed}, ColorCase{"rgb(300, 0, 0)", Color{300 / 255.0, 0, 0, 1}},
        ColorCase{"rgba(255, 0, 0, 2)", kRed}, ColorCase{"rgba(255, 0, 0, 50%)", Color{1, 0, 0, 0.5}},
        ColorCase{"rgb(1, 2)", std::nullopt}, ColorCase{"rgb(0, 0, 0, 0.5)", Color{0, 0, 0, 0.5}},
        ColorCase{"rgb (0, 0, 0)", kBlack}, ColorCase{"rgba(0, 0, 0)", kBlack},
        ColorCase{"rgb(0, 0, x)", std::nullopt}, ColorCase{"rgb(0, 0, 0) x", std::nullopt},
        ColorCase{"rgb(0, 0, 0, 1, 9)", kBlack},
        ColorCase{"hsb(0, 100%, 100%)", kRed}, ColorCase{"hsb(-120, 1, 1)", Color{0, 0, 1, 1}},
        ColorCase{"hsb(50%, 1, 1)", std::nullopt}, ColorCase{"hsba(0, 1, 1, 2)", Color{1, 0, 0, 2}},
        ColorCase{"derive(#ffffff, -20%)", Color{0.8, 0.8, 0.8, 1}},
        ColorCase{"derive(#000000, 20%)", Color{0.12, 0.12, 0.12, 1}},
        ColorCase{"derive(#000000, 20)", Color{0.12, 0.12, 0.12, 1}}, ColorCase{"derive(red)", std::nullopt},
        ColorCase{"derive(rgb(255, 255, 255), -20%)", Color{0.8, 0.8, 0.8, 1}},
        ColorCase{"ladder(black, blue 0%, red 100%)", Color{0, 0, 1, 1}},
        ColorCase{"ladder(white, blue 0%, red 100%)", kRed},
        ColorCase{"ladder(#808080, black 0, white 1)", Color{k(128), k(128), k(128), 1}},
        ColorCase{"ladder(black, nonsense)", std::nullopt},
        // Looked-up names, read at the next depth.
        ColorCase{"-x", Color{0.248, 0.248, 0.248, 1}}, ColorCase{"-missing", std::nullopt},
        ColorCase{"-X", std::nullopt}));

TEST(ParseColor, CyclicLookupsEndAtTheDepthLimit) {
  int asked = 0;
  const Lookup cycle = [&asked](std::string_view name) -> std::optional<std::string_view> {
    ++asked;
    return name == "-a" ? "-b" : "-a";
  };
  EXPECT_FALSE(parse_color("-a", cycle).has_value());
  // The two names lead to each other without end, so the exact count pins down the depth at which
  // reading gives up.
  EXPECT_EQ(asked, 17);
}

TEST(ParseColor, LadderBlendsBetweenStops) {
  const LadderStop stops[] = {{Color{0, 0, 0, 1}, 0.2}, {Color{1, 1, 1, 0}, 0.6}};
  // The brightness is the largest channel, 0.4, which lies halfway from 0.2 to 0.6, so each
  // channel and the alpha are blended by half.
  expect_color(ladder(Color{0.4, 0.1, 0.1, 1}, stops), Color{0.5, 0.5, 0.5, 0.5}, "mid");
  expect_color(ladder(Color{0.1, 0, 0, 1}, stops), stops[0].color, "below");
  expect_color(ladder(Color{0.9, 0, 0, 1}, stops), stops[1].color, "above");
  EXPECT_FALSE(ladder(kRed, {}).has_value());
}

TEST(ParseColor, HsbAndDerive) {
  expect_color(hsb_to_rgb(120, 1, 1, 0.3), Color{0, 1, 0, 0.3}, "green");
  // 420 - 360 is hue 60, yellow, here at half brightness.
  expect_color(hsb_to_rgb(420, 1, 0.5, 1), Color{0.5, 0.5, 0, 1}, "wraps");
  // A light colour brightens by more: 0.1 becomes 0.16.
  expect_color(derive(Color{0.9, 0.9, 0.9, 1}, 0.1), Color{0.916, 0.916, 0.916, 1}, "light");
  // Darkening multiplies the brightness by 1 - 0.5 and leaves the alpha as it was.
  expect_color(derive(Color{1, 0, 0, 0.5}, -0.5), Color{0.5, 0, 0, 0.5}, "darker red");
}

TEST(DataColor, ReadsHexadecimalTextsAndFallsBackToBlack) {
  const Color orange{1, k(136), 0, 1};
  expect_color(Color::parse("0xff8800"), orange, "0x");
  expect_color(Color::parse(" ff8800 "), orange, "bare");
  expect_color(Color::parse("#ff8800"), orange, "#");
  expect_color(Color::parse("rgba(255, 136, 0, 1)"), orange, "rgba");
  expect_color(Color::parse("0XFF8800"), kBlack, "capital X");
  // The result is a plain Color, so a caller cannot tell a failed read from a real black.
  expect_color(Color::parse(""), kBlack, "empty");
  expect_color(Color::parse("nonsense"), kBlack, "nonsense");
  expect_color(Color::parse("-named"), kBlack, "no lookups");
}

TEST(NamedColor, OnlyLowerCaseNames) {
  expect_color(named_color("gold"), Color{1, k(215), 0, 1}, "gold");
  // parse_color reads "RED", but this function does not fold case, so a caller has to pass
  // lower-case names.
  EXPECT_FALSE(named_color("Gold").has_value());
}

}  // namespace
}  // namespace dori_ui::color
