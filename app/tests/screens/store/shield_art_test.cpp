// The shield viewer's art: a box model's quads, turns, texture coordinates,
// triangles and glow strips.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "dori/core/data/box_model.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"

namespace dori_launcher::screens::store::art {
namespace {

namespace box_model = dori_core::data::box_model;
using box_model::Side;
using dori_ui::shield3d::SheetPixels;

// The faces keep the order in which the sides are given, so a test can list them out of order. All
// share one 16 by 16 texture rectangle.
box_model::ModelBox unit_box(std::vector<Side> sides) {
  box_model::ModelBox box;
  box.from = {0, 0, 0};
  box.to = {1, 1, 1};
  for (const Side s : sides) box.faces.push_back({s, {0, 0, 16, 16}});
  return box;
}

box_model::BoxModel model_of(std::vector<box_model::ModelBox> boxes, float tw = 64, float th = 32) {
  box_model::BoxModel model;
  model.boxes = std::move(boxes);
  model.texture_width = tw;
  model.texture_height = th;
  return model;
}

using Point = std::array<float, 3>;

// The mesh stores its points as one flat run of x, y, z. The i + 2 bound leaves out an incomplete
// triple at the end instead of reading past it.
std::vector<Point> points_of(const dori_ui::scene3d::Mesh& mesh) {
  std::vector<Point> out;
  for (std::size_t i = 0; i + 2 < mesh.points.size(); i += 3)
    out.push_back({mesh.points[i], mesh.points[i + 1], mesh.points[i + 2]});
  return out;
}

// The size check comes first because the loop indexes both lists. It ends only this helper, not
// the calling test. The tolerance leaves room for rounding in the rotated corners.
void expect_points(const std::vector<Point>& got, const std::vector<Point>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-4) << what << " corner " << i << " axis " << k;
}

// Each side's four corners of the unit box, stored as (x, -y, -z).
TEST(ShieldArt, EachSideOfAUnitBoxGivesItsQuad) {
  // Seen from outside the box, the corners of each side run clockwise from the top left. The
  // texture coordinates and triangle indices rely on this order, so a changed corner order would
  // turn or mirror the picture on that side.
  const struct {
    Side side;
    const char* name;
    std::vector<Point> corners;  // model space
  } cases[] = {
      {Side::South, "south", {{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}}},
      {Side::North, "north", {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
      {Side::East, "east", {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}}},
      {Side::West, "west", {{0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}},
      {Side::Up, "up", {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
      {Side::Down, "down", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    const auto mesh = shield_mesh(model_of({unit_box({c.side})}));
    ASSERT_TRUE(mesh) << c.name;
    std::vector<Point> stored;
    // Negating both y and z is a half turn about the x axis, not a mirroring, so the direction in
    // which the corners run is kept.
    for (const Point& p : c.corners) stored.push_back({p[0], -p[1], -p[2]});
    expect_points(points_of(*mesh), stored, c.name);
  }
}

// Faces listed out of order still come in the side order; boxes in box order.
TEST(ShieldArt, QuadsFollowBoxOrderThenSideOrder) {
  box_model::ModelBox second = unit_box({Side::South});
  second.from = {4, 4, 4};
  second.to = {5, 6, 7};
  const auto mesh = shield_mesh(model_of({unit_box({Side::Down, Side::South}), second}));
  ASSERT_TRUE(mesh);
  const auto p = points_of(*mesh);
  ASSERT_EQ(p.size(), 12u);
  // Each quad has four points, so 0, 4 and 8 are the first corners. South comes out ahead of Down
  // although it was listed second, and the other box follows with its top left corner (4, 6, 7),
  // stored as (4, -6, -7).
  expect_points({p[0], p[4], p[8]}, {{0, -1, -1}, {0, 0, -1}, {4, -6, -7}}, "first corner of each quad");
}

TEST(ShieldArt, ARotationTurnsAboutTheOriginOnlyAroundItsAxis) {
  box_model::ModelBox box;
  box.from = {8, 8, 8};
  box.to = {10, 12, 16};
  // The origin equals the box's near corner, so the offsets are simply the box's measures: dx is 0
  // or 2, dy is 0 or 4 and dz is 8 on the south side. The second corner, with dx = 2, lands at z =
  // 8 - 2 = 6 and is stored as -6.
  box.origin = {8, 8, 8};
  box.rotation = {0, 90, 0};
  box.faces.push_back({Side::South, {0, 0, 16, 16}});
  const auto mesh = shield_mesh(model_of({box}));
  ASSERT_TRUE(mesh);
  // South corners (x, y, 16) relative to the origin (dx, dy, 8): a quarter
  // turn about y gives x = 8 + 8 = 16 and z = 8 - dx; y stays.
  expect_points(points_of(*mesh), {{16, -12, -8}, {16, -12, -6}, {16, -8, -6}, {16, -8, -8}}, "turned south");

  box_model::ModelBox tilted = box;
  tilted.rotation = {90, 0, 0};
  const auto tilted_mesh = shield_mesh(model_of({tilted}));
  ASSERT_TRUE(tilted_mesh);
  // About x: y1 = 8 - dz, z1 = 8 + dy with dz = 8.
  expect_points(points_of(*tilted_mesh), {{8, 0, -12}, {10, 0, -12}, {10, 0, -8}, {8, 0, -8}}, "turned about x");
}

TEST(ShieldArt, TextureCoordinatesAreTheRectangleOverTheTextureSize) {
  const auto mesh = shield_mesh(model_of({unit_box({Side::South})}, 64, 32));
  ASSERT_TRUE(mesh);
  // u is divided by the width and v by the height: 16 / 64 = 0.25 and 16 / 32 = 0.5. The unequal
  // sides of the sheet would reveal a mix-up of the two.
  EXPECT_EQ(mesh->tex_coords, (std::vector<float>{0, 0, 0.25f, 0, 0.25f, 0.5f, 0, 0.5f}));
}

// Each triangle corner is a point index followed by a texture coordinate index. The two are equal
// because both lists hold four entries per quad in the same order. That makes 2 triangles * 3
// corners * 2 indices = 12 numbers per quad. Six boxes of six sides give 36 quads, enough to pass
// the 31 groups and see them start over.
TEST(ShieldArt, TwoTrianglesPerQuadWithEqualIndexPairsAndRollingGroups) {
  std::vector<box_model::ModelBox> boxes(6, unit_box({Side::South, Side::North, Side::East, Side::West, Side::Up,
                                                      Side::Down}));
  const auto mesh = shield_mesh(model_of(boxes));
  ASSERT_TRUE(mesh);
  const std::size_t quads = 36;
  ASSERT_EQ(mesh->faces.size(), quads * 12);
  ASSERT_EQ(mesh->smoothing_groups.size(), quads * 2);
  ASSERT_EQ(mesh->tex_coords.size(), quads * 8);
  for (std::size_t q = 0; q < quads; ++q) {
    const auto n = static_cast<std::int32_t>(q * 4);
    // The quad is cut along the diagonal from corner 0 to corner 2, and both triangles run against
    // the order of the corners: 0, 3, 2 and then 0, 2, 1.
    const std::vector<std::int32_t> want{n, n, n + 3, n + 3, n + 2, n + 2, n, n, n + 2, n + 2, n + 1, n + 1};
    EXPECT_EQ(std::vector<std::int32_t>(mesh->faces.begin() + q * 12, mesh->faces.begin() + q * 12 + 12), want)
        << "quad " << q;
    // Both triangles of a quad share one bit while consecutive quads get different ones, so the
    // flat face is shaded as one and the edge to the next quad stays sharp.
    EXPECT_EQ(mesh->smoothing_groups[q * 2], 1u << (q % 31)) << "quad " << q;
    EXPECT_EQ(mesh->smoothing_groups[q * 2 + 1], 1u << (q % 31)) << "quad " << q;
  }
  EXPECT_EQ(mesh->smoothing_groups[31 * 2], 1u) << "quad 31 starts the groups again";
}

// Without a quad there is no mesh, and the art is empty as well, even though a valid texture is
// passed.
TEST(ShieldArt, AModelWithoutFacesHasNoArt) {
  EXPECT_FALSE(shield_mesh(model_of({unit_box({})})));
  EXPECT_FALSE(shield_art(model_of({unit_box({})}), SheetPixels{1, 1, {0xffffffff}}, std::nullopt));
}

// Each pixel carries its own row number in the low 24 bits under an opaque alpha, so a cut strip
// tells which rows it came from.
SheetPixels glow_of(std::uint64_t width, std::uint64_t height) {
  SheetPixels p{width, height, {}};
  for (std::uint64_t y = 0; y < height; ++y)
    for (std::uint64_t x = 0; x < width; ++x) p.argb.push_back(0xff000000u | static_cast<std::uint32_t>(y));
  return p;
}

// Strips from the top of floor(height / frames) rows; too many frames or
// none give no glow.
TEST(ShieldArt, GlowStripsAreCutFromTheTop) {
  // Four frames of 10 rows give strips of 2 rows starting at rows 0, 2, 4 and 6, and the remaining
  // rows 8 and 9 are dropped. Eleven frames would leave 0 rows each, hence no strips.
  const SheetPixels glow = glow_of(2, 10);
  const struct {
    std::uint32_t frames;
    std::size_t strips;
    std::uint64_t rows;
  } cases[] = {{4, 4, 2}, {1, 1, 10}, {3, 3, 3}, {10, 10, 1}, {11, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    const auto strips = glow_strips(glow, c.frames);
    ASSERT_EQ(strips.size(), c.strips) << c.frames;
    for (std::size_t f = 0; f < strips.size(); ++f) {
      EXPECT_EQ(strips[f].width, 2u);
      ASSERT_EQ(strips[f].height, c.rows) << c.frames;
      ASSERT_EQ(strips[f].argb.size(), 2 * c.rows);
      // Strip f must begin at row f * rows and end one row before the next strip, which shows that
      // there is neither a gap nor an overlap.
      EXPECT_EQ(strips[f].argb.front() & 0xffffff, f * c.rows) << "strip " << f << " of " << c.frames;
      EXPECT_EQ(strips[f].argb.back() & 0xffffff, f * c.rows + c.rows - 1) << "strip " << f << " of " << c.frames;
    }
  }
}

// A glow that can't be cut doesn't prevent the art: it only leaves the frame list empty. 64 rows
// over 4 frames work, but 3 rows over 4 frames give strips of 0 rows. The model's frame_ms is
// handed on as the glow period.
TEST(ShieldArt, TheArtCarriesTheGlowFramesAndTheirTime) {
  box_model::BoxModel model = model_of({unit_box({Side::South})});
  model.frames = 4;
  model.frame_ms = 80;
  const SheetPixels texture = glow_of(64, 32);
  const auto art = shield_art(model, texture, glow_of(16, 64));
  ASSERT_TRUE(art);
  EXPECT_TRUE(art->sheet);
  EXPECT_EQ(art->glow_frames.size(), 4u);
  EXPECT_EQ(art->glow_period_ms, 80u);
  model.frames = 1;
  EXPECT_EQ(shield_art(model, texture, glow_of(16, 64))->glow_frames.size(), 1u);
  model.frames = 4;
  EXPECT_TRUE(shield_art(model, texture, glow_of(16, 3))->glow_frames.empty()) << "shorter than its frames";
  EXPECT_TRUE(shield_art(model, texture, std::nullopt)->glow_frames.empty()) << "no glow picture";
}

// A model of 513 boxes is no model: such a shield takes the sprite path.
TEST(ShieldArt, ModelsPastTheBoxLimitTakeTheSpritePath) {
  // The model goes through box_model::parse because that is where the box limit is applied;
  // filling in a BoxModel directly would bypass it.
  const auto shield_with = [](std::size_t boxes) {
    dori_core::Json list = dori_core::Json::array();
    for (std::size_t i = 0; i < boxes; ++i)
      list.push_back({{"from", {0, 0, 0}}, {"to", {1, 1, 1}}, {"faces", {{"south", {0, 0, 16, 16}}}}});
    dori_core::data::shields::Shield shield;
    shield.id = "big";
    shield.files = {{"texture", "t"}};
    shield.model = box_model::parse(dori_core::Json{{"tex", {64, 32}}, {"boxes", list}});
    return shield;
  };
  const auto at_limit = shield_with(512);
  ASSERT_TRUE(at_limit.model);
  EXPECT_TRUE(has_3d_model(at_limit));
  ASSERT_TRUE(shield_mesh(*at_limit.model));
  // Each box has one face, so 512 quads of two triangles give 1024 groups.
  EXPECT_EQ(shield_mesh(*at_limit.model)->smoothing_groups.size(), 1024u);
  EXPECT_FALSE(has_3d_model(shield_with(513)));
  // A copy of the shield at the limit keeps its valid model, so only the missing texture entry can
  // account for the result.
  dori_core::data::shields::Shield untextured = at_limit;
  untextured.files = {{"preview", "p"}};
  EXPECT_FALSE(has_3d_model(untextured)) << "a model without a texture";
}

}  // namespace
}  // namespace dori_launcher::screens::store::art
