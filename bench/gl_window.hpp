#pragma once
// A hidden OpenGL 3.3 core window on the X display whose context stays
// current on the benchmark's thread, and the check that the 3-D renderer's
// OpenGL path runs on it (Mesa's llvmpipe under Xvfb needs
// DORI_3D_GL_SOFTWARE=1, which the benchmark's main sets).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "dori/ui/scene3d/gpu.hpp"

namespace dori_bench {

struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  GlWindow() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("dori-gpu-bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (context) SDL_GL_MakeCurrent(window, context);
  }
  ~GlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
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
