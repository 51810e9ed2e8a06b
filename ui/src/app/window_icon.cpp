/*
 * Decodes an encoded picture, reorders its pixels into the byte order SDL is told to expect, and
 * hands them to the window through a temporary surface.
 */
#include "app/window_icon.hpp"

#include <memory>

#include "dori/ui/image.hpp"

namespace dori_ui::app {

std::optional<IconPixels> icon_pixels(std::span<const std::uint8_t> encoded) {
  // The launcher's own logo.
  const std::optional<image::Image> picture = image::decode(encoded, image::kOwnPicture);
  if (!picture) return std::nullopt;
  const int width = static_cast<int>(picture->width());
  const int height = static_cast<int>(picture->height());
  const std::vector<std::uint32_t> argb = picture->to_argb();
  // SDL later reads height rows of width * 4 bytes from this data, so a shorter buffer would be
  // read past its end.
  if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return std::nullopt;
  }
  IconPixels out{width, height, {}};
  out.rgba.reserve(argb.size() * 4);
  for (const std::uint32_t p : argb) {
    // Alpha moves from the top byte to the end: 0x80112233 becomes the bytes 11 22 33 80.
    out.rgba.push_back(static_cast<std::uint8_t>(p >> 16));
    out.rgba.push_back(static_cast<std::uint8_t>(p >> 8));
    out.rgba.push_back(static_cast<std::uint8_t>(p));
    out.rgba.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  return out;
}

void set_window_icon(SDL_Window* window, std::span<const std::uint8_t> encoded) {
  std::optional<IconPixels> icon = icon_pixels(encoded);
  if (!window || !icon) return;
  // The surface borrows the icon's pixels without copying, so `icon` must outlive it.
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  // SDL copies the pixels.
  if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace dori_ui::app
