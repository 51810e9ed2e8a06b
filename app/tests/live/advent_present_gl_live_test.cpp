// The advent present at rest drawn through the 3-D renderer's OpenGL path
// in a real window (Mesa's llvmpipe under Xvfb, allowed with
// DORI_3D_GL_SOFTWARE=1), against the golden picture the processor's
// rasteriser drew of the same frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "dori/launcher/screens/advent/present.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::screens::advent {
namespace {

using dori::testsupport::ScopedEnv;
using dori_ui::ui::Ui;
namespace gpu = dori_ui::scene3d::gpu;

int channel_gap(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// The OpenGL picture against the processor's golden, both opaque over the
// page's background. llvmpipe places its 4 samples and snaps its edges
// (8 bits below the pixel) its own way and shades in 32-bit floats, the
// processor's rasteriser in doubles with its own sample pattern: inside a
// face the two differ by rounding only (1 measured), while a pixel on the
// silhouette or a seam between faces may count one sample of 4 differently,
// a quarter of the colours' gap (50 measured over the dark page). So: every
// pixel inside a face (its golden neighbours within 12 of it) within 4, as
// the golden check of the processor's own picture; 99.5 % of all pixels
// within 3; at most one pixel in 500 off by more than 8 (3 of 102,400
// measured).
::testing::AssertionResult near_golden(const dori_canvas::gfx::Image& picture, const std::string& name) {
  const auto golden = dori_ui::testing::golden_picture(name);
  if (!golden) return ::testing::AssertionFailure() << name << ": " << golden.error().message;
  const int w = picture.width(), h = picture.height();
  if (golden->width != static_cast<std::uint32_t>(w) || golden->height != static_cast<std::uint32_t>(h)) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  const auto at = [&](int x, int y) {
    return golden->argb[static_cast<std::size_t>(y) * golden->width + static_cast<std::size_t>(x)];
  };
  std::size_t near = 0, far = 0, far_inside = 0;
  int worst = 0, worst_inside = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = picture.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride() / 4) +
                                               static_cast<std::size_t>(x)];
      const int gap = channel_gap(p, at(x, y));
      // Inside a face: the golden's neighbours all close to the pixel.
      bool inside = true;
      for (int dy = -1; dy <= 1 && inside; ++dy) {
        for (int dx = -1; dx <= 1 && inside; ++dx) {
          const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
          inside = channel_gap(at(nx, ny), at(x, y)) <= 12;
        }
      }
      near += gap <= 3;
      far += gap > 8;
      worst = std::max(worst, gap);
      if (inside) {
        worst_inside = std::max(worst_inside, gap);
        far_inside += gap > 8;
      }
    }
  }
  const std::size_t all = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::string figures = std::to_string(near) + " of " + std::to_string(all) + " pixels within 3, " +
                        std::to_string(far) + " beyond 8 (" + std::to_string(far_inside) + " inside a face), at most " +
                        std::to_string(worst) + " (" + std::to_string(worst_inside) + " inside a face)";
  if (near * 1000 >= all * 995 && worst_inside <= 4 && far * 500 <= all) {
    return ::testing::AssertionSuccess() << figures;
  }
  return ::testing::AssertionFailure() << figures;
}

TEST(LiveAdventPresent, OnOpenGlItLooksAsTheProcessorDrewIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const ScopedEnv software("DORI_SOFTWARE", "0");
  const ScopedEnv no_tiers("DORI_UI_GL_TIERS", std::nullopt);
  const ScopedEnv gl_software("DORI_3D_GL_SOFTWARE", "1");
  const ScopedEnv no_cpu("DORI_3D_CPU", std::nullopt);
  const ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  gpu::reset_for_tests();
  dori_ui::scene3d::view::reset_render_in_place_for_tests();

  Ui ui;
  const ScenePtr scene = present_scene(ui);
  const NodeId root = ui.stack_pane({scene->scene->host});
  ui.set_style(root, "-fx-background-color: #04060F;");
  const std::size_t window = dori_ui::testing::open_window_at(ui, root, "dori-advent-gl", 320, 320, 100, 100);

  std::optional<dori_canvas::gfx::Image> picture;
  std::optional<gpu::Held> held;
  std::thread x_side([&, wake = ui.waker()] {
    dori_ui::testing::first_frame_painted(wake);
    dori_ui::testing::until_on_ui(wake, [&](Ui& u) {
      const auto* canvas = u.node(scene->scene->canvas)->kind.get<dori_ui::node::CanvasData>();
      if (!canvas || !canvas->image || canvas->image->width() != 320 || scene->scene->borrow()->in_flight) return false;
      held = gpu::held();
      u.layout();
      picture = dori_ui::testing::paint_surface(u, window)->snapshot();
      return true;
    });
    wake.post([](Ui& u) { u.close_window(0); });
  });
  ::testing::internal::CaptureStderr();
  const dori::Status st = dori_ui::app::run(ui);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  x_side.join();
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
  ASSERT_TRUE(st.ok()) << st.error().full();
  if (printed.find("[ui] software rendering in use") != std::string::npos) {
    GTEST_SKIP() << "no OpenGL context on this display, the OpenGL path cannot be drawn: " << printed;
  }
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_TRUE(picture && held) << printed;
  EXPECT_EQ(held->programs_built, 1u) << "drawn on the GPU";
  EXPECT_EQ(held->canvas_buffers, 1u);
  const ::testing::AssertionResult near = near_golden(*picture, "advent_present_rest_x1");
  EXPECT_TRUE(near);
  std::printf("OpenGL against the golden: %s\n", near.message());
}

}  // namespace
}  // namespace dori_launcher::screens::advent
