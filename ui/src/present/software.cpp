#include "present/software.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "dori/canvas/codec/codec.hpp"

namespace dori_ui::present {

dori::Result<std::unique_ptr<SoftwarePresenter>> SoftwarePresenter::make(SDL_Window* window) {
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

dori_canvas::gfx::Surface* SoftwarePresenter::ensure_raster_surface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (surface_ && surface_->width() == width && surface_->height() == height) return surface_.get();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(width, height);
  if (!surface) return nullptr;
  // Cairo's ARGB32 words are SDL's ARGB8888 on every byte order.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = texture;
  surface_ = std::move(surface);
  full_present_ = true;
  return surface_.get();
}

bool SoftwarePresenter::present_frame(std::optional<dori_canvas::gfx::Rect> band) {
  if (!surface_ || !texture_) return false;
  const int height = surface_->height();
  int top = 0;
  int bottom = height;
  if (!full_present_ && band) {
    top = std::clamp(static_cast<int>(std::floor(band->top)), 0, height);
    bottom = std::clamp(static_cast<int>(std::ceil(band->bottom)), top, height);
  }
  if (bottom > top) {
    const SDL_Rect rows{0, top, surface_->width(), bottom - top};
    const std::uint8_t* pixels = surface_->rows() + static_cast<std::ptrdiff_t>(top) * surface_->stride();
    if (SDL_UpdateTexture(texture_, &rows, pixels, surface_->stride()) != 0) return false;
  }
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
  SDL_RenderPresent(renderer_);
  last_upload_ = {top, bottom - top};
  full_present_ = false;
  return true;
}

std::optional<std::vector<std::uint8_t>> SoftwarePresenter::snapshot_png() {
  if (!surface_) return std::nullopt;
  dori::Result<std::vector<std::uint8_t>> png = dori_canvas::codec::encode_png(surface_->snapshot());
  if (!png) return std::nullopt;
  return std::move(*png);
}

}  // namespace dori_ui::present
