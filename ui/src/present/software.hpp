#pragma once
// Software presenting: a window's frame is painted by the canvas layer into
// a raster surface in memory and reaches the screen through an SDL
// streaming texture; only the rows that changed are uploaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/result.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace dori_ui::present {

class SoftwarePresenter {
 public:
  // SDL's software renderer for the window (it blits into the window's
  // framebuffer; no OpenGL is loaded).
  static dori::Result<std::unique_ptr<SoftwarePresenter>> make(SDL_Window* window);
  ~SoftwarePresenter();
  SoftwarePresenter(const SoftwarePresenter&) = delete;
  SoftwarePresenter& operator=(const SoftwarePresenter&) = delete;

  // The raster surface in that size (physical pixels), remade on a size
  // change (the next present is then full); none for a zero size.
  dori_canvas::gfx::Surface* ensure_raster_surface(int width, int height);
  // Uploads the rows the band covers (all of them after a remake or when
  // forced) and shows the texture. False when presenting failed.
  bool present_frame(std::optional<dori_canvas::gfx::Rect> band);
  // The next present uploads the whole frame (the window was exposed).
  void force_full() { full_present_ = true; }
  bool full_pending() const { return full_present_; }
  // The size of the window's drawing area in physical pixels.
  std::pair<int, int> output_size() const;
  // The current frame as PNG; none before the first paint.
  std::optional<std::vector<std::uint8_t>> snapshot_png();
  // The rows uploaded by the last present (top, count), for the trace.
  std::pair<int, int> last_upload() const { return last_upload_; }
  const char* renderer_name() const;

 private:
  SoftwarePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<dori_canvas::gfx::Surface> surface_;
  bool full_present_ = false;
  std::pair<int, int> last_upload_{0, 0};
};

}  // namespace dori_ui::present
