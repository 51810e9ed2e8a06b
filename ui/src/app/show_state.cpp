/*
 * SDL's window flags supply the starting answer and the event then overrides the parts it settles.
 */
#include "app/show_state.hpp"

namespace dori_ui::app {

WindowShowState show_state(Uint8 window_event, Uint32 flags) {
  WindowShowState state{(flags & SDL_WINDOW_MAXIMIZED) != 0, (flags & SDL_WINDOW_MINIMIZED) != 0};
  switch (window_event) {
    case SDL_WINDOWEVENT_MINIMIZED: state = {std::nullopt, true}; break;
    case SDL_WINDOWEVENT_MAXIMIZED: state = {true, false}; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: state.minimized = false; break;
    // Other events, a resize for instance, leave the flags' answer standing.
    default: break;
  }
  return state;
}

}  // namespace dori_ui::app
