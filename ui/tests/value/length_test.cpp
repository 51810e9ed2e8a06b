/*
 * Covers the path from text to numbers: parse_number takes a bare decimal, parse_dimension adds a
 * unit, and parse_length resolves units and looked-up names to pixels through the context. Insets,
 * radii, dash arrays and length lists build on such values but differ in separators, lookups and
 * what one bad item does. The final two tests cover the splitting of text into tokens and function
 * arguments.
 */
#include "dori/ui/value/length.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "value/value_fixture.hpp"

namespace dori_ui::value {
namespace {

using testing::OwnDeclarations;

TEST(Number, DecimalGrammarOnly) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // The whole text must be consumed, so blanks, units, hex and a second sign are refused. A digit
  // is required, though it may stand on either side of the point.
  const Case cases[] = {{"1", 1},       {"-1.5", -1.5},   {"+2", 2},        {".5", 0.5},   {"5.", 5},
                        {"1e3", 1000},  {"1E-1", 0.1},    {"", std::nullopt}, {" 1", std::nullopt},
                        {"1 ", std::nullopt}, {"1px", std::nullopt}, {"0x10", std::nullopt},
                        {"1,000", std::nullopt}, {"++1", std::nullopt}, {"+-1", std::nullopt},
                        {".", std::nullopt}, {"e5", std::nullopt}, {"1e", std::nullopt},
                        {"nan(1)", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.want) << c.text;
  EXPECT_TRUE(std::isinf(*parse_number("Infinity")));
  EXPECT_TRUE(std::isinf(*parse_number("-inf")));
  // NaN differs from itself, so it could not be compared through the table above.
  EXPECT_TRUE(std::isnan(*parse_number("NaN")));
  // A number too large for a double becomes infinity instead of failing.
  EXPECT_TRUE(std::isinf(*parse_number("1e999")));
}

TEST(Dimension, UnitsWithExactCase) {
  struct Case {
    std::string_view text;
    std::optional<Dimension> want;
  };
  // A bare number counts as pixels, and blanks may separate number and unit. A unit needs a number
  // before it and must be in lower case.
  const Case cases[] = {
      {"10", Dimension{10, Unit::Px}},       {"10px", Dimension{10, Unit::Px}},
      {"10 px", Dimension{10, Unit::Px}},    {" 1.5em ", Dimension{1.5, Unit::Em}},
      {"50%", Dimension{50, Unit::Percent}}, {"7", Dimension{7, Unit::Px}},
      {"10PX", std::nullopt},                {"10pt", std::nullopt},
      {"%", std::nullopt},                   {"", std::nullopt},
      {"em", std::nullopt},                  {"px", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dimension(c.text), c.want) << c.text;
}

TEST(Length, UnitsLookupsAndRounding) {
  OwnDeclarations d({{"-len", "8"}, {"-em", "2em"}, {"-name", "-len"}});
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // The font size is 13: 1.5em is 19.5, 1.04em is 13.52 and is rounded to 13.5, and -em gives 2 *
  // 13 = 26. A percentage comes out as 0. A name is followed one step, so -name, whose value is
  // another name, fails.
  const Case cases[] = {{"1.5em", 19.5}, {"1.04em", 13.5}, {"50%", 0.0},         {"12px", 12},
                        {"-len", 8},     {"-em", 26},      {"-name", std::nullopt}, {"-nowhere", std::nullopt},
                        {"bad", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_length(d.context, c.text), c.want) << c.text;
}

TEST(Insets, OneToFourLengths) {
  OwnDeclarations d;
  EXPECT_EQ(parse_insets(d.context, "4"), (css::Insets{4, 4, 4, 4}));
  // The order is top, right, bottom, left; missing sides copy the opposite one, so "1 2 3" takes
  // its left from the 2.
  EXPECT_EQ(parse_insets(d.context, "4 8"), (css::Insets{4, 8, 4, 8}));
  EXPECT_EQ(parse_insets(d.context, "1 2 3"), (css::Insets{1, 2, 3, 2}));
  EXPECT_EQ(parse_insets(d.context, " 1 2 3 4 "), (css::Insets{1, 2, 3, 4}));
  EXPECT_EQ(parse_insets(d.context, "1 2 3 4 5"), std::nullopt);
  EXPECT_EQ(parse_insets(d.context, "1 x"), std::nullopt);
  EXPECT_EQ(parse_insets(d.context, ""), std::nullopt);
  EXPECT_EQ(parse_insets(d.context, "1,2"), std::nullopt);  // no comma lists here
}

TEST(Radii, KeepPercentAndTurnEmIntoPixels) {
  OwnDeclarations d({}, 12);
  const Dimension px10{10, Unit::Px};
  // The part after the slash is ignored, and a single value fills all four corners.
  EXPECT_EQ(parse_radii(d.context, "10/20"), (style::CornerRadii{{px10, px10, px10, px10}}));
  // With a font size of 12, 2em becomes 24 px here, whereas a percentage keeps its unit.
  EXPECT_EQ(parse_radii(d.context, "2em"),
            (style::CornerRadii{{Dimension{24, Unit::Px}, Dimension{24, Unit::Px}, Dimension{24, Unit::Px},
                                 Dimension{24, Unit::Px}}}));
  EXPECT_EQ(parse_radii(d.context, "50% 4")->corners[0], (Dimension{50, Unit::Percent}));
  EXPECT_EQ(parse_radii(d.context, "50% 4")->corners[1], (Dimension{4, Unit::Px}));
  EXPECT_EQ(parse_radii(d.context, "-len"), std::nullopt);  // no looked-up names
  EXPECT_EQ(parse_radii(d.context, "1 2 3 4 5"), std::nullopt);
}

TEST(DashArray, SkipsItemsThatAreNoNumbers) {
  EXPECT_EQ(parse_dash_array("4, 2"), (std::vector<double>{4, 2}));
  // A unit makes an item fail, so "4px" is skipped along with "x". If no number is left the result
  // is nullopt, not an empty list.
  EXPECT_EQ(parse_dash_array("4px 2 x 3"), (std::vector<double>{2, 3}));
  EXPECT_EQ(parse_dash_array("a b"), std::nullopt);
  EXPECT_EQ(parse_dash_array(""), std::nullopt);
}

TEST(LengthItems, SkipFailingItems) {
  OwnDeclarations d;
  // Items are separated by commas and accept units, 1em being 13. Unlike the dash array, empty
  // input gives an empty list.
  EXPECT_EQ(length_items(d.context, "5, x, 1em"), (std::vector<double>{5, 13}));
  EXPECT_TRUE(length_items(d.context, "").empty());
}

TEST(Tokens, StayWholeInsideQuotesAndParentheses) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_tokens("  rgb(1, 2, 3)  'a b' \"c\"d   e "), (V{"rgb(1, 2, 3)", "'a b'", "\"c\"d", "e"}));
  EXPECT_EQ(split_tokens(" \t "), V{});
  // The stray ")" takes the nesting depth to -1, so blanks do not split until the "(" brings it
  // back to 0.
  EXPECT_EQ(split_tokens("a) b ( c d"), (V{"a) b (", "c", "d"}));
  // The two bytes are a no-break space in UTF-8, which separates tokens like an ordinary blank.
  EXPECT_EQ(split_tokens("x\xC2\xA0y"), (V{"x", "y"}));
}

TEST(FunctionArguments, ExactNameOptionalSpaceClosingParenthesis) {
  EXPECT_EQ(function_arguments("f(a)", "f"), "a");
  // The inner text is returned unsplit; blanks before the parenthesis and after the closing one
  // are dropped.
  EXPECT_EQ(function_arguments("f  (a, b)  ", "f"), "a, b");
  EXPECT_EQ(function_arguments("F(a)", "f"), std::nullopt);
  EXPECT_EQ(function_arguments("f(a) b", "f"), std::nullopt);
  EXPECT_EQ(function_arguments("f a", "f"), std::nullopt);
}

}  // namespace
}  // namespace dori_ui::value
