/*
 * Exercises paint parsing from text to gradient, border and shadow values. Names are resolved
 * through lookup_hook() over an OwnDeclarations context, so a test controls what a name stands
 * for. The helpers linear() and radial() unwrap the expected kind of gradient and return null
 * otherwise, which lets one comparison cover both a failed parse and a paint of another kind. A
 * malformed part makes the whole value fail in most parsers here, while a few odd inputs are
 * accepted on purpose and listed as such.
 */
#include "dori/ui/value/paint.hpp"

#include <gtest/gtest.h>

#include "value/value_fixture.hpp"

namespace dori_ui::value {
namespace {

using testing::OwnDeclarations;

// Components run from 0 to 1 in the order red, green, blue, alpha.
const color::Color kRed{1, 0, 0, 1};
const color::Color kBlue{0, 0, 1, 1};

std::shared_ptr<const css::LinearGradient> linear(const OwnDeclarations& d, std::string_view text) {
  const std::optional<css::Paint> p = parse_paint(text, lookup_hook(d.context));
  // Null here means the text was no paint at all; below it means a paint of another kind.
  if (!p) return nullptr;
  const auto* g = std::get_if<std::shared_ptr<const css::LinearGradient>>(&*p);
  // Returns a shared owner, so the gradient survives the local paint.
  return g ? *g : nullptr;
}

std::shared_ptr<const css::RadialGradient> radial(const OwnDeclarations& d, std::string_view text) {
  const std::optional<css::Paint> p = parse_paint(text, lookup_hook(d.context));
  if (!p) return nullptr;
  const auto* g = std::get_if<std::shared_ptr<const css::RadialGradient>>(&*p);
  return g ? *g : nullptr;
}

std::vector<double> offsets(const std::vector<css::Stop>& stops) {
  std::vector<double> out;
  for (const css::Stop& s : stops) out.push_back(s.offset);
  return out;
}

TEST(LinearGradient, Directions) {
  OwnDeclarations d;
  struct Case {
    std::string_view text;
    double sx, sy, ex, ey;
    bool proportional;
  };
  // Without a direction the gradient runs from top to bottom. An unknown side still parses, with
  // start and end both at 0, 0. Percentages become fractions, but a single coordinate in another
  // unit clears proportional, even though 100% beside it stays 1. The word between the two points
  // is not checked, and em numbers are kept unscaled.
  const Case cases[] = {
      {"linear-gradient(to right, red, blue)", 0, 0, 1, 0, true},
      {"linear-gradient(red, blue)", 0, 0, 0, 1, true},
      {"linear-gradient(to bottom right, red, blue)", 0, 0, 1, 1, true},
      {"linear-gradient(to top left, red, blue)", 1, 1, 0, 0, true},
      {"linear-gradient(to nowhere, red, blue)", 0, 0, 0, 0, true},
      {"linear-gradient(from 0% 0% to 100% 0%, red, blue)", 0, 0, 1, 0, true},
      {"linear-gradient(from 0px 0px to 10px 0px, red, blue)", 0, 0, 10, 0, false},
      {"linear-gradient(from 0% 0% whatever 100% 0px, red, blue)", 0, 0, 1, 0, false},
      {"linear-gradient(from 1em 0% to 2em 0%, red, blue)", 1, 0, 2, 0, false},
  };
  for (const Case& c : cases) {
    const auto g = linear(d, c.text);
    // Ends the test at once, since the checks below dereference g.
    ASSERT_NE(g, nullptr) << c.text;
    EXPECT_EQ(g->start_x, c.sx) << c.text;
    EXPECT_EQ(g->start_y, c.sy) << c.text;
    EXPECT_EQ(g->end_x, c.ex) << c.text;
    EXPECT_EQ(g->end_y, c.ey) << c.text;
    EXPECT_EQ(g->proportional, c.proportional) << c.text;
    EXPECT_EQ(g->stops.front().color, kRed) << c.text;
  }
}

TEST(LinearGradient, CycleWordsAndFailures) {
  OwnDeclarations d;
  // A cycle word is valid just before the first stop.
  const auto repeat = linear(d, "linear-gradient(to right, repeat, red, blue)");
  ASSERT_NE(repeat, nullptr);
  EXPECT_TRUE(repeat->repeat);
  EXPECT_FALSE(repeat->reflect);
  // After red, "reflect" is read as a stop, and it is no colour.
  EXPECT_EQ(linear(d, "linear-gradient(to right, red, reflect, blue)"), nullptr);
  EXPECT_EQ(linear(d, "linear-gradient(to right, red)"), nullptr);
  // The end point lacks its second coordinate.
  EXPECT_EQ(linear(d, "linear-gradient(from 0% 0% to 100%, red, blue)"), nullptr);
  EXPECT_EQ(linear(d, "Linear-gradient(red, blue)"), nullptr);
  EXPECT_EQ(linear(d, "linear-gradient(red, blue) x"), nullptr);
}

TEST(Stops, MissingOffsetsAreSpread) {
  OwnDeclarations d;
  auto stops = [&](std::string_view args) {
    std::vector<std::string_view> items;
    // Splits at commas outside parentheses, so the commas within rgb(...) do not break up a stop.
    for (std::string_view piece : css::split_top_level(args, ',')) items.push_back(piece);
    return parse_stops(items, lookup_hook(d.context));
  };
  EXPECT_EQ(offsets(*stops("red, green, blue")), (std::vector<double>{0, 0.5, 1}));
  // Green lies halfway between its neighbours: (0.2 + 0.6) / 2 = 0.4. Without offsets, the first
  // stop is 0 and the last is 1.
  EXPECT_EQ(offsets(*stops("red 20%, green, blue 60%")), (std::vector<double>{0.2, 0.4, 0.6}));
  EXPECT_EQ(offsets(*stops("red, green, blue 0.8")), (std::vector<double>{0, 0.4, 0.8}));
  // Offsets are neither clamped to 0..1 nor sorted.
  EXPECT_EQ(offsets(*stops("red 1.5, blue -1")), (std::vector<double>{1.5, -1}));
  // A last word that is no offset belongs to the colour.
  const auto spaced = stops("rgb(255, 0, 0), rgba(0, 0, 255, 1)");
  ASSERT_TRUE(spaced.has_value());
  EXPECT_EQ((*spaced)[1].color, kBlue);
  // One bad stop fails the list, and so does a list with fewer than two.
  EXPECT_FALSE(stops("red, nonsense").has_value());
  EXPECT_FALSE(stops("red").has_value());
}

TEST(RadialGradient, Options) {
  OwnDeclarations d;
  const auto g = radial(d, "radial-gradient(center 50% 50%, radius 80%, red, blue)");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->center_x, 0.5);
  EXPECT_TRUE(g->center_proportional);
  EXPECT_EQ(g->radius, 0.8);
  EXPECT_TRUE(g->radius_proportional);

  // Options may come in any order before the stops. Radius and centre keep separate proportional
  // flags: 20px clears the one for the radius, while the centre, not given here, stays
  // proportional.
  const auto px = radial(d, "radial-gradient(radius 20px, reflect, focus-angle 45deg, focus-distance 20%, red, blue)");
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px->radius, 20);
  EXPECT_FALSE(px->radius_proportional);
  EXPECT_TRUE(px->center_proportional);
  EXPECT_EQ(px->focus_angle, 45);
  EXPECT_EQ(px->focus_distance, 0.2);

  // The blank parts the number from its unit, so the option is refused.
  EXPECT_EQ(radial(d, "radial-gradient(focus-angle 45 deg, red, blue)"), nullptr);
  EXPECT_EQ(radial(d, "radial-gradient(center 1 x, red, blue)"), nullptr);
  EXPECT_EQ(radial(d, "radial-gradient(radius 5px)"), nullptr);
}

TEST(Paint, LookedUpNamesMayStandForGradientsButNotForThemselves) {
  // -alias reaches the gradient in two steps, through -g. The names -a and -b refer to each other,
  // so the lookup has to notice the cycle and give up.
  OwnDeclarations d({{"-g", "linear-gradient(red, blue)"}, {"-alias", "-g"}, {"-a", "-b"}, {"-b", "-a"}});
  EXPECT_NE(linear(d, "-alias"), nullptr);
  EXPECT_FALSE(parse_paint("-a", lookup_hook(d.context)).has_value());
  EXPECT_FALSE(parse_paint("-missing", lookup_hook(d.context)).has_value());
  EXPECT_FALSE(parse_paint("none", lookup_hook(d.context)).has_value());
}

// Two outcomes must stay distinct: NoPaint says that the author asked for nothing, and an empty
// optional says that the text was not understood. The words are trimmed but matched in exact case.
TEST(Paint, NoneIsAnExplicitEmptyPaintOnlyWhereAllowed) {
  OwnDeclarations d;
  EXPECT_TRUE(std::holds_alternative<NoPaint>(*parse_optional_paint(d.context, " none ")));
  EXPECT_TRUE(std::holds_alternative<NoPaint>(*parse_optional_paint(d.context, "null")));
  EXPECT_TRUE(std::holds_alternative<css::Paint>(*parse_optional_paint(d.context, "red")));
  EXPECT_FALSE(parse_optional_paint(d.context, "None").has_value());
}

TEST(BorderPaints, OneToFourSides) {
  OwnDeclarations d;
  // Two values alternate over top, right, bottom and left; the blanks inside rgb(...) do not
  // separate sides.
  const auto two = parse_border_paints(d.context, "red rgb(0, 0, 255)");
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(std::get<color::Color>((*two)[0]), kRed);
  EXPECT_EQ(std::get<color::Color>((*two)[1]), kBlue);
  EXPECT_EQ(std::get<color::Color>((*two)[2]), kRed);
  EXPECT_EQ(std::get<color::Color>((*two)[3]), kBlue);
  // One bad side discards the others too.
  EXPECT_FALSE(parse_border_paints(d.context, "red bogus").has_value());
  EXPECT_FALSE(parse_border_paints(d.context, "red red red red red").has_value());
}

TEST(Effect, Shadows) {
  OwnDeclarations d({{"-shade", "#000000"}});
  // The arguments are blur type, colour, radius, spread, then the x and y offsets.
  const auto drop = parse_effect(d.context, "dropshadow(gaussian, rgba(0,0,0,0.5), 10, 0, 0, 2)");
  ASSERT_TRUE(drop.has_value());
  EXPECT_FALSE(drop->inner);
  EXPECT_EQ(drop->radius, 10);
  EXPECT_EQ(drop->offset_y, 2);
  EXPECT_EQ(drop->color.alpha, 0.5);
  // The colour may be a looked-up name, and a seventh argument is ignored.
  const auto inner = parse_effect(d.context, "innershadow(three-pass-box, -shade, 4, 0.5, 1, 1, extra)");
  ASSERT_TRUE(inner.has_value());
  EXPECT_TRUE(inner->inner);
  EXPECT_EQ(inner->spread, 0.5);
  // Radius, spread and offsets are plain numbers, so a unit fails; so do five arguments and a name
  // in different case.
  EXPECT_FALSE(parse_effect(d.context, "dropshadow(gaussian, black, 10px, 0, 0, 2)").has_value());
  EXPECT_FALSE(parse_effect(d.context, "dropshadow(gaussian, black, 10, 0, 0)").has_value());
  EXPECT_FALSE(parse_effect(d.context, "DropShadow(gaussian, black, 10, 0, 0, 2)").has_value());
}

}  // namespace
}  // namespace dori_ui::value
