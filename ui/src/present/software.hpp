#pragma once
// Software presenting: the frame reaches the screen through an SDL
// streaming texture of SDL's software renderer (no OpenGL is loaded).

#include <memory>

#include "dori/result.hpp"
#include "present/presenter.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace dori_ui::present {

class SoftwarePresenter final : public Presenter {
 public:
  static dori::Result<std::unique_ptr<SoftwarePresenter>> make(SDL_Window* window);
  ~SoftwarePresenter() override;

  std::pair<int, int> output_size() const override;
  const char* renderer_name() const;

 private:
  explicit SoftwarePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  bool resize_target(int width, int height) override;
  bool show(const dori_canvas::gfx::Surface& surface, int top, int bottom) override;

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace dori_ui::present
