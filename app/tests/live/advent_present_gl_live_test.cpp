// The advent present at rest drawn through the 3-D renderer's OpenGL path
// in a real window (Mesa's llvmpipe under Xvfb, allowed with
// DORI_3D_GL_SOFTWARE=1), against the golden picture the processor's
// rasteriser drew of the same frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/near_picture.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::screens::advent {
namespace {

using dori::testsupport::ScopedEnv;
using dori_ui::ui::Ui;
namespace gpu = dori_ui::scene3d::gpu;

// The OpenGL picture against the processor's golden of the same frame.
::testing::AssertionResult near_golden(const dori_canvas::gfx::Image& picture, const std::string& name) {
  const auto golden = dori_ui::testing::golden_picture(name);
  if (!golden) return ::testing::AssertionFailure() << name << ": " << golden.error().message;
  const int w = picture.width(), h = picture.height();
  if (golden->width != static_cast<std::uint32_t>(w) || golden->height != static_cast<std::uint32_t>(h)) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  std::vector<std::uint32_t> drawn;
  drawn.reserve(golden->argb.size());
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = picture.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride() / 4);
    drawn.insert(drawn.end(), row, row + w);
  }
  return dori_ui::testing::near_picture(drawn, golden->argb, w, h);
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
  // An idle launcher of an earlier test may have left a purge of the
  // render caches asked for: it is not this window's.
  (void)dori_ui::app::take_render_purge();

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
      held = gpu::worker_held();
      u.layout();
      picture = dori_ui::testing::paint_surface(u, window)->snapshot();
      return true;
    });
    wake.post([](Ui& u) { u.close_window(0); });
  });
  ::testing::internal::CaptureStderr();
  const dori::Status st = dori_ui::app::run(ui);
  dori_core::flush_log();  // the console copies are written
  const std::string printed = ::testing::internal::GetCapturedStderr();
  x_side.join();
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
  ASSERT_TRUE(st.ok()) << st.error().full();
  if (printed.find("[ui] software rendering in use") != std::string::npos) {
    GTEST_SKIP() << "no OpenGL context on this display, the OpenGL path cannot be drawn: " << printed;
  }
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_TRUE(picture && held) << printed;
  EXPECT_EQ(held->programs_built, 1u) << "drawn on the GPU by the render worker";
  EXPECT_NE(held->drawn_on, std::this_thread::get_id()) << "not on the UI thread";
  // One resolve buffer for the one canvas, or none once the worker let its
  // objects go after 3 s without a frame.
  EXPECT_LE(held->canvas_buffers, 1u);
  const ::testing::AssertionResult near = near_golden(*picture, "advent_present_rest_x1");
  EXPECT_TRUE(near);
  std::printf("OpenGL against the golden: %s\n", near.message());
}

}  // namespace
}  // namespace dori_launcher::screens::advent
