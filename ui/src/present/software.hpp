#pragma once
// Software presenting: the frame is painted straight into the window's own
// framebuffer (shared memory on X11) where its pixels are the raster's words,
// else its changed boxes are copied there; only those boxes are shown. No
// OpenGL is loaded.

#include <memory>

#include "dori/result.hpp"
#include "present/presenter.hpp"

struct SDL_Window;
struct SDL_Surface;

namespace dori_ui::present {

class SoftwarePresenter final : public Presenter {
 public:
  static dori::Result<std::unique_ptr<SoftwarePresenter>> make(SDL_Window* window);

  std::pair<int, int> output_size() const override;

 private:
  explicit SoftwarePresenter(SDL_Window* window) : window_(window) {}
  bool resize_target(int width, int height) override;
  bool show(const dori_canvas::gfx::Surface& surface, std::span<const PixelBox> boxes) override;
  std::optional<FrameMemory> frame_memory(int width, int height) override;

  SDL_Window* window_;
  // The framebuffer the last frame went to and its size: another one
  // (after a resize) holds none of it yet.
  const SDL_Surface* shown_on_ = nullptr;
  std::pair<int, int> shown_size_{0, 0};
};

}  // namespace dori_ui::present
