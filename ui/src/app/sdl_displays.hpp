#pragma once
// The displays as SDL reports them.

#include <SDL.h>

#include <utility>
#include <vector>

#include "dori/ui/app/display.hpp"

namespace dori_ui::app {

// SDL's displays (its display 0 is the primary one) with their usable
// areas, or the replaced source's list. SDL gives areas in window units; a
// display's scale is the pixels per window unit of one of the given windows
// shown on it, else 1.
std::vector<ShellDisplay> shell_displays(const std::vector<std::pair<SDL_Window*, double>>& windows);

}  // namespace dori_ui::app
