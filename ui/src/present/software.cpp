#include "present/software.hpp"

#include <SDL.h>

namespace dori_ui::present {

dori::Result<std::unique_ptr<SoftwarePresenter>> SoftwarePresenter::make(SDL_Window* window) {
  // The window's own framebuffer (shared memory on X11), not one that SDL
  // would draw through OpenGL: software windows load no OpenGL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return dori::Error(std::string("no renderer: ") + SDL_GetError());
  return std::unique_ptr<SoftwarePresenter>(new SoftwarePresenter(renderer));
}

SoftwarePresenter::~SoftwarePresenter() {
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

const char* SoftwarePresenter::renderer_name() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

std::pair<int, int> SoftwarePresenter::output_size() const {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {0, 0};
  return {w, h};
}

bool SoftwarePresenter::resize_target(int width, int height) {
  // Cairo's ARGB32 words are SDL's ARGB8888 on every byte order.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return false;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = texture;
  return true;
}

bool SoftwarePresenter::show(const dori_canvas::gfx::Surface& surface, int top, int bottom) {
  if (!texture_) return false;
  if (bottom > top) {
    const SDL_Rect rows{0, top, surface.width(), bottom - top};
    const std::uint8_t* pixels = surface.rows() + static_cast<std::ptrdiff_t>(top) * surface.stride();
    if (SDL_UpdateTexture(texture_, &rows, pixels, surface.stride()) != 0) return false;
  }
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace dori_ui::present
