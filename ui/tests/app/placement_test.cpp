/*
 * Checks where a launcher window opens and what is remembered of it. Restoring reads the saved
 * state from a config folder, falls back to a centred default when that state is unusable, and
 * grows an old window once, guarded by a marker file. The result is then fitted to the usable
 * area, the part of a display that panels leave free. On the way back, capture takes the geometry
 * from the live window and save writes it as the JSON that the next restore reads.
 */
#include "dori/ui/app/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_ui::app {
namespace {

const DisplayRect kFullHd{0, 0, 1920, 1080};

struct Config {
  dori::testsupport::TempDir dir;
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // restore reads it.
  void save(const std::string& text) { std::ofstream(dir / "launcher-window.json") << text; }
  // With the marker there, a restore takes the saved size as it is; without it the first restore
  // enlarges the window.
  void mark_grown() { std::ofstream(dir / "launcher-window-grown-v2") << "1"; }
  bool grown() const { return std::filesystem::exists(dir / "launcher-window-grown-v2"); }
};

// The default is centred by halving the space left over: on 1920 x 1080, (1920 - 1536) / 2 = 192
// and (1080 - 940) / 2 = 70. A saved state that cannot be used gives this same default and no
// error.
TEST(WindowPlacement, DefaultPlacementIsCentredOnThePrimaryDisplay) {
  struct Case {
    const char* name;
    std::vector<DisplayRect> displays;
    const char* saved;
    Placement expected;
  };
  // Both strings must outlive the cases, which hold pointers into them.
  const std::string saved_ok = R"({"x":300,"y":200,"width":1240,"height":790,"maximized":false})";
  const std::string trailing = saved_ok + " x";
  const Case cases[] = {
      {"no displays", {}, nullptr, {192, 70, 1536, 940, 1240, 790}},
      {"full HD", {kFullHd}, nullptr, {192, 70, 1536, 940, 1240, 790}},
      {"small display keeps the larger minimum", {{0, 0, 1280, 800}}, nullptr, {40, 30, 1200, 740, 1240, 790}},
      {"no displays ignore a saved state", {}, saved_ok.c_str(), {192, 70, 1536, 940, 1240, 790}},
      {"too small", {kFullHd}, R"({"x":0,"y":0,"width":299,"height":790})", {192, 70, 1536, 940, 1240, 790}},
      {"wrong types read as 0", {kFullHd}, R"({"x":0,"y":0,"width":"1240","height":790})",
       {192, 70, 1536, 940, 1240, 790}},
      {"not an object", {kFullHd}, "[1240, 790]", {192, 70, 1536, 940, 1240, 790}},
      {"text after the value", {kFullHd}, trailing.c_str(), {192, 70, 1536, 940, 1240, 790}},
      {"nearly full display", {kFullHd}, R"({"x":10,"y":20,"width":1900,"height":1040})",
       {192, 70, 1536, 940, 1240, 790}},
      {"only half visible", {kFullHd}, R"({"x":1300,"y":100,"width":1240,"height":790})",
       {192, 70, 1536, 940, 1240, 790}},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so no saved state leaks into the next one.
    Config config;
    config.mark_grown();
    if (c.saved) config.save(c.saved);
    EXPECT_EQ(restore_window_placement(config.dir.path(), c.displays), c.expected) << c.name;
  }
}

TEST(WindowPlacement, TheFirstRestoreGrowsTheWindowOnceAroundItsCentre) {
  Config config;
  config.save(R"({"x":300,"y":200,"width":1240,"height":790,"maximized":true})" "\n");
  // The centre stays at (920, 595): 300 + 1240 / 2 = 170 + 1500 / 2, and 200 + 790 / 2 = 125 + 940
  // / 2.
  EXPECT_EQ(restore_window_placement(config.dir.path(), {kFullHd}), (Placement{170, 125, 1500, 940, 1240, 790}));
  EXPECT_TRUE(config.grown());
  // The grown size was not written back, so with the marker now there the second restore gives the
  // saved geometry again.
  EXPECT_EQ(restore_window_placement(config.dir.path(), {kFullHd}), (Placement{300, 200, 1240, 790, 1240, 790}));
}

TEST(WindowPlacement, AWindowAcrossTwoDisplaysMovesOntoTheLaterOne) {
  Config config;
  config.mark_grown();
  // The window spans x 1420 to 2420, 500 on each display. The tie goes to the later one, and x
  // moves to that display's left edge at 1920.
  config.save(R"({"x":1420,"y":100,"width":1000,"height":800})");
  const DisplayRect right{1920, 0, 1920, 1080};
  EXPECT_EQ(restore_window_placement(config.dir.path(), {kFullHd, right}),
            (Placement{1920, 100, 1000, 800, 1240, 790}));
}

TEST(WindowPlacement, DisplayForRectPicksTheLargestOverlap) {
  const DisplayRect left{0, 0, 1000, 1000}, right{1000, 0, 1000, 1000};
  // Spans x 100 to 1100: 900 on the left display, 100 on the right.
  EXPECT_EQ(display_for_rect({left, right}, 100, 0, 1000, 100), left);
  EXPECT_EQ(display_for_rect({left, right}, 500, 0, 1000, 100), right);  // a tie goes to the later one
  // With no overlap at all the first display is taken, and with no displays a 1920 x 1080 one
  // stands in.
  EXPECT_EQ(display_for_rect({left, right}, 5000, 0, 10, 10), left);
  EXPECT_EQ(display_for_rect({}, 0, 0, 10, 10), (DisplayRect{0, 0, 1920, 1080}));
}

// The larger of size and minimum has to fit when the window is moved. On 1280 x 800 the height is
// 740 but the minimum is 790, so y goes from 30 to 800 - 790 = 10. Sizes and minimums are cut to
// the area, but a size below its minimum is not raised here.
TEST(UsableArea, TheWindowIsMovedOnTheAreaThenItsSizesAreCut) {
  struct Case {
    const char* name;
    std::vector<DisplayRect> areas;
    Placement placement;
    Placement expected;
  };
  const DisplayRect small{0, 0, 1280, 800};
  const DisplayRect panel{0, 27, 1280, 773};
  const DisplayRect right{1920, 0, 1280, 1024};
  const Case cases[] = {
      {"no areas: as asked", {}, {-50, 30, 5000, 4000, 100, 100}, {-50, 30, 5000, 4000, 100, 100}},
      {"inside already", {kFullHd}, {100, 100, 800, 600, 400, 300}, {100, 100, 800, 600, 400, 300}},
      {"the default on 1280 x 800 moves up to fit its minimum", {small}, {40, 30, 1200, 740, 1240, 790},
       {40, 10, 1200, 740, 1240, 790}},
      {"under a panel the minimum is cut", {panel}, {40, 30, 1200, 740, 1240, 790}, {40, 27, 1200, 740, 1240, 773}},
      {"past the right and bottom edges", {kFullHd}, {1500, 900, 800, 600, 0, 0}, {1120, 480, 800, 600, 0, 0}},
      {"past the left and top edges", {panel}, {-100, -100, 800, 600, 0, 0}, {0, 27, 800, 600, 0, 0}},
      {"larger than the area", {panel}, {10, 10, 3000, 2000, 2000, 1000}, {0, 27, 1280, 773, 1280, 773}},
      {"on the display that shows most of it", {kFullHd, right}, {2000, 900, 800, 600, 0, 0},
       {2000, 424, 800, 600, 0, 0}},
      {"on no display: onto the first", {kFullHd, right}, {-5000, -5000, 800, 600, 0, 0}, {0, 0, 800, 600, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_to_usable_area(c.placement, c.areas), c.expected) << c.name;
}

TEST(UsableArea, TheRecordIsPlacedAndACentredWindowCentredOnTheFirstArea) {
  const std::vector<DisplayRect> areas{{0, 27, 1280, 773}, {1280, 0, 1920, 1080}};
  ui::Window centred;
  centred.width = centred.spec.width = 600;
  centred.height = centred.spec.height = 400;
  keep_on_usable_area(centred, areas, true);
  // Centred on the first area, offset included: x = (1280 - 600) / 2 = 340 and y = 27 + (773 -
  // 400) / 2 = 213.5.
  EXPECT_EQ((std::vector<double>{centred.x, centred.y, centred.width, centred.height}),
            (std::vector<double>{340, 213.5, 600, 400}));
  EXPECT_FALSE(centred.spec.min_width) << "no minimum is made up";

  ui::Window placed;
  placed.x = 40;
  placed.y = 30;
  placed.width = placed.spec.width = 1200;
  placed.height = placed.spec.height = 900;
  placed.spec.min_width = 1240;
  placed.spec.min_height = 790;
  // Unlike the clamp alone, this raises the width from 1200 to its minimum of 1240, then centres
  // it: (1280 - 1240) / 2 = 20. The height is cut from 900 to 773, and its minimum from 790 to
  // 773. The spec's sizes must follow the record's.
  keep_on_usable_area(placed, areas, false);
  EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.spec.width, placed.height, placed.spec.height,
                                 *placed.spec.min_width, *placed.spec.min_height}),
            (std::vector<double>{20, 27, 1240, 1240, 773, 773, 1240, 773}))
      << "opened in its minimum size, centred on its area";

  ui::Window nowhere;
  nowhere.width = 5000;
  // With no known area even an oversized window is left alone, though centring was asked for.
  keep_on_usable_area(nowhere, {}, true);
  EXPECT_EQ((std::vector<double>{nowhere.x, nowhere.y, nowhere.width}), (std::vector<double>{0, 0, 5000}));
}

// A first start on a small screen: the default size is below the minimum,
// so the window opens in its minimum (within the usable area) centred on it.
TEST(UsableArea, ASmallScreensWindowFitsItsUsableAreaAndIsCentred) {
  const struct {
    const char* name;
    DisplayRect display;
    DisplayRect usable;
    std::vector<double> expected;  // x, y, width, height
  } cases[] = {
      {"1280 x 720", {0, 0, 1280, 720}, {0, 0, 1280, 720}, {20, 0, 1240, 720}},
      {"1280 x 800", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {20, 5, 1240, 790}},
      {"a panel above", {0, 0, 1280, 720}, {0, 32, 1280, 688}, {20, 32, 1240, 688}},
  };
  for (const auto& c : cases) {
    Config config;
    // The folder is empty, so this is the default for the whole display; the usable area comes in
    // only with the later call.
    const Placement restored = restore_window_placement(config.dir.path(), {c.display});
    ui::Window w;
    w.x = restored.x;
    w.y = restored.y;
    w.width = w.spec.width = restored.width;
    w.height = w.spec.height = restored.height;
    w.spec.min_width = restored.min_width;
    w.spec.min_height = restored.min_height;
    keep_on_usable_area(w, {c.usable}, false);
    EXPECT_EQ((std::vector<double>{w.x, w.y, w.width, w.height}), c.expected) << c.name;
    EXPECT_GE(w.x, c.usable.x) << c.name;
    // The larger of size and minimum is what must fit, since a minimum above the size would push
    // the window past the edge.
    EXPECT_LE(w.x + std::fmax(w.width, *w.spec.min_width), c.usable.x + c.usable.width) << c.name;
    EXPECT_LE(w.y + std::fmax(w.height, *w.spec.min_height), c.usable.y + c.usable.height) << c.name;
  }
}

ui::Window window_at(double x, double y, double width, double height, bool maximized, bool minimized) {
  ui::Window w;
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  w.maximized = maximized;
  w.minimized = minimized;
  return w;
}

// The kept state holds the geometry to return to. A minimized window changes nothing, and a
// maximized one sets just the flag, unless nothing was kept and its own geometry is all there is.
// Back to normal, geometry and flag come from the window again.
TEST(WindowState, CaptureKeepsTheNormalGeometry) {
  struct Case {
    const char* name;
    ui::Window window;
    std::optional<WindowState> kept;
    std::optional<WindowState> expected;
  };
  const WindowState normal{100, 50, 1300, 800, false};
  const Case cases[] = {
      {"a normal window is taken as it is", window_at(10, 20, 1400, 900, false, false), normal,
       WindowState{10, 20, 1400, 900, false}},
      {"nothing while minimized", window_at(-32000, -32000, 160, 28, false, true), normal, normal},
      {"nothing kept and minimized", window_at(-32000, -32000, 160, 28, false, true), std::nullopt, std::nullopt},
      {"maximized keeps the size before", window_at(0, 0, 1920, 1080, true, false), normal,
       WindowState{100, 50, 1300, 800, true}},
      {"maximized with nothing kept takes the record", window_at(0, 0, 1920, 1080, true, false), std::nullopt,
       WindowState{0, 0, 1920, 1080, true}},
      {"restored takes the record again", window_at(100, 50, 1300, 800, false, false),
       WindowState{100, 50, 1300, 800, true}, normal},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_window_state(c.window, c.kept), c.expected) << c.name;
}

// JSON has no NaN or infinity, so such a value becomes null while the others are still written.
// Whole numbers keep a decimal part, as in 300.0.
TEST(WindowState, WrittenCompactInKeyOrderWithNullForNoNumber) {
  struct Case {
    const char* name;
    WindowState state;
    const char* expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"whole numbers as floats", {300, 200, 1240, 790, false},
       R"({"x":300.0,"y":200.0,"width":1240.0,"height":790.0,"maximized":false})"},
      {"fractions and negatives", {-1920.5, 12.25, 1500, 940, true},
       R"({"x":-1920.5,"y":12.25,"width":1500.0,"height":940.0,"maximized":true})"},
      {"not finite", {nan, inf, -inf, 790, false},
       R"({"x":null,"y":null,"width":null,"height":790.0,"maximized":false})"},
  };
  for (const Case& c : cases) EXPECT_EQ(window_state_json(c.state), c.expected) << c.name;
}

TEST(WindowState, ASavedStateOpensTheWindowThereNextTime) {
  Config config;
  // Without the marker the restore would enlarge the window and the saved numbers would not come
  // back unchanged.
  config.mark_grown();
  ASSERT_TRUE(save_window_state(config.dir.path(), WindowState{400, 150, 1300, 820, true}).ok());
  EXPECT_EQ(restore_window_placement(config.dir.path(), {kFullHd}), (Placement{400, 150, 1300, 820, 1240, 790}));

  Config empty;
  // Having nothing to save counts as success.
  ASSERT_TRUE(save_window_state(empty.dir.path(), std::nullopt).ok());
  EXPECT_FALSE(std::filesystem::exists(empty.dir / "launcher-window.json")) << "nothing kept, nothing written";

  // A config folder that is a file cannot take the state.
  const dori::testsupport::TempDir dir;
  std::ofstream(dir / "config") << "x";
  EXPECT_FALSE(save_window_state(dir / "config", WindowState{1, 2, 3, 4, false}).ok());
}

}  // namespace
}  // namespace dori_ui::app
