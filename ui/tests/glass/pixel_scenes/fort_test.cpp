// The cavern scenes' shapes, read from the canvas before composition.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "glass/pixel_scenes/fort.hpp"

namespace dori_ui::glass::pixel_scenes {
namespace {

// Pairs a scene's label with the palette that draws it. The tests use the id for failure traces
// alone; the palette is what selects the cavern.
struct FortScene {
  const char* id;
  const FortPalette* palette;
};
constexpr std::array<FortScene, 2> kFortScenes{{{"nether", &kNetherPalette}, {"amethyst", &kAmethystPalette}}};

// Draws a cavern from scratch and returns the canvas before compose() merges it into pixels, so
// its rectangles can still be looked up by style name.
SceneCanvas drawn_fort(const FortPalette& palette) {
  SceneCanvas canvas;
  draw_fort(canvas, palette);
  return canvas;
}

// The y of every cell of the styles, by column.
std::map<std::int32_t, std::map<std::int32_t, std::string>> cells_by_column(const SceneCanvas& canvas,
                                                                            std::initializer_list<const char*> styles) {
  // Sorted by x and then y, so begin() and rbegin() of a column are its top and bottom cells.
  // Where two styles cover the same cell, the style listed later wins and the cell counts once,
  // which is why callers list the highlight style last.
  std::map<std::int32_t, std::map<std::int32_t, std::string>> columns;
  for (const char* style : styles) {
    for (const Rect& r : canvas.rects(style)) columns[r.x][r.y] = style;
  }
  return columns;
}

TEST(PixelSceneFort, NoGroundOrFungusRightOfX419) {
  for (const FortScene& scene : kFortScenes) {
    SCOPED_TRACE(scene.id);
    const SceneCanvas canvas = drawn_fort(*scene.palette);
    for (const char* style : {"nyl1", "nyl2", "rack1", "rack2", "stem", "stemHi", "cap", "capHi", "shroom", "vine"}) {
      // An empty list would let the loop below pass without checking anything. The limit applies
      // to a rectangle's left edge, not its right one.
      EXPECT_FALSE(canvas.rects(style).empty()) << style;
      for (const Rect& r : canvas.rects(style)) EXPECT_LE(r.x, 419) << style << " at " << r.x << ", " << r.y;
    }
  }
}

TEST(PixelSceneFort, RidgeBStartsWithItsHighlightAndRidgeAHasNone) {
  for (const FortScene& scene : kFortScenes) {
    SCOPED_TRACE(scene.id);
    const SceneCanvas canvas = drawn_fort(*scene.palette);
    const auto b = cells_by_column(canvas, {"far2", "far2hi"});
    EXPECT_FALSE(b.empty());
    for (const auto& [x, cells] : b) {
      SCOPED_TRACE(x);
      // One run from the highlight down to y 656, the highlight on top.
      EXPECT_EQ(cells.begin()->second, "far2hi");
      EXPECT_EQ(cells.rbegin()->first, 656);
      // A column whose top is at 640 must hold (656 - 640) / 8 + 1 = 3 cells: 640, 648 and 656. A
      // gap in the run would make the count too small.
      EXPECT_EQ(std::int32_t(cells.size()), (656 - cells.begin()->first) / 8 + 1);
      EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.second == "far2hi"; }), 1);
    }
    const auto a = cells_by_column(canvas, {"far1"});
    for (const auto& [x, cells] : a) {
      EXPECT_EQ(cells.rbegin()->first, 656) << x;
      EXPECT_EQ(std::int32_t(cells.size()), (656 - cells.begin()->first) / 8 + 1) << x;
    }
    // Looks at the style list rather than the rectangles, so even an undrawn style of this name
    // fails.
    for (const Style& style : canvas.styles()) EXPECT_NE(style.name, "far1hi");
  }
}

TEST(PixelSceneFort, StalactitesAreTwoToEightCellsWithAHighlightedTip) {
  for (const FortScene& scene : kFortScenes) {
    SCOPED_TRACE(scene.id);
    const SceneCanvas canvas = drawn_fort(*scene.palette);
    int stalactites = 0;
    for (const auto& [x, cells] : cells_by_column(canvas, {"ceil", "ceilHi"})) {
      SCOPED_TRACE(x);
      // The ceiling runs down from y 0 to its first highlight; what hangs
      // below that is the stalactite.
      std::vector<std::pair<std::int32_t, std::string>> column(cells.begin(), cells.end());
      ASSERT_EQ(column.front().first, 0);
      std::size_t line = 0;
      while (column[line].second != "ceilHi") ++line;
      // With no gaps, a cell's index is its y / 8, so the index arithmetic below counts cells.
      for (std::size_t i = 0; i < column.size(); ++i) ASSERT_EQ(column[i].first, 8 * std::int32_t(i));
      // With 10 cells and the first highlight at index 4, 10 - 4 - 1 = 5 cells hang, at indexes 5
      // to 9.
      const std::size_t hanging = column.size() - line - 1;
      if (hanging == 0) continue;
      ++stalactites;
      EXPECT_GE(hanging, 2u);
      EXPECT_LE(hanging, 8u);
      EXPECT_EQ(column.back().second, "ceilHi");
      // Stops before the last cell, the highlighted tip: of 5 hanging cells the first 4 must be
      // plain.
      for (std::size_t i = line + 1; i + 1 < column.size(); ++i) EXPECT_EQ(column[i].second, "ceil");
    }
    // Columns where nothing hangs are skipped above, so this makes sure that some column was
    // really checked.
    EXPECT_GT(stalactites, 0);
  }
}

TEST(PixelSceneFort, FortressAndFungiStandAlikeInBothCaverns) {
  const SceneCanvas nether = drawn_fort(kNetherPalette);
  const SceneCanvas amethyst = drawn_fort(kAmethystPalette);
  for (const char* style : {"fort", "fortLit", "win"}) {
    // Compares element by element, so the rectangles must also have been added in the same order.
    EXPECT_TRUE(std::ranges::equal(nether.rects(style), amethyst.rects(style))) << style;
  }
  const auto columns = [](const SceneCanvas& canvas) {
    std::set<std::int32_t> xs;
    // The set reduces the rectangles stacked in one column to a single x.
    for (const Rect& r : canvas.rects("stem")) xs.insert(r.x);
    return xs;
  };
  EXPECT_EQ(columns(nether), (std::set<std::int32_t>{16, 24, 96, 104, 240, 248}));
  EXPECT_EQ(columns(amethyst), columns(nether));
  // The seeds move the ridges, the ceiling and the lava.
  for (const char* style : {"far1", "ceil", "lava1", "ember", "ash"}) {
    EXPECT_FALSE(std::ranges::equal(nether.rects(style), amethyst.rects(style))) << style;
  }
  // Same style list, other colours.
  ASSERT_EQ(nether.styles().size(), 34u);
  // Fatal like the check before it, because the code below reads both lists by position, up to
  // index 33.
  ASSERT_EQ(amethyst.styles().size(), 34u);
  for (std::size_t i = 0; i < 34; ++i) {
    EXPECT_EQ(nether.styles()[i].name, amethyst.styles()[i].name);
    EXPECT_EQ(nether.styles()[i].layer, amethyst.styles()[i].layer);
  }
  // The loop has matched names and layers, so checking one cavern here settles both. Layer 2 is
  // composed into overlays[1], as layer 0 is the base.
  EXPECT_EQ(nether.styles()[7].name, "win");
  EXPECT_EQ(nether.styles()[7].layer, 2);
  EXPECT_EQ(amethyst.styles()[33].color, 0x9A8AB8u);
}

TEST(PixelSceneFort, SparksAndEmbersGoToTheOverlays) {
  const SceneCanvas canvas = drawn_fort(kNetherPalette);
  EXPECT_EQ(canvas.rects("ember").size() + canvas.rects("ember2").size(), 70u);
  EXPECT_EQ(canvas.rects("ember2").size(), 24u);  // i = 0, 3, ..., 69
  EXPECT_EQ(canvas.rects("ash").size(), 50u);
  // Both bounds are inclusive and apply to the top edge of a rectangle.
  for (const Rect& r : canvas.rects("ember")) {
    EXPECT_GE(r.y, 200);
    EXPECT_LE(r.y, 620);
  }
  for (const Rect& r : canvas.rects("spark")) EXPECT_GE(r.y, 658);
}

}  // namespace
}  // namespace dori_ui::glass::pixel_scenes
