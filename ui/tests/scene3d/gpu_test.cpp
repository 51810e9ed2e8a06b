// The OpenGL path's rules that need no OpenGL: version texts, codes, ranges,
// sample counts, the switches that keep 3-D on the CPU, and the fallback of
// a context too old to run the shader, with a table of stand-in entry points.

#include "dori/ui/scene3d/gpu.hpp"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::scene3d::gpu {
namespace {

TEST(GpuRules, VersionTexts) {
  const struct {
    const char* version;
    std::optional<std::string> failure;
    bool es;
  } cases[] = {
      {"4.1 Mesa 22.3.6", std::nullopt, false},
      {"OpenGL ES 3.0 Mesa 22.3.6", std::nullopt, true},
      {"2.1 Mesa", "GL 2.1 Mesa: 3.0 needed", false},
      {"OpenGL ES 2.0 Mesa", "GL OpenGL ES 2.0 Mesa: 3.0 needed", true},
      {"no digit here", "GL no digit here: 3.0 needed", false},
      {nullptr, "no GL version", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "none");
    EXPECT_EQ(version_failure(c.version), c.failure);
    EXPECT_EQ(es_context(c.version), c.es);
  }
}

TEST(GpuRules, CodesRangesAndSamples) {
  EXPECT_EQ(hex_code(1282), "0x502");
  EXPECT_EQ(hex_code(0x8CD6), "0x8cd6");
  constexpr float kMost = std::numeric_limits<float>::max();
  EXPECT_EQ(shader_range(std::numeric_limits<double>::infinity()), kMost);
  EXPECT_EQ(shader_range(std::nan("")), kMost);
  EXPECT_EQ(shader_range(1e300), kMost);
  EXPECT_EQ(shader_range(1000), 1000.0f);
  const struct {
    std::uint64_t asked;
    int most;
    int samples;
  } samples[] = {{4, 8, 4}, {4, 1, 1}, {4, 2, 2}, {4, 4, 4}, {1, 8, 1}, {0, 8, 1}};
  for (const auto& s : samples) EXPECT_EQ(sample_count(s.asked, s.most), s.samples) << s.asked << " of " << s.most;
}

// Stand-in entry points: every name resolves (none is called but
// glGetString), and the version text is the test's.
const char* g_version = "2.1 Mesa";
int g_lookups = 0;

const GLubyte* APIENTRY fake_get_string(GLenum name) {
  const char* text = name == GL_VERSION ? g_version : name == GL_RENDERER ? "Stand-in GPU" : "";
  return reinterpret_cast<const GLubyte*>(text);
}

void* stand_in(const char* name) {
  ++g_lookups;
  if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(&fake_get_string);
  static char never_called;
  return &never_called;
}

void* nothing(const char*) {
  ++g_lookups;
  return nullptr;
}

// What load_entry_points writes and looks up, from a fresh run's switches.
struct Loading {
  std::string printed;
  int lookups = 0;
};
Loading load(Lookup lookup, std::optional<std::string> cpu) {
  const dori::testsupport::ScopedEnv forced("DORI_3D_CPU", std::move(cpu));
  reset_for_tests();
  g_lookups = 0;
  ::testing::internal::CaptureStderr();
  load_entry_points(lookup);
  Loading seen{::testing::internal::GetCapturedStderr(), g_lookups};
  reset_for_tests();
  return seen;
}

TEST(GpuRules, TheCpuSwitchAndMissingNames) {
  const struct {
    std::optional<std::string> value;
    bool forced;
  } switches[] = {{"1", true}, {"", true}, {"yes", true}, {"0", false}, {std::nullopt, false}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.value.value_or("absent"));
    EXPECT_EQ(cpu_forced_by(s.value ? s.value->c_str() : nullptr), s.forced);
    const Loading seen = load(stand_in, s.value);
    EXPECT_EQ(seen.lookups == 0, s.forced) << "a forced CPU looks no entry point up";
    EXPECT_EQ(seen.printed, s.forced ? "[ui] 3D on the CPU: DORI_3D_CPU is set\n" : "");
    EXPECT_EQ(takes_jobs(), !s.forced);
    forget_context();
  }
  const Loading seen = load(nothing, std::nullopt);
  EXPECT_EQ(seen.printed, "[ui] 3D on the CPU: glGetString missing\n");
  EXPECT_EQ(seen.lookups, 1) << "the first missing name ends the loading";
  EXPECT_EQ(state(), State::Off);
  EXPECT_FALSE(takes_jobs());
  forget_context();
}

TEST(GpuRules, SafeGraphicsModeLoadsNoEntryPoint) {
  const dori::testsupport::ScopedEnv safe("DORI_NO3D", "true");
  const Loading seen = load(stand_in, std::nullopt);
  EXPECT_EQ(seen.lookups, 0);
  EXPECT_EQ(seen.printed, "[ui] 3D on the CPU: safe graphics mode (dori.no3d)\n");
  EXPECT_EQ(state(), State::NotLoaded);
}

// A lit cube's viewer shown at 40 x 30 with the stand-in entry points
// loaded, its first frame sent to the render worker.
struct CubeOnStandIn {
  testing::Laid t;
  std::shared_ptr<view::SubScene> sub;

  CubeOnStandIn() {
    load(stand_in, std::nullopt);
    sub = view::SubScene::create(t.ui, testing::cube_scene(5, true), 0, 3);
    t.show(sub->host, 40, 30);
    t.ui.run_posted_tasks();
  }
  bool in_flight() { return sub->borrow()->in_flight; }
  // Runs posted tasks until the frame in flight has come back.
  bool delivered() {
    return dori::testsupport::eventually([&] {
      t.ui.run_posted_tasks();
      return !in_flight();
    });
  }
  const node::CanvasData& canvas() const { return *t.ui.node(sub->canvas)->kind.get<node::CanvasData>(); }
  // The canvas shows the CPU's 40 pixels wide picture of the cube.
  void expect_cpu_picture() const {
    ASSERT_TRUE(canvas().image);
    EXPECT_EQ(canvas().image->width(), 40);
    EXPECT_NE(canvas().image->to_argb()[15 * 40 + 20], 0u) << "the CPU picture of the cube";
  }
};

// A context whose version is too old: the frames are prepared on the render
// worker and queued as they come back; the frame queued twice for one
// canvas is drawn once, on the CPU, with the reason written once; later
// frames skip the GPU.
TEST(GpuRules, AnOldContextFallsBackToTheCpuForTheRestOfTheRun) {
  const testing::RenderSwitches off_the_ui_thread{true};
  for (const char* version : {"2.1 Mesa", "no digit"}) {
    SCOPED_TRACE(version);
    g_version = version;
    CubeOnStandIn v;
    ASSERT_EQ(state(), State::Loaded);
    EXPECT_TRUE(v.in_flight()) << "prepared on the worker";
    EXPECT_EQ(queued_jobs(), 0u) << "nothing queued before the worker's frame comes back";
    ASSERT_TRUE(v.delivered());
    EXPECT_EQ(queued_jobs(), 1u);
    view::SubScene::invalidate(v.sub, v.t.ui);
    v.t.ui.run_posted_tasks();
    ASSERT_TRUE(v.delivered());
    EXPECT_EQ(queued_jobs(), 1u) << "the later frame replaced the earlier";
    const std::uint64_t before = v.canvas().version;
    ::testing::internal::CaptureStderr();
    draw_subscene(v.t.ui);
    draw_subscene(v.t.ui);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ui] 3D on the CPU from now on: GL " + std::string(version) + ": 3.0 needed\n");
    EXPECT_EQ(v.canvas().version, before + 1) << "one drawing";
    v.expect_cpu_picture();
    EXPECT_EQ(state(), State::Off);
    EXPECT_FALSE(takes_jobs()) << "later frames go to the worker";
    forget_context();
  }
}

// The window's context went while the worker prepared a frame for it: the
// frame is not queued for a context that is gone, and the viewer's next
// frame is rastered on the CPU instead, so the picture still comes.
TEST(GpuRules, AFrameBackAfterTheContextWentIsRedrawnOnTheCpu) {
  const testing::RenderSwitches off_the_ui_thread{true};
  CubeOnStandIn v;
  ASSERT_EQ(state(), State::Loaded);
  ASSERT_TRUE(v.in_flight());
  forget_context();
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    v.t.ui.run_posted_tasks();
    return v.canvas().image.has_value() && !v.in_flight();
  }));
  EXPECT_EQ(queued_jobs(), 0u);
  v.expect_cpu_picture();
}

}  // namespace
}  // namespace dori_ui::scene3d::gpu
