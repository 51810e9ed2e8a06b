#pragma once
// A window's icon: the record's encoded picture as the pixels SDL shows.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dori_ui::app {

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // R, G, B, A bytes (straight alpha), row by row
};

// The decoded picture's first frame; nothing when it does not decode or its
// pixels are not exactly width x height.
std::optional<IconPixels> icon_pixels(std::span<const std::uint8_t> encoded);

// Gives the window the icon; a picture that does not decode leaves it alone.
void set_window_icon(SDL_Window* window, std::span<const std::uint8_t> encoded);

}  // namespace dori_ui::app
