// Home kept by the window's partial repaints, frame by frame as the window
// paints it, through the arcade's opening and closing and the pointer's
// hovering: the picture the window keeps is the one a whole paint of the
// same state draws, pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/key_press.hpp"
#include "dori/canvas/gfx/filters.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/image.hpp"
#include "paint/paint_fixture.hpp"
#include "paint/window_picture.hpp"
#include "screens/home/fake_arcade.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_canvas::gfx::Image;
using dori_canvas::gfx::Surface;

// A shadow drawn from the picture its layer keeps in one paint and painted
// afresh in the other differs by one step of a channel where its blur
// rounds: no more.
constexpr int kRounding = 1;

// Where two pictures of one size differ by more: how many pixels, and the
// box around them.
struct Difference {
  int pixels = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

bool near(std::uint32_t p, std::uint32_t q) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(dori_ui::testing::channel(p, shift) - dori_ui::testing::channel(q, shift)) > kRounding) return false;
  }
  return true;
}

Difference difference(const Image& a, const Image& b) {
  Difference d;
  d.left = a.width();
  d.top = a.height();
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (near(dori_ui::testing::pixel(a, x, y), dori_ui::testing::pixel(b, x, y))) continue;
      ++d.pixels;
      d.left = std::min(d.left, x);
      d.top = std::min(d.top, y);
      d.right = std::max(d.right, x + 1);
      d.bottom = std::max(d.bottom, y + 1);
    }
  }
  return d;
}

class HomeRepaint : public ::testing::Test {
 protected:
  HomeRepaint() {
    app::install_arcade_keys(w_.app, ui());
    // The first frame paints the whole window, the ones after what changed.
    kept_ = Surface::make(1240, 790);
    ui().windows()[window()].full_repaint = true;
    show(w_.app, ui());
    settle();
  }
  ~HomeRepaint() override { arcade::stop_for_launch(ui()); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  std::size_t window() const { return w_.handles.window; }

  // One frame as the window paints it: a pulse, then what changed painted
  // over the picture kept from the frames before.
  void frame() {
    w_.world.pulse();
    ui().layout();
    (void)ui().repaint_window(window(), kept_->canvas());
  }
  // Frames until nothing that ends moves and every background completion ran.
  void settle() {
    ASSERT_TRUE(w_.world.pulse_until([&] {
      frame();
      return !testing::finite_motion_under(ui(), w_.handles.window_root) &&
             !w_.app->state().borrow()->leaving_page;
    }));
    for (int i = 0; i < 3; ++i) frame();
    testing::rewind_endless(ui());
    frame();
  }

  // The kept picture against the same state painted whole.
  ::testing::AssertionResult kept_as_whole() {
    ui().layout();
    const Image kept = kept_->snapshot();
    // Painted whole on a canvas of its own, past the window's repaint: the
    // kept picture's next frames go on as they would have.
    const std::unique_ptr<Surface> fresh = Surface::make(1240, 790);
    ui().paint_window(window(), fresh->canvas());
    const Image whole = fresh->snapshot();
    const Difference d = difference(kept, whole);
    if (d.pixels == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.pixels << " pixels differ, inside " << d.left << "," << d.top << " - "
                                         << d.right << "," << d.bottom;
  }

  // The pointer over every part of Home in turn, a frame at each step:
  // each control's hover look comes and goes.
  void pass_the_pointer_over_home() {
    for (const double y : {24.0, 120.0, 260.0, 420.0, 560.0, 700.0, 760.0}) {
      for (double x = 8; x < 1240; x += 48) {
        dori_ui::event::handle_pointer_moved(ui(), window(), std::make_pair(x, y));
        frame();
      }
    }
    dori_ui::event::handle_pointer_moved(ui(), window(), std::make_pair(620.0, 395.0));
    settle();
  }

  testing::FakeArcadeFactory arcades_;
  testing::BuiltShell w_;
  std::unique_ptr<Surface> kept_;
};

TEST_F(HomeRepaint, TheArcadeOpenedAndClosedLeavesTheKeptPictureAsAWholePaint) {
  ASSERT_TRUE(kept_as_whole()) << "Home before the arcade";
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(testing::key_taken(ui(), dori_ui::event::key::letter('w'))) << round;
    settle();
    ASSERT_TRUE(arcade::is_active());
    EXPECT_TRUE(kept_as_whole()) << "the arcade over the window, round " << round;
    arcade::close(ui());
    settle();
    EXPECT_TRUE(kept_as_whole()) << "Home after the arcade, round " << round;
  }
}

// The pointer over every part of Home in turn, a frame at each step: each
// control's hover look comes and goes.
TEST_F(HomeRepaint, ThePointerPassingOverHomeLeavesTheKeptPictureAsAWholePaint) {
  pass_the_pointer_over_home();
  EXPECT_TRUE(kept_as_whole());
}

// The player's own picture, larger than the window and laid over all of it,
// blurred and sharp: it is scaled, and blurred, once at the window's
// pixels; every repaint in parts copies those and shows what a whole paint
// shows.
TEST_F(HomeRepaint, AnOwnPictureIsScaledAndBlurredOnceAndRepaintsInPartsCopyIt) {
  std::vector<std::uint32_t> pixels(std::size_t{1920} * 1080);
  for (std::size_t y = 0; y < 1080; ++y) {
    for (std::size_t x = 0; x < 1920; ++x) {
      pixels[y * 1920 + x] = 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 1920) << 16 |
                             static_cast<std::uint32_t>((x ^ y) & 0xFF) << 8 | 0x60;
    }
  }
  const auto png = dori_ui::image::Image::from_argb(1920, 1080, pixels)->encode_png();
  ASSERT_TRUE(png);
  const std::filesystem::path path = w_.world.home.data_dir() / "own-backdrop.png";
  dori::testsupport::write_file(path, std::string(png->begin(), png->end()));
  for (const double blur : {0.3, 0.0}) {
    SCOPED_TRACE(blur);
    w_.handles.backdrop->show(ui(), "sunset", path, blur, 0.35, true);
    const dori_ui::node::NodeId picture = w_.handles.backdrop->layers().picture;
    ASSERT_TRUE(w_.world.pulse_until([&] {
      frame();
      const dori_ui::node::Node* n = ui().node(picture);
      return n && n->visible && n->kind.get<dori_ui::node::ImageViewData>()->image.has_value() &&
             (blur > 0) == (n->computed && n->computed->effect != nullptr);
    }));
    settle();
    ASSERT_TRUE(kept_as_whole()) << "the picture shown";
    const std::uint64_t made = dori_ui::paint::window_pictures_made();
    const std::uint64_t blurred = dori_canvas::gfx::filters::blurred_pixels();
    pass_the_pointer_over_home();
    EXPECT_EQ(dori_ui::paint::window_pictures_made(), made) << "a repaint in parts worked the picture out again";
    // The hover looks' own shadows are blurred as they come; the picture
    // under them, a window's worth at each frame, is not.
    EXPECT_LT(dori_canvas::gfx::filters::blurred_pixels() - blurred, std::uint64_t{1240} * 790)
        << "the picture was blurred again under the repaints";
    EXPECT_TRUE(kept_as_whole());
    EXPECT_EQ(dori_ui::paint::window_pictures_made(), made) << "the whole paint worked the picture out again";
  }
}

}  // namespace
}  // namespace dori_launcher::screens::home
