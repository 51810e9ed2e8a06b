/*
 * Checks the quads an effect emits, the atlas that turns sprite, tint and alpha into tiles, and
 * the mesh made from both. quads_of runs emit for one side in limb units, and figure_quads is held
 * against those quads multiplied by 16 and moved to the limb anchors. The atlas tests sample a
 * made-up sheet whose colours tell the position, so each expected value can be worked out by hand.
 * Time is passed in as a plain number, so no clock or window is needed.
 */
#include "dori/ui/skin3d/limb_fx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/wings3d/atlas.hpp"

namespace dori_ui::skin3d::limb_fx {
namespace {

// w is the half width of the limb: 2 fits classic arms and the feet, and slim arms pass 1.5.
std::vector<EffectQuad> quads_of(std::string_view effect, int side, std::int32_t tint, float t, float w = 2) {
  std::vector<EffectQuad> out;
  emit(effect, side, tint, {0, -1, 0}, out, t, w);
  return out;
}

// The colours of the quads whose sprite lies in [first, first + count).
std::set<std::int32_t> colours(const std::vector<EffectQuad>& quads, std::uint32_t first, std::uint32_t count) {
  std::set<std::int32_t> out;
  for (const EffectQuad& q : quads) {
    // The range is half open, so neighbouring groups such as 477 to 480 and 481 to 484 share no
    // sprite. A result of one colour also shows that the group was drawn at all.
    if (q.sprite >= first && q.sprite < first + count) out.insert(q.colour);
  }
  return out;
}

// The name must match whole and in its case: a shortened name, an extra letter or a capital prefix
// gives no kind.
TEST(LimbFx, OnlyTheFxPrefixAndAnEffectNameMakeAKind) {
  const struct {
    const char* id;
    std::optional<std::string_view> kind;
  } cases[] = {{"fx_voltgloves", "voltgloves"}, {"fx_galeboots", "galeboots"}, {"fx_frostgloves", "frostgloves"},
               {"fx_volt", std::nullopt},       {"voltgloves", std::nullopt}, {"fx_voltglovesx", std::nullopt},
               {"FX_voltgloves", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(kind_from_name(c.id), c.kind) << c.id;
  EXPECT_TRUE(on_hands("frostgloves"));
  EXPECT_FALSE(on_hands("voidboots"));
}

// A tint of -1 asks for the effect's own colours, while 0 is a real tint, black, and still gives
// lighter inner flames. Each of the four palette entries colours its own run of four sprites.
TEST(LimbFx, FlamePalettesComeFromTheTintOrTheirOwnColours) {
  const struct {
    std::int32_t tint;
    std::array<std::int32_t, 4> palette;
  } cases[] = {{-1, {0xD1300F, 0xFF7A14, 0xFFC22E, 0xFFF6C0}}, {0, {0, 0, 0x808080, 0xDBDBDB}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tint);
    const std::vector<EffectQuad> quads = quads_of("flamegloves", 0, c.tint, 1.0f);
    EXPECT_EQ(colours(quads, 477, 4), std::set{c.palette[0]});
    EXPECT_EQ(colours(quads, 481, 4), std::set{c.palette[1]});
    EXPECT_EQ(colours(quads, 485, 4), std::set{c.palette[2]});
    EXPECT_EQ(colours(quads, 489, 4), std::set{c.palette[3]});
  }
}

// Emission has to depend on its arguments alone: anything kept from an earlier call would break
// the exact comparison of two runs.
TEST(LimbFx, TheSameInputsDrawTheSameQuadsAndTheSidesDiffer) {
  for (std::string_view effect : {"flamegloves", "frostgloves", "voltgloves", "flameboots", "voidboots", "galeboots"}) {
    SCOPED_TRACE(effect);
    const std::vector<EffectQuad> right = quads_of(effect, 0, -1, 2.37f);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(quads_of(effect, 0, -1, 2.37f), right);
    EXPECT_NE(quads_of(effect, 1, -1, 2.37f), right);
    EXPECT_NE(quads_of(effect, 0, -1, 2.5f), right) << "time moves it";
    for (const EffectQuad& q : right) {
      for (float c : q.corners) ASSERT_LT(std::abs(c), 1.5f) << "corners in units of 16";
      // Quads this faint are left out at emission. Those between 0.02 and 0.05 are still emitted
      // but get no tile later, since their level rounds to 0.
      ASSERT_GT(q.alpha, 0.02f);
    }
  }
  EXPECT_EQ(quads_of("anything", 0, -1, 1), quads_of("galeboots", 0, -1, 1)) << "any other name is wind";
}

TEST(LimbFx, OnTheFigureQuadsAreScaledUpToTheLimbAnchorsWithSpritesOfTheSecondFamilyFirst) {
  const std::vector<EffectQuad> figure = figure_quads({{"voltgloves", -1}}, 1.0f, true);
  std::vector<EffectQuad> right = quads_of("voltgloves", 0, -1, 1.0f, 1.5f);
  std::vector<EffectQuad> left = quads_of("voltgloves", 1, -1, 1.0f, 1.5f);
  ASSERT_EQ(figure.size(), right.size() + left.size());
  // Once a sprite of 255 or less is met this stays true, so a higher sprite anywhere after it
  // fails.
  bool low = false;
  for (const EffectQuad& q : figure) {
    if (q.sprite <= 255) low = true;
    ASSERT_FALSE(low && q.sprite > 255) << "sprites above 255 come first";
  }
  const EffectQuad& first = right.front();
  // The quad is searched for because sorting by sprite family may move it. Exact float comparison
  // works here: multiplying by 16 loses no bits, and the anchor is added after it in the same
  // order.
  const auto found = std::find_if(figure.begin(), figure.end(), [&](const EffectQuad& q) {
    return q.sprite == first.sprite && q.alpha == first.alpha && q.colour == first.colour &&
           q.corners[0] == first.corners[0] * 16 - 5.5f && q.corners[1] == first.corners[1] * 16 - 6;
  });
  EXPECT_NE(found, figure.end()) << "the slim right arm's anchor (-5.5, -6)";
  const std::vector<EffectQuad> boots = figure_quads({{"galeboots", -1}}, 1.0f, true);
  float min_y = 100;
  // Corners are x, y, z triples, so 1, 4 and 7 are heights. y grows downward, so a value above 4
  // is below the hips.
  for (const EffectQuad& q : boots) min_y = std::min({min_y, q.corners[1], q.corners[4], q.corners[7]});
  EXPECT_GT(min_y, 4) << "the feet's effect hangs below the hips at y = 4";
}

TEST(LimbFx, EachGroupDrawsWithItsHalfWidthAtItsLimbsAnchors) {
  struct Case {
    const char* name;
    bool slim;
    float w, x, y;
  };
  // Slimness changes only the hands: half width 1.5 at x 5.5 against 2 at x 6. The boots keep 2
  // and 2 on a slim figure.
  for (const Case& c : {Case{"voltgloves", true, 1.5f, 5.5f, -6}, Case{"voltgloves", false, 2, 6, -6},
                        Case{"galeboots", true, 2, 2, 4}}) {
    SCOPED_TRACE(std::string(c.name) + (c.slim ? " slim" : ""));
    std::vector<EffectQuad> expected;
    // Side 0, at negative x, comes first. The final comparison is of whole lists, so this order
    // counts.
    for (const int side : {0, 1}) {
      for (EffectQuad q : quads_of(c.name, side, -1, 0.5f, c.w)) {
        for (std::size_t k = 0; k < 12; ++k) {
          // The remainder picks the axis: k = 3 is the second corner's x and gets the side's sign,
          // k = 4 its y, k = 5 its z, which is not moved.
          const float anchor = k % 3 == 0 ? (side ? c.x : -c.x) : k % 3 == 1 ? c.y : 0;
          q.corners[k] = q.corners[k] * 16 + anchor;
        }
        expected.push_back(q);
      }
    }
    // Stable, because quads of one family must keep their emission order. Sprite 256 moves to the
    // front, 255 stays behind.
    std::stable_partition(expected.begin(), expected.end(), [](const EffectQuad& q) { return q.sprite > 255; });
    EXPECT_EQ(figure_quads({{c.name, -1}}, 0.5f, c.slim), expected);
  }
}

std::shared_ptr<wings3d::Atlas> test_sheet() {
  auto sheet = std::make_shared<wings3d::Atlas>();
  sheet->width = 256;
  sheet->pixels.resize(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    // Red is the column and green the row, so pixel (20, 12) is 0xFF140C80.
    for (std::uint32_t x = 0; x < 256; ++x) sheet->pixels[y * 256 + x] = 0xFF000080u | x << 16 | y << 8;
  }
  return sheet;
}

TEST(SpriteAtlas, TilesGoToKeysInOrderUntilTheAtlasIsFull) {
  SpriteAtlas atlas(test_sheet());
  // Alpha is rounded to tenths, and level 0 draws nothing, so it must neither take a tile nor mark
  // the atlas as changed.
  EXPECT_FALSE(atlas.tile(0, -1, 0.04f)) << "level 0";
  EXPECT_FALSE(atlas.tile(0, -1, 0.049f)) << "still level 0";
  EXPECT_FALSE(atlas.dirty);
  EXPECT_EQ(atlas.tile(0, -1, 1.0f), 0u);
  EXPECT_TRUE(atlas.dirty);
  EXPECT_EQ(atlas.tile(0, -1, 0.95f), 0u) << "0.95 is level 10";
  EXPECT_EQ(atlas.tile(0, 0xFFFFFF, 1.0f), 0u) << "no tint is white";
  EXPECT_EQ(atlas.tile(0, -1, 0.05f), 1u) << "0.05 rounds up to level 1";
  // Two of the 196 tiles are taken, so codes 1 to 194 fill the rest and 400 is a key not met
  // before.
  for (std::uint32_t code = 1; atlas.used() < SpriteAtlas::kTiles; ++code) ASSERT_TRUE(atlas.tile(code, 0x123456, 0.5f));
  EXPECT_FALSE(atlas.tile(400, 0x123456, 0.5f)) << "the 197th key";
  EXPECT_EQ(atlas.tile(0, -1, 1.0f), 0u) << "known keys keep their tiles";
}

TEST(SpriteAtlas, ATileSamplesItsCellWithItsEdgesRepeatedTintedAndFaded) {
  SpriteAtlas atlas(test_sheet());
  // A key whose cell lies off the sheet still takes a slot, which is why the next ones get 1 and
  // 2.
  ASSERT_EQ(atlas.tile(9, -1, 1.0f), 0u);      // cell (256, 256): beyond the sheet
  ASSERT_EQ(atlas.tile(0, -1, 1.0f), 1u);      // cell (0, 0), span 256
  ASSERT_EQ(atlas.tile(0, 0x808080, 0.5f), 2u);
  const auto at = [&](std::uint32_t slot, std::uint32_t i, std::uint32_t j) {
    // Tiles are 38 pixels wide, 14 to a row of 532. i is the row within the tile and j the column,
    // so slot 2 begins at column 76.
    const std::size_t k = std::size_t{slot / 14} * 38 * 532 + std::size_t{slot % 14} * 38 + i * 532 + j;
    return std::pair{atlas.coverage()[k], atlas.colour()[k]};
  };
  EXPECT_EQ(at(0, 10, 10), std::pair(0u, 0xFF000000u)) << "nothing outside the sheet";
  EXPECT_EQ(at(1, 0, 0), std::pair(0xFF000000u, 0xFF040480u)) << "the edge repeats (4, 4)";
  EXPECT_EQ(at(1, 3, 3), at(1, 0, 0));
  // A tile is 32 samples inside a border of 3. With a span of 256 the samples are 8 apart,
  // starting at 4: column 5 gives (5 - 3) * 8 + 4 = 20 and row 4 gives 12. Column 37 is held at
  // the last sample, 31 * 8 + 4 = 252.
  EXPECT_EQ(at(1, 4, 5), std::pair(0xFF000000u, 0xFF140C80u)) << "(20, 12)";
  EXPECT_EQ(at(1, 37, 37), std::pair(0xFF000000u, 0xFFFCFC80u)) << "(252, 252)";
  // Half intensity in grey 128: coverage 128 (127.5 up), channels x 128/255 / 2.
  EXPECT_EQ(at(2, 37, 37), std::pair(0x80000000u, 0xFF3F3F20u));
  EXPECT_EQ(atlas.textures().first->levels()[0].width, 532u);
}

TEST(SpriteAtlas, TheMeshTakesEachQuadsTileAndDropsQuadsWithoutOne) {
  SpriteAtlas atlas(test_sheet());
  for (std::uint32_t code = 0; code < 15; ++code) atlas.tile(code, -1, 1.0f);
  EffectQuad q;
  q.sprite = 14;  // in black: a new key, tile 15 in row 1, column 1
  q.alpha = 1;
  EffectQuad faint = q;
  faint.alpha = 0.01f;
  // The faint quad has level 0 and so no tile, and must add neither points nor faces.
  const scene3d::Mesh mesh = quads_mesh({q, faint}, atlas);
  EXPECT_EQ(mesh.points.size(), 12u);
  // Tile 15 begins at 38. Its 3-pixel border is skipped, leaving 41 to 73, so filtering at a
  // quad's edge meets repeated pixels and not the neighbouring tile.
  EXPECT_EQ(mesh.tex_coords, (std::vector<float>{41.0f / 532, 41.0f / 532, 41.0f / 532, 73.0f / 532, 73.0f / 532,
                                                 73.0f / 532, 73.0f / 532, 41.0f / 532}));
  EXPECT_EQ(mesh.faces, (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3}));
}

TEST(LimbFx, WearColoursBecomeTints) {
  const struct {
    // Zero and negatives mean no tint, and a value with a top byte keeps its low 24 bits. Small
    // numbers are mapped to a bright colour, not read as near black: 1 and 500 differ by only 4 in
    // blue.
    std::int32_t value, tint;
  } cases[] = {{0, -1}, {-5, -1}, {0x01123456, 0x123456}, {0x03123456, 0x123456}, {1, 0xFF2626}, {500, 0xFF262A}};
  for (const auto& c : cases) EXPECT_EQ(tint_of_colour(c.value), c.tint) << c.value;
}

}  // namespace
}  // namespace dori_ui::skin3d::limb_fx
