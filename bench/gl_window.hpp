#pragma once
// A hidden OpenGL 3.3 core window on the X display whose context stays
// current on the benchmark's thread, a second one for the render worker
// (as the launcher's window hands it one), and the check that the 3-D
// renderer's OpenGL path runs on it (Mesa's llvmpipe under Xvfb needs
// DORI_3D_GL_SOFTWARE=1, which the benchmark's main sets).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "dori/ui/scene3d/gpu.hpp"

namespace dori_bench {

// A hidden window with a context of its own; the context is current on
// the thread that calls make_current.
struct GlContextWindow final : dori_ui::scene3d::gpu::WorkerContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  GlContextWindow() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("dori-gpu-bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (context) SDL_GL_MakeCurrent(window, nullptr);
  }
  ~GlContextWindow() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
  GlContextWindow(const GlContextWindow&) = delete;
  GlContextWindow& operator=(const GlContextWindow&) = delete;

  bool make_current() override { return context && SDL_GL_MakeCurrent(window, context) == 0; }
  void release() override { SDL_GL_MakeCurrent(window, nullptr); }
};

struct GlWindow {
  bool video = false;
  std::optional<GlContextWindow> own;
  SDL_GLContext context = nullptr;

  GlWindow() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) return;
    own.emplace();
    if (own->make_current()) context = own->context;
  }
  ~GlWindow() {
    own.reset();
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The render worker's own context, made while this one is current.
  void hand_worker_context() {
    auto worker = std::make_unique<GlContextWindow>();
    own->make_current();
    if (worker->context) dori_ui::scene3d::gpu::hand_to_worker(std::move(worker));
  }
};

inline GlWindow& gl_window() {
  static GlWindow w;
  return w;
}

// Whether the OpenGL path takes frames; the benchmark is skipped with the
// reason when it does not.
inline bool gpu_ready(benchmark::State& state) {
  namespace gpu = dori_ui::scene3d::gpu;
  if (!gl_window().context) {
    state.SkipWithError("no OpenGL context on this display");
    return false;
  }
  if (gpu::state() == gpu::State::NotLoaded) gpu::load_entry_points();
  if (!gpu::takes_jobs()) {
    state.SkipWithError("the GPU path is not available");
    return false;
  }
  return true;
}

}  // namespace dori_bench
