// The OpenGL path of the 3-D renderer in a live window: Xvfb offers Mesa's
// llvmpipe, on which the path runs only with DORI_3D_GL_SOFTWARE=1 (and the
// window presents through OpenGL only with DORI_SOFTWARE=0).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "dori/canvas/gfx/image.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/picture_shift.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/skin3d/bend.hpp"
#include "dori/ui/skin3d/idle_pose.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/player_model.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/near_picture.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"
#include "scene3d/golden_scenes.hpp"
#include "scene3d/picture_pixels.hpp"

namespace dori_ui::app {
namespace {

using namespace std::chrono_literals;
using node::NodeId;
namespace gpu = scene3d::gpu;

// A GL window of a red page with a blue square and three canvases; the X
// side's steps run while it is open. What the run wrote to standard error.
struct GpuWindow {
  dori::testsupport::ScopedEnv software{"DORI_SOFTWARE", "0"};
  dori::testsupport::ScopedEnv no_tiers{"DORI_UI_GL_TIERS", std::nullopt};
  dori::testsupport::ScopedEnv gl_software;
  ui::Ui ui;
  std::vector<NodeId> canvases;
  NodeId square = ui.region();
  NodeId root;

  explicit GpuWindow(bool allow_llvmpipe, int width = 420, int height = 120)
      : gl_software("DORI_3D_GL_SOFTWARE", allow_llvmpipe ? std::optional<std::string>("1") : std::nullopt) {
    for (int i = 0; i < 3; ++i) {
      node::CanvasData picture;
      picture.width = 100;
      picture.width = 100;
      picture.height = 80;
      canvases.push_back(ui.create(node::Kind(std::move(picture)), "Canvas", {}));
    }
    std::vector<NodeId> children = canvases;
    children.push_back(square);
    root = ui.create({}, "Pane", {"root"}, children);
    ui.add_stylesheet("gpu", ".root { -fx-background-color: #ff0000; } .square { -fx-background-color: #0000ff; }");
    ui.add_class(square, "square");
    ui.set_pref_size(square, 40, 40);
    for (std::size_t i = 0; i < canvases.size(); ++i) ui.relocate(canvases[i], 100.0 * static_cast<double>(i), 0);
    ui.relocate(square, 300, 0);
    testing::open_window_at(ui, root, "dori-gpu", width, height, 100, 100);
  }

  std::string run_with(const std::function<void(const Wake&)>& steps) {
    std::thread x_side([&, wake = ui.waker()] {
      steps(wake);
      wake.post([](ui::Ui& u) { u.close_window(0); });
    });
    ::testing::internal::CaptureStderr();
    const dori::Status st = run(ui);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    x_side.join();
    EXPECT_TRUE(st.ok()) << st.error().full();
    return printed;
  }
};

std::uint64_t version_of(const ui::Ui& ui, NodeId canvas) {
  return ui.node(canvas)->kind.get<node::CanvasData>()->version;
}

void queue_on(NodeId canvas, scene3d::PreparedFrame frame) { gpu::queue_job(canvas, std::move(frame)); }
void queue_on(NodeId canvas, scene3d::FrameSource source) { gpu::queue_job(canvas, std::move(source)); }
void queue_on(NodeId canvas, std::variant<scene3d::FrameSource, scene3d::PreparedFrame> frame) {
  std::visit([canvas](auto& f) { queue_on(canvas, std::move(f)); }, frame);
}

// Queues the frames (prepared, or sources OpenGL poses) for the canvases on
// the UI thread and waits until each canvas shows a new picture; the
// pictures, empty when they did not come. `same_turn` runs in the UI turn
// that saw the pictures: the caches it may read go 3 s after the last GPU
// frame, which a later turn on a loaded machine can miss.
template <class Frames>
std::vector<image::Image> draw_on_gpu(const Wake& wake, const std::vector<NodeId>& canvases, const Frames& frames,
                                      const std::function<void()>& same_turn = {}) {
  std::vector<std::uint64_t> before;
  testing::on_ui(wake, [&](ui::Ui& u) {
    auto list = frames();
    for (std::size_t i = 0; i < list.size(); ++i) {
      before.push_back(version_of(u, canvases[i]));
      queue_on(canvases[i], std::move(list[i]));
      u.request_paint(canvases[i]);
    }
  });
  std::vector<image::Image> pictures;
  testing::until_on_ui(wake, [&](ui::Ui& u) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (version_of(u, canvases[i]) == before[i]) return false;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
      pictures.push_back(*u.node(canvases[i])->kind.get<node::CanvasData>()->image);
    }
    if (same_turn) same_turn();
    return true;
  });
  return pictures;
}

// Within 3 per channel on 99 % of the pixels and 8 on every pixel that
// both pictures cover whole. Where a sample lies exactly on the seam of two
// faces the two rasterisers may give it to different faces (OpenGL's
// top-left rule counts rows the other way), so an edge pixel may differ
// more.
::testing::AssertionResult close_to(const image::Image& gpu_picture, const image::Image& cpu_picture) {
  const std::vector<std::uint32_t> a = gpu_picture.to_argb();
  const std::vector<std::uint32_t> b = cpu_picture.to_argb();
  if (a.size() != b.size() || a.empty()) return ::testing::AssertionFailure() << "sizes differ";
  std::size_t near = 0;
  std::size_t far_edges = 0;
  int worst_whole = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
    }
    if (most <= 3) ++near;
    if ((a[i] >> 24) == 0xFF && (b[i] >> 24) == 0xFF) {
      worst_whole = std::max(worst_whole, most);
    } else if (most > 8) {
      ++far_edges;
    }
  }
  if (near * 100 >= a.size() * 99 && worst_whole <= 8 && far_edges * 500 <= a.size()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << near << " of " << a.size() << " pixels within 3, whole pixels off by "
                                       << worst_whole << " at most, " << far_edges << " edge pixels off by more than 8";
}

std::optional<image::Image> cpu_picture(scene3d::PreparedFrame frame) {
  const scene3d::CpuPixels pixels = scene3d::render_cpu(std::move(frame));
  return scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels);
}

bool skipped_for_no_opengl(const std::string& printed) {
  return printed.find("[ui] software rendering in use") != std::string::npos;
}

TEST(LiveGpu, TheGoldenScenesMatchTheirCpuPicturesAndThePageStillShows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  const std::vector<std::uint8_t> sheet = testing::cape_sheet();
  const auto frames = [&] {
    std::vector<scene3d::PreparedFrame> list;
    list.push_back(testing::lit_textured_cube().frame(48, 48));
    list.push_back(testing::party_hat().frame(48, 48));
    list.push_back(scene3d::cape_picture_frame({64, 32, sheet}, 100, 80));
    return list;
  };
  std::vector<image::Image> pictures;
  std::optional<gpu::Held> held;
  bool page_shown = false;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    pictures = draw_on_gpu(wake, w.canvases, frames, [&] { held = gpu::held(); });
    // The presenter draws the page as it would without a 3-D pass: red
    // beside the canvases, the blue square after them.
    page_shown = testing::shows(100 + 310, 100 + 100, 0xFF0000) && testing::shows(100 + 320, 100 + 20, 0x0000FF);
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_EQ(pictures.size(), 3u) << printed;
  const std::vector<scene3d::PreparedFrame> expected = frames();
  const char* names[] = {"cube", "party hat", "cape"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<image::Image> cpu = cpu_picture(expected[i]);
    ASSERT_TRUE(cpu);
    EXPECT_TRUE(close_to(pictures[i], *cpu)) << names[i];
  }
  ASSERT_TRUE(held);
  EXPECT_EQ(held->programs_built, 1u) << "the first job built the program";
  EXPECT_EQ(held->canvas_buffers, 3u);
  EXPECT_EQ(held->framebuffers, 1u) << "one set for 4 samples";
  EXPECT_TRUE(page_shown);
}

// The lit cube's source, its meshes posed by OpenGL, with each way of
// culling: OpenGL keeps the faces the processor's preparation keeps (the
// outside, the inside, both), within the tolerance of the CPU's picture.
TEST(LiveGpu, APosedMeshIsCulledAsThePreparationCullsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  std::vector<testing::GoldenScene> scenes;
  for (const std::uint8_t cull : {0, 1, 2}) {
    testing::GoldenScene g = testing::lit_textured_cube();
    for (scene3d::SceneNode& n : g.scene.nodes) {
      if (auto* view = std::get_if<scene3d::MeshView>(&n.kind)) view->cull_face = cull;
    }
    scenes.push_back(std::move(g));
  }
  std::vector<image::Image> pictures;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    pictures = draw_on_gpu(wake, w.canvases, [&] {
      std::vector<scene3d::FrameSource> list;
      for (testing::GoldenScene& g : scenes) list.push_back(g.source(48, 48));
      return list;
    });
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_EQ(pictures.size(), 3u) << printed;
  const char* names[] = {"back faces culled", "front faces culled", "none culled"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<image::Image> cpu = cpu_picture(scenes[i].frame(48, 48));
    ASSERT_TRUE(cpu);
    EXPECT_TRUE(close_to(pictures[i], *cpu)) << names[i];
  }
  EXPECT_NE(pictures[0].to_argb(), pictures[1].to_argb()) << "the inside differs from the outside";
}

// A frame is read back into the pixels of a picture gone before, not
// cleared first: the read writes every one of them, so nothing those pixels
// held shows.
TEST(LiveGpu, APictureIsReadBackIntoThePixelsOfOneGoneAndShowsNoneOfThem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  constexpr std::uint32_t kStale = 0xFF12AB34u;
  constexpr int kSide = 48;
  const auto frames = [] {
    std::vector<scene3d::PreparedFrame> list;
    list.push_back(testing::lit_textured_cube().frame(kSide, kSide));
    list.push_back(testing::party_hat().frame(kSide, kSide));
    return list;
  };
  std::vector<const std::uint32_t*> stale;
  std::vector<image::Image> pictures;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    testing::on_ui(wake, [&](ui::Ui&) {
      scene3d::let_go_of_spare_pictures();
      std::vector<dori_canvas::gfx::Image> gone;
      for (int i = 0; i < 2; ++i) {
        gone.push_back(scene3d::picture_to_overwrite(kSide, kSide));
        ASSERT_TRUE(gone.back());
        std::fill_n(gone.back().pixels(), kSide * kSide, kStale);
        stale.push_back(gone.back().pixels());
      }
    });  // both handed back as they go
    pictures = draw_on_gpu(wake, w.canvases, frames);
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_EQ(pictures.size(), 2u) << printed;
  const std::vector<scene3d::PreparedFrame> expected = frames();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::uint32_t* taken = pictures[i].frames().front().image.pixels();
    EXPECT_NE(std::find(stale.begin(), stale.end(), taken), stale.end()) << i << ": a buffer handed back";
    const std::vector<std::uint32_t> argb = pictures[i].to_argb();
    EXPECT_EQ(std::count(argb.begin(), argb.end(), kStale), 0) << i;
    const std::optional<image::Image> cpu = cpu_picture(expected[i]);
    ASSERT_TRUE(cpu);
    EXPECT_TRUE(close_to(pictures[i], *cpu)) << i;
  }
  scene3d::let_go_of_spare_pictures();
}

// A scene of one cube at w x h.
scene3d::PreparedFrame cube_frame(double w, double h) { return testing::lit_textured_cube().frame(w, h); }

TEST(LiveGpu, FramebuffersOnlyGrowAndTheCachesGoThreeSecondsAfterTheLastGpuFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  const std::vector<NodeId> one{w.canvases[0]};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;
  std::vector<std::size_t> textures, meshes;
  std::optional<gpu::Held> after_idle;
  std::chrono::steady_clock::duration idle{};
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    // The second frame's cube posed by OpenGL: its mesh is uploaded.
    std::optional<testing::GoldenScene> posed;
    for (const auto& [fw, fh] : {std::pair{200.0, 200.0}, {300.0, 250.0}, {200.0, 200.0}}) {
      const double cw = fw, ch = fh;
      const auto frame = [&, cw, ch] {
        std::vector<std::variant<scene3d::FrameSource, scene3d::PreparedFrame>> list;
        if (cw == 300) {
          posed = testing::lit_textured_cube();
          list.emplace_back(posed->source(cw, ch));
        } else {
          list.emplace_back(cube_frame(cw, ch));
        }
        return list;
      };
      draw_on_gpu(wake, one, frame, [&] {
        sizes.push_back(gpu::framebuffer_size());
        textures.push_back(gpu::held().textures);
        meshes.push_back(gpu::held().mesh_buffers);
      });
    }
    const auto last = std::chrono::steady_clock::now();
    // Paints without GPU jobs free the caches once 3 s have passed.
    testing::until_on_ui(wake, [&](ui::Ui& u) {
      const gpu::Held h = gpu::held();
      if (h.framebuffers == 0 && h.canvas_buffers == 0 && h.textures == 0 && h.vertex_floats == 0 &&
          h.mesh_buffers == 0) {
        idle = std::chrono::steady_clock::now() - last;
        after_idle = h;
        return true;
      }
      u.request_paint(w.square);
      return false;
    });
    draw_on_gpu(wake, one, [] { return std::vector<scene3d::PreparedFrame>{cube_frame(40, 40)}; },
                [&] { textures.push_back(gpu::held().textures); });
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  using Size = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(sizes, (std::vector<Size>{{200, 200}, {300, 250}, {300, 250}}));
  // Each frame's scene has a texture of its own: a freed scene's goes with
  // the next frame (the posed cube's scene is still held at the third), and
  // the caches going take the rest, so pictures changed again and again do
  // not pile up in the context.
  EXPECT_EQ(textures, (std::vector<std::size_t>{1, 1, 2, 1}));
  // The posed cube's mesh stays uploaded while its scene holds it; the
  // caches going take it too.
  EXPECT_EQ(meshes, (std::vector<std::size_t>{0, 1, 1}));
  ASSERT_TRUE(after_idle);
  // Timed from the test's side, after the last picture arrived: the
  // loop's 3 s count from that paint's start.
  EXPECT_GE(idle, 2900ms) << "not before 3 s";
}

TEST(LiveGpu, AShaderThatDoesNotCompileSendsThisAndLaterFramesToTheCpu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  gpu::break_shader_for_tests(true);
  std::vector<image::Image> pictures;
  bool later_on_gpu = true;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    pictures = draw_on_gpu(wake, {w.canvases[0]}, [] { return std::vector<scene3d::PreparedFrame>{cube_frame(48, 48)}; });
    testing::on_ui(wake, [&](ui::Ui&) { later_on_gpu = gpu::takes_jobs(); });
  });
  gpu::break_shader_for_tests(false);
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  const std::string line = "[ui] 3D on the CPU from now on: shader: ";
  const std::size_t at = printed.find(line);
  EXPECT_NE(at, std::string::npos) << printed;
  EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << "once";
  ASSERT_EQ(pictures.size(), 1u);
  const std::optional<image::Image> cpu = cpu_picture(cube_frame(48, 48));
  EXPECT_EQ(pictures[0].to_argb(), cpu->to_argb()) << "the CPU's own picture";
  EXPECT_FALSE(later_on_gpu);
}

// A viewer in the GL window: the render worker prepares its frame and
// draws it with its own context, and the picture is the CPU's of the same
// scene; the UI thread draws nothing.
TEST(LiveGpu, AViewersFrameIsPreparedAndDrawnOnTheRenderWorker) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  scene3d::view::reset_render_in_place_for_tests();
  GpuWindow w(true);
  std::shared_ptr<scene3d::view::SubScene> sub;
  std::optional<image::Image> picture, cpu;
  std::optional<gpu::Held> held, on_ui_thread;
  std::thread::id ui_thread;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    testing::on_ui(wake, [&](ui::Ui& u) {
      ui_thread = std::this_thread::get_id();
      testing::GoldenScene g = testing::lit_textured_cube();
      sub = scene3d::view::SubScene::create(u, std::move(g.scene), g.root, g.camera);
      u.set_pref_size(sub->host, 48, 48);
      u.insert_child(w.root, ui::Ui::kEnd, sub->host);
      u.relocate(sub->host, 360, 0);
    });
    testing::until_on_ui(wake, [&](ui::Ui& u) {
      const auto& shown = u.node(sub->canvas)->kind.get<node::CanvasData>()->image;
      const auto state = sub->borrow();
      if (!shown || state->in_flight) return false;
      picture = shown;
      held = gpu::worker_held();
      on_ui_thread = gpu::held();
      scene3d::ViewParams params;
      params.width = 48;
      params.height = 48;
      params.fill = state->fill;
      params.camera = state->camera;
      params.antialias = true;
      cpu = cpu_picture(scene3d::mesh::prepare_frame(state->scene, state->root, params));
      return true;
    });
  });
  scene3d::view::reset_render_in_place_for_tests();
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_TRUE(picture && cpu && held && on_ui_thread) << printed;
  EXPECT_EQ(held->programs_built, 1u) << "drawn on the GPU";
  // One resolve buffer for the one canvas, or none once the worker let its
  // objects go after 3 s without a frame (a slow machine reads it late).
  EXPECT_LE(held->canvas_buffers, 1u);
  EXPECT_NE(held->drawn_on, std::thread::id{});
  EXPECT_NE(held->drawn_on, ui_thread) << "drawn on the render worker";
  EXPECT_EQ(on_ui_thread->programs_built, 0u) << "the UI thread drew nothing";
  EXPECT_EQ(on_ui_thread->canvas_buffers, 0u);
  EXPECT_TRUE(close_to(*picture, *cpu));
}

// An idle animation's steps drawn with OpenGL on the render worker, a
// tenth of a device pixel each: as on the processor, a step is drawn only
// once the picture would move half a pixel from the one shown, and the
// picture never lags by half a pixel.
TEST(LiveGpu, AnIdleStepTooSmallToSeeWaitsForTheNextAsOnTheProcessor) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  scene3d::view::reset_render_in_place_for_tests();
  render_gate::gate() = render_gate::Gate{};
  GpuWindow w(true);
  constexpr int kSteps = 30;
  std::shared_ptr<scene3d::view::SubScene> sub;
  std::optional<gpu::Path> path;
  double unit = 0;  // of the camera's move: a tenth of a pixel
  int steps = 0;
  std::uint64_t frames_before = 0, frames = 0;
  double worst_lag = 0;
  int lags = 0;  // steps whose picture's lag was measured
  const auto source = [](scene3d::view::SubSceneState& state) {
    scene3d::ViewParams params;
    params.width = 48;
    params.height = 48;
    params.scale = 1;
    params.fill = state.fill;
    params.camera = state.camera;
    params.antialias = true;
    return scene3d::mesh::take_frame_source(state.scene, state.root, params, true);
  };
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    testing::on_ui(wake, [&](ui::Ui& u) {
      testing::GoldenScene g = testing::lit_textured_cube();
      sub = scene3d::view::SubScene::create(u, std::move(g.scene), g.root, g.camera);
      u.set_pref_size(sub->host, 48, 48);
      u.insert_child(w.root, ui::Ui::kEnd, sub->host);
      u.relocate(sub->host, 360, 0);
      const scene3d::view::SubScene::Borrow state = sub->borrow();
      *state->interval = scene3d::view::kProcessorIdleInterval;
      const scene3d::FrameSource here = source(*state);
      state->scene.node(state->camera).translate[0] += 1;
      const std::optional<double> pixels = scene3d::picture_shift(here, source(*state));
      state->scene.node(state->camera).translate[0] -= 1;
      if (pixels && *pixels > 0) unit = 0.1 / *pixels;
    });
    ASSERT_GT(unit, 0);
    // The first picture in place, then the steps.
    testing::until_on_ui(wake, [&](ui::Ui& u) {
      const auto state = sub->borrow();
      if (!u.node(sub->canvas)->kind.get<node::CanvasData>()->image || state->in_flight || state->pending) return false;
      path = gpu::frame_path();
      frames_before = state->frames;
      return true;
    });
    testing::on_ui(wake, [&](ui::Ui& u) {
      scene3d::view::while_shown_paced(u, sub->host, nullptr, [&](ui::Ui& v, std::uint64_t) {
        if (steps == kSteps) return;
        ++steps;
        {
          const scene3d::view::SubScene::Borrow state = sub->borrow();
          // How far the picture shown lies from the pose the last pulse
          // drew or held: not while a frame is drawn (the pose waits for it)
          // nor against the first picture, whose source compares with none.
          if (state->last_source && !state->in_flight && !state->again) {
            if (const std::optional<double> lag = scene3d::picture_shift(*state->last_source, source(*state))) {
              worst_lag = std::max(worst_lag, *lag);
              ++lags;
            }
          }
          state->scene.node(state->camera).translate[0] += unit;
        }
        scene3d::view::SubScene::invalidate(sub, v);
      });
    });
    testing::until_on_ui(wake, [&](ui::Ui&) {
      const auto state = sub->borrow();
      if (steps < kSteps || state->in_flight || state->pending) return false;
      frames = state->frames - frames_before;
      return true;
    });
  });
  scene3d::view::reset_render_in_place_for_tests();
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(path, gpu::Path::Worker) << printed;
  ASSERT_EQ(steps, kSteps);
  // One frame in five steps, however long the steps took (a loaded machine
  // paces them slower).
  EXPECT_LE(frames, static_cast<std::uint64_t>(kSteps / 5 + 2)) << "of " << kSteps << " steps";
  EXPECT_GE(frames, static_cast<std::uint64_t>(kSteps / 6)) << "a step of half a pixel is drawn";
  EXPECT_GE(lags, kSteps / 2) << "steps measured";
  EXPECT_LT(worst_lag, 0.55) << "the picture shown is never half a pixel off";
}

// A classic skin of one colour, its outer layer empty, or layered: the
// outer layer in a second colour with a hole every seventh pixel (a block
// of the relief for each of the others).
std::vector<std::uint8_t> plain_skin(bool layered = false) {
  std::vector<std::uint32_t> p(64 * 64, 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t x = i % 64, y = i / 64;
    const bool outer = (y < 16 && x >= 32) || (y >= 32 && y < 48) || (y >= 48 && (x < 16 || x >= 48));
    if (!outer) p[i] = 0xFF30A0B0u;
    if (outer && layered && i % 7 != 0) p[i] = (x + y) % 5 == 0 ? 0xFFE0C040u : 0xFF802060u;
  }
  return *image::Image::from_argb(64, 64, p)->encode_png();
}

constexpr int kFigureWidth = 160, kFigureHeight = 240;

// A lobby of five idle figures in the GL window: every figure's picture is
// drawn on the render worker, the CPU's picture of the frame it was sent,
// while the UI thread's paints draw no 3-D frame and queue none.
TEST(LiveGpu, ALobbyOfFiveFiguresIsDrawnOnTheRenderWorkerAsTheCpuDrawsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  scene3d::view::reset_render_in_place_for_tests();
  render_gate::gate() = render_gate::Gate{};
  GpuWindow w(true, 5 * kFigureWidth, kFigureHeight);
  const std::vector<std::uint8_t> skin = plain_skin();
  std::vector<std::shared_ptr<scene3d::view::SubScene>> subs;
  std::vector<image::Image> pictures, cpu, by_window;
  std::vector<std::optional<scene3d::view::SubSceneState::Shown>> shown(5);
  std::vector<scene3d::PreparedFrame> frames;
  std::vector<scene3d::FrameSource> sources;
  std::optional<gpu::Held> held, on_ui_thread;
  std::optional<gpu::Path> path;
  std::size_t queued_on_ui = 0;
  std::thread::id ui_thread;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    // The model is built here, as the launcher builds it on a worker.
    skin3d::idle::prepare_idle_model(skin, false, skin3d::idle::party_hat_day());
    testing::on_ui(wake, [&](ui::Ui& u) {
      ui_thread = std::this_thread::get_id();
      path = gpu::frame_path();
      // Each figure stands in the same pose on every run: its clock offset
      // and pace come from a known sequence, and its clock stands still.
      // The two rasterisers part at a few edge pixels in every pose, at
      // many more in some (a long edge near the samples' places): a pose
      // drawn by chance made the counts below hold in most runs only.
      u.set_fixed_clock(0);
      seed_ui_random(1);
      for (int i = 0; i < 5; ++i) {
        const NodeId host = *skin3d::idle::create_idle_viewer(u, skin, false, std::nullopt, nullptr);
        u.set_pref_size(host, kFigureWidth, kFigureHeight);
        u.insert_child(w.root, ui::Ui::kEnd, host);
        u.relocate(host, kFigureWidth * i, 0);
        subs.push_back(u.data_of<skin3d::ViewerHandle>(host)->sub_scene);
      }
    });
    // Each figure's picture as it stands between two of its frames, with
    // the CPU's picture of the frame that made it.
    std::vector<std::optional<std::pair<image::Image, scene3d::FrameSource>>> seen(5);
    testing::until_on_ui(wake, [&](ui::Ui& u) {
      queued_on_ui = std::max(queued_on_ui, gpu::queued_jobs());
      bool all = true;
      for (std::size_t i = 0; i < subs.size(); ++i) {
        if (seen[i]) continue;
        const auto& image = u.node(subs[i]->canvas)->kind.get<node::CanvasData>()->image;
        const auto state = subs[i]->borrow();
        // No frame asked for either: the picture is of the last pose.
        if (!image || state->in_flight || state->pending || !state->last_source) {
          all = false;
          continue;
        }
        seen[i].emplace(*image, *state->last_source);
        shown[i] = state->shown;
      }
      if (!all) return false;
      for (auto& both : seen) {
        pictures.push_back(both->first);
        frames.push_back(scene3d::mesh::prepare_frame(both->second));
        sources.push_back(std::move(both->second));
      }
      held = gpu::worker_held();
      on_ui_thread = gpu::held();
      return true;
    });
    // The same frames drawn by the window's context during its paint, two
    // or three at a time.
    for (std::size_t first = 0; first < sources.size(); first += w.canvases.size()) {
      const std::size_t n = std::min(w.canvases.size(), sources.size() - first);
      const std::vector<NodeId> some(w.canvases.begin(), w.canvases.begin() + static_cast<std::ptrdiff_t>(n));
      for (image::Image& p : draw_on_gpu(wake, some, [&] {
             return std::vector<scene3d::FrameSource>(sources.begin() + static_cast<std::ptrdiff_t>(first),
                                                      sources.begin() + static_cast<std::ptrdiff_t>(first + n));
           })) {
        by_window.push_back(std::move(p));
      }
    }
  });
  for (const scene3d::PreparedFrame& frame : frames) cpu.push_back(*cpu_picture(frame));
  scene3d::view::reset_render_in_place_for_tests();
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  EXPECT_EQ(path, gpu::Path::Worker) << printed;
  ASSERT_EQ(pictures.size(), 5u) << printed;
  ASSERT_EQ(by_window.size(), 5u) << printed;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].to_argb(), by_window[i].to_argb()) << "figure " << i << " as the window's context drew it";
    // Where an arm's front meets the body's in one colour, the seam reads
    // as inside a face, and a sample on it may fall to the arm's side face
    // on one rasteriser and not the other: the counts hold, not the rule
    // for the pixels inside a face (the window's context draws the same).
    const std::optional<testing::PictureGap> gap =
        testing::picture_gap(pictures[i].to_argb(), cpu[i].to_argb(), kFigureWidth, kFigureHeight);
    ASSERT_TRUE(gap) << "figure " << i << ": sizes differ";
    EXPECT_TRUE(gap->counts_hold()) << "figure " << i << ": " << gap->text();
  }
  // Each picture tells the box outside which it is all fill, and that box
  // for each band of rows, as a CPU picture does: its next frame repaints
  // the two frames' boxes alone, band by band.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_TRUE(shown[i]) << "figure " << i;
    // The premultiplied words as drawn: a glow may add colour where alpha stays 0.
    const dori_canvas::gfx::Image& raster = pictures[i].frames().front().image;
    ASSERT_EQ(raster.stride(), kFigureWidth * 4);
    const scene3d::PixelBox box = scene3d::drawn_box(
        std::span(raster.pixels(), std::size_t{kFigureWidth * kFigureHeight}), kFigureWidth, shown[i]->fill);
    EXPECT_EQ(std::tie(box.left, box.top, box.right, box.bottom),
              std::tie(shown[i]->drawn.left, shown[i]->drawn.top, shown[i]->drawn.right, shown[i]->drawn.bottom))
        << "figure " << i;
    const std::uint64_t area = (box.right - box.left) * (box.bottom - box.top);
    EXPECT_GT(area, 0u) << "figure " << i;
    EXPECT_LT(area, std::uint64_t{kFigureWidth * kFigureHeight}) << "figure " << i << ": fill around the figure";
    const std::vector<scene3d::PixelBox> bands =
        scene3d::drawn_bands(std::span(raster.pixels(), std::size_t{kFigureWidth * kFigureHeight}), kFigureWidth,
                             shown[i]->fill, box, scene3d::view::kDrawnBandRows);
    ASSERT_EQ(shown[i]->bands.size(), bands.size()) << "figure " << i;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const scene3d::PixelBox& got = shown[i]->bands[b];
      EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom),
                std::tie(bands[b].left, bands[b].top, bands[b].right, bands[b].bottom))
          << "figure " << i << ", band " << b;
    }
  }
  ASSERT_TRUE(held && on_ui_thread);
  EXPECT_EQ(held->programs_built, 1u);
  EXPECT_EQ(held->canvas_buffers, 5u) << "one resolve buffer a figure";
  EXPECT_NE(held->drawn_on, std::thread::id{});
  EXPECT_NE(held->drawn_on, ui_thread) << "drawn on the render worker";
  EXPECT_EQ(on_ui_thread->programs_built, 0u) << "the UI thread drew nothing";
  EXPECT_EQ(on_ui_thread->drawn_on, std::thread::id{});
  EXPECT_EQ(queued_on_ui, 0u) << "no frame waits for the window's paint";
}

// A figure wearing a layered skin, drawn on the render worker in a table
// of poses: its meshes are uploaded once, again only where bending moved a
// limb's points, and posed by OpenGL, no corner prepared on the processor;
// each picture is the window context's picture of the frame prepared on
// the processor, within the tolerance the OpenGL path keeps to the CPU's.
TEST(LiveGpu, AFiguresMeshesAreUploadedOnceAndPosedByOpenGlInEveryPose) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  scene3d::view::reset_render_in_place_for_tests();
  render_gate::gate() = render_gate::Gate{};
  GpuWindow w(true, kFigureWidth + 300, kFigureHeight);
  const struct {
    const char* what;
    double t, wave, wave_age, yaw;  // the yaw in degrees past the pose's own
    float bend;                     // of every limb, radians, and its direction
  } poses[] = {
      {"as it was made", -1, 0, -1, 0, 0},
      {"the idle cycle's head turn, from the side", 3.7, 0, -1, 75, 0},
      {"waving, from behind", 1.1, 1, 1.0, 160, 0},
      {"the start of the idle cycle, from the front", 0, 0, -1, -20, 0},
      {"bent limbs, from the other side", 6.2, 0, -1, 250, 1.1f},
      {"bent limbs swung out, from the front", 8.4, 0, -1, -20, -0.7f},
  };
  constexpr std::size_t kPoses = std::size(poses);
  std::shared_ptr<const skin3d::idle::IdleModel> model;
  std::shared_ptr<scene3d::view::SubScene> sub;
  std::vector<image::Image> pictures, posed_by_window, prepared_by_window;
  std::vector<scene3d::FrameSource> sources;
  std::vector<gpu::Held> held;
  std::optional<gpu::Path> path;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    model = skin3d::idle::idle_model(plain_skin(true), false, false);
    ASSERT_TRUE(model);
    testing::on_ui(wake, [&](ui::Ui& u) {
      path = gpu::frame_path();
      sub = scene3d::view::SubScene::create(u, model->scene, model->top, model->camera);
      u.set_pref_size(sub->host, kFigureWidth, kFigureHeight);
      u.insert_child(w.root, ui::Ui::kEnd, sub->host);
      u.relocate(sub->host, 300, 0);
    });
    std::array<skin3d::LimbRecord, 4> limbs = model->limbs;
    for (const auto& pose : poses) {
      std::uint64_t version = 0;
      testing::on_ui(wake, [&](ui::Ui& u) {
        version = version_of(u, sub->canvas);
        if (pose.t < 0) return;  // the first frame, asked for when the viewer was made
        {
          const scene3d::view::SubScene::Borrow state = sub->borrow();
          skin3d::idle::Pose place = skin3d::idle::idle_pose(pose.t, pose.wave, pose.wave_age, 0);
          if (pose.bend != 0) {
            place.parts[skin3d::model::kRightArm].z += 110;
            place.parts[skin3d::model::kLeftArm].x += 70;
            place.parts[skin3d::model::kRightLeg].x += 35;
            place.parts[skin3d::model::kLeftLeg].z -= 25;
          }
          for (skin3d::LimbRecord& limb : limbs) skin3d::idle::apply_limb_bend(state->scene, limb, pose.bend, pose.bend / 2);
          for (std::size_t i = 0; i < 6; ++i) {
            const skin3d::idle::PartPlace& part = place.parts[i];
            skin3d::idle::apply_part_pose(state->scene, model->poses[i], part.position, part.z, part.y, part.x);
          }
          state->scene.transforms.at(model->yaw) =
              scene3d::NodeTransform::rotation(place.yaw + pose.yaw, {0, 0, 0}, {0, 1, 0});
        }
        scene3d::view::SubScene::invalidate(sub, u);
      });
      testing::until_on_ui(wake, [&](ui::Ui& u) {
        const auto& image = u.node(sub->canvas)->kind.get<node::CanvasData>()->image;
        const auto state = sub->borrow();
        if (!image || version_of(u, sub->canvas) == version || state->in_flight || state->pending ||
            !state->last_source) {
          return false;
        }
        pictures.push_back(*image);
        sources.push_back(*state->last_source);
        held.push_back(gpu::worker_held());
        return true;
      });
    }
    for (const scene3d::FrameSource& source : sources) {
      const auto both = draw_on_gpu(wake, {w.canvases[0], w.canvases[1]}, [&] {
        std::vector<std::variant<scene3d::FrameSource, scene3d::PreparedFrame>> list;
        list.emplace_back(source);
        list.emplace_back(scene3d::mesh::prepare_frame(source));
        return list;
      });
      if (both.size() != 2) break;
      posed_by_window.push_back(both[0]);
      prepared_by_window.push_back(both[1]);
    }
  });
  scene3d::view::reset_render_in_place_for_tests();
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  EXPECT_EQ(path, gpu::Path::Worker) << printed;
  ASSERT_EQ(pictures.size(), kPoses) << printed;
  ASSERT_EQ(posed_by_window.size(), kPoses) << printed;
  const std::size_t meshes = held[0].mesh_buffers;
  EXPECT_GT(meshes, 6u) << "the parts and their relief";
  for (std::size_t i = 0; i < kPoses; ++i) {
    SCOPED_TRACE(poses[i].what);
    EXPECT_EQ(held[i].vertex_floats, 0u) << "no corner prepared on the processor";
    const bool first = i == 0, bent = poses[i].bend != 0 || (i > 0 && poses[i - 1].bend != 0);
    // A bent limb's meshes are new copies; those before stay uploaded while
    // the sources kept here hold them.
    if (!bent) {
      EXPECT_EQ(held[i].mesh_buffers, meshes);
    }
    if (first) {
      EXPECT_GT(held[i].uploaded_vertex_bytes, 0u);
    } else if (bent) {
      EXPECT_GT(held[i].uploaded_vertex_bytes, 0u) << "the bent limbs again";
      EXPECT_LT(held[i].uploaded_vertex_bytes, held[0].uploaded_vertex_bytes) << "the limbs alone";
    } else {
      EXPECT_EQ(held[i].uploaded_vertex_bytes, 0u) << "a pose uploads no mesh";
    }
    const std::vector<std::uint32_t> picture = pictures[i].to_argb();
    EXPECT_EQ(picture, posed_by_window[i].to_argb()) << "as the window's context poses it";
    // The vertex stage works the corners out in single precision where the
    // processor's preparation works them out in double: where two faces
    // meet or lie in one plane a sample may fall to the other face, and the
    // picture parts from the prepared frame's there, as both part from the
    // CPU's picture.
    const std::vector<std::uint32_t> prepared = prepared_by_window[i].to_argb();
    const std::optional<testing::PictureGap> gap = testing::picture_gap(picture, prepared, kFigureWidth, kFigureHeight);
    ASSERT_TRUE(gap);
    EXPECT_TRUE(gap->counts_hold()) << gap->text();
    std::size_t differ = 0;
    for (std::size_t p = 0; p < picture.size(); ++p) differ += picture[p] != prepared[p] ? 1 : 0;
    EXPECT_LE(differ * 1000, picture.size()) << "at most one pixel in 1,000 apart from the prepared frame's";
    std::printf("%s: %zu bytes uploaded, %zu of %zu pixels apart from the prepared frame's, %s\n", poses[i].what,
                held[i].uploaded_vertex_bytes, differ, picture.size(), gap->text().c_str());
    // As far from the CPU's picture as the prepared frame's, within those
    // few pixels (in some poses both part from it at many edge pixels).
    const std::vector<std::uint32_t> cpu = cpu_picture(scene3d::mesh::prepare_frame(sources[i]))->to_argb();
    const std::optional<testing::PictureGap> posed_from_cpu =
        testing::picture_gap(picture, cpu, kFigureWidth, kFigureHeight);
    const std::optional<testing::PictureGap> prepared_from_cpu =
        testing::picture_gap(prepared, cpu, kFigureWidth, kFigureHeight);
    ASSERT_TRUE(posed_from_cpu && prepared_from_cpu);
    EXPECT_LE(posed_from_cpu->far, prepared_from_cpu->far + 10)
        << posed_from_cpu->text() << " against " << prepared_from_cpu->text();
  }
}

// The detached source of the idle figure as it was made, antialiased, in a
// picture `width` wide and the figures' height.
scene3d::FrameSource figure_source(const skin3d::idle::IdleModel& figure, double width) {
  scene3d::Scene3D scene = figure.scene;
  scene3d::ViewParams view;
  view.width = width;
  view.height = kFigureHeight;
  view.camera = figure.camera;
  view.antialias = true;
  return scene3d::mesh::take_frame_source(scene, figure.top, view, true);
}

// A posed frame hands on from each corner only what its fragments shade
// with: a vector towards each of its lights, the eye vector where a
// material has a highlight, and its texture coordinate; each picture is
// the one the program of every light and highlight draws, pixel for pixel.
TEST(LiveGpu, APosedFrameHandsOnOnlyTheVectorsItsLightsAndHighlightsTake) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GpuWindow w(true);
  const auto figure = skin3d::idle::idle_model(plain_skin(true), false, false);
  ASSERT_TRUE(figure);
  struct Case {
    const char* what;
    std::function<scene3d::FrameSource()> source;
    std::size_t floats;
  };
  const Case cases[] = {
      {"a highlight and two lights", [] { return testing::lit_textured_cube().source(48, 48); }, 11},
      {"two lights, no highlight", [] { return testing::lit_textured_cube(2, false).source(48, 48); }, 8},
      {"a highlight and three lights", [] { return testing::lit_textured_cube(3).source(48, 48); }, 14},
      {"one light, no highlight", [] { return testing::lit_textured_cube(1, false).source(48, 48); }, 5},
      {"ambient light alone", [] { return testing::lit_textured_cube(0).source(48, 48); }, 5},
      {"Home's layered figure", [&] { return figure_source(*figure, kFigureWidth); }, 8},
  };
  std::vector<std::size_t> floats;
  std::vector<image::Image> shaded, every;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    for (const bool all : {false, true}) {
      gpu::shade_everything_for_tests(all);
      for (const Case& c : cases) {
        std::size_t handed = 0;
        const std::vector<image::Image> one = draw_on_gpu(
            wake, {w.canvases[0]}, [&] { return std::vector<scene3d::FrameSource>{c.source()}; },
            [&] { handed = gpu::held().corner_floats; });
        if (one.size() != 1) break;
        (all ? every : shaded).push_back(one[0]);
        if (!all) floats.push_back(handed);
      }
    }
    gpu::shade_everything_for_tests(false);
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(printed.find("3D on the CPU"), std::string::npos) << printed;
  ASSERT_EQ(shaded.size(), std::size(cases)) << printed;
  ASSERT_EQ(every.size(), std::size(cases)) << printed;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(floats[i], cases[i].floats);
    EXPECT_EQ(shaded[i].to_argb(), every[i].to_argb()) << "as the program of every light and highlight draws it";
  }
}

TEST(LiveGpu, WithoutTheSwitchLlvmpipeKeepsThreeDOnTheCpu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  gpu::reset_for_tests();
  GpuWindow w(false);
  std::optional<bool> takes;
  const std::string printed = w.run_with([&](const Wake& wake) {
    testing::first_frame_painted(wake);
    testing::on_ui(wake, [&](ui::Ui&) { takes = gpu::takes_jobs(); });
  });
  if (skipped_for_no_opengl(printed)) GTEST_SKIP() << printed;
  EXPECT_EQ(takes, false);
  EXPECT_NE(printed.find("[ui] 3D on the CPU: the OpenGL renderer llvmpipe"), std::string::npos) << printed;
}

}  // namespace
}  // namespace dori_ui::app
