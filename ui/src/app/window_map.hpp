#pragma once
// Showing and restoring a window without waiting on the window manager for
// good. On X11 SDL maps the window and then waits for the manager's map
// with no bound: a manager that never maps it (one still starting may read
// the request and sleep on it) would hold the UI thread forever. Here the
// window is mapped first and waited for at most `kMapWait`; SDL's call then
// finds it mapped and waits for nothing. One the manager maps later shows
// then: SDL reads that map among its events and marks the window shown.
// A window destroyed from outside is neither shown nor restored: it closes
// at the loop's next turn.

#include <SDL.h>

#include <chrono>

namespace dori_ui::app {

inline constexpr std::chrono::milliseconds kMapWait{2000};

// SDL_ShowWindow, its map bounded.
void show_window(SDL_Window* window);

// SDL_RestoreWindow, its map bounded.
void restore_window(SDL_Window* window);

}  // namespace dori_ui::app
