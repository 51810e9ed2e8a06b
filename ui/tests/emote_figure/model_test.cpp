// The emote figure's geometry: anchors on the posed figure, face shading
// and order, limb bends, and the event glyphs with their colours.

#include "dori/ui/emote_figure/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "dori/ui/ui_random.hpp"

namespace dori_ui::emote_figure {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
// Scale 1, centre 0 and ground 24 make the screen position equal the figure position: 24 + (y -
// 24) x 1 = y.
const Layout kUnit{1, 0, 24};  // screen = figure units

// Six equal colours, so that differences between the built faces come from the shading alone.
std::array<Color, 6> all(const Color& c) { return {c, c, c, c, c, c}; }

// Anchors are matched exactly: an unknown name, an empty one or one in another case falls back to
// the chest at (0, 4, 0).
TEST(EmoteFigureModel, AnchorsOnTheRestPose) {
  const struct {
    const char* name;
    Point3 want;
  } cases[] = {
      {"rhand", {-6, 12, 0}}, {"lhand", {6, 12, 0}}, {"head", {0, -10, 0}}, {"feet", {0, 23, 0}},
      {"ring", {0, 10, 0}},   {"chest", {0, 4, 0}},  {"", {0, 4, 0}},       {"tail", {0, 4, 0}},
      {"Rhand", {0, 4, 0}},
  };
  for (const auto& c : cases) {
    const Point3 p = anchor_point(c.name, rest_pose());
    EXPECT_NEAR(p.x, c.want.x, 1e-5) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-5) << c.name;
    EXPECT_NEAR(p.z, c.want.z, 1e-5) << c.name;
  }
  EXPECT_EQ(anchor_name("@player"), "chest");
  EXPECT_EQ(anchor_name("front"), "feet");
  EXPECT_EQ(anchor_name("ground"), "feet");
  EXPECT_EQ(anchor_name("above"), "head");
  // Only the listed aliases are translated. Another name comes back unchanged, and whether it is
  // known is left to the anchor lookup.
  EXPECT_EQ(anchor_name("Above"), "Above");
  EXPECT_EQ(anchor_name(""), "");

  Pose raised = rest_pose();
  // A pose is a flat list of six numbers per part, position first and then turns, so this is the
  // third part's turn about x.
  raised[2 * 6 + 3] = static_cast<float>(std::numbers::pi);  // the right arm turned up about x
  const Point3 hand = anchor_point("rhand", raised);
  // At rest the hand hangs 10 below the shoulder at y = 2. Half a turn puts it 10 above, at -8, as
  // y grows downwards.
  EXPECT_NEAR(hand.y, 2 - 10, 1e-5);
  Pose apart = rest_pose();
  apart[4 * 6 + 3] = 1;  // a turned leg does not move the feet
  // The feet are the midpoint between the two legs' positions, so moving one leg by 4 in depth
  // moves the anchor by 2.
  apart[5 * 6 + 2] = 4;
  const Point3 feet = anchor_point("feet", apart);
  EXPECT_NEAR(feet.z, 2, 1e-6);
  EXPECT_NEAR(feet.y, 23, 1e-6);
}

TEST(EmoteFigureModel, FacesAreShadedByTheirTurnedNormal) {
  std::vector<Face> faces;
  build_faces(rest_pose(), std::nullopt, 28, all(Color{1, 1, 1, 1}), kUnit, faces);
  ASSERT_EQ(faces.size(), 24u) << "front, right side, top and bottom of six boxes";
  std::set<long> levels;
  // Rounded to thousandths, so that tiny float differences do not count as separate levels.
  for (const Face& f : faces) levels.insert(std::lround(f.color.red * 1000));
  // Brightness is 0.55 plus 0.45 times the light on the face. At 28 degrees the front gets 0.785
  // of it and comes to about 0.903, the tops get 0.6 for 0.82, and the faces turned away stay at
  // 0.55.
  const double front = 0.55 + 0.45 * (0.65 * std::cos(28 * kDeg) + 0.45 * std::sin(28 * kDeg));
  EXPECT_EQ(levels, (std::set<long>{550, 820, std::lround(front * 1000)})) << "bottoms and sides 0.55, tops 0.82";
  // The colour keeps its hue and opacity.
  build_faces(rest_pose(), std::nullopt, 28, all(Color{0.8f, 0.4f, 0.2f, 0.5f}), kUnit, faces);
  // These checks also need the build to replace the list: white faces left over from the first
  // call would fail on opacity.
  for (const Face& f : faces) {
    EXPECT_FLOAT_EQ(f.color.opacity, 0.5f);
    EXPECT_NEAR(f.color.green / f.color.red, 0.5, 1e-3);
  }
}

TEST(EmoteFigureModel, FarFacesFirstAndEqualDepthsKeepTheirOrder) {
  std::vector<Face> faces;
  build_faces(rest_pose(), std::nullopt, 0, all(Color{1, 1, 1, 1}), kUnit, faces);
  // A larger depth is farther away. Faces are painted in list order, so near ones cover far ones
  // only when depth falls along the list.
  for (std::size_t i = 1; i < faces.size(); ++i) EXPECT_GE(faces[i - 1].depth, faces[i].depth) << i;
  // Facing straight ahead, the sides, tops and bottoms all lie at depth 0:
  // part by part, and in each part smaller x, larger x, top, bottom.
  std::vector<Face> zero;
  for (const Face& f : faces) {
    // The fronts have a depth other than 0 and drop out. With no yaw both sides are seen edge on
    // and both are kept, which makes four faces for each of the six parts.
    if (std::abs(f.depth) < 1e-9) zero.push_back(f);
  }
  ASSERT_EQ(zero.size(), 24u);
  // Faces of equal depth have to keep the order they were added in. A sort that mixes them would
  // break the grouping by four used here.
  for (std::size_t part = 0; part < 6; ++part) {
    const Face& smaller = zero[part * 4];
    const Face& larger = zero[part * 4 + 1];
    EXPECT_LT(smaller.x[0], larger.x[0]) << part;
    EXPECT_LT(zero[part * 4 + 2].y[0], zero[part * 4 + 3].y[2]) << "top before bottom, part " << part;
  }
  // Part order, told apart by where each part's smaller side lies.
  EXPECT_NEAR(zero[4].x[0], -4, 1e-9);
  // The right arm reaches from -8 to -4 around its pivot at -5, while the left one starts at 5 - 1
  // = 4.
  EXPECT_NEAR(zero[8].x[0], -8, 1e-9);
  EXPECT_NEAR(zero[12].x[0], 4, 1e-9);
}

TEST(EmoteFigureModel, BendsSplitALimbFromOneTenThousandth) {
  std::vector<Face> faces;
  const auto count = [&](float a) {
    LimbBends bends{};
    bends[0] = a;  // the right arm
    build_faces(rest_pose(), bends, 28, all(Color{1, 1, 1, 1}), kUnit, faces);
    return faces.size();
  };
  EXPECT_EQ(count(0.00005f), 24u) << "still one box";
  // The arm's box had 4 faces and its two halves have 3 each: 24 - 4 + 6 = 26. The threshold
  // itself already counts as bent.
  EXPECT_EQ(count(0.0001f), 26u) << "two halves: the upper without its bottom, the lower without its top";
}

TEST(EmoteFigureModel, AQuarterBendPutsTheFarEndSixBehindTheJoint) {
  const BendRotations r = bend_rotations(std::numbers::pi / 2, 0);
  const Pose pose = rest_pose();
  const std::array<Point3, 8> lower = limb_half(0, pose, r, true);
  const std::array<Point3, 8> upper = limb_half(0, pose, r, false);
  // The right arm's joint: pivot (-5, 2, 0) plus (-1, 4, 0).
  Point3 far;
  // Corners 2, 3, 6 and 7 form the lower end of a half, and their mean is the centre of that end.
  // The joint is at (-6, 6, 0), and a quarter turn swings the remaining 6 units from downwards to
  // backwards.
  for (int c : {2, 3, 6, 7}) far = {far.x + lower[c].x / 4, far.y + lower[c].y / 4, far.z + lower[c].z / 4};
  EXPECT_NEAR(far.x, -6, 1e-9);
  EXPECT_NEAR(far.y, 6, 1e-9);
  EXPECT_NEAR(far.z, 6, 1e-9);
  // The joint's section turned by 45 degrees, shared by both halves.
  const Point3 corner = upper[7];
  EXPECT_NEAR(corner.x, -6 + 2, 1e-9);
  // The section takes half of the bend, 45 of 90 degrees, so this corner lies at y = 6 - 1.414 =
  // 4.586 and z = 1.414.
  EXPECT_NEAR(corner.y, 6 - 2 * std::sin(45 * kDeg), 1e-9);
  EXPECT_NEAR(corner.z, 2 * std::cos(45 * kDeg), 1e-9);
  // The upper half's end corners are the lower half's start corners, numbered two less. If they
  // differed, the bent limb would show a gap or an overlap at the joint.
  for (int c : {2, 3, 6, 7}) {
    EXPECT_NEAR(upper[c].y, lower[c - 2].y, 1e-9);
    EXPECT_NEAR(upper[c].z, lower[c - 2].z, 1e-9);
  }
  // The upper half's top corners are the box's own.
  EXPECT_NEAR(upper[0].y, 0, 1e-9);
  EXPECT_NEAR(upper[0].x, -8, 1e-9);
}

TEST(EmoteFigureModel, AZeroSizeBoxMakesNoFace) {
  std::vector<Face> faces;
  std::array<Point3, 8> point;
  // With all eight corners in one point no face has an area or a direction to shade, so none may
  // be added.
  point.fill({1, 2, 3});
  add_box(point, -1, 28, Color{1, 1, 1, 1}, kUnit, faces);
  EXPECT_TRUE(faces.empty());
}

using dori_core::data::emotes::FxEvent;

FxEvent shaped(std::string shape, std::optional<std::string> text = std::nullopt) {
  FxEvent e;
  e.shape = std::move(shape);
  e.text = std::move(text);
  e.color = "#ff8000";
  return e;
}

TEST(EmoteFigureGlyphs, ShapesTextsAndFallbacks) {
  const std::pair<const char*, const char*> table[] = {
      {"z", "Z"},        {"heart", "❤"}, {"bat", "ᴥ"},     {"notes", "♫"},  {"note", "♪"},
      {"smoke", "●"},    {"glow", "●"},  {"ghost", "☁"},   {"drop", "•"},   {"flame", "▲"},
      {"bolt", "⚡"},     {"skull", "☠"}, {"ring", "○"},    {"anger", "✖"},  {"star", "✧"},
      {"candy", "✚"},    {"square", "■"}, {"bubble", "○"}, {"sparkle", "✦"}, {"snowflake", "❄"},
  };
  for (const auto& [shape, glyph] : table) EXPECT_EQ(event_glyph(shaped(shape)).first, glyph) << shape;
  const struct {
    const char* shape;
    std::optional<std::string> text;
    const char* want;
  } cases[] = {
      {"★", std::nullopt, "★"},         {"x", std::nullopt, "x"},        {"😀", "hi", "h"},
      {"😀", std::nullopt, "✧"},        {"zz", "hello", "h"},            {"zz", "", "✧"},
      {"", "éa", "é"},                  {"Heart", std::nullopt, "✧"},
  };
  // The shape is tried first, in exact case, then a shape of a single character is used as it is,
  // then the first character of the text, and last ✧. The emoji needs two UTF-16 units and does
  // not pass as a single character, while é is taken whole despite its two bytes.
  for (const auto& c : cases) EXPECT_EQ(event_glyph(shaped(c.shape, c.text)).first, c.want) << c.shape;
}

TEST(EmoteFigureGlyphs, RainbowAndNoColourAreRandomOthersParsed) {
  seed_ui_random(42);
  FxEvent e = shaped("star");
  EXPECT_EQ(event_glyph(e).second, Color::web("#ff8000", 1));
  e.color = "nonsense";
  // A colour that is set but cannot be parsed is left to the colour parser's own fallback and does
  // not turn random.
  EXPECT_EQ(event_glyph(e).second, Color::web("nonsense", 1));
  for (const std::optional<std::string>& random : {std::optional<std::string>("rainbow"), std::optional<std::string>()}) {
    e.color = random;
    std::set<float> reds;
    for (int i = 0; i < 20; ++i) {
      const Color c = event_glyph(e).second;
      reds.insert(c.red);
      const float high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
      EXPECT_FLOAT_EQ(high, 1) << "value 1";
      // With value 1 and saturation 0.6 the smallest channel is 1 x (1 - 0.6) = 0.4, whatever the
      // hue.
      EXPECT_NEAR(low, 0.4, 1e-6) << "saturation 0.6";
      EXPECT_FLOAT_EQ(c.opacity, 1);
    }
    // Over two thirds of the hue circle red stands at its highest or lowest value, so 20 random
    // colours give far fewer than 20 different reds.
    EXPECT_GT(reds.size(), 5u);
  }
}

TEST(EmoteFigureGlyphs, TheGeneratorStaysBelowOneAndNeverSticks) {
  // Zero and all bits set are the seeds with which a simple shifting generator could get stuck on
  // one value.
  for (const std::uint64_t seed : {0ull, 1ull, ~0ull}) {
    seed_ui_random(seed);
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i) {
      const double r = ui_random();
      ASSERT_GE(r, 0);
      ASSERT_LT(r, 1);
      seen.insert(r);
    }
    // A few repeats are tolerated, but a short cycle or a stuck generator would fall far below
    // this.
    EXPECT_GT(seen.size(), 9990u) << seed;
  }
  seed_ui_random(7);
  const double first = ui_random();
  seed_ui_random(7);
  EXPECT_EQ(ui_random(), first) << "the seed decides the sequence";
}

}  // namespace
}  // namespace dori_ui::emote_figure
