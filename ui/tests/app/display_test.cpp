/*
 * Checks how the displays a shell reports turn into the list the windows work with, and how a
 * window's placement uses that list. The inputs are raw pixel rectangles with a scale and a
 * primary mark, and the expected results are rectangles in logical units with the primary in
 * front. The last test hands such rectangles to a placement callback and reads back what it left
 * in the window record.
 */
#include "dori/ui/app/display.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "dori/ui/ui/window.hpp"

namespace dori_ui::app {
namespace {

// Position and size are both divided by the display's own scale, so neighbours need not touch
// afterwards: with scales 2 and 1 the first ends at x = 1920 while the second still starts at
// 3840.
TEST(DisplayList, PrimaryFirstEachInItsOwnLogicalUnits) {
  struct Case {
    const char* name;
    std::vector<ShellDisplay> shell;
    std::vector<DisplayInfo> expected;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"the primary listed last comes first, the others keep their order",
       {{{{0, 0, 800, 600}, 1}, false, {}}, {{{800, 0, 1024, 768}, 1}, false, {}}, {{{1824, 0, 1920, 1080}, 1}, true, {}}},
       {{{1824, 0, 1920, 1080}, 1}, {{0, 0, 800, 600}, 1}, {{800, 0, 1024, 768}, 1}}},
      {"each display divided by its own scale",
       {{{{0, 0, 3840, 2160}, 2}, true, {}}, {{{3840, 0, 1920, 1080}, 1}, false, {}}},
       {{{0, 0, 1920, 1080}, 2}, {{3840, 0, 1920, 1080}, 1}}},
      {"a fractional scale", {{{{300, 150, 2400, 1500}, 1.5}, true, {}}}, {{{200, 100, 1600, 1000}, 1.5}}},
      {"a scale that is no factor counts as 1", {{{{10, 20, 640, 480}, 0}, false, {}}, {{{0, 0, 100, 100}, -2}, false, {}}},
       {{{10, 20, 640, 480}, 1}, {{0, 0, 100, 100}, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_list(c.shell), c.expected) << c.name;
  }
  // Dropping the scale must not divide again: {1, 2, 3, 4} at scale 2 stays as it is.
  EXPECT_EQ(display_rects({{{1, 2, 3, 4}, 2}, {{5, 6, 7, 8}, 1}}), (std::vector<DisplayRect>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
}

// The second display is primary at scale 2, so its area {1920, 54, 3840, 2106} leads as {960, 27,
// 1920, 1053}. An area without height counts as unknown, like an empty one, and gives the full 800
// x 600.
TEST(DisplayList, UsableAreasInLogicalUnitsPrimaryFirstTheWholeAreaWhereUnknown) {
  const std::vector<ShellDisplay> shell{
      {{{0, 0, 1920, 1080}, 1}, false, {0, 0, 1920, 1040}},
      {{{1920, 0, 3840, 2160}, 2}, true, {1920, 54, 3840, 2106}},
      {{{-1280, 0, 1280, 1024}, 1}, false, {}},
      {{{5760, 0, 800, 600}, 1}, false, {5760, 0, 800, 0}},
  };
  EXPECT_EQ(usable_areas(shell), (std::vector<DisplayRect>{
                                     {960, 27, 1920, 1053}, {0, 0, 1920, 1040}, {-1280, 0, 1280, 1024}, {5760, 0, 800, 600}}));
  EXPECT_TRUE(usable_areas({}).empty());
}

TEST(DisplayList, APlacementWritesPositionSizesAndMinimumIntoTheRecord) {
  ui::Window rec;
  rec.spec.width = rec.width = 800;
  rec.spec.height = rec.height = 600;
  std::vector<DisplayRect> seen;
  rec.spec.placement = std::make_shared<const ui::WindowPlacement>([&](const std::vector<DisplayRect>& displays) {
    seen = displays;
    return Placement{40, 30, 1500, 940, 1240, 790};
  });
  const std::vector<DisplayRect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  apply_placement(rec, displays);
  EXPECT_EQ(seen, displays);
  // The size is expected twice, in the spec and in the live record. A minimum left unset shows up
  // as -1 instead of being read from an empty optional.
  EXPECT_EQ((std::vector<double>{rec.x, rec.y, rec.spec.width, rec.spec.height, rec.width, rec.height,
                                 rec.spec.min_width.value_or(-1), rec.spec.min_height.value_or(-1)}),
            (std::vector<double>{40, 30, 1500, 940, 1500, 940, 1240, 790}));

  // Without a placement the record keeps its values, here x = 5 and the default width of 800.
  ui::Window unplaced;
  unplaced.x = 5;
  apply_placement(unplaced, displays);
  EXPECT_EQ((std::vector<double>{unplaced.x, unplaced.spec.width}), (std::vector<double>{5, 800}));
  EXPECT_FALSE(unplaced.spec.min_width);
}

}  // namespace
}  // namespace dori_ui::app
