#include "dori/ui/scene3d/cpu.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "scene3d/picture_pixels.hpp"

namespace dori_ui::scene3d {
namespace {

using dori::testsupport::ScopedEnv;

TEST(CpuRender, ThreadLimitText) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"+4", 4}, {"4", 4},  {"4x", 6},  {"-4", 6}, {"", 6}, {"+", 6}, {"-", 6},
      {"123456789012345678901", 6},      {"abc", 6}, {"1", 1}, {"0", 0}, {nullptr, 6},
  };
  for (const auto& [text, limit] : cases) {
    EXPECT_EQ(view::parse_render_threads(text), limit) << (text ? text : "(absent)");
  }
  const ScopedEnv env("DORI_3D_THREADS", std::string("+3"));
  view::reset_render_threads_for_tests();
  EXPECT_EQ(view::render_threads(), 3u);
  {
    const ScopedEnv later("DORI_3D_THREADS", std::string("5"));
    EXPECT_EQ(view::render_threads(), 3u) << "read once per run";
  }
  view::reset_render_threads_for_tests();
}

TEST(CpuRender, BandsAndThreadsFollowTheHeight) {
  struct Case {
    std::uint64_t height;
    std::size_t hardware, limit;
    BandPlan plan;
  };
  const Case cases[] = {
      {400, 8, 6, {6, 11, 37}},
      {100, 8, 6, {6, 8, 13}},
      {1, 8, 6, {1, 8, 1}},
      {15, 8, 6, {1, 8, 2}},
      {400, 8, 1, {1, 66, 7}},
      {400, 8, 0, {1, 66, 7}},
      {400, 2, 6, {2, 33, 13}},
  };
  for (const Case& c : cases) {
    const BandPlan plan = plan_bands(c.height, c.hardware, c.limit);
    EXPECT_EQ(plan.threads, c.plan.threads) << c.height << " rows, limit " << c.limit;
    EXPECT_EQ(plan.rows_per_band, c.plan.rows_per_band) << c.height << " rows, limit " << c.limit;
    EXPECT_EQ(plan.bands, c.plan.bands) << c.height << " rows, limit " << c.limit;
  }
  EXPECT_GE(hardware_threads(), 1u);
}

PreparedFrame cube_frame(std::uint64_t width, std::uint64_t height) {
  Scene3D scene;
  const SceneNodeId root = scene.add_node(Group{});
  const SceneNodeId camera = scene.add_node(Camera{40, 1, 100});
  std::vector<std::uint32_t> checks(8 * 8);
  for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i / 8 + i % 8) % 2) ? 0xFFE0A020 : 0xFF2040C0;
  PhongMaterial material;
  material.diffuse_map = texture::from_image(8, 8, checks);
  material.specular = Rgba{1, 1, 1, 1};
  Mesh cube = box_mesh(2, 2, 2);
  cube.tex_coords = {0, 0, 1, 0, 1, 1, 0, 1};
  for (std::size_t c = 0; c < cube.faces.size() / 2; ++c) cube.faces[c * 2 + 1] = static_cast<std::int32_t>(c % 4);
  const SceneNodeId view = scene.add_node(MeshView{0, scene.add_mesh(cube), scene.add_material(material)});
  scene.node(view).translate = {0, 0, 6};
  scene.node(view).rotate = 30;
  scene.node(view).rotation_axis = {1, 1, 0};
  scene.attach(root, view);
  const SceneNodeId light = scene.add_node(PointLight{1, 1, 1, 50, 1, 0, 0});
  scene.node(light).translate = {-3, -3, 0};
  scene.attach(root, light);
  scene.attach(root, scene.add_node(AmbientLight{0.2, 0.2, 0.2}));
  ViewParams params;
  params.width = static_cast<double>(width);
  params.height = static_cast<double>(height);
  params.camera = camera;
  params.antialias = true;
  params.fill = {0, 0, 0, 0.25};
  return mesh::prepare_frame(scene, root, params);
}

TEST(CpuRender, OneAndSixThreadsGiveTheSamePixels) {
  const PreparedFrame frame = cube_frame(64, 200);
  ASSERT_FALSE(frame.triangles.empty());
  std::vector<std::uint32_t> pictures[2];
  const char* limits[] = {"1", "6"};
  for (std::size_t k = 0; k < 2; ++k) {
    const ScopedEnv env("DORI_3D_THREADS", std::string(limits[k]));
    view::reset_render_threads_for_tests();
    pictures[k] = render_cpu(frame).pixels;
  }
  view::reset_render_threads_for_tests();
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0][0], pictures[0][100 * 64 + 32]) << "the cube is drawn over the fill";
  EXPECT_EQ(pictures[0][0], 0x40000000u) << "the fill";
}

TEST(CpuRender, BuffersAreKeptAndReused) {
  release_render_buffers();
  EXPECT_EQ(kept_buffer_capacity(), 0u);
  const CpuPixels big = render_cpu(cube_frame(100, 100));
  EXPECT_EQ(big.pixels.size(), 10000u);
  const std::size_t capacity = kept_buffer_capacity();
  EXPECT_GT(capacity, 0u);
  EXPECT_LT(capacity, 40000u) << "a band's samples for each thread, not the frame's";
  const CpuPixels small = render_cpu(cube_frame(50, 50));
  EXPECT_EQ(small.pixels.size(), 2500u);
  EXPECT_EQ(small.width, 50u);
  EXPECT_EQ(kept_buffer_capacity(), capacity) << "the same buffers";
  release_band_samples();
  EXPECT_EQ(kept_buffer_capacity(), 0u);
  EXPECT_EQ(render_cpu(cube_frame(100, 100)).pixels, big.pixels) << "drawn again into fresh buffers";
  EXPECT_EQ(kept_buffer_capacity(), capacity);
  release_render_buffers();
  EXPECT_EQ(kept_buffer_capacity(), 0u);
}

// The ids of this process's threads named as band threads are.
std::vector<pid_t> band_thread_ids() { return dori::testsupport::thread_ids_named("dori-3d-band"); }

// The render worker's band threads stay for its next frames (the same
// threads), a failing frame loses none of them, and letting them go joins
// them; another thread's frame starts and joins its own beside them. The
// frames drawn with kept threads, and after they went, have the pixels one
// thread draws.
TEST(CpuRender, TheWorkersBandThreadsAreKeptForItsNextFramesAndGoWhenLetGo) {
  const PreparedFrame frame = cube_frame(64, 200);
  release_render_buffers();
  std::vector<std::uint32_t> alone;
  {
    const ScopedEnv env("DORI_3D_THREADS", std::string("1"));
    view::reset_render_threads_for_tests();
    alone = render_cpu(frame).pixels;
  }
  const ScopedEnv env("DORI_3D_THREADS", std::string("3"));
  view::reset_render_threads_for_tests();
  const std::size_t helpers = plan_bands(frame.pixel_height, hardware_threads(), 3).threads - 1;
  if (helpers == 0) GTEST_SKIP() << "one processor: no band threads to keep";
  EXPECT_EQ(render_cpu(frame).pixels, alone);
  EXPECT_EQ(kept_band_threads(), 0u) << "a thread that keeps none";
  EXPECT_TRUE(band_thread_ids().empty());
  std::jthread([&] {
    keep_band_threads_on_this_thread(true);
    EXPECT_EQ(render_cpu(frame).pixels, alone);
    ASSERT_EQ(kept_band_threads(), helpers);
    const std::vector<pid_t> mine = band_thread_ids();
    EXPECT_EQ(mine.size(), helpers);
    for (int frame_number = 0; frame_number < 3; ++frame_number) {
      EXPECT_EQ(render_cpu(frame).pixels, alone) << "frame " << frame_number;
    }
    PreparedFrame too_many_lights = frame;
    too_many_lights.lights.resize(4);
    EXPECT_THROW(render_cpu(too_many_lights), std::logic_error) << "a band thread's failure reaches the caller";
    EXPECT_EQ(kept_band_threads(), helpers);
    EXPECT_EQ(band_thread_ids(), mine) << "the same threads drew every frame";
    std::jthread([&] {
      EXPECT_EQ(render_cpu(frame).pixels, alone) << "another thread's frame";
    }).join();
    EXPECT_EQ(band_thread_ids(), mine) << "beside them, joined with its frame";

    release_render_buffers();
    EXPECT_EQ(kept_band_threads(), 0u);
    EXPECT_EQ(kept_buffer_capacity(), 0u);
    EXPECT_TRUE(dori::testsupport::eventually([&] {
      std::vector<pid_t> left;
      std::ranges::set_intersection(band_thread_ids(), mine, std::back_inserter(left));
      return left.empty();
    })) << "joined";
    EXPECT_EQ(render_cpu(frame).pixels, alone) << "drawn again after they went";
    EXPECT_EQ(kept_band_threads(), helpers);
    release_render_buffers();
  }).join();
  view::reset_render_threads_for_tests();
}

// Whether no band thread is left, once any that was joined has gone from
// the system's list.
bool no_band_thread_left() {
  return dori::testsupport::eventually([] { return band_thread_ids().empty(); });
}

// At the process's exit the kept band threads are joined before the steps
// registered before them run (the leak check is one of those: a thread
// still alive then would hold its buffers where the check may not look),
// though the worker that kept them still lives.
TEST(CpuRenderDeathTest, TheKeptBandThreadsAreJoinedAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] {
          if (!no_band_thread_left()) std::_Exit(3);
        });
        const ScopedEnv env("DORI_3D_THREADS", std::string("3"));
        view::reset_render_threads_for_tests();
        const PreparedFrame frame = cube_frame(64, 200);
        const std::size_t helpers = plan_bands(frame.pixel_height, hardware_threads(), 3).threads - 1;
        static std::atomic<bool> drawn{false};
        std::thread([frame] {
          keep_band_threads_on_this_thread(true);
          (void)render_cpu(frame);
          drawn = true;
          for (;;) pause();  // the worker waits for its next frame
        }).detach();
        const bool kept = dori::testsupport::eventually([] { return drawn.load(); }) &&
                          kept_band_threads() == helpers && band_thread_ids().size() == helpers;
        std::exit(kept ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// A 3 x 2 frame with a white fill and no camera (no samples).
PreparedFrame camera_less_frame() {
  PreparedFrame frame;
  frame.pixel_width = 3;
  frame.pixel_height = 2;
  frame.samples = 0;
  frame.fill = 0xFFFFFFFF;
  return frame;
}

TEST(CpuRender, AFrameWithoutACameraIsTransparent) {
  const CpuPixels pixels = render_cpu(camera_less_frame());
  EXPECT_EQ(pixels.pixels, std::vector<std::uint32_t>(6, 0));
}

TEST(CpuRender, FrameToImageKeepsPremultipliedPixels) {
  const std::uint32_t pixels[] = {0xFF0000FF, 0x80800000};
  const std::optional<image::Image> picture = frame_to_image(2, 1, pixels);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 2);
  EXPECT_EQ(picture->height(), 1);
  // Read back unpremultiplied: opaque blue, and full red at half opacity.
  EXPECT_EQ(picture->to_argb(), (std::vector<std::uint32_t>{0xFF0000FF, 0x80FF0000}));
  EXPECT_NE(frame_to_image(2, 1, pixels)->id(), picture->id());
  EXPECT_FALSE(frame_to_image(0, 1, pixels));
}

// A frame of flat-coloured triangles, half opaque, at their corners' pixels.
struct Corner {
  double x, y;
};
PreparedFrame flat_frame(std::uint64_t width, std::uint64_t height, std::uint64_t samples, std::uint32_t fill,
                         const std::vector<std::array<Corner, 3>>& triangles) {
  PreparedFrame frame;
  frame.pixel_width = width;
  frame.pixel_height = height;
  frame.samples = samples;
  frame.near = 1;
  frame.depth_scale = 100.0 / 99.0;
  frame.ambient = {1, 1, 1};
  frame.fill = fill;
  PhongMaterial material;
  material.diffuse = {0.9, 0.3, 0.1, 1};
  material.opacity = 0.5;
  frame.materials.push_back(std::make_shared<const PhongMaterial>(material));
  for (const std::array<Corner, 3>& corners : triangles) {
    FrameTriangle t;
    for (std::size_t k = 0; k < 3; ++k) {
      t.vertices[k].x = corners[k].x;
      t.vertices[k].y = corners[k].y;
      t.vertices[k].inv_z = 0.1;
      t.vertices[k].eye = {0, 0, 1};
    }
    t.min_y = static_cast<float>(std::min({corners[0].y, corners[1].y, corners[2].y}));
    t.max_y = static_cast<float>(std::max({corners[0].y, corners[1].y, corners[2].y}));
    frame.triangles.push_back(t);
  }
  return frame;
}

// The picture's premultiplied pixels, row by row.
std::vector<std::uint32_t> raw_pixels(const image::Image& picture) {
  const dori_canvas::gfx::Image& raster = picture.frames().front().image;
  std::vector<std::uint32_t> out;
  const auto stride = static_cast<std::size_t>(raster.stride()) / 4;
  for (int y = 0; y < raster.height(); ++y) {
    const std::uint32_t* row = raster.pixels() + static_cast<std::size_t>(y) * stride;
    out.insert(out.end(), row, row + raster.width());
  }
  return out;
}

// The drawn box is looked for only where the triangles reach, a pixel to
// spare around their corners: it is still the least box of every pixel
// that is not the fill, found by a scan of the whole picture, for slivers
// that cover a single sample by a pixel's edge, corners a hair before a
// whole pixel, triangles past each edge of the frame or wholly outside
// it, with one and four samples; so are pictures of random triangles. The
// frame drawn straight into a picture has the same pixels, fill and box.
TEST(CpuRender, TheDrawnBoxLookedForWhereTrianglesReachIsTheWholePicturesBox) {
  struct Case {
    const char* what;
    std::vector<std::array<Corner, 3>> triangles;
    std::optional<bool> four_samples_draw = true;  // something, with four samples (none: not known)
  };
  std::vector<Case> cases = {
      {"a sliver along a pixel's left edge", {{{{10.87, 5}, {10.9, 30}, {10.87, 30}}}}},
      {"a sliver along a pixel's right edge", {{{{21.1, 4}, {21.13, 4}, {21.13, 33}}}}},
      {"corners a hair before whole pixels", {{{{4.999, 3.999}, {30.999, 3.999}, {4.999, 20.999}}}}},
      {"corners on whole pixels", {{{{5, 6}, {31, 6}, {5, 22}}}}},
      {"past the left and top edges", {{{{-40, -30}, {40, -30}, {-40, 50}}}}},
      {"past the right and bottom edges", {{{{47, 39}, {90, 20}, {60, 70}}}}},
      {"across the whole frame", {{{{-100, -100}, {300, -100}, {-100, 300}}}}},
      {"wholly outside the frame", {{{{-30, 5}, {-2, 5}, {-30, 20}}}}, false},
      {"a corner far away", {{{{-2e6, 20}, {30, 10}, {30, 30}}}}},
  };
  std::mt19937 random(5);
  for (int k = 0; k < 12; ++k) {
    std::vector<std::array<Corner, 3>> triangles;
    const std::size_t count = 1 + random() % 4;
    for (std::size_t i = 0; i < count; ++i) {
      std::array<Corner, 3> t{};
      for (Corner& c : t) {
        c = {std::uniform_real_distribution<double>(-8, 56)(random), std::uniform_real_distribution<double>(-8, 48)(random)};
      }
      triangles.push_back(t);
    }
    cases.push_back({"random triangles", triangles, std::nullopt});
  }
  for (const Case& c : cases) {
    for (const std::uint64_t samples : {1u, 4u}) {
      for (const std::uint32_t fill : {0u, 0xFF203040u}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(samples) + " samples, fill " + std::to_string(fill));
        const PreparedFrame frame = flat_frame(48, 40, samples, fill, c.triangles);
        const CpuPixels pixels = render_cpu(frame);
        const PixelBox whole = drawn_box(pixels.pixels, pixels.width, pixels.fill);
        if (samples == 4 && c.four_samples_draw) {
          EXPECT_EQ(!whole.empty(), *c.four_samples_draw);
        }
        EXPECT_EQ(pixels.drawn.left, whole.left);
        EXPECT_EQ(pixels.drawn.top, whole.top);
        EXPECT_EQ(pixels.drawn.right, whole.right);
        EXPECT_EQ(pixels.drawn.bottom, whole.bottom);
        const CpuPicture picture = render_cpu_picture(frame);
        ASSERT_TRUE(picture.picture);
        EXPECT_EQ(raw_pixels(*picture.picture), pixels.pixels);
        EXPECT_EQ(picture.fill, pixels.fill);
        EXPECT_EQ(picture.drawn.left, whole.left);
        EXPECT_EQ(picture.drawn.top, whole.top);
        EXPECT_EQ(picture.drawn.right, whole.right);
        EXPECT_EQ(picture.drawn.bottom, whole.bottom);
      }
    }
  }
}

TEST(CpuRender, WhatTrianglesReach) {
  const auto box = [](const PreparedFrame& f) {
    const PixelBox b = reach_of(f);
    return std::array<std::uint64_t, 4>{b.left, b.top, b.right, b.bottom};
  };
  using Box = std::array<std::uint64_t, 4>;
  EXPECT_EQ(box(flat_frame(48, 40, 4, 0, {{{{10.5, 5.5}, {20, 5.5}, {10.5, 30.25}}}})), (Box{9, 4, 22, 32}));
  EXPECT_EQ(box(flat_frame(48, 40, 4, 0, {{{{-5, -5}, {100, -5}, {-5, 100}}}})), (Box{0, 0, 48, 40}));
  EXPECT_EQ(box(flat_frame(48, 40, 4, 0, {{{{-50, 5}, {-10, 5}, {-50, 9}}}})), (Box{0, 4, 0, 11})) << "none wide";
  EXPECT_TRUE(reach_of(flat_frame(48, 40, 4, 0, {})).empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(box(flat_frame(48, 40, 4, 0, {{{{nan, 5}, {20, 5}, {10, 9}}}})), (Box{0, 0, 48, 40}));
}

// A picture handed back while a test's clock ran ahead still goes when
// the buffers are let go once the real clock is back.
TEST(CpuRender, APictureHandedBackUnderAClockThatRanAheadGoesWhenLetGo) {
  release_render_buffers();
  {
    dori::testsupport::FakeClock clock;
    clock.advance(std::chrono::hours(1));
    (void)render_cpu_picture(cube_frame(64, 200));
    ASSERT_EQ(spare_picture_bytes(), 64u * 200 * 4) << "handed back as it went";
  }
  release_render_buffers();
  EXPECT_EQ(spare_picture_bytes(), 0u);
}

// The pixels of a picture's first frame.
const std::uint32_t* pixels_of(const CpuPicture& picture) { return picture.picture->frames().front().image.pixels(); }

// Each frame's picture is drawn while the one before is still shown, which
// goes once the next is there: a picture takes the pixels of one gone
// before it (never of one still held), and its every pixel is the frame's,
// whatever the pixels held before. At most two buffers wait, and letting
// the render buffers go frees them.
TEST(CpuRender, APictureTakesThePixelsOfOneGoneAndDrawsEveryOne) {
  release_render_buffers();
  ASSERT_EQ(spare_picture_bytes(), 0u);
  const PreparedFrame cube = cube_frame(64, 200);
  PreparedFrame white = cube;  // over a fill of its own
  white.fill = pack_fill({1, 1, 1, 1});
  PreparedFrame none = cube;  // no camera: transparent all over
  none.triangles.clear();
  none.samples = 0;
  const std::vector<std::uint32_t> transparent(64 * 200, 0);
  const std::vector<std::pair<const PreparedFrame*, std::string>> order = {
      {&cube, "the cube"}, {&white, "over white"}, {&none, "over what the cube left"},
      {&cube, "over what the white fill left"}, {&none, "again"}};
  std::vector<const std::uint32_t*> taken;
  std::optional<CpuPicture> shown;
  for (const auto& [frame, what] : order) {
    CpuPicture next = render_cpu_picture(*frame);
    ASSERT_TRUE(next.picture) << what;
    EXPECT_EQ(raw_pixels(*next.picture), frame == &none ? transparent : render_cpu(*frame).pixels) << what;
    if (shown) {
      EXPECT_NE(pixels_of(next), pixels_of(*shown)) << what << ": the one shown is not drawn over";
    }
    taken.push_back(pixels_of(next));
    shown = std::move(next);
  }
  EXPECT_EQ(taken[2], taken[0]) << "the first picture's pixels, gone when the second came";
  EXPECT_EQ(taken[3], taken[1]);
  EXPECT_EQ(taken[4], taken[2]);
  EXPECT_EQ(spare_picture_bytes(), 64u * 200 * 4) << "the one before the one shown";
  std::vector<CpuPicture> held;
  for (int i = 0; i < 4; ++i) held.push_back(render_cpu_picture(cube));
  held.clear();
  EXPECT_EQ(spare_picture_bytes(), 2u * 64 * 200 * 4) << "two wait at most";
  release_render_buffers();
  EXPECT_EQ(spare_picture_bytes(), 0u);
  shown.reset();
  EXPECT_EQ(spare_picture_bytes(), 64u * 200 * 4) << "handed back after";
  release_render_buffers();

  // The idle render worker lets go of the pictures that waited its idle
  // time, never of one handed back meanwhile by a window's own frames.
  const std::size_t one = 64u * 200 * 4;
  dori::testsupport::FakeClock clock;
  held.push_back(render_cpu_picture(cube));
  held.push_back(render_cpu_picture(cube));
  held.pop_back();  // handed back at 0 s
  clock.advance(std::chrono::seconds(2));
  held.pop_back();  // at 2 s
  release_render_buffers(std::chrono::seconds(3));
  EXPECT_EQ(spare_picture_bytes(), 2 * one) << "none waited 3 s";
  clock.advance(std::chrono::seconds(1));
  release_render_buffers(std::chrono::seconds(3));
  EXPECT_EQ(spare_picture_bytes(), one) << "the one handed back at 2 s stays";
  clock.advance(std::chrono::seconds(2));
  release_render_buffers(std::chrono::seconds(3));
  EXPECT_EQ(spare_picture_bytes(), 0u);
}

TEST(CpuRender, APictureOfAFrameWithoutACameraIsTransparent) {
  const CpuPicture picture = render_cpu_picture(camera_less_frame());
  ASSERT_TRUE(picture.picture);
  EXPECT_EQ(raw_pixels(*picture.picture), std::vector<std::uint32_t>(6, 0));
  EXPECT_TRUE(picture.drawn.empty());
}

}  // namespace
}  // namespace dori_ui::scene3d
