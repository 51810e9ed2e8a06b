// The software presenter on a real window under Xvfb: which pixels of a
// frame reach the screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "live/presenter_window.hpp"
#include "live/x_screen.hpp"
#include "present/software.hpp"

// A namespace of its own: the live tests are compiled in unity batches.
namespace dori_ui::present::software_frames {
namespace {

using dori_canvas::gfx::Rect;
using testing::fill;
using testing::VideoUp;
using testing::wait_until_shown;

constexpr int kX = 320;
constexpr int kY = 240;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

struct WindowGone {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// A frame of two changed boxes on the same rows shows both boxes and only
// them: a pixel between them on those rows, changed in the frame but not
// named, keeps what the window showed (the X server is sent the boxes, not
// the rows they span). A box reaching past the window shows its part inside.
TEST(LiveSoftwarePresenter, AFrameShowsItsChangedBoxesAloneNotTheRowsTheySpan) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const VideoUp video;
  ASSERT_TRUE(video.up) << SDL_GetError();
  const std::unique_ptr<SDL_Window, WindowGone> window(
      SDL_CreateWindow("dori-software-presenter", kX, kY, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
  ASSERT_NE(window, nullptr) << SDL_GetError();
  wait_until_shown(window.get());
  auto made = SoftwarePresenter::make(window.get());
  ASSERT_TRUE(made) << made.error().message;
  SoftwarePresenter& presenter = **made;
  ASSERT_EQ(presenter.output_size(), (std::pair{kWidth, kHeight})) << "a window of whole pixels";
  dori_canvas::gfx::Surface* surface = presenter.ensure_raster_surface(kWidth, kHeight);
  ASSERT_NE(surface, nullptr);
  surface->canvas().clear({1, 0, 0, 1});
  ASSERT_TRUE(presenter.present_frame({}));
  ASSERT_TRUE(testing::shows(kX + 100, kY + 50, 0xFF0000)) << "the first frame shows whole";

  fill(*surface, Rect{20, 30, 80, 70}, {0, 0, 1, 1});
  fill(*surface, Rect{150, 40, kWidth, 60}, {0, 1, 0, 1});
  fill(*surface, Rect{100, 50, 101, 51}, {1, 1, 1, 1});  // changed, not named
  const Rect named[] = {Rect{20, 30, 80, 70}, Rect{150, 40, kWidth + 30.0, 60}};
  ASSERT_TRUE(presenter.present_frame(named));

  EXPECT_TRUE(testing::shows(kX + 50, kY + 50, 0x0000FF)) << "the first box shows";
  EXPECT_TRUE(testing::shows(kX + kWidth - 1, kY + 50, 0x00FF00)) << "the second box shows to the window's edge";
  // Both boxes were sent together: once they show, the pixel between them
  // would show too if the rows had gone with them.
  testing::ScreenReader screen;
  EXPECT_EQ(screen.pixel(kX + 100, kY + 50), 0xFF0000UL) << "a pixel on the boxes' rows outside them was shown";
  EXPECT_EQ(screen.pixel(kX + 5, kY + 50), 0xFF0000UL) << "the rest of the window kept what it showed";
  EXPECT_EQ(screen.pixel(kX + 50, kY + 100), 0xFF0000UL) << "the rest of the window kept what it showed";
}

}  // namespace
}  // namespace dori_ui::present::software_frames
