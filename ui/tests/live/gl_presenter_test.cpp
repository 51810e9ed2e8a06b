// The OpenGL presenter on a real window under Xvfb: what a frame uploads
// into its texture and what the window shows after it.

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/testsupport/wait.hpp"
#include "present/present_thread.hpp"
#include "live/presenter_window.hpp"
#include "live/x_screen.hpp"
#include "present/gl.hpp"

namespace dori_ui::present {
namespace {

using dori_canvas::gfx::Rect;

constexpr int kX = 300;
constexpr int kY = 200;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

using testing::fill;
using testing::VideoUp;
using testing::wait_until_shown;

// The texture's texels as RGBA bytes, row 0 first, read through a
// framebuffer of the current context.
std::vector<std::uint8_t> texture_bytes(unsigned texture) {
  const auto gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
  const auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  const auto attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
  const auto remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
  const auto read = reinterpret_cast<decltype(&::glReadPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
  std::vector<std::uint8_t> bytes;
  if (!gen || !bind || !attach || !remove || !read) return bytes;
  GLuint framebuffer = 0;
  gen(1, &framebuffer);
  bind(GL_FRAMEBUFFER, framebuffer);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  bytes.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
  read(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  bind(GL_FRAMEBUFFER, 0);
  remove(1, &framebuffer);
  return bytes;
}

// The pixel's 4 bytes in the surface and in the texture's bytes.
std::uint32_t surface_word(const dori_canvas::gfx::Surface& s, int x, int y) {
  std::uint32_t word = 0;
  std::memcpy(&word, s.rows() + static_cast<std::ptrdiff_t>(y) * s.stride() + x * 4, 4);
  return word;
}
std::uint32_t texture_word(const std::vector<std::uint8_t>& bytes, int x, int y) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4, 4);
  return word;
}

std::vector<PixelBox> uploaded(const GlPresenter& p) { return {p.last_upload().begin(), p.last_upload().end()}; }

// A shown OpenGL window of the test's size with this title; none where
// no context opens.
std::optional<GlWindow> shown_gl_window(const char* title) {
  std::vector<std::string> failures;
  const MakeWindow make = [title](std::uint32_t extra) {
    return SDL_CreateWindow(title, kX, kY, kWidth, kHeight, SDL_WINDOW_HIDDEN | extra);
  };
  std::optional<GlWindow> found = search_gl(make, {}, failures);
  if (found) wait_until_shown(found->window.get());
  return found;
}

// A frame whose one box changed uploads that box alone, not the rows it
// spans: a pixel beside it that changed in the surface unannounced stays
// as it was in the texture and on the screen, and every other texel is
// the surface's. The window shows the box and keeps the rest.
TEST(LiveGlPresenter, AChangedBoxUploadsItselfAloneAndTheWindowShowsItOverTheRest) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const VideoUp video;
  ASSERT_TRUE(video.up) << SDL_GetError();
  std::optional<GlWindow> found = shown_gl_window("dori-gl-presenter");
  if (!found) GTEST_SKIP() << "no OpenGL here";
  GlPresenter presenter(found->window.get(), found->context, false);
  EXPECT_EQ(presenter.threaded(), presenter.shows_parts()) << "boxes copied to the window are shown by a thread";
  ASSERT_EQ(presenter.output_size(), (std::pair{kWidth, kHeight})) << "a window of whole pixels";
  dori_canvas::gfx::Surface* surface = presenter.ensure_raster_surface(kWidth, kHeight);
  ASSERT_NE(surface, nullptr);
  surface->canvas().clear({1, 0, 0, 1});
  ASSERT_TRUE(presenter.present_frame({}));
  const std::vector<PixelBox> whole{{0, 0, kWidth, kHeight}};
  EXPECT_EQ(uploaded(presenter), whole);
  EXPECT_TRUE(testing::shows(kX + 5, kY + 50, 0xFF0000));

  // The box turns blue; a pixel on its rows turns green but is not named.
  const Rect box{20, 30, 80, 70};
  auto& canvas = surface->canvas();
  canvas.save();
  const Rect boxes[] = {box};
  canvas.clip_boxes(boxes);
  canvas.clear({0, 0, 1, 1});
  canvas.restore();
  canvas.save();
  const Rect stray[] = {Rect{150, 50, 151, 51}};
  canvas.clip_boxes(stray);
  canvas.clear({0, 1, 0, 1});
  canvas.restore();
  // A box of fractions is uploaded as the whole pixels around it.
  const Rect named[] = {Rect{20.5, 30.25, 79.5, 69.75}};
  ASSERT_TRUE(presenter.present_frame(named));
  const std::vector<PixelBox> around{{20, 30, 80, 70}};
  EXPECT_EQ(uploaded(presenter), around);

  std::vector<std::uint8_t> texels;
  presenter.with_texture([&](unsigned texture) { texels = texture_bytes(texture); });
  ASSERT_EQ(texels.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
  const std::uint32_t red = surface_word(*surface, 5, 5);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x == 150 && y == 50) {
        EXPECT_EQ(texture_word(texels, x, y), red) << "the pixel beside the box was uploaded";
      } else if (texture_word(texels, x, y) != surface_word(*surface, x, y)) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "texels that are not the surface's";

  EXPECT_TRUE(testing::shows(kX + 50, kY + 50, 0x0000FF)) << "the box shows";
  EXPECT_TRUE(testing::shows(kX + 5, kY + 50, 0xFF0000) && testing::shows(kX + 150, kY + 50, 0xFF0000) &&
              testing::shows(kX + 100, kY + 100, 0xFF0000))
      << "the rest of the window kept what it showed";
}

// A shown window's presenter with a thread of its own, its surface cleared
// red and shown; `skipped` says why there is none here, `failed` what went
// wrong.
struct ThreadedPresenter {
  VideoUp video;
  std::optional<GlWindow> found;
  std::optional<GlPresenter> presenter;
  dori_canvas::gfx::Surface* surface = nullptr;
  std::string skipped, failed;

  explicit ThreadedPresenter(const char* title) {
    if (!video.up) {
      failed = SDL_GetError();
      return;
    }
    found = shown_gl_window(title);
    if (!found) {
      skipped = "no OpenGL here";
      return;
    }
    presenter.emplace(found->window.get(), found->context, false);
    if (!presenter->threaded()) {
      skipped = "frames are swapped whole here";
      return;
    }
    surface = presenter->ensure_raster_surface(kWidth, kHeight);
    if (!surface) {
      failed = "no raster surface";
      return;
    }
    surface->canvas().clear({1, 0, 0, 1});
    if (!presenter->present_frame({})) failed = "the first frame was not shown";
  }

  // The texels of the thread's texture that are not the surface's.
  int texels_off_surface() {
    std::vector<std::uint8_t> texels;
    presenter->with_texture([&](unsigned texture) { texels = texture_bytes(texture); });
    if (texels.size() != static_cast<std::size_t>(kWidth) * kHeight * 4) return kWidth * kHeight;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) differing += texture_word(texels, x, y) != surface_word(*surface, x, y);
    }
    return differing;
  }
};

// While the present thread is busy, the frames handed to it wait as one:
// each adds its boxes' bytes, never more than the whole frame's (then the
// whole surface replaces them), and once the thread goes on the texture
// holds the surface's last pixels exactly and the window shows them. A
// failure of work on the thread stays there.
TEST(LiveGlPresenter, FramesWaitingForThePresentThreadAreOneOfAtMostAWholeFrameAndShowTheLastPixels) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ThreadedPresenter on("dori-gl-present-thread");
  ASSERT_TRUE(on.failed.empty()) << on.failed;
  if (!on.skipped.empty()) GTEST_SKIP() << on.skipped;
  GlPresenter& presenter = *on.presenter;
  dori_canvas::gfx::Surface* surface = on.surface;

  // The thread is held inside a read until the frames are handed over.
  std::mutex held;
  std::condition_variable changed;
  bool inside = false;
  bool go_on = false;
  std::thread reader([&] {
    presenter.with_texture([&](unsigned) {
      std::unique_lock lock(held);
      inside = true;
      changed.notify_all();
      changed.wait(lock, [&] { return go_on; });
    });
  });
  {
    std::unique_lock lock(held);
    changed.wait(lock, [&] { return inside; });
  }
  constexpr std::size_t kWhole = static_cast<std::size_t>(kWidth) * kHeight * 4;
  const struct {
    Rect box;
    dori_canvas::gfx::Rgba colour;
    std::size_t waiting;
  } frames[] = {
      {{10, 10, 30, 20}, {0, 0, 1, 1}, 20 * 10 * 4},
      {{20, 15, 50, 45}, {0, 1, 0, 1}, 20 * 10 * 4 + 30 * 30 * 4},
      {{0, 0, 200, 115}, {1, 1, 0, 1}, kWhole},
      {{100, 100, 110, 110}, {1, 0, 1, 1}, kWhole},
  };
  for (const auto& f : frames) {
    fill(*surface, f.box, f.colour);
    const Rect named[] = {f.box};
    ASSERT_TRUE(presenter.present_frame(named));
    EXPECT_EQ(presenter.thread_waiting_bytes(), f.waiting) << f.box.left << "," << f.box.top;
  }
  {
    const std::lock_guard lock(held);
    go_on = true;
  }
  changed.notify_all();
  reader.join();

  // A failing read is the thread's own; frames go on.
  presenter.with_texture([](unsigned) { throw std::runtime_error("a failing read"); });
  EXPECT_EQ(on.texels_off_surface(), 0) << "texels that are not the surface's last";
  EXPECT_TRUE(testing::shows(kX + 105, kY + 105, 0xFF00FF) && testing::shows(kX + 50, kY + 50, 0xFFFF00) &&
              testing::shows(kX + 50, kY + 118, 0xFF0000));
}

// A frame shown leaves its bytes for the next one's boxes: a figure's 30
// frames a second copy into the memory of the frame before instead of
// fresh pages. Once no frame comes, that memory goes back.
TEST(LiveGlPresenter, AFrameCopiesItsBoxesIntoTheMemoryOfTheFrameBeforeWhichGoesOnceFramesStop) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ThreadedPresenter on("dori-gl-present-spare");
  ASSERT_TRUE(on.failed.empty()) << on.failed;
  if (!on.skipped.empty()) GTEST_SKIP() << on.skipped;
  GlPresenter& presenter = *on.presenter;
  dori_canvas::gfx::Surface* surface = on.surface;
  const auto shown = [&](Rect box, dori_canvas::gfx::Rgba colour) {
    fill(*surface, box, colour);
    const Rect named[] = {box};
    EXPECT_TRUE(presenter.present_frame(named));
    presenter.with_texture([](unsigned) {});  // returns once the frame is shown
  };
  constexpr std::size_t kLarger = 40 * 30 * 4;
  // The second frame follows the first well within the time the memory is
  // kept; a loaded machine that let more pass tries again.
  bool followed = false;
  for (int attempt = 0; attempt < 20 && !followed; ++attempt) {
    shown({10, 10, 50, 40}, {0, 0, 1, 1});
    const auto first = std::chrono::steady_clock::now();
    ASSERT_GE(presenter.thread_spare_bytes(), kLarger) << "the first frame's bytes kept";
    shown({60, 60, 70, 70}, {0, 1, 0, 1});
    followed = std::chrono::steady_clock::now() - first < PresentThread::kKeepSpareFor / 2;
    if (followed) {
      EXPECT_GE(presenter.thread_spare_bytes(), kLarger) << "the smaller frame copied into the larger's";
    }
  }
  EXPECT_TRUE(followed) << "no two frames within " << PresentThread::kKeepSpareFor.count() / 2 << " ms";
  EXPECT_TRUE(dori::testsupport::eventually([&] { return presenter.thread_spare_bytes() == 0; }))
      << "kept after the frames stopped";
  EXPECT_EQ(on.texels_off_surface(), 0) << "texels that are not the surface's last";
}

}  // namespace
}  // namespace dori_ui::present
