/*
 * Pins how a colour's floating-point channels become bytes, how those bytes become a name or a hex
 * text, and that the table of names holds no colour twice.
 */
#include "dori/ui/pickers/color_name.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace dori_ui::pickers {
namespace {

TEST(ColorName, NamesExactMatchesAndWritesHexOtherwise) {
  const struct {
    color::Color color;
    std::string text;
  } cases[] = {
      {{1, 0, 0, 1}, "Red"},
      {{1, 0, 0, 0.5}, "#ff0000"},
      {{0, 0, 0, 0}, "Transparent"},
      {{0, 0, 0, 0.5}, "#000000"},
      {{0.999, 0, 0, 1}, "Red"},  // rounds to 255
      {{0.998, 0, 0, 1}, "#fe0000"},
      {{1, 0.001, 0, 1}, "Red"},
      {{0, 128 / 255.0, 128 / 255.0, 1}, "Teal"},
      {{0x8B / 255.0, 0, 0x8B / 255.0, 1}, "Dark Magenta"},
      {{0.0392, 0.5, 0.75, 1}, "#0a80bf"},
      {{2, -1, 0, 1}, "Red"},  // channels are limited first
  };
  // 0.999 * 255 is 254.745, which rounds to 255 and still finds Red; 0.998 * 255 is 254.49, so it
  // becomes fe. The hex text leaves out alpha, though alpha decides whether a name matches.
  for (const auto& c : cases) EXPECT_EQ(color_name(c.color), c.text);
}

TEST(ColorName, ChannelBytesRoundHalfUpWithinTheByte) {
  EXPECT_EQ(channel_byte(0.999), 255);
  EXPECT_EQ(channel_byte(0.998), 254);
  EXPECT_EQ(channel_byte(0.001), 0);
  // Scales back to one half, the tie that goes up.
  EXPECT_EQ(channel_byte(0.5 / 255), 1);
  EXPECT_EQ(channel_byte(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(channel_byte(1e300), 255);
}

TEST(ColorName, TheTableHasThirtyDistinctColours) {
  std::set<std::uint32_t> seen;
  for (const NamedColor& c : NAMED_COLORS) seen.insert(c.rgba);
  EXPECT_EQ(seen.size(), NAMED_COLORS.size());
}

}  // namespace
}  // namespace dori_ui::pickers
