/*
 * Checks Color::web(), which reads a colour from text, and derive_color(), which scales
 * saturation, brightness and opacity. Each table row becomes a test of its own, run by one body
 * that compares the four channels and names the row on failure. The web rows set down that odd
 * text still gives a colour, and the derive rows cover the hue sectors, the clamping and the
 * special treatment of black.
 */
#include "dori/canvas/color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace dori_canvas::color {
namespace {

struct WebCase {
  std::string text;
  double opacity;
  Color want;
};

class WebTest : public ::testing::TestWithParam<WebCase> {};

TEST_P(WebTest, Reads) {
  const WebCase& c = GetParam();
  const Color got = Color::web(c.text, c.opacity);
  EXPECT_FLOAT_EQ(got.red, c.want.red) << c.text;
  EXPECT_FLOAT_EQ(got.green, c.want.green) << c.text;
  EXPECT_FLOAT_EQ(got.blue, c.want.blue) << c.text;
  EXPECT_FLOAT_EQ(got.opacity, c.want.opacity) << c.text;
}

// Divides as double and rounds to float once, so k(128) is the float nearest to 128/255.
constexpr float k(int v) { return static_cast<float>(v / 255.0); }

// Digits are read in pairs of bytes after the leading # signs: "#abc" gives 0xab for red, while
// the lone c counts as 0. An absent alpha pair leaves the given opacity, clamped to 0..1, but a
// pair that does not parse makes it 0. \xC3\xA9 is one letter of two bytes, and some literals are
// split after it because a hex escape would swallow the hex digits that follow.
INSTANTIATE_TEST_SUITE_P(
    Texts, WebTest,
    ::testing::Values(WebCase{"#F4EFEE", 1.0, {k(0xF4), k(0xEF), k(0xEE), 1.0f}},
                      WebCase{"#ff0000", 1.0, {1, 0, 0, 1}}, WebCase{"##ff0000", 1.0, {1, 0, 0, 1}},
                      WebCase{"ff0000", 1.0, {1, 0, 0, 1}}, WebCase{"#e3b08e", 1.0, {k(0xe3), k(0xb0), k(0x8e), 1}},
                      // The alpha digits scale the opacity given.
                      WebCase{"#ff000080", 0.5, {1, 0, 0, static_cast<float>(0.5 * 128 / 255.0)}},
                      WebCase{"#ff000080", 1.0, {1, 0, 0, k(128)}},
                      // Characters after the eighth do not count.
                      WebCase{"#ff000080ff", 1.0, {1, 0, 0, k(128)}},
                      WebCase{"#ff0000", 3.0, {1, 0, 0, 1}}, WebCase{"#ff0000", -1.0, {1, 0, 0, 0}},
                      // No short form; missing channels are 0.
                      WebCase{"#abc", 1.0, {k(0xab), 0, 0, 1}}, WebCase{"#ab", 1.0, {k(0xab), 0, 0, 1}},
                      WebCase{"#a", 1.0, {0, 0, 0, 1}}, WebCase{"", 0.3, {0, 0, 0, 0.3f}},
                      WebCase{"###", 0.3, {0, 0, 0, 0.3f}},
                      // Channels that do not parse count as 0.
                      WebCase{"#zz00ff", 1.0, {0, 0, 1, 1}}, WebCase{"#0g00ff", 1.0, {0, 0, 1, 1}},
                      WebCase{"#+f0000", 1.0, {k(15), 0, 0, 1}}, WebCase{"#-10000", 1.0, {0, 0, 0, 1}},
                      WebCase{"#+-0000", 1.0, {0, 0, 0, 1}}, WebCase{"#ff00 0", 1.0, {1, 0, 0, 1}},
                      WebCase{"#\xC3\xA9" "00ff", 1.0, {0, 0, 1, 1}}, WebCase{"#f\xC3\xA9" "0ff", 1.0, {0, 0, 1, 1}},
                      WebCase{"#ff0000\xC3\xA9", 1.0, {1, 0, 0, 0}}, WebCase{"red", 1.0, {0, 0, 0, 1}}));

struct DeriveCase {
  const char* name;
  Color from;
  double saturation, brightness, opacity;
  Color want;
};

class DeriveTest : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(DeriveTest, Derives) {
  const DeriveCase& c = GetParam();
  const Color got = c.from.derive_color(c.saturation, c.brightness, c.opacity);
  // An absolute tolerance, as EXPECT_FLOAT_EQ leaves next to no room around an expected 0.
  EXPECT_NEAR(got.red, c.want.red, 1e-6) << c.name;
  EXPECT_NEAR(got.green, c.want.green, 1e-6) << c.name;
  EXPECT_NEAR(got.blue, c.want.blue, 1e-6) << c.name;
  EXPECT_NEAR(got.opacity, c.want.opacity, 1e-6) << c.name;
}

// The factors multiply: opacity 0.8 times 0.5 is 0.4, and brightness 0.8 times 2 stops at 1
// instead of 1.6. Black is special when brightened: 0.075 is 1.5 times 0.05, so it starts from
// 0.05 and not from 0. Zero saturation turns red into white, since the brightest channel keeps its
// value.
INSTANTIATE_TEST_SUITE_P(
    Factors, DeriveTest,
    ::testing::Values(DeriveCase{"black brightened", {0, 0, 0, 1}, 1, 1.5, 1, {0.075f, 0.075f, 0.075f, 1}},
                      DeriveCase{"black darkened", {0, 0, 0, 1}, 1, 0.5, 1, {0, 0, 0, 1}},
                      DeriveCase{"red darker", {1, 0, 0, 1}, 1, 0.7, 1, {0.7f, 0, 0, 1}},
                      DeriveCase{"red greyed", {1, 0, 0, 1}, 0, 1, 1, {1, 1, 1, 1}},
                      DeriveCase{"no brightness", {0.3f, 0.6f, 0.9f, 0.8f}, 1, 0, 0.5, {0, 0, 0, 0.4f}},
                      DeriveCase{"same", {0.2f, 0.4f, 0.6f, 1}, 1, 1, 1, {0.2f, 0.4f, 0.6f, 1}},
                      DeriveCase{"green half saturated", {0, 1, 0, 1}, 0.5, 1, 1, {0.5f, 1, 0.5f, 1}},
                      DeriveCase{"blue brighter clamps", {0, 0, 0.8f, 1}, 1, 2, 1, {0, 0, 1, 1}},
                      DeriveCase{"magenta sector 5", {1, 0, 0.5f, 1}, 1, 1, 1, {1, 0, 0.5f, 1}},
                      DeriveCase{"yellow sector 1", {0.5f, 1, 0, 1}, 1, 1, 1, {0.5f, 1, 0, 1}},
                      DeriveCase{"cyan sector 3", {0, 0.5f, 1, 1}, 1, 1, 1, {0, 0.5f, 1, 1}},
                      DeriveCase{"violet sector 4", {0.5f, 0, 1, 1}, 1, 1, 1, {0.5f, 0, 1, 1}},
                      DeriveCase{"fade out", {1, 0, 0, 1}, 1, 1, 0.35, {1, 0, 0, 0.35f}},
                      DeriveCase{"NaN factor", {1, 0, 0, 1}, 1, std::nan(""), 1, {0, 0, 0, 1}}));

}  // namespace
}  // namespace dori_canvas::color
